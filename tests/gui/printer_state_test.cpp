// The Printing Setup dialog against the private CUPS server: the line under the printer box says
// what the shown printer is doing, and the paper list is fixed-pitch at the dialog's own size.
#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <wx/combobox.h>
#include <wx/stattext.h>

#include "../unit/fakes/FakeUserInterface.h"
#include "../unit/support/TempDir.h"
#include "config/PrintSetup.h"
#include "config/gui/VelloxSettings.h"
#include "core/ErrorLog.h"
#include "spooler/CompositeSpooler.h"

namespace {

void ChoosePrinter(VelloxSettings& dialog, const wxString& name)
{
    wxComboBox* box = dialog.PrinterBox();
    const int index = box->FindString(name, true);
    ASSERT_NE(index, wxNOT_FOUND) << name.utf8_string();
    box->SetSelection(index);
    wxCommandEvent event(wxEVT_COMBOBOX, box->GetId());
    event.SetEventObject(box);
    event.SetInt(index);
    event.SetString(name);
    box->ProcessWindowEvent(event);
}

TEST(PrinterStateLine, SaysDefaultStoppedOrRejectingForTheShownPrinter)
{
    if (!std::getenv("CUPS_SERVER"))
        GTEST_SKIP() << "CUPS_SERVER is not set (the print environment is not running)";
    TempDir dir;
    FakeUserInterface ui;
    ErrorLog::SetProgramDirectory(wxString::FromUTF8(dir.path() + "/"));
    std::unique_ptr<Spooler> spooler = CreateSystemSpooler();
    PrintSetup setup;
    setup.SetDefaults();
    setup.ConfigFilePath = wxString::FromUTF8(dir / "vellox.ini");
    setup.SelectedPrinter = "vellox-stopped";
    VelloxSettings dialog(setup, *spooler, ui);

    ASSERT_NE(nullptr, dialog.PrinterStateText());
    EXPECT_EQ("stopped", dialog.PrinterStateText()->GetLabel().utf8_string());
    const struct {
        const char* printer;
        const char* line;
    } cases[] = {
        {"vellox-virtual", "default printer"},
        {"vellox-rejecting", "rejecting jobs"},
        {"Default", "default printer"},
        {"vellox-simplex", ""},
        {"Print to PDF", ""},
        {"vellox-stopped", "stopped"},
    };
    for (const auto& c : cases) {
        ChoosePrinter(dialog, c.printer);
        EXPECT_EQ(c.line, dialog.PrinterStateText()->GetLabel().utf8_string()) << c.printer;
        // The box shows and stores the bare name.
        EXPECT_EQ(c.printer, dialog.PrinterBox()->GetValue().utf8_string());
    }
    EXPECT_TRUE(ui.messages.empty());

    // The paper list: fixed pitch, the size of the dialog's other texts.
    const wxFont paperFont = dialog.PaperBox()->GetFont();
    EXPECT_TRUE(paperFont.IsFixedWidth()) << paperFont.GetFaceName().utf8_string();
    EXPECT_EQ(dialog.PrinterBox()->GetFont().GetPointSize(), paperFont.GetPointSize());
    EXPECT_GT(paperFont.GetPointSize(), 8);
}

}  // namespace
