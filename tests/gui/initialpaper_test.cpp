// The Printing Setup dialog's paper when the configuration names none: the printer's own default
// paper, else the paper of the locale (LC_PAPER), else the first; and a paper or tray written by
// name or keyword selects the entry it names.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include <wx/combobox.h>

#include "../unit/fakes/FakeSpooler.h"
#include "../unit/fakes/FakeUserInterface.h"
#include "../unit/support/TempDir.h"
#include "config/PrintSetup.h"
#include "config/gui/VelloxSettings.h"
#include "core/ErrorLog.h"
#include "spooler/CompositeSpooler.h"

namespace {

const char* const kA4 = " 210.00x 297.00 mm  A4";
const char* const kLetter = " 215.90x 279.40 mm  Letter";
const char* const kLegal = " 215.90x 355.60 mm  Legal";

// en_US compiled into a folder of the test's own (LOCPATH), so that the test does not depend on
// the locales the machine has generated.
class Locales {
public:
    Locales()
    {
        const std::string command = "localedef -i en_US -f UTF-8 '" + dir_.path() + "/en_US.UTF-8' >/dev/null 2>&1";
        ok_ = std::system(command.c_str()) == 0;
    }
    bool ok() const { return ok_; }
    // Makes `name` the paper locale of the process's environment ("C" or "en_US.UTF-8").
    void Use(const char* name) const
    {
        ::unsetenv("LC_ALL");
        ::setenv("LOCPATH", dir_.path().c_str(), 1);
        ::setenv("LC_PAPER", name, 1);
    }
    static void Restore()
    {
        ::unsetenv("LOCPATH");
        ::unsetenv("LC_PAPER");
    }

private:
    TempDir dir_;
    bool ok_ = false;
};

const Locales& TheLocales()
{
    static Locales locales;
    return locales;
}

std::string OpenWithoutPaper(Spooler& spooler, UserInterface& ui, const wxString& printer)
{
    PrintSetup setup;
    setup.SetDefaults();
    setup.SelectedPrinter = printer;
    setup.PaperSize.clear();
    VelloxSettings dialog(setup, spooler, ui);
    EXPECT_EQ(dialog.PaperBox()->GetValue(), setup.PaperSize);
    return setup.PaperSize.utf8_string();
}

class InitialPaperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TheLocales().ok()) << "localedef cannot build en_US (package locales)";
        ErrorLog::SetProgramDirectory(wxString::FromUTF8(dir.path() + "/"));
    }
    void TearDown() override { Locales::Restore(); }
    TempDir dir;
    FakeUserInterface ui;
};

TEST_F(InitialPaperTest, PrintersWithAndWithoutADefaultPaperInTheCAndUsLocales)
{
    FakeSpooler spooler;
    spooler.AddPrinter("No Default", {{"Legal", 215.9, 355.6}, {"A4", 210, 297}, {"Letter", 215.9, 279.4}});
    spooler.AddPrinter("Legal Default", {{"A4", 210, 297}, {"Letter", 215.9, 279.4}, {"Legal", 215.9, 355.6}});
    spooler.AddPrinter("Odd Papers", {{"Legal", 215.9, 355.6}, {"A3", 297, 420}});
    spooler.Find("No Default")->settings.paperSize = 0;
    spooler.Find("Legal Default")->settings.paperSize = 3;
    spooler.Find("Odd Papers")->settings.paperSize = 0;
    struct Case {
        const char* locale;
        const char* printer;
        const char* paper;
    } cases[] = {
        {"C", "No Default", kA4},
        {"en_US.UTF-8", "No Default", kLetter},
        {"C", "Legal Default", kLegal},
        {"en_US.UTF-8", "Legal Default", kLegal},
        {"en_US.UTF-8", "Odd Papers", kLegal},  // neither a default nor the locale's: the first
    };
    for (const Case& c : cases) {
        TheLocales().Use(c.locale);
        EXPECT_EQ(OpenWithoutPaper(spooler, ui, c.printer), c.paper) << c.locale << " " << c.printer;
    }
}

TEST_F(InitialPaperTest, ANameOrKeywordSelectsTheEntryItNames)
{
    FakeSpooler spooler;
    spooler.AddPrinter("Laser", {{"A4", 210, 297}, {"Letter", 215.9, 279.4}}, {"Tray 1", "Tray 2"});
    PrintSetup setup;
    setup.SetDefaults();
    setup.SelectedPrinter = "Laser";
    setup.PaperSize = "LETTER";
    setup.PaperTray = "tray 2";
    VelloxSettings dialog(setup, spooler, ui);
    EXPECT_EQ(dialog.PaperBox()->GetValue(), kLetter);
    EXPECT_EQ(dialog.TrayBox()->GetValue(), "Tray 2");
}

// The built-in PDF printer and the virtual printer of the private print server.
TEST_F(InitialPaperTest, PrintToPdfFollowsTheLocaleTheVirtualPrinterItsOwnDefault)
{
    const std::unique_ptr<Spooler> spooler = CreateSystemSpooler();
    struct Case {
        const char* locale;
        const char* printer;
        const char* paper;
        bool needsCups;
    } cases[] = {
        {"C", "Print to PDF", kA4, false},
        {"en_US.UTF-8", "Print to PDF", kLetter, false},
        {"C", "vellox-virtual", kA4, true},
        {"en_US.UTF-8", "vellox-virtual", kA4, true},  // its media-default
    };
    for (const Case& c : cases) {
        if (c.needsCups && !std::getenv("CUPS_SERVER"))
            continue;
        TheLocales().Use(c.locale);
        EXPECT_EQ(OpenWithoutPaper(*spooler, ui, c.printer), c.paper) << c.locale << " " << c.printer;
    }
}

}  // namespace
