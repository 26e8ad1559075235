// Printer preparation and restore against a fake spooler.
#include <gtest/gtest.h>

#include <cmath>

#include "config/PrintSetup.h"
#include "config/PrinterCatalogue.h"
#include "core/ErrorLog.h"
#include "fakes/FakeSpooler.h"
#include "printing/PrinterPreparation.h"
#include "spooler/CompositeSpooler.h"
#include "support/TempDir.h"

namespace {

// Prepares a printer from a PrintSetup, restores it, and checks what reached the spooler. Prepare
// writes the configured fields to the printer, fills a PageSettings with page size and margins,
// and keeps what it replaced in Saved(); Restore writes that back and empties it. Tests on this
// fixture start with Laser configured and Office as the default, with device values that differ
// from the setup so that each change shows. The tests at the end build their own CompositeSpooler
// instead, to show that the server behind it is left as it was.
class PreparationTest : public ::testing::Test {
protected:
    TempDir dir;
    // Declared before the catalogue and the preparation because members are built in this order
    // and both are constructed from it.
    FakeSpooler spooler;
    PrinterCatalogue catalogue{spooler};
    PrinterPreparation preparation{spooler, catalogue};
    PrintSetup setup;

    void SetUp() override
    {
        // Set through a static call, so it outlasts the test; each test points it at its own
        // directory again, where Log() reads the file.
        ErrorLog::SetProgramDirectory(dir.path() + "/");
        // Papers and trays are numbered from one in the order listed: Letter is paper 2, Tray 2 is
        // source 2 and Manual is 3. Source 0 stands for no particular tray.
        auto& laser = spooler.AddPrinter("Laser", {{"A4", 210, 297}, {"Letter", 215.9, 279.4}, {"A5", 148, 210}},
                                         {"Tray 1", "Tray 2", "Manual"}, 1, 1);
        // Written before Office is added: adding a printer moves the list's elements, and this
        // reference would no longer be valid.
        laser.settings.paperSize = 1;
        laser.settings.duplex = DMDUP_SIMPLEX;
        laser.settings.copies = 1;
        laser.settings.defaultSource = 0;
        laser.settings.collate = 0;
        spooler.AddPrinter("Office", {{"A4", 210, 297}}, {}, 0, 0);
        spooler.SetDefault("Office");

        // Comes first, since it would overwrite the choices made below.
        setup.SetDefaults();
        setup.SelectedPrinter = "Laser";
        setup.PaperSize = PaperDescription(215.9, 279.4, "Letter");
        setup.PaperTray = "Tray 2";
        setup.Duplex = "Yes, Flip Over";
        setup.NumCopies = "3";
        setup.Collate = true;
    }

    // Looks the printer up on each call, so a test holds no reference that a later AddPrinter
    // could invalidate.
    DeviceSettings& Laser() { return spooler.At("Laser").settings; }
    std::string Log() { return ReadBytes(dir / "errorlog.txt"); }
};

TEST_F(PreparationTest, PreparesRemembersAndRestoresEveryField)
{
    PageSettings page;
    ASSERT_TRUE(preparation.Prepare(setup, page));

    // The configured printer is the default while the job prints, with the configured fields.
    EXPECT_EQ(spooler.defaultPrinter, "Laser");
    EXPECT_EQ(Laser().paperSize, 2);
    EXPECT_EQ(Laser().duplex, DMDUP_VERTICAL);
    EXPECT_EQ(Laser().defaultSource, 2);
    EXPECT_EQ(Laser().copies, 3);
    EXPECT_EQ(Laser().collate, 1);

    // Refers to the live record, not a copy: the checks after Restore read the same object and
    // expect it emptied.
    const SavedPrinterState& saved = preparation.Saved();
    // These are the values the printer had before. Zero is a real one for tray and collate, which
    // is why -1 marks a field with nothing to restore.
    EXPECT_EQ(saved.paper, 1);
    EXPECT_EQ(saved.duplex, DMDUP_SIMPLEX);
    EXPECT_EQ(saved.tray, 0);
    EXPECT_EQ(saved.copies, 1);
    EXPECT_EQ(saved.collate, 0);
    EXPECT_FALSE(saved.defaultUnchanged);
    EXPECT_EQ(saved.previousDefault, "Office");

    // One write per field, each with that field alone changed, in the order paper, duplex,
    // tray, copies, collate.
    ASSERT_EQ(spooler.setDeviceCalls.size(), 5u);
    // Each recorded call holds the whole settings as written. Call 0 has the new paper with duplex
    // still simplex, call 1 has the new duplex with the tray still 0, and so on, which tells five
    // separate steps from one combined write.
    EXPECT_EQ(spooler.setDeviceCalls[0].second.paperSize, 2);
    EXPECT_EQ(spooler.setDeviceCalls[0].second.duplex, DMDUP_SIMPLEX);
    EXPECT_EQ(spooler.setDeviceCalls[1].second.duplex, DMDUP_VERTICAL);
    EXPECT_EQ(spooler.setDeviceCalls[1].second.defaultSource, 0);
    EXPECT_EQ(spooler.setDeviceCalls[2].second.defaultSource, 2);
    EXPECT_EQ(spooler.setDeviceCalls[2].second.copies, 1);
    EXPECT_EQ(spooler.setDeviceCalls[3].second.copies, 3);
    EXPECT_EQ(spooler.setDeviceCalls[4].second.collate, 1);

    preparation.Restore(setup);
    EXPECT_EQ(spooler.defaultPrinter, "Office");
    EXPECT_EQ(Laser().paperSize, 1);
    EXPECT_EQ(Laser().duplex, DMDUP_SIMPLEX);
    EXPECT_EQ(Laser().defaultSource, 0);
    EXPECT_EQ(Laser().copies, 1);
    EXPECT_EQ(Laser().collate, 0);
    EXPECT_EQ(saved.paper, -1);
    EXPECT_EQ(saved.collate, -1);
    EXPECT_TRUE(saved.defaultUnchanged);

    // The restore used the saved state up: a second one writes nothing.
    const size_t writes = spooler.setDeviceCalls.size();
    const size_t defaults = spooler.setDefaultCalls.size();
    preparation.Restore(setup);
    EXPECT_EQ(spooler.setDeviceCalls.size(), writes);
    EXPECT_EQ(spooler.setDefaultCalls.size(), defaults);
}

TEST_F(PreparationTest, RestoreBeforeAnyPreparationChangesNothing)
{
    // Restore needs no Prepare before it: a fresh record holds nothing to put back, neither a
    // device field nor a default printer.
    preparation.Restore(setup);
    EXPECT_TRUE(spooler.setDeviceCalls.empty());
    EXPECT_TRUE(spooler.setDefaultCalls.empty());
}

TEST_F(PreparationTest, DefaultPrinterChangesOnlyForAnotherNamedPrinter)
{
    PageSettings page;
    // This name means whatever printer is the default now, so there is nothing to switch. The
    // paper becomes A4 because Office offers no other.
    setup.SelectedPrinter = "Default";
    setup.PaperSize = PaperDescription(210, 297, "A4");
    ASSERT_TRUE(preparation.Prepare(setup, page));
    EXPECT_TRUE(spooler.setDefaultCalls.empty());
    EXPECT_TRUE(preparation.Saved().defaultUnchanged);
    for (const auto& call : spooler.setDeviceCalls)
        EXPECT_EQ(call.first, "Office");  // the writes go to the current default printer
    preparation.Restore(setup);
    EXPECT_TRUE(spooler.setDefaultCalls.empty());

    // The second way to leave the default alone: the printer is named, but it is the default
    // already.
    spooler.SetDefault("Laser");
    setup.SelectedPrinter = "Laser";
    ASSERT_TRUE(preparation.Prepare(setup, page));
    EXPECT_TRUE(spooler.setDefaultCalls.empty());
    EXPECT_TRUE(preparation.Saved().defaultUnchanged);
}

TEST_F(PreparationTest, PaperNotInCatalogueLeavesPaperAndGivesNoPageSize)
{
    // Four ways to miss: no paper set, an unknown name, a size no paper has, and a full
    // description whose name differs in case. A bare name may differ in case, as the next test
    // shows, but a description may not.
    for (const wxString& paper : {wxString(), wxString("Tabloid"), wxString("279x432"), PaperDescription(215.9, 279.4, "letter")}) {
        spooler.setDeviceCalls.clear();
        setup.PaperSize = paper;
        PageSettings page;
        // Values no paper gives, so the zeros below show that Prepare cleared the size and did not
        // just skip it.
        page.width = page.height = 99;
        // An unknown paper is no failure: the job goes on with the printer's own paper and a page
        // size of zero.
        ASSERT_TRUE(preparation.Prepare(setup, page));
        EXPECT_EQ(page.width, 0) << paper;
        EXPECT_EQ(page.height, 0) << paper;
        EXPECT_EQ(Laser().paperSize, 1) << paper;
        EXPECT_EQ(preparation.Saved().paper, -1) << paper;
        preparation.Restore(setup);
    }
}

TEST_F(PreparationTest, PaperByNameKeywordOrSizeSetsThePaperAndThePage)
{
    for (const wxString& paper : {wxString("letter"), wxString("LETTER"), wxString("215.9x279.4")}) {
        setup.PaperSize = paper;
        PageSettings page;
        ASSERT_TRUE(preparation.Prepare(setup, page));
        EXPECT_EQ(Laser().paperSize, 2) << paper;
        // The catalogue's millimetres divided by 25.4: 215.9 gives 8.5 inches and 279.4 gives 11.
        EXPECT_NEAR(page.width, 8.5, 1e-3) << paper;
        EXPECT_NEAR(page.height, 11, 1e-3) << paper;
        // Puts paper 1 back, so that the 2 seen in the next round comes from that round's own
        // Prepare.
        preparation.Restore(setup);
    }
}

TEST_F(PreparationTest, PageSizeInInchesWithLandscapeExchangingWidthAndHeight)
{
    setup.PaperSize = PaperDescription(210, 297, "A4");
    PageSettings page;
    ASSERT_TRUE(preparation.Prepare(setup, page));
    // 210 / 25.4 = 8.2677 and 297 / 25.4 = 11.6929. Landscape below swaps these two results.
    EXPECT_NEAR(page.width, 8.2677, 1e-4);
    EXPECT_NEAR(page.height, 11.6929, 1e-4);
    preparation.Restore(setup);

    setup.Orientation = "Landscape";
    ASSERT_TRUE(preparation.Prepare(setup, page));
    EXPECT_NEAR(page.width, 11.693, 5e-4);
    EXPECT_NEAR(page.height, 8.268, 5e-4);
    EXPECT_EQ(Laser().paperSize, 1);  // the device keeps the portrait paper
}

TEST_F(PreparationTest, MarginsInMillimetresOrInches)
{
    struct Case {
        const char *left, *right, *top, *bottom;
        // When set, the number is divided by 25.4, so 10 becomes 0.39370; when clear, it is taken
        // as inches. Text is read as far as it forms a number: leading blanks are skipped, the
        // unit in 2.5cm is ignored, 1e1 is 10, and text without a number gives 0.
        bool mm;
        double l, r, t, b;
    } cases[] = {
        {"10", "10", "10", "15", true, 0.39370, 0.39370, 0.39370, 0.59055},
        {"10", "10", "10", "15", false, 10, 10, 10, 15},
        {"x", "", " 2.5cm", "-1", false, 0, 0, 2.5, 0},
        // A negative margin counts as none: the content starts at the paper's edge.
        {"-50", "10", "-0.5", "10", true, 0, 10 / 25.4, 0, 10 / 25.4},
        {"25.4", ".5", "1e1", "3.", true, 1.0, 0.5 / 25.4, 10 / 25.4, 3 / 25.4},
    };
    for (const Case& c : cases) {
        setup.LeftMargin = c.left;
        setup.RightMargin = c.right;
        setup.TopMargin = c.top;
        setup.BottomMargin = c.bottom;
        setup.Margins_in_mm = c.mm;
        PageSettings page;
        ASSERT_TRUE(preparation.Prepare(setup, page));
        EXPECT_NEAR(page.left, c.l, 1e-5) << c.left;
        EXPECT_NEAR(page.right, c.r, 1e-5) << c.right;
        EXPECT_NEAR(page.top, c.t, 1e-5) << c.top;
        EXPECT_NEAR(page.bottom, c.b, 1e-5) << c.bottom;
        preparation.Restore(setup);
    }
    // Margins are not exchanged for landscape.
    setup.Orientation = "Landscape";
    // Left and top differ, so that an exchange would show.
    setup.LeftMargin = "1";
    setup.TopMargin = "2";
    setup.Margins_in_mm = false;
    PageSettings page;
    ASSERT_TRUE(preparation.Prepare(setup, page));
    EXPECT_EQ(page.left, 1);
    EXPECT_EQ(page.top, 2);
}

TEST_F(PreparationTest, CopiesFromLeadingDigits)
{
    struct Case {
        const char* text;
        int copies;
    } cases[] = {{"3", 3}, {"x", 0}, {"12abc", 12}, {"", 0}};
    for (const Case& c : cases) {
        spooler.setDeviceCalls.clear();
        setup.NumCopies = c.text;
        PageSettings page;
        ASSERT_TRUE(preparation.Prepare(setup, page));
        // Copies are the fourth write, after paper, duplex and tray; without this check the index
        // below could run past the end.
        ASSERT_GE(spooler.setDeviceCalls.size(), 4u);
        // Looks at the write itself: text without a leading digit is passed on as 0 and not
        // replaced by 1, which leaves it to the spooler to accept or refuse it.
        EXPECT_EQ(spooler.setDeviceCalls[3].second.copies, c.copies) << c.text;
        preparation.Restore(setup);
        EXPECT_EQ(Laser().copies, 1) << c.text;
    }
}

TEST_F(PreparationTest, CollationFollowsTheCollateQuery)
{
    struct Case {
        int collateCapable;
        bool collate;
        // Tells whether the value changes and the old one is saved, not whether a call is made:
        // the second case still makes its fifth write, with the value the printer already has.
        bool written;
        int value;
    } cases[] = {
        {1, true, true, 1},
        {1, false, false, 0},  // the printer already has 0: nothing changes, nothing saved
        {0, true, false, 0},   // cannot collate: no collate write at all
        {-1, true, true, 1},   // a failed query counts as able to collate
    };
    for (const Case& c : cases) {
        auto& p = spooler.At("Laser");
        p.caps.collateCapable = c.collateCapable;
        p.settings.collate = 0;
        spooler.setDeviceCalls.clear();
        setup.Collate = c.collate;
        PageSettings page;
        ASSERT_TRUE(preparation.Prepare(setup, page));
        // Five writes, or four when the printer says it cannot collate and that step is left out.
        // The failed query, -1, is not zero and so keeps the step.
        EXPECT_EQ(spooler.setDeviceCalls.size(), c.collateCapable == 0 ? 4u : 5u) << c.collateCapable;
        EXPECT_EQ(p.settings.collate, c.value);
        EXPECT_EQ(preparation.Saved().collate, c.written ? 0 : -1) << c.collateCapable;
        preparation.Restore(setup);
        EXPECT_EQ(p.settings.collate, 0);
    }
}

TEST_F(PreparationTest, TrayByNameToItsNumber)
{
    struct Case {
        const char* tray;
        // Tray names match in any case. The name Default and a tray the printer lacks both give 0,
        // so a misspelt tray prints from the printer's own choice without an error.
        int number;
    } cases[] = {{"Tray 1", 1}, {"Manual", 3}, {"Default", 0}, {"Tray 9", 0}, {"tray 2", 2}, {"MANUAL", 3}};
    for (const Case& c : cases) {
        setup.PaperTray = c.tray;
        PageSettings page;
        ASSERT_TRUE(preparation.Prepare(setup, page));
        EXPECT_EQ(Laser().defaultSource, c.number) << c.tray;
        // Laser starts at 0, so a tray that maps to 0 changes nothing and saves -1; any other
        // saves the old 0.
        EXPECT_EQ(preparation.Saved().tray, c.number == 0 ? -1 : 0) << c.tray;
        preparation.Restore(setup);
    }
}

TEST_F(PreparationTest, PrinterAlreadySetSavesNothingButDefaultIsStillRestored)
{
    // The same values the setup asks for, Letter being paper 2 and Flip Over the vertical duplex.
    Laser().paperSize = 2;
    Laser().duplex = DMDUP_VERTICAL;
    Laser().defaultSource = 2;
    Laser().copies = 3;
    Laser().collate = 1;
    PageSettings page;
    ASSERT_TRUE(preparation.Prepare(setup, page));
    const SavedPrinterState& saved = preparation.Saved();
    EXPECT_EQ(saved.paper, -1);
    EXPECT_EQ(saved.duplex, -1);
    EXPECT_EQ(saved.tray, -1);
    EXPECT_EQ(saved.copies, -1);
    EXPECT_EQ(saved.collate, -1);
    // Counted after Prepare, which may write a field even when its value stays the same; what
    // matters here is that Restore adds no write.
    const size_t writes = spooler.setDeviceCalls.size();
    preparation.Restore(setup);
    EXPECT_EQ(spooler.setDeviceCalls.size(), writes);
    // The default printer is remembered apart from the device fields, so it goes back even when
    // none of them was saved.
    EXPECT_EQ(spooler.defaultPrinter, "Office");
}

TEST_F(PreparationTest, CatalogueFailureReturnsFalseAndRestoreOnlyUndoesTheDefault)
{
    setup.SelectedPrinter = "Missing";
    PageSettings page;
    // A mark to show that a failed Prepare leaves the caller's page settings as they were.
    page.width = 42;
    EXPECT_FALSE(preparation.Prepare(setup, page));
    EXPECT_EQ(page.width, 42);
    const SavedPrinterState& saved = preparation.Saved();
    EXPECT_EQ(saved.paper, -1);
    EXPECT_EQ(saved.copies, -1);
    // The default is switched before the catalogue is read, so it has already changed when Prepare
    // fails.
    EXPECT_FALSE(saved.defaultUnchanged);
    ASSERT_EQ(spooler.setDefaultCalls.size(), 1u);
    EXPECT_EQ(spooler.setDefaultCalls[0], "Missing");

    // A failed Prepare still needs its Restore; without it the missing printer would stay the
    // default.
    preparation.Restore(setup);
    EXPECT_TRUE(spooler.setDeviceCalls.empty());
    ASSERT_EQ(spooler.setDefaultCalls.size(), 2u);
    EXPECT_EQ(spooler.setDefaultCalls[1], "Office");
    EXPECT_EQ(spooler.defaultPrinter, "Office");
}

TEST_F(PreparationTest, NoDefaultPrinterLogsError18)
{
    spooler.SetDefault("");
    PageSettings page;
    // Having no default to remember is logged but does not stop the preparation, since the setup
    // names its printer.
    ASSERT_TRUE(preparation.Prepare(setup, page));
    EXPECT_EQ(preparation.Saved().previousDefault, "");
    EXPECT_NE(Log().find("#18  "), std::string::npos);
    EXPECT_NE(Log().find("Error Getting Default Printer"), std::string::npos);
    preparation.Restore(setup);
    // The empty name is put back like any other, so Laser does not stay the default.
    EXPECT_EQ(spooler.setDefaultCalls.back(), "");
}

TEST_F(PreparationTest, ServerThatDoesNotAnswerIsNotAMissingPrinter)
{
    spooler.reachable = false;
    PageSettings page;
    // Starts as success, so the check shows that the reason was really written.
    PreparationResult why = PreparationResult::Prepared;
    EXPECT_FALSE(preparation.Prepare(setup, page, &why));
    EXPECT_EQ(why, PreparationResult::SpoolerUnreachable);
    // Nobody could be asked for a default printer: no line saying there is none.
    EXPECT_EQ(Log(), "");
    // Unlike a missing printer, a silent server is noticed before the default is switched, so
    // there is nothing to undo.
    EXPECT_TRUE(spooler.setDefaultCalls.empty());
    EXPECT_TRUE(preparation.Saved().defaultUnchanged);
}

TEST_F(PreparationTest, RestoreWritesToThePrinterSelectedAtRestoreTime)
{
    PageSettings page;
    ASSERT_TRUE(preparation.Prepare(setup, page));
    spooler.setDeviceCalls.clear();
    setup.SelectedPrinter = "Office";
    // The values saved from Laser go to Office: Restore takes its target from the setup it is
    // given. Undoing a preparation therefore needs SelectedPrinter to be the same in both calls.
    preparation.Restore(setup);
    ASSERT_FALSE(spooler.setDeviceCalls.empty());
    for (const auto& call : spooler.setDeviceCalls)
        EXPECT_EQ(call.first, "Office");
}

// The five numbers are wanted values on the way in and replaced values on the way out, so handing
// them in again undoes the change. Going in, -1 means leave the field alone; coming out, it means
// nothing to restore. The result is 1 when the settings were written and -1 when they were not.
TEST_F(PreparationTest, SetPrinterDefaultsRules)
{
    // Several values at once: each gets the value it replaced, or -1 when already so.
    int paper = 3, duplex = 1, tray = 2, copies = 5, collate = 1;
    EXPECT_EQ(preparation.SetPrinterDefaults(paper, duplex, tray, copies, collate, "Laser"), 1);
    EXPECT_EQ(paper, 1);
    // Duplex 1 is simplex, which Laser already has, so there is nothing to restore, while paper
    // went from 1 to 3 and reports 1.
    EXPECT_EQ(duplex, -1);
    EXPECT_EQ(tray, 0);
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(collate, 0);
    EXPECT_EQ(Laser().paperSize, 3);
    EXPECT_EQ(Laser().copies, 5);

    // Nothing to change still writes the settings back.
    spooler.setDeviceCalls.clear();
    paper = duplex = tray = copies = collate = -1;
    EXPECT_EQ(preparation.SetPrinterDefaults(paper, duplex, tray, copies, collate, "Laser"), 1);
    EXPECT_EQ(spooler.setDeviceCalls.size(), 1u);

    // A field the printer lacks: -1, every value -1, nothing written.
    spooler.setDeviceCalls.clear();
    paper = 1, duplex = 2, tray = -1, copies = 2, collate = -1;
    EXPECT_EQ(preparation.SetPrinterDefaults(paper, duplex, tray, copies, collate, "Office"), -1);
    EXPECT_EQ(paper, -1);
    EXPECT_EQ(duplex, -1);
    EXPECT_EQ(copies, -1);
    EXPECT_TRUE(spooler.setDeviceCalls.empty());

    // A refused write-back leaves nothing to restore.
    spooler.At("Laser").acceptSettings = false;
    paper = 2, duplex = tray = copies = collate = -1;
    EXPECT_EQ(preparation.SetPrinterDefaults(paper, duplex, tray, copies, collate, "Laser"), -1);
    EXPECT_EQ(paper, -1);
    // Still the 3 from the first call in this test: the refused 2 left no trace.
    EXPECT_EQ(Laser().paperSize, 3);

    // "Default" without a default printer, and unknown printers.
    spooler.SetDefault("");
    paper = 1;
    EXPECT_EQ(preparation.SetPrinterDefaults(paper, duplex, tray, copies, collate, "Default"), -1);
    EXPECT_EQ(paper, -1);
    paper = 1;
    EXPECT_EQ(preparation.SetPrinterDefaults(paper, duplex, tray, copies, collate, "Nobody"), -1);
    EXPECT_EQ(paper, -1);
    paper = 1;
    EXPECT_EQ(preparation.SetPrinterDefaults(paper, duplex, tray, copies, collate, wxString('L', 256)), -1);
}

TEST(DuplexCodeTest, FromSetting)
{
    EXPECT_EQ(DuplexCode("No"), DMDUP_SIMPLEX);
    EXPECT_EQ(DuplexCode("Yes, Flip Over"), DMDUP_VERTICAL);
    EXPECT_EQ(DuplexCode("Yes, Flip Up"), DMDUP_HORIZONTAL);
    // Matching is exact. Both the lower-case no and an empty setting fall through to two-sided
    // printing, so a value must be spelt as in the first two checks to get simplex or vertical.
    EXPECT_EQ(DuplexCode("no"), DMDUP_HORIZONTAL);
    EXPECT_EQ(DuplexCode(""), DMDUP_HORIZONTAL);
}

TEST_F(PreparationTest, JobTicketCarriesTheProcessViewOfTheSelectedPrinter)
{
    PageSettings page;
    setup.Orientation = "Landscape";
    ASSERT_TRUE(preparation.Prepare(setup, page));
    // Reads the device values back from the spooler, so it belongs between Prepare and Restore;
    // afterwards it would carry the printer's own values again.
    JobTicket ticket = CurrentJobTicket(setup, spooler);
    EXPECT_EQ(ticket.printer, "Laser");
    EXPECT_EQ(ticket.device.paperSize, 2);
    EXPECT_EQ(ticket.device.defaultSource, 2);
    EXPECT_EQ(ticket.device.duplex, DMDUP_VERTICAL);
    EXPECT_EQ(ticket.device.copies, 3);
    EXPECT_EQ(ticket.device.collate, 1);
    // Comes from the setup, as the device keeps its portrait paper.
    EXPECT_TRUE(ticket.landscape);

    setup.SelectedPrinter = "Default";  // now "Laser", made the default by the preparation
    EXPECT_EQ(CurrentJobTicket(setup, spooler).printer, "Laser");
    preparation.Restore(setup);
    EXPECT_EQ(CurrentJobTicket(setup, spooler).printer, "Office");
    spooler.SetDefault("");
    // With no default to resolve to, the ticket gets an empty printer name.
    EXPECT_EQ(CurrentJobTicket(setup, spooler).printer, "");
}

// Through the process's own view: the server's defaults and default printer never change.
TEST(PreparationProcessView, ServerSettingsStayUntouched)
{
    TempDir dir;
    ErrorLog::SetProgramDirectory(dir.path() + "/");
    // The composite takes ownership below; this plain pointer stays for looking at the server and
    // is valid as long as the composite lives.
    auto* server = new FakeSpooler();
    auto& laser = server->AddPrinter("Laser", {{"A4", 210, 297}, {"Letter", 215.9, 279.4}},
                                     {"Tray 1", "Tray 2"}, 1, 1);
    laser.settings.copies = 1;
    laser.caps.maxCopies = 99;
    const DeviceSettings before = laser.settings;  // adding a printer moves the list's elements
    server->AddPrinter("Office", {{"A4", 210, 297}}, {}, 0, 0);
    server->SetDefault("Office");
    CompositeSpooler composite{std::unique_ptr<Spooler>(server)};
    PrinterCatalogue catalogue{composite};
    PrinterPreparation preparation{composite, catalogue};

    PrintSetup setup;
    setup.SetDefaults();
    setup.SelectedPrinter = "Laser";
    setup.PaperSize = PaperDescription(215.9, 279.4, "Letter");
    setup.PaperTray = "Tray 2";
    setup.Duplex = "Yes, Flip Up";
    setup.NumCopies = "4";
    setup.Collate = true;
    PageSettings page;
    ASSERT_TRUE(preparation.Prepare(setup, page));

    // Asked through the composite, the printer shows the prepared values, though the server behind
    // it was not written to.
    JobTicket ticket = CurrentJobTicket(setup, composite);
    EXPECT_EQ(ticket.device.paperSize, 2);
    EXPECT_EQ(ticket.device.defaultSource, 2);
    EXPECT_EQ(ticket.device.duplex, DMDUP_HORIZONTAL);
    EXPECT_EQ(ticket.device.copies, 4);
    EXPECT_EQ(ticket.device.collate, 1);
    wxString def;
    ASSERT_TRUE(composite.GetDefaultPrinter(def));
    EXPECT_EQ(def, "Laser");

    preparation.Restore(setup);
    ASSERT_TRUE(composite.GetDefaultPrinter(def));
    EXPECT_EQ(def, "Office");
    DeviceSettings after;
    // With the preparation undone, the process sees the server's own values again: the paper and
    // copies noted before the composite was built.
    ASSERT_EQ(composite.GetDeviceSettings("Laser", after), QueryResult::Ok);
    EXPECT_EQ(after.paperSize, before.paperSize);
    EXPECT_EQ(after.copies, before.copies);

    // Covers the whole cycle: both the changed settings and the changed default were held by the
    // composite, and no write of either kind reached the server.
    EXPECT_TRUE(server->setDefaultCalls.empty());
    EXPECT_TRUE(server->setDeviceCalls.empty());
    EXPECT_EQ(server->defaultPrinter, "Office");

    // Copies "x" gives 0, which the printer refuses: it keeps its own count, nothing to restore.
    setup.NumCopies = "x";
    // A refused field does not fail the preparation; it is just not saved.
    ASSERT_TRUE(preparation.Prepare(setup, page));
    EXPECT_EQ(preparation.Saved().copies, -1);
    ASSERT_EQ(composite.GetDeviceSettings("Laser", after), QueryResult::Ok);
    EXPECT_EQ(after.copies, 1);
    preparation.Restore(setup);
}

// The built-in PDF printer is prepared and restored without one question to the print server,
// and the restore gives the choice of default printer back to the server.
TEST(PreparationProcessView, PdfPrinterNeverAsksTheServer)
{
    TempDir dir;
    ErrorLog::SetProgramDirectory(dir.path() + "/");
    auto* server = new FakeSpooler();
    server->AddPrinter("Office", {{"A4", 210, 297}}, {}, 0, 0);
    server->SetDefault("Office");
    // A question to the server would now fail as well as be counted in serverCalls.
    server->reachable = false;
    CompositeSpooler composite{std::unique_ptr<Spooler>(server)};
    PrinterCatalogue catalogue{composite};
    PrinterPreparation preparation{composite, catalogue};
    PrintSetup setup;
    setup.SetDefaults();
    setup.SelectedPrinter = kPdfPrinterName;
    setup.NumCopies = "2";

    PageSettings page;
    ASSERT_TRUE(preparation.Prepare(setup, page));
    wxString chosen;
    // Asks for the process's own choice and returns false when there is none, so the check itself
    // adds no call to the server.
    ASSERT_TRUE(composite.ChosenDefaultPrinter(chosen));
    EXPECT_EQ(chosen, kPdfPrinterName);
    preparation.Restore(setup);
    EXPECT_FALSE(composite.ChosenDefaultPrinter(chosen));
    EXPECT_EQ(server->serverCalls, 0);
    // Prepare could not learn the server's default here, and must not log that as a missing
    // default printer.
    EXPECT_EQ(ReadBytes(dir / "errorlog.txt"), "");
}

}  // namespace
