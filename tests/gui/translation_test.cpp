// The window in the user's language: under a German locale the menus, the status bar and the
// Printing Setup dialog speak German, every label shown being one of the catalogue's
// translations (so a label the sources forgot to mark shows up as English and fails). The locale
// is generated into the test's own folder (localedef, found through LOCPATH): nothing of the
// machine's locales changes.
#include <clocale>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/translation.h>

#include "../unit/fakes/FakeSpooler.h"
#include "../unit/fakes/FakeUserInterface.h"
#include "../unit/support/TempDir.h"
#include "app/Translations.h"
#include "config/PrintSetup.h"
#include "config/gui/VelloxSettings.h"
#include "core/ErrorLog.h"
#include "core/LaunchState.h"
#include "core/TranslatedText.h"
#include "frame/MyFrame.h"
#include "GuiTestSupport.h"

namespace {

std::string S(const wxString& s) { return s.utf8_string(); }

// The msgstr texts of a catalogue (the accelerator part of a menu label included).
std::set<std::string> Translations(const std::string& poPath)
{
    std::ifstream in(poPath);
    std::set<std::string> out;
    std::string line, current;
    bool inMsgstr = false;
    auto unquote = [](const std::string& quoted) {
        std::string s;
        for (size_t i = 1; i + 1 < quoted.size(); ++i) {
            if (quoted[i] == '\\' && i + 2 < quoted.size()) {
                const char c = quoted[++i];
                s += c == 'n' ? '\n' : c == 't' ? '\t' : c;
            } else {
                s += quoted[i];
            }
        }
        return s;
    };
    auto flush = [&] {
        if (inMsgstr && !current.empty())
            out.insert(current);
        current.clear();
        inMsgstr = false;
    };
    while (std::getline(in, line)) {
        if (line.rfind("msgstr ", 0) == 0) {
            flush();
            inMsgstr = true;
            current = unquote(line.substr(7));
        } else if (inMsgstr && !line.empty() && line[0] == '"') {
            current += unquote(line);
        } else {
            flush();
        }
    }
    flush();
    return out;
}

// The environment of a German user, with the locale generated for the test alone; on leaving,
// English again.
class GermanUser {
public:
    GermanUser()
    {
        const std::string out = dir_ / "de_DE.UTF-8";
        const std::string command = "localedef -i de_DE -f UTF-8 '" + out + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0 && !PathExists(out + "/LC_MESSAGES"))
            return;
        ::setenv("LOCPATH", dir_.path().c_str(), 1);
        ::unsetenv("LC_ALL");
        ::unsetenv("LC_MESSAGES");
        ::unsetenv("LANGUAGE");
        ::setenv("LANG", "de_DE.UTF-8", 1);
        SetUpTranslations(wxString::FromUTF8(VELLOX_BINARY_DIR "/locale"));
        ready = true;
    }
    ~GermanUser()
    {
        wxTranslations::Set(nullptr);
        std::setlocale(LC_MESSAGES, "C");
        ::setenv("LANG", "C.UTF-8", 1);
        ::unsetenv("LOCPATH");
    }
    bool ready = false;

private:
    TempDir dir_;
};

std::string Unwrapped(std::string text)
{
    for (char& c : text) {
        if (c == '\n')
            c = ' ';
    }
    return text;
}

// Every label of the window and its children (static texts, buttons, check boxes, radio buttons).
void CollectLabels(wxWindow* window, std::vector<std::string>& out)
{
    for (wxWindow* child : window->GetChildren()) {
        if (dynamic_cast<wxStaticText*>(child) || dynamic_cast<wxButton*>(child) ||
            dynamic_cast<wxCheckBox*>(child) || dynamic_cast<wxRadioButton*>(child)) {
            if (!child->GetLabel().empty())
                out.push_back(S(child->GetLabel()));
        }
        CollectLabels(child, out);
    }
}

class TranslationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setup_.SetDefaults();
        setup_.ConfigFilePath = wxString::FromUTF8(dir_ / "vellox.ini");
        launch_.ProgramDirectory = wxString::FromUTF8(dir_.path() + "/");
        ErrorLog::SetProgramDirectory(launch_.ProgramDirectory);
        german_ = Translations(VELLOX_SOURCE_DIR "/po/de.po");
        ASSERT_GT(german_.size(), 50u);
    }

    TempDir dir_;
    PrintSetup setup_;
    LaunchState launch_;
    std::set<std::string> german_;
};

TEST_F(TranslationTest, GermanUserSeesGermanMenusStatusAndSetupPages)
{
    GermanUser user;
    ASSERT_TRUE(user.ready) << "localedef could not make de_DE.UTF-8";
    EXPECT_EQ(S(TranslationLanguage()), "de");
    // The C library took the generated locale for messages (GTK's own dialogs follow it), and
    // left numbers alone: configuration files keep "12.5".
    EXPECT_STREQ(std::setlocale(LC_MESSAGES, nullptr), "de_DE.UTF-8");
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    EXPECT_EQ(S(wxString::Format("%.2f", 12.5)), "12.50");

    launch_.Mode = RunMode::Browse;
    FakeSpooler spooler;
    spooler.AddPrinter("Laser", {{"A4", 210, 297}}, {"Tray 1"}, 1, 1);
    spooler.SetDefault("Laser");
    MyFrame* frame = new MyFrame(setup_, launch_, spooler, nullptr, wxID_ANY, "Vellox", wxPoint(0, 0),
                                 wxSize(1024, 768), wxDEFAULT_FRAME_STYLE);
    ASSERT_TRUE(PumpUntil([frame] { return frame->RunModeStarted(); }, 15000));

    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_EQ(bar->GetMenuCount(), 4u);
    EXPECT_EQ(S(bar->GetMenuLabel(0)), "&Datei");
    EXPECT_EQ(S(bar->GetMenuLabel(1)), "&Bearbeiten");
    EXPECT_EQ(S(bar->GetMenuLabel(2)), "&Ansicht");
    EXPECT_EQ(S(bar->GetMenuLabel(3)), "&Hilfe");
    EXPECT_EQ(S(bar->FindItem(6004)->GetItemLabel()), "Dru&ckeinrichtung...\tCtrl+S");
    EXPECT_EQ(S(bar->FindItem(6008)->GetItemLabel()), "&Beenden");
    // Every item's label is one of the catalogue's translations: an unmarked label fails here.
    for (size_t m = 0; m < bar->GetMenuCount(); ++m) {
        EXPECT_TRUE(german_.count(S(bar->GetMenuLabel(m)))) << S(bar->GetMenuLabel(m));
        for (wxMenuItem* item : bar->GetMenu(m)->GetMenuItems()) {
            if (!item->IsSeparator()) {
                EXPECT_TRUE(german_.count(S(item->GetItemLabel()))) << S(item->GetItemLabel());
            }
        }
    }
    EXPECT_EQ(S(frame->GetStatusBar()->GetStatusText(0)), "Bereit");
    EXPECT_EQ(S(frame->GetStatusBar()->GetStatusText(1)), "Einstellungsdatei: " + S(setup_.ConfigFilePath));
    // A message made by the program's logic: its fixed line in German, the file name as it is.
    EXPECT_EQ(S(TranslatedText("The file printing list:\n/srv/lists/a.lis\nDoes not exist!")),
              "Die Druckliste:\n/srv/lists/a.lis\nexistiert nicht!");
    // A line with no translation of its own: "Label: value" gets its label translated.
    EXPECT_EQ(S(TranslatedText("Settings File: /etc/vellox/vellox.ini\nMessage")),
              "Einstellungsdatei: /etc/vellox/vellox.ini\nMeldung");
    // The error log's texts a message carries stay as they are.
    EXPECT_EQ(S(TranslatedText("Directory Monitoring was disabled because:\nThe File Extensions to monitor are incorrect.")),
              "Die Verzeichnisüberwachung wurde abgeschaltet, weil:\nThe File Extensions to monitor are incorrect.");
    frame->CloseFrame();
    wxTheApp->ProcessIdle();

    {
        FakeUserInterface ui;
        VelloxSettings dialog(setup_, spooler, ui);
        EXPECT_EQ(S(dialog.GetTitle()), "Druckeinrichtung");
        wxNotebook* book = dialog.Notebook();
        ASSERT_EQ(book->GetPageCount(), 4u);
        EXPECT_EQ(S(book->GetPageText(0)), "Optionen");
        EXPECT_EQ(S(book->GetPageText(1)), "Ränder");
        EXPECT_EQ(S(book->GetPageText(2)), "Verzeichnisüberwachung");
        EXPECT_EQ(S(book->GetPageText(3)), "Kopf- & Fußzeilen");
        std::vector<std::string> labels;
        CollectLabels(&dialog, labels);
        EXPECT_GT(labels.size(), 30u);
        // A long text is wrapped to the page's width: its line breaks do not count.
        std::set<std::string> unwrapped;
        for (const std::string& text : german_)
            unwrapped.insert(Unwrapped(text));
        for (const std::string& label : labels) {
            EXPECT_TRUE(unwrapped.count(Unwrapped(label))) << "not translated: " << label;
        }
    }
}

TEST_F(TranslationTest, ALanguageWithoutACatalogueLeavesEnglish)
{
    ::setenv("LANG", "es_ES.UTF-8", 1);
    SetUpTranslations(wxString::FromUTF8(VELLOX_BINARY_DIR "/locale"));
    EXPECT_EQ(S(TranslationLanguage()), "");
    EXPECT_EQ(S(_("&File")), "&File");
    EXPECT_EQ(S(TranslatedText("The file printing list:\n/a.lis\nDoes not exist!")),
              "The file printing list:\n/a.lis\nDoes not exist!");
    wxTranslations::Set(nullptr);
    ::setenv("LANG", "C.UTF-8", 1);
}

}  // namespace
