// The Printing Setup dialog, driven through its real controls: what it shows for a known
// configuration, what creating it changes, printer switches, Browse, OK and Cancel.
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include "../unit/fakes/FakeSpooler.h"
#include "../unit/fakes/FakeUserInterface.h"
#include "spooler/CompositeSpooler.h"
#include "../unit/support/TempDir.h"
#include "config/PrintSetup.h"
#include "config/gui/VelloxSettings.h"
#include "core/ErrorLog.h"

namespace {

// Opens the settings dialog on a prepared PrintSetup, works its controls and compares the
// controls, the record, the reported messages and the configuration file. KnownSetup fills the
// record, which the dialog changes in place: partly while it is built, partly on OK. Click and
// ChoosePrinter send the events that a user's action would cause, and RunModal wraps the clicks
// that end the dialog, because those need a running modal loop. The fixture's fake spooler offers
// two printers with partly different papers and trays, so a switch between them shows what is
// kept. One further test repeats the switch on the system spooler.
const char* const kA4 = " 210.00x 297.00 mm  A4";
// These texts must match the box entries to the character. Width and height take seven characters
// with two decimals, so 215.9 by 279.4 gives a leading blank, 215.90x, another blank and 279.40.
const char* const kLetter = " 215.90x 279.40 mm  Letter";
const char* const kA5 = " 148.00x 210.00 mm  A5";
const char* const kLegal = " 215.90x 355.60 mm  Legal";

// Returns the entries in list order, so one comparison covers their number, order and spelling; an
// empty box gives an empty vector.
std::vector<std::string> Items(wxComboBox* box)
{
    std::vector<std::string> items;
    for (unsigned i = 0; i < box->GetCount(); ++i)
        items.push_back(box->GetString(i).utf8_string());
    return items;
}

// UTF-8 std::string compares directly with the literals here and prints readably when an
// expectation fails.
std::string Text(const wxString& s) { return s.utf8_string(); }

// The handler has finished when this returns. A command event climbs from the button to its
// parents, so a handler bound on the dialog is reached too.
void Click(wxButton* button)
{
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

// Selects an entry of the printer box the way a user does: selection, then the event.
void ChoosePrinter(VelloxSettings& dialog, const wxString& name)
{
    wxComboBox* box = dialog.PrinterBox();
    // The second argument asks for a case-sensitive match, so a name in other letter case counts
    // as not found.
    const int index = box->FindString(name, true);
    ASSERT_NE(index, wxNOT_FOUND) << Text(name);
    // wxWidgets sends no event for a selection made by code. Without the event built below, the
    // dialog would not learn of the new printer and would keep the old papers and trays.
    box->SetSelection(index);
    wxCommandEvent event(wxEVT_COMBOBOX, box->GetId());
    event.SetEventObject(box);
    event.SetInt(index);
    event.SetString(name);
    box->ProcessWindowEvent(event);
}

// Runs the dialog's modal loop and does `act` inside it (which must end the dialog).
int RunModal(VelloxSettings& dialog, std::function<void()> act)
{
    // CallAfter queues the action until the modal loop handles pending events, so the click finds
    // a loop that it can end. The lambda holds its own copy of act; if act leaves the dialog open,
    // ShowModal does not return and the test hangs.
    wxTheApp->CallAfter([act] { act(); });
    return dialog.ShowModal();
}

// Every field different from its default, on the printer "Duplex Laser".
PrintSetup KnownSetup(const std::string& configPath)
{
    PrintSetup s;
    // Defaults come first because a field not assigned below keeps its default.
    // ShowsEveryStoredValue relies on this where it expects IgnoreResourceErrorsCheck to be clear.
    s.SetDefaults();
    s.SelectedPrinter = "Duplex Laser";
    s.NumCopies = "3";
    s.Collate = true;
    s.Duplex = "Yes, Flip Over";
    s.Orientation = "Landscape";
    s.PaperSize = kLetter;
    s.PaperTray = "Tray 2";
    s.LeftMargin = "12";
    s.RightMargin = "9.5";
    s.TopMargin = "8";
    s.BottomMargin = "20";
    s.Margins_in_mm = false;
    s.PrintHeaders = true;
    s.LeftHeader = "Title";
    // This text is not among the entries that the header boxes offer, so it shows that a box can
    // display free text.
    s.CenterHeader = "&PT pages";
    s.RightHeader = "URL";
    s.PrintFooters = false;
    s.LeftFooter = "Date/Time";
    s.CenterFooter = "--blank--";
    s.RightFooter = "Page # of #";
    s.PrintFileName = true;
    s.VisiblePList = true;
    s.ConfigureEachJob = true;
    s.ShowFileListErrors = true;
    s.PrintIncoming = true;
    s.DirMonitor = "/srv/in1";
    s.DirMonitor2 = "/srv/in2";
    // The gap between filled directories shows that the four fields keep their places and that
    // later ones do not move up.
    s.DirMonitor3 = "";
    s.DirMonitor4 = "/srv/in4";
    s.DirExt = "*.htm;*.lis";
    s.MovePrinted = false;
    s.DirMove = "/srv/done";
    s.PdfOutputDir = "/srv/pdf";
    s.JobTimeout = "45";
    s.TimerInterval = "500";
    s.MinFileAge = "1500";
    // This value makes the dialog's LocalFileAccessCheck appear ticked.
    s.LocalFileAccess = "any";
    s.ParallelJobs = "5";
    s.ConfigFilePath = wxString::FromUTF8(configPath);
    return s;
}

// Gives a test its own directory, spooler and message list. The dialogs are built on these members
// as locals of the test bodies, so they are gone before the members are destroyed.
class SettingsDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ErrorLog::SetProgramDirectory(wxString::FromUTF8(dir.path() + "/"));
        // A4 and "Tray 1" exist on both printers, while Letter, A5 and "Tray 2" belong to this
        // one. The printer-switch tests depend on that overlap. The closing 1, 1 goes with
        // two-sided printing and collation being offered, the 0, 0 below with neither.
        spooler.AddPrinter("Duplex Laser", {{"A4", 210, 297}, {"Letter", 215.9, 279.4}, {"A5", 148, 210}},
                           {"Tray 1", "Tray 2"}, 1, 1);
        spooler.AddPrinter("Simple Inkjet", {{"Legal", 215.9, 355.6}, {"A4", 210, 297}},
                           {"Tray 1", "Manual"}, 0, 0);
        // The "Default" entry of the printer box stands for this printer, so choosing it must
        // bring the two-sided choices and the three papers.
        spooler.SetDefault("Duplex Laser");
    }

    // The fixture does not create this file, so finding it after a test step means that the dialog
    // has written it.
    std::string ConfigPath() const { return dir / "vellox.ini"; }

    TempDir dir;
    FakeSpooler spooler;
    // Collects messages in a list, so a test can check their text and number, or that there were
    // none.
    FakeUserInterface ui;
};

TEST_F(SettingsDialogTest, ShowsEveryStoredValue)
{
    PrintSetup setup = KnownSetup(ConfigPath());
    VelloxSettings dialog(setup, spooler, ui);

    EXPECT_EQ(dialog.GetId(), 10000);
    EXPECT_EQ(Text(dialog.GetTitle()), "Printing Setup");
    wxNotebook* book = dialog.Notebook();
    // A wrong count ends the test here, because the lines below address pages 0 to 3 by index.
    ASSERT_EQ(book->GetPageCount(), 4u);
    EXPECT_EQ(Text(book->GetPageText(0)), "Options");
    EXPECT_EQ(Text(book->GetPageText(1)), "Margins");
    EXPECT_EQ(Text(book->GetPageText(2)), "Directory Monitor");
    EXPECT_EQ(Text(book->GetPageText(3)), "Headers & Footers");
    EXPECT_EQ(Text(dialog.OkButton()->GetLabel()), "&OK");
    EXPECT_EQ(Text(dialog.CancelButton()->GetLabel()), "&Cancel");

    // Options.
    const std::vector<std::string> printers = Items(dialog.PrinterBox());
    // A lower bound, so entries after the spooler's two printers are allowed.
    ASSERT_GE(printers.size(), 3u);
    EXPECT_EQ(printers[0], "Default");
    EXPECT_EQ(printers[1], "Duplex Laser");
    EXPECT_EQ(printers[2], "Simple Inkjet");
    EXPECT_EQ(Text(dialog.PrinterBox()->GetValue()), "Duplex Laser");
    EXPECT_EQ(Items(dialog.PaperBox()), (std::vector<std::string>{kA4, kLetter, kA5}));
    EXPECT_EQ(Text(dialog.PaperBox()->GetValue()), kLetter);
    EXPECT_TRUE(dialog.PaperBox()->GetFont().IsFixedWidth());
    // "Default" is put in front of the spooler's own trays, which moves "Tray 1" to index 1; the
    // OK test selects it by that index.
    EXPECT_EQ(Items(dialog.TrayBox()), (std::vector<std::string>{"Default", "Tray 1", "Tray 2"}));
    EXPECT_EQ(Text(dialog.TrayBox()->GetValue()), "Tray 2");
    EXPECT_EQ(dialog.CopiesSpin()->GetValue(), 3);
    EXPECT_EQ(dialog.CopiesSpin()->GetMin(), 1);
    // A copies text outside 1 to 100 therefore cannot be shown as it stands;
    // CopiesOfAnyTextOpenWithinRange covers what happens to it.
    EXPECT_EQ(dialog.CopiesSpin()->GetMax(), 100);
    EXPECT_TRUE(dialog.CollateCheck()->IsEnabled());
    EXPECT_TRUE(dialog.CollateCheck()->GetValue());
    EXPECT_EQ(Items(dialog.DuplexBox()), (std::vector<std::string>{"No", "Yes, Flip Over", "Yes, Flip Up"}));
    EXPECT_EQ(Text(dialog.DuplexBox()->GetValue()), "Yes, Flip Over");
    EXPECT_TRUE(dialog.DuplexBox()->IsEnabled());
    EXPECT_EQ(Items(dialog.OrientationBox()), (std::vector<std::string>{"Portrait", "Landscape"}));
    EXPECT_EQ(Text(dialog.OrientationBox()->GetValue()), "Landscape");
    EXPECT_TRUE(dialog.FileNameCheck()->GetValue());
    EXPECT_TRUE(dialog.ConfigureEachJobCheck()->GetValue());
    EXPECT_TRUE(dialog.VisibleCheck()->GetValue());
    EXPECT_TRUE(dialog.ListErrorsCheck()->GetValue());
    EXPECT_EQ(Text(dialog.PdfDirField()->GetValue()), "/srv/pdf");
    EXPECT_EQ(Text(dialog.JobTimeoutField()->GetValue()), "45");
    EXPECT_EQ(Text(dialog.TimerIntervalField()->GetValue()), "500");
    EXPECT_EQ(Text(dialog.IgnoreResourceErrorsCheck()->GetLabel()),
              "Print even when images or style sheets are missing");
    EXPECT_FALSE(dialog.IgnoreResourceErrorsCheck()->GetValue());

    // Margins: left, top, right, bottom.
    EXPECT_EQ(Text(dialog.MarginField(0)->GetValue()), "12");
    EXPECT_EQ(Text(dialog.MarginField(1)->GetValue()), "8");
    EXPECT_EQ(Text(dialog.MarginField(2)->GetValue()), "9.5");
    EXPECT_EQ(Text(dialog.MarginField(3)->GetValue()), "20");
    // Margins_in_mm is false in the record, so the inches button must be the one that is set.
    EXPECT_FALSE(dialog.MillimetresRadio()->GetValue());
    EXPECT_TRUE(dialog.InchesRadio()->GetValue());

    // Directory Monitor.
    const char* const dirs[] = {"/srv/in1", "/srv/in2", "", "/srv/in4"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Text(dialog.MonitorDirField(i)->GetValue()), dirs[i]) << i;
    EXPECT_EQ(Text(dialog.DirExtField()->GetValue()), "*.htm;*.lis");
    EXPECT_TRUE(dialog.PrintIncomingCheck()->GetValue());
    // The record keeps this as the text "1500", while the control holds the number.
    EXPECT_EQ(dialog.MinFileAgeSpin()->GetValue(), 1500);
    EXPECT_TRUE(dialog.LocalFileAccessCheck()->GetValue());
    EXPECT_EQ(dialog.ParallelJobsSpin()->GetValue(), 5);
    // MovePrinted is false, which selects deleting; the target directory below is still shown
    // although it is not in use.
    EXPECT_TRUE(dialog.DeleteFilesRadio()->GetValue());
    EXPECT_FALSE(dialog.MoveFilesRadio()->GetValue());
    EXPECT_EQ(Text(dialog.DirMoveField()->GetValue()), "/srv/done");

    // Headers & Footers.
    const std::vector<std::string> cells{"--blank--", "Title", "URL", "Date/Time", "Page #", "Page # of #"};
    const char* const headers[] = {"Title", "&PT pages", "URL"};
    const char* const footers[] = {"Date/Time", "--blank--", "Page # of #"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Items(dialog.HeaderBox(i)), cells);
        // Headers and footers offer the same six entries but hold different texts, so a header
        // wired to a footer box would fail here.
        EXPECT_EQ(Items(dialog.FooterBox(i)), cells);
        EXPECT_EQ(Text(dialog.HeaderBox(i)->GetValue()), headers[i]) << i;
        EXPECT_EQ(Text(dialog.FooterBox(i)->GetValue()), footers[i]) << i;
    }
    EXPECT_TRUE(dialog.PrintHeadersCheck()->GetValue());
    // Footers are switched off and headers on, so mixed-up check boxes would be noticed. The
    // footer texts were still shown above.
    EXPECT_FALSE(dialog.PrintFootersCheck()->GetValue());
}

// What creating the dialog does to the record, kept even when the dialog is cancelled.
TEST_F(SettingsDialogTest, CreationChangesAreKeptOnCancelAndNothingIsWritten)
{
    // One row is a printer and a paper to start from, followed by what the record and the controls
    // must hold. For example, "Simple Inkjet" with an empty paper ends with Legal, the first paper
    // in its list, and with Duplex turned from "Yes, Flip Up" to "No".
    struct Case {
        const char* printer;
        const char* paper;        // PaperSize before
        const char* paperAfter;   // PaperSize after Cancel
        const char* duplexAfter;  // Duplex after Cancel ("Yes, Flip Up" before)
        std::vector<std::string> papers;
        std::vector<std::string> duplexChoices;
        bool collateEnabled;
        bool printerShown;
    };
    const Case cases[] = {
        // An empty paper takes the printer's first one; two-sided stays on a duplex printer.
        {"Duplex Laser", "", kA4, "Yes, Flip Up", {kA4, kLetter, kA5},
         {"No", "Yes, Flip Over", "Yes, Flip Up"}, true, true},
        // "Default" is the default printer.
        {"Default", "", kA4, "Yes, Flip Up", {kA4, kLetter, kA5},
         {"No", "Yes, Flip Over", "Yes, Flip Up"}, true, true},
        // No two-sided printing: Duplex becomes "No", and only "No" is offered.
        {"Simple Inkjet", "", kLegal, "No", {kLegal, kA4}, {"No"}, false, true},
        // A chosen paper the printer lacks is left as it is (and shows no selection).
        {"Simple Inkjet", kA5, kA5, "No", {kLegal, kA4}, {"No"}, false, true},
        // A printer that vanished: no selection, the error entry, and it becomes the paper.
        {"Gone Printer", "", "Error loading papers", "No", {"Error loading papers"}, {"No"}, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.printer) + " / paper '" + c.paper + "'");
        PrintSetup setup = KnownSetup(ConfigPath());
        setup.SelectedPrinter = c.printer;
        setup.PaperSize = c.paper;
        setup.Duplex = "Yes, Flip Up";
        // Copied before the dialog exists, because building the dialog already alters setup. A
        // later copy would compare the changed record with itself.
        PrintSetup expected = setup;
        expected.PaperSize = c.paperAfter;
        expected.Duplex = c.duplexAfter;

        VelloxSettings dialog(setup, spooler, ui);
        EXPECT_EQ(Items(dialog.PaperBox()), c.papers);
        EXPECT_EQ(Items(dialog.DuplexBox()), c.duplexChoices);
        // A newly built dialog leaves this box enabled even where "No" is the one choice;
        // switching to such a printer later disables it, as
        // PrinterSwitchKeepsOnlyWhatTheNewPrinterOffers checks.
        EXPECT_TRUE(dialog.DuplexBox()->IsEnabled());
        EXPECT_EQ(Text(dialog.DuplexBox()->GetValue()), c.duplexAfter);
        EXPECT_EQ(dialog.CollateCheck()->IsEnabled(), c.collateEnabled);
        // The stored Collate is true in these rows, so the box is cleared just because the printer
        // cannot collate. The record keeps true, which is compared after Cancel.
        EXPECT_EQ(dialog.CollateCheck()->GetValue(), c.collateEnabled);
        if (c.printerShown)
            EXPECT_EQ(Text(dialog.PrinterBox()->GetValue()), c.printer);
        else
            EXPECT_EQ(dialog.PrinterBox()->GetSelection(), wxNOT_FOUND);
        // With A5 on "Simple Inkjet" the text is not in the list, so the box must be blank while
        // the record still says A5.
        const bool paperOffered = dialog.PaperBox()->FindString(c.paperAfter, true) != wxNOT_FOUND;
        EXPECT_EQ(Text(dialog.PaperBox()->GetValue()), paperOffered ? c.paperAfter : "");

        // By now the constructor has already written paper and duplex into setup; Cancel does not
        // take that back.
        EXPECT_EQ(RunModal(dialog, [&] { Click(dialog.CancelButton()); }), wxID_CANCEL);
        EXPECT_EQ(Text(setup.PaperSize), c.paperAfter);
        EXPECT_EQ(Text(setup.Duplex), c.duplexAfter);
        // Nothing else moved.
        setup.PaperSize = expected.PaperSize;
        setup.Duplex = expected.Duplex;
        EXPECT_EQ(setup.SelectedPrinter, expected.SelectedPrinter);
        EXPECT_EQ(setup.Collate, expected.Collate);
        EXPECT_EQ(setup.PaperTray, expected.PaperTray);
        EXPECT_EQ(setup.LeftMargin, expected.LeftMargin);
        EXPECT_EQ(setup.DirMonitor, expected.DirMonitor);
        EXPECT_EQ(setup.CenterHeader, expected.CenterHeader);
        EXPECT_EQ(setup.ShowFileListErrors, expected.ShowFileListErrors);
        // The rows share one directory, so a file written by an earlier row would be caught here
        // too.
        EXPECT_FALSE(PathExists(ConfigPath()));
        EXPECT_TRUE(ui.messages.empty());
    }
}

TEST_F(SettingsDialogTest, SpoolerDownStillOpens)
{
    // Used in place of the fixture's spooler, which has printers.
    FakeSpooler down;  // no printers, no default printer
    PrintSetup setup = KnownSetup(ConfigPath());
    setup.SelectedPrinter = "Default";
    setup.PaperSize.clear();
    VelloxSettings dialog(setup, down, ui);
    EXPECT_EQ(Text(dialog.PrinterBox()->GetString(0)), "Default");
    EXPECT_EQ(Text(dialog.PrinterBox()->GetValue()), "Default");
    EXPECT_EQ(Items(dialog.PaperBox()), std::vector<std::string>{"Error loading papers"});
    EXPECT_EQ(Items(dialog.TrayBox()), std::vector<std::string>{"Default"});
    // The error entry is the first in the list, so it fills the empty paper just as a real first
    // paper would.
    EXPECT_EQ(Text(setup.PaperSize), "Error loading papers");
    EXPECT_EQ(Text(setup.Duplex), "No");
    // Opening without printer data stays silent. A failed switch in an open dialog does report, as
    // PrinterSwitchFailureTellsAndKeepsTheLists shows.
    EXPECT_TRUE(ui.messages.empty());
}

// Switching printers keeps the paper and tray only when the new printer offers the same text.
TEST_F(SettingsDialogTest, PrinterSwitchKeepsOnlyWhatTheNewPrinterOffers)
{
    struct Case {
        const char* paper;
        const char* tray;
        const char* paperAfter;
        const char* trayAfter;
    };
    // In the second row "Simple Inkjet" has neither Letter nor "Tray 2", so the paper falls to
    // Legal, the head of its list, and the tray to "Default".
    const Case cases[] = {
        {kA4, "Tray 1", kA4, "Tray 1"},         // offered by both printers
        {kLetter, "Tray 2", kLegal, "Default"},  // not offered: the first paper, the default tray
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paper);
        PrintSetup setup = KnownSetup(ConfigPath());
        setup.PaperSize = c.paper;
        setup.PaperTray = c.tray;
        VelloxSettings dialog(setup, spooler, ui);

        ChoosePrinter(dialog, "Simple Inkjet");
        EXPECT_EQ(Items(dialog.PaperBox()), (std::vector<std::string>{kLegal, kA4}));
        EXPECT_EQ(Text(dialog.PaperBox()->GetValue()), c.paperAfter);
        EXPECT_EQ(Items(dialog.TrayBox()), (std::vector<std::string>{"Default", "Tray 1", "Manual"}));
        EXPECT_EQ(Text(dialog.TrayBox()->GetValue()), c.trayAfter);
        // No two-sided printing and no collation.
        EXPECT_EQ(Items(dialog.DuplexBox()), std::vector<std::string>{"No"});
        EXPECT_EQ(Text(dialog.DuplexBox()->GetValue()), "No");
        // Unlike at creation, the box is now disabled, and its text was forced from "Yes, Flip
        // Over" to "No".
        EXPECT_FALSE(dialog.DuplexBox()->IsEnabled());
        EXPECT_FALSE(dialog.CollateCheck()->IsEnabled());
        EXPECT_FALSE(dialog.CollateCheck()->GetValue());

        // Back through "Default" (the two-sided printer): enabled again, the text kept, and
        // Collate back at the stored value.
        dialog.CollateCheck()->SetValue(false);
        ChoosePrinter(dialog, "Default");
        EXPECT_EQ(Items(dialog.PaperBox()), (std::vector<std::string>{kA4, kLetter, kA5}));
        EXPECT_EQ(Text(dialog.PaperBox()->GetValue()), kA4);  // kept, or Legal replaced by the first
        // The switch goes by what the box shows and not by the record: in the second row the
        // stored "Tray 2" is offered again, yet "Default" stays.
        EXPECT_EQ(Text(dialog.TrayBox()->GetValue()), c.trayAfter);
        EXPECT_EQ(Items(dialog.DuplexBox()),
                  (std::vector<std::string>{"No", "Yes, Flip Over", "Yes, Flip Up"}));
        EXPECT_TRUE(dialog.DuplexBox()->IsEnabled());
        // The earlier "Yes, Flip Over" is not brought back, because "No" is also valid on this
        // printer.
        EXPECT_EQ(Text(dialog.DuplexBox()->GetValue()), "No");
        EXPECT_TRUE(dialog.CollateCheck()->IsEnabled());
        // Collate behaves differently from duplex: the box was cleared by hand just before, and
        // the switch still restores the stored true.
        EXPECT_TRUE(dialog.CollateCheck()->GetValue());
        EXPECT_TRUE(ui.messages.empty());
    }
}

TEST_F(SettingsDialogTest, PrinterSwitchKeepsTypedDuplexTextOnATwoSidedPrinter)
{
    // Added before the dialog is built, so that the printer box lists it. It has no trays, which
    // leaves "Default" as the sole tray entry.
    spooler.AddPrinter("Second Duplex", {{"A4", 210, 297}}, {}, 1, 1);
    PrintSetup setup = KnownSetup(ConfigPath());
    VelloxSettings dialog(setup, spooler, ui);
    // The record says "Yes, Flip Over", so finding "Yes, Flip Up" after the switch shows that the
    // text in the box was kept and not reloaded from the record.
    dialog.DuplexBox()->SetValue("Yes, Flip Up");
    ChoosePrinter(dialog, "Second Duplex");
    EXPECT_EQ(Text(dialog.DuplexBox()->GetValue()), "Yes, Flip Up");
    EXPECT_TRUE(dialog.DuplexBox()->IsEnabled());
    EXPECT_EQ(Items(dialog.TrayBox()), std::vector<std::string>{"Default"});
    EXPECT_EQ(Text(dialog.TrayBox()->GetValue()), "Default");
}

TEST_F(SettingsDialogTest, PrinterSwitchFailureTellsAndKeepsTheLists)
{
    // AddPrinter returns the new entry, and the result set on it makes the query for this
    // printer's abilities fail. The printer is still listed, so it can be chosen.
    spooler.AddPrinter("Broken", {{"A4", 210, 297}}, {}, 1, 1).capsResult = QueryResult::Unavailable;
    PrintSetup setup = KnownSetup(ConfigPath());
    VelloxSettings dialog(setup, spooler, ui);
    // Both lists are saved before the switch, as a failed query must leave them as they were.
    const std::vector<std::string> papers = Items(dialog.PaperBox());
    const std::vector<std::string> trays = Items(dialog.TrayBox());

    ChoosePrinter(dialog, "Broken");
    // Stops the test when there is no message, because the next lines read the first one.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(Text(ui.messages[0].text), "Information about the selected printer cannot be retrieved!");
    EXPECT_EQ(Text(ui.messages[0].caption), "Message");
    EXPECT_EQ(Items(dialog.PaperBox()), papers);
    EXPECT_EQ(Text(dialog.PaperBox()->GetValue()), kLetter);
    EXPECT_EQ(Items(dialog.TrayBox()), trays);
    EXPECT_EQ(Text(dialog.TrayBox()->GetValue()), "Tray 2");
    EXPECT_TRUE(dialog.DuplexBox()->IsEnabled());
    EXPECT_EQ(Text(dialog.DuplexBox()->GetValue()), "Yes, Flip Over");

    // Selecting "Default" without a default printer fails the same way.
    spooler.SetDefault("");
    ChoosePrinter(dialog, "Default");
    // The messages add up over the test: one from "Broken" and one from "Default".
    EXPECT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(Items(dialog.PaperBox()), papers);
}

TEST_F(SettingsDialogTest, BrowseFillsItsOwnField)
{
    PrintSetup setup = KnownSetup(ConfigPath());
    VelloxSettings dialog(setup, spooler, ui);
    // The positions follow the numbers of the Browse buttons: 0 to 3 for the monitored
    // directories, 4 for the move target and 5 for the PDF directory.
    wxTextCtrl* fields[] = {dialog.MonitorDirField(0), dialog.MonitorDirField(1),
                            dialog.MonitorDirField(2), dialog.MonitorDirField(3),
                            dialog.DirMoveField(), dialog.PdfDirField()};

    std::vector<std::string> titles, startPaths;
    bool answer = true;
    // Stands in for the folder dialog. The path comes in with the starting folder and goes out
    // with the choice, and the return value says whether one was made. The lists and the answer
    // are captured by reference, so they must live as long as the clicks do.
    dialog.SetFolderChooser([&](wxWindow*, const wxString& title, wxString& path) {
        titles.push_back(Text(title));
        startPaths.push_back(Text(path));
        if (!answer)
            return false;
        // The number of calls so far makes the paths distinct, so the text in a field tells which
        // click filled it.
        path = wxString::Format("/picked/%d", int(titles.size()));
        return true;
    });

    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        // Read again in each round, since earlier clicks have filled fields. At i = 2 the first
        // two hold /picked/1 and /picked/2, the third is empty and must become /picked/3, and the
        // rest must not change.
        std::vector<std::string> before;
        for (wxTextCtrl* f : fields)
            before.push_back(Text(f->GetValue()));
        Click(dialog.BrowseButton(i));
        for (int j = 0; j < 6; ++j) {
            const std::string want = i == j ? "/picked/" + std::to_string(i + 1) : before[j];
            EXPECT_EQ(Text(fields[j]->GetValue()), want) << "field " << j;
        }
        // The chooser must start from the text that stood in the field before the click.
        EXPECT_EQ(startPaths.back(), before[i]);
    }
    EXPECT_EQ(titles, std::vector<std::string>(6, "Select Folder"));

    // Cancelled: the field keeps its text.
    answer = false;
    // Button 4 was the fifth click of the loop, so its field holds /picked/5. The chooser now
    // returns false before it touches the path.
    Click(dialog.BrowseButton(4));
    EXPECT_EQ(Text(dialog.DirMoveField()->GetValue()), "/picked/5");
}

// OK takes every control as it stands (nothing validated) and writes the file.
TEST_F(SettingsDialogTest, OkStoresWhatWasTypedAndWritesTheFile)
{
    PrintSetup setup = KnownSetup(ConfigPath());
    VelloxSettings dialog(setup, spooler, ui);

    dialog.PaperBox()->SetSelection(2);  // A5
    dialog.TrayBox()->SetSelection(1);   // Tray 1
    dialog.CopiesSpin()->SetValue(7);
    dialog.CollateCheck()->SetValue(false);
    dialog.DuplexBox()->SetValue("Yes, Flip Up");
    // This spelling is not one of the two entries, so the box holds it as free text.
    dialog.OrientationBox()->SetValue("portrait");
    dialog.FileNameCheck()->SetValue(false);
    dialog.ConfigureEachJobCheck()->SetValue(false);
    dialog.VisibleCheck()->SetValue(false);
    dialog.ListErrorsCheck()->SetValue(true);  // only together with "Visible"
    dialog.PdfDirField()->SetValue("  /data/pdf out");
    dialog.JobTimeoutField()->SetValue(" 0");
    dialog.TimerIntervalField()->SetValue("fast");
    dialog.IgnoreResourceErrorsCheck()->SetValue(true);
    // Blanks on both sides show which are removed: the leading ones go and the trailing one stays,
    // so "7 " is stored. The tab before the 5 below goes as well.
    dialog.MarginField(0)->SetValue("  7 ");  // left
    dialog.MarginField(1)->SetValue("\t5");   // top
    dialog.MarginField(2)->SetValue("abc");   // right
    dialog.MarginField(3)->SetValue("");      // bottom
    dialog.MillimetresRadio()->SetValue(true);
    dialog.MonitorDirField(0)->SetValue(" /data/a");
    dialog.MonitorDirField(1)->SetValue("/data/b ");
    dialog.MonitorDirField(2)->SetValue("");
    // Nothing but blanks becomes an empty directory.
    dialog.MonitorDirField(3)->SetValue("   ");
    // The file pattern is stored with its leading blank, unlike the margins and directories.
    dialog.DirExtField()->SetValue(" *.txt");
    dialog.PrintIncomingCheck()->SetValue(false);
    dialog.MinFileAgeSpin()->SetValue(300);
    dialog.LocalFileAccessCheck()->SetValue(false);
    dialog.ParallelJobsSpin()->SetValue(3);
    dialog.MoveFilesRadio()->SetValue(true);
    dialog.DirMoveField()->SetValue("  /data/moved");
    // The three escaped bytes are an en dash in UTF-8, so the file comparison below also covers
    // text outside ASCII.
    dialog.HeaderBox(0)->SetValue(wxString::FromUTF8("Seite &P von &PT \xE2\x80\x93 &T"));
    dialog.HeaderBox(1)->SetValue("Title");
    dialog.HeaderBox(2)->SetValue("");
    dialog.PrintHeadersCheck()->SetValue(false);
    dialog.FooterBox(0)->SetValue("URL");
    dialog.FooterBox(1)->SetValue("Page #");
    dialog.FooterBox(2)->SetValue("--blank--");
    dialog.PrintFootersCheck()->SetValue(true);

    EXPECT_EQ(RunModal(dialog, [&] { Click(dialog.OkButton()); }), wxID_OK);

    EXPECT_EQ(Text(setup.PaperSize), kA5);
    EXPECT_EQ(Text(setup.LeftMargin), "7 ");
    EXPECT_EQ(Text(setup.TopMargin), "5");
    EXPECT_EQ(Text(setup.DirMonitor4), "");
    EXPECT_EQ(Text(setup.DirExt), " *.txt");
    EXPECT_FALSE(setup.VisiblePList);
    // The box was ticked, but it counts only together with VisiblePList, which is off here, so
    // false is stored.
    EXPECT_FALSE(setup.ShowFileListErrors);
    EXPECT_EQ(Text(setup.JobTimeout), "0");
    // OK hands the PDF directory to the spooler as well as to the record, with the leading blanks
    // already removed.
    EXPECT_EQ(Text(spooler.pdfOutputDir), "/data/pdf out");
    // Compares the whole file byte for byte, which also covers the controls that have no line of
    // their own above. A change to the written format, or to a value set in KnownSetup, can
    // require a new expected file.
    EXPECT_EQ(ReadBytes(ConfigPath()), ReadBytes(VELLOX_FIXTURES "/settings/ok_expected.ini"));
    EXPECT_TRUE(ui.messages.empty());
}

// The spin control stands at the copies' number, kept within 1 to 100, whatever the text.
TEST_F(SettingsDialogTest, CopiesOfAnyTextOpenWithinRange)
{
    // Numbers outside the range go to the nearer end, so 250 gives 100 and -4 gives 1. Text that
    // is no number gives 1, and so does the twenty-digit value, which is not treated as a large
    // number. A leading plus sign or blank is accepted.
    const struct {
        const char* text;
        int position;
    } cases[] = {{"1", 1}, {"100", 100}, {"250", 100}, {"0", 1}, {"-4", 1}, {"abc", 1},
                 {"", 1}, {"+3", 3}, {" 7", 7}, {"99999999999999999999", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        PrintSetup setup = KnownSetup(ConfigPath());
        setup.NumCopies = c.text;
        VelloxSettings dialog(setup, spooler, ui);
        EXPECT_EQ(dialog.CopiesSpin()->GetValue(), c.position);
        EXPECT_EQ(RunModal(dialog, [&] { Click(dialog.OkButton()); }), wxID_OK);
        // OK writes the position of the control and not the original text, so "250" is stored as
        // "100" and "abc" as "1".
        EXPECT_EQ(Text(setup.NumCopies), std::to_string(c.position));
    }
}

TEST_F(SettingsDialogTest, OkWithAVanishedPrinterStoresAnEmptyName)
{
    PrintSetup setup = KnownSetup(ConfigPath());
    setup.SelectedPrinter = "Gone Printer";
    VelloxSettings dialog(setup, spooler, ui);
    EXPECT_EQ(RunModal(dialog, [&] { Click(dialog.OkButton()); }), wxID_OK);
    // The vanished name cannot be selected, so the box is empty and OK stores that over "Gone
    // Printer". Cancelling would have kept the name.
    EXPECT_EQ(Text(setup.SelectedPrinter), "");
    EXPECT_EQ(Text(setup.PaperSize), "");  // kLetter is not offered: no selection
    EXPECT_EQ(Text(setup.Duplex), "No");
    EXPECT_TRUE(PathExists(ConfigPath()));
}

TEST_F(SettingsDialogTest, EscapeAndCloseBoxCancel)
{
    PrintSetup setup = KnownSetup(ConfigPath());
    VelloxSettings dialog(setup, spooler, ui);
    // An edit made before closing, so that the unchanged "12" below proves it was dropped.
    dialog.MarginField(0)->SetValue("99");
    // Close sends the dialog a close event, which has to end the modal loop with the cancel code.
    EXPECT_EQ(RunModal(dialog, [&] { dialog.Close(); }), wxID_CANCEL);
    EXPECT_EQ(Text(setup.LeftMargin), "12");
    EXPECT_FALSE(PathExists(ConfigPath()));
}

// Against the private print server: the real spooler, the two-sided virtual printer and the
// one-sided one.
TEST(SettingsDialogCups, SwitchToAOneSidedPrinter)
{
    if (!std::getenv("CUPS_SERVER"))
        GTEST_SKIP() << "CUPS_SERVER is not set (the print environment is not running)";
    TempDir dir;
    FakeUserInterface ui;
    ErrorLog::SetProgramDirectory(wxString::FromUTF8(dir.path() + "/"));
    // Declared before the dialog, which works on this object, so that it is destroyed after it.
    std::unique_ptr<Spooler> spooler = CreateSystemSpooler();

    PrintSetup setup = KnownSetup(dir / "vellox.ini");
    setup.SelectedPrinter = "vellox-virtual";
    // An empty paper makes the constructor choose one, which is checked below.
    setup.PaperSize.clear();
    setup.PaperTray = "Default";
    // The virtual printer is two-sided, so this text must survive the building of the dialog.
    setup.Duplex = "Yes, Flip Over";
    VelloxSettings dialog(setup, *spooler, ui);

    const std::vector<std::string> printers = Items(dialog.PrinterBox());
    for (const char* name : {"Default", "vellox-virtual", "vellox-simplex", "Print to PDF"})
        EXPECT_NE(std::find(printers.begin(), printers.end(), name), printers.end()) << name;
    EXPECT_EQ(Items(dialog.DuplexBox()), (std::vector<std::string>{"No", "Yes, Flip Over", "Yes, Flip Up"}));
    EXPECT_EQ(Text(setup.Duplex), "Yes, Flip Over");
    const std::vector<std::string> papers = Items(dialog.PaperBox());
    // The number depends on how the test server sets up this printer. The test stops on a
    // mismatch, because the steps below pick papers from this list.
    ASSERT_EQ(papers.size(), 6u);
    // No paper configured: the printer's own default (media-default), not its first (A3).
    EXPECT_EQ(Text(setup.PaperSize), " 210.00x 297.00 mm  A4");
    EXPECT_GE(dialog.TrayBox()->GetCount(), 5u);

    // Finds an entry by its size alone: rfind with position 0 matches only at the start of the
    // text, so the paper name behind the size does not matter. Returns the index, or -1 when no
    // entry fits.
    auto paperStarting = [&](const std::vector<std::string>& list, const std::string& size) {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].rfind(size, 0) == 0)
                return int(i);
        return -1;
    };
    // A4 is offered by both printers: kept.
    const int a4 = paperStarting(papers, " 210.00x 297.00 mm  ");
    // A result of -1 must not go on to SetSelection, where it would clear the box, nor serve as an
    // index into papers.
    ASSERT_GE(a4, 0);
    dialog.PaperBox()->SetSelection(a4);
    ChoosePrinter(dialog, "vellox-simplex");
    ASSERT_TRUE(ui.messages.empty());
    const std::vector<std::string> simplexPapers = Items(dialog.PaperBox());
    EXPECT_EQ(simplexPapers.size(), 2u);
    // The full text is compared, name included, because a switch keeps a paper only when both
    // printers spell it the same.
    EXPECT_EQ(Text(dialog.PaperBox()->GetValue()), papers[a4]);
    EXPECT_FALSE(dialog.DuplexBox()->IsEnabled());
    EXPECT_EQ(Text(dialog.DuplexBox()->GetValue()), "No");

    // A5 is not: the simplex printer's default paper.
    ChoosePrinter(dialog, "vellox-virtual");
    EXPECT_TRUE(dialog.DuplexBox()->IsEnabled());
    const int a5 = paperStarting(Items(dialog.PaperBox()), " 148.00x 210.00 mm  ");
    // A5 has to be on the virtual printer, or the switch below would not start from a paper that
    // the other printer lacks.
    ASSERT_GE(a5, 0);
    dialog.PaperBox()->SetSelection(a5);
    ChoosePrinter(dialog, "vellox-simplex");
    EXPECT_EQ(Text(dialog.PaperBox()->GetValue()), simplexPapers[0]);
    EXPECT_FALSE(dialog.DuplexBox()->IsEnabled());
    EXPECT_TRUE(ui.messages.empty());
}

// Not a check: with VELLOX_SCREENSHOTS=DIR, writes a picture of each page for a person to look at.
TEST_F(SettingsDialogTest, Screenshots)
{
    const char* out = std::getenv("VELLOX_SCREENSHOTS");
    if (!out)
        GTEST_SKIP() << "VELLOX_SCREENSHOTS is not set";
    wxInitAllImageHandlers();
    PrintSetup setup = KnownSetup(ConfigPath());
    VelloxSettings dialog(setup, spooler, ui);
    // Shown without a modal loop, so the test itself can turn the pages.
    dialog.Show();
    for (size_t page = 0; page < dialog.Notebook()->GetPageCount(); ++page) {
        dialog.Notebook()->SetSelection(page);
        // Handles events for at least 50 times 10 ms, half a second, so that GTK can lay out and
        // paint the page before its picture is taken.
        for (int i = 0; i < 50; ++i) {
            wxYield();
            wxMilliSleep(10);
        }
        GtkWidget* widget = dialog.GetHandle();
        GdkWindow* window = gtk_widget_get_window(widget);
        // A GTK widget has no GDK window until it is realized, and the size queries below need
        // one.
        ASSERT_NE(window, nullptr);
        const int w = gdk_window_get_width(window), h = gdk_window_get_height(window);
        GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(window, 0, 0, w, h);
        ASSERT_NE(pixbuf, nullptr);
        // Pages count from 0 here, so the first picture is settings-page0.png.
        const std::string path = std::string(out) + "/settings-page" + std::to_string(page) + ".png";
        gdk_pixbuf_save(pixbuf, path.c_str(), "png", nullptr, nullptr);
        // The pixbuf belongs to the caller, so it is released once the picture is saved.
        g_object_unref(pixbuf);
    }
    dialog.Hide();
}

}  // namespace
