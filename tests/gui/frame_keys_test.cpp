// The main frame's keys beside the menu accelerators, pressed for real through the display, and
// the frame title and location list of documents without a title of their own.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <wx/accel.h>
#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/uiaction.h>

#include "../unit/support/TempDir.h"
#include "browser/WebControl.h"
#include "config/PrintSetup.h"
#include "core/ErrorLog.h"
#include "core/LaunchState.h"
#include "frame/MyFrame.h"
#include "frame_support.h"
#include "printing/PrintJobDriver.h"
#include "spooler/CompositeSpooler.h"

namespace {

// Drives a real main frame by keyboard and by menu events and reads the outcome from its title,
// location box and accelerator table. The fixture builds the frame in browse mode on a temporary
// program directory and waits for the start page; the tests then write small HTML or text files
// there, load them and pump events until the expected title appears. One test asks the accelerator
// table directly, another sends real key presses through the display. The title is the signal that
// a load has arrived, so a new page has to carry a title different from the one showing.
std::string S(const wxString& s) { return s.utf8_string(); }

class FrameKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setup_.SetDefaults();
        setup_.ConfigFilePath = wxString::FromUTF8(dir_ / "vellox.ini");
        launch_.ProgramDirectory = wxString::FromUTF8(dir_.path() + "/");
        ErrorLog::SetProgramDirectory(launch_.ProgramDirectory);
        launch_.Mode = RunMode::Browse;
        frame_ = new MyFrame(setup_, launch_, spooler_, nullptr, wxID_ANY, "Vellox", wxPoint(0, 0),
                             wxSize(1024, 768), wxDEFAULT_FRAME_STYLE);
        MyFrame* frame = frame_;
        // Commands given before the start page has settled would compete with its load, so all
        // three conditions must hold at once.
        ASSERT_TRUE(PumpUntil([frame] {
            return frame->RunModeStarted() && !frame->WebControl()->IsLoading() &&
                   frame->ContentLoaded();
        }, 15000));
    }
    void TearDown() override
    {
        // A test that has closed the frame itself sets frame_ to nullptr, and nothing is closed a
        // second time.
        if (frame_ && !frame_->IsClosing())
            frame_->CloseFrame();
        frame_ = nullptr;
        // An idle pass lets wx delete objects waiting for deletion while the setup and spooler
        // handed to the frame still exist.
        wxTheApp->ProcessIdle();
    }

    // Loads a file and waits until the frame shows the title expected for it.
    void Load(const std::string& path, const std::string& title)
    {
        frame_->WebControl()->LoadUri(wxString::FromUTF8(path));
        // With the title unchanged between two loads this wait would end at once, still on the old
        // page.
        ASSERT_TRUE(PumpUntil([&] { return S(frame_->GetTitle()) == title; }))
            << S(frame_->GetTitle()) << " for " << path;
    }

    // Presses a key with modifiers on the display, with the page focused.
    void Press(int key, int modifiers)
    {
        frame_->Show();
        frame_->Raise();
        frame_->WebControl()->SetFocus();
        // Simulated keys go to whichever window has the keyboard focus, hence the wait. Its result
        // is not checked: after two seconds the key is sent anyway.
        PumpUntil([&] { return frame_->IsActive() || wxWindow::FindFocus() != nullptr; }, 2000);
        wxUIActionSimulator sim;
        ASSERT_TRUE(sim.KeyDown(key, modifiers));
        // Releasing with the same modifiers also lifts Ctrl or Alt; left down, they would alter
        // the next key pressed.
        ASSERT_TRUE(sim.KeyUp(key, modifiers));
    }

    TempDir dir_;
    PrintSetup setup_;
    LaunchState launch_;
    std::unique_ptr<Spooler> systemSpooler_ = CreateSystemSpooler();
    // Bound to the object owned by the member above, so it must stay declared after it: members
    // are initialised in order of declaration.
    Spooler& spooler_ = *systemSpooler_;
    MyFrame* frame_ = nullptr;
};

TEST_F(FrameKeysTest, TheFrameTableMapsTheExtraKeysToTheirCommands)
{
    struct Case {
        int modifiers;
        int key;
        int command;
    } cases[] = {
        {wxMOD_CONTROL, 'Q', MyFrame::ID_EXIT},
        {wxMOD_ALT, WXK_LEFT, MyFrame::ID_GO_BACK},
        {wxMOD_ALT, WXK_RIGHT, MyFrame::ID_GO_FORWARD},
        {wxMOD_NONE, WXK_F5, MyFrame::ID_RELOAD},
        // Neighbours that must not trigger anything.
        {wxMOD_NONE, WXK_LEFT, -1},
        {wxMOD_CONTROL, WXK_LEFT, -1},
        {wxMOD_NONE, 'Q', -1},
        {wxMOD_SHIFT, WXK_F5, -1},
    };
    // The lookup needs no focus and no key press. GetCommand returns -1 when no entry matches, and
    // modifiers must match exactly: Alt+Left gives ID_GO_BACK, Ctrl+Left gives -1.
    const wxAcceleratorTable* table = frame_->GetAcceleratorTable();
    ASSERT_TRUE(table && table->IsOk());
    for (const Case& c : cases) {
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = c.key;
        key.m_controlDown = c.modifiers & wxMOD_CONTROL;
        key.m_altDown = c.modifiers & wxMOD_ALT;
        key.m_shiftDown = c.modifiers & wxMOD_SHIFT;
        EXPECT_EQ(table->GetCommand(key), c.command) << c.key << " mod " << c.modifiers;
    }
}

TEST_F(FrameKeysTest, AltArrowsGoBackAndForwardF5ReloadsCtrlQQuits)
{
    const std::string a = dir_ / "a.html";
    const std::string b = dir_ / "b.html";
    WriteBytes(a, "<html><head><title>Page A</title></head><body>a</body></html>");
    WriteBytes(b, "<html><head><title>Page B</title></head><body>b</body></html>");
    Load(a, "Vellox - Page A");
    Load(b, "Vellox - Page B");

    // Back needs a page behind the current one, which is why A was loaded before B; Forward then
    // relies on this step having gone back.
    Press(WXK_LEFT, wxMOD_ALT);
    ASSERT_TRUE(PumpUntil([&] { return S(frame_->GetTitle()) == "Vellox - Page A"; }))
        << S(frame_->GetTitle());
    Press(WXK_RIGHT, wxMOD_ALT);
    ASSERT_TRUE(PumpUntil([&] { return S(frame_->GetTitle()) == "Vellox - Page B"; }))
        << S(frame_->GetTitle());

    // The file gets a new title before the reload, since a reload of unchanged content could not
    // be told from no reload at all.
    WriteBytes(b, "<html><head><title>Page B again</title></head><body>b2</body></html>");
    Press(WXK_F5, wxMOD_NONE);
    ASSERT_TRUE(PumpUntil([&] { return S(frame_->GetTitle()) == "Vellox - Page B again"; }))
        << S(frame_->GetTitle());

    Press('Q', wxMOD_CONTROL);
    ASSERT_TRUE(PumpUntil([&] { return frame_->IsClosing(); }));
    // The frame is on its way out, so TearDown must no longer touch it through this pointer.
    frame_ = nullptr;
}

TEST_F(FrameKeysTest, ADocumentWithoutATitleIsShownUnderItsFileName)
{
    const std::string text = dir_ / "quarterly notes.txt";
    WriteBytes(text, "plain text, no title\n");
    const std::string page = dir_ / "titled.html";
    WriteBytes(page, "<html><head><title>Titled</title></head><body>t</body></html>");
    const std::string bare = dir_ / "bare.html";
    WriteBytes(bare, "<html><body>no title here</body></html>");

    Load(text, "Vellox - quarterly notes.txt");
    Load(page, "Vellox - Titled");
    // Leaving a titled page for a title-less one does not keep the old title.
    Load(bare, "Vellox - bare.html");
    Load(text, "Vellox - quarterly notes.txt");
    // The file name stands in only in the frame's title; the print driver's page title stays
    // empty.
    EXPECT_EQ(S(frame_->Driver().PageTitle), "");
}

TEST_F(FrameKeysTest, TheLocationListHoldsNoBlankEntries)
{
    const std::string page = dir_ / "page.html";
    WriteBytes(page, "<html><head><title>Page</title></head><body>p</body></html>");
    Load(page, "Vellox - Page");
    // The start page again (About), whose location is not shown, then the page again.
    wxCommandEvent about(wxEVT_MENU, MyFrame::ID_ABOUT);
    frame_->GetEventHandler()->ProcessEvent(about);
    ASSERT_TRUE(PumpUntil([&] { return S(frame_->GetTitle()) == "Vellox"; })) << S(frame_->GetTitle());
    EXPECT_EQ(S(frame_->LocationBox()->GetValue()), "");
    Load(page, "Vellox - Page");

    wxComboBox* box = frame_->LocationBox();
    // Demands entries before the loop, which would pass on an empty list without checking
    // anything.
    ASSERT_GE(box->GetCount(), 2u);
    for (unsigned i = 0; i < box->GetCount(); ++i)
        EXPECT_FALSE(box->GetString(i).empty()) << "entry " << i;
}

}  // namespace
