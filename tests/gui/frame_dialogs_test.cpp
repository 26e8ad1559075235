// The window's dialogs and keys as a desktop user expects them: OK and Cancel in the toolkit's own
// button row (GTK puts Cancel first), a mnemonic on every menu item, and Escape stopping a load.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/textdlg.h>
#include <wx/uiaction.h>

#include "../unit/fakes/FakeSpooler.h"
#include "../unit/fakes/FakeUserInterface.h"
#include "../unit/support/TempDir.h"
#include "LoopbackServer.h"
#include "browser/WebControl.h"
#include "config/PrintSetup.h"
#include "config/gui/VelloxSettings.h"
#include "core/ErrorLog.h"
#include "core/LaunchState.h"
#include "frame/MyFrame.h"
#include "frame_fixture.h"
#include "frame_support.h"
#include "spooler/CompositeSpooler.h"

namespace {

// OK and Cancel of a dialog sit in one standard button row, Cancel left of OK as GTK orders them.
std::string S(const wxString& s) { return s.utf8_string(); }

void ExpectStandardButtonRow(wxWindow* dialog, wxButton* ok, wxButton* cancel, const std::string& what)
{
    ASSERT_NE(ok, nullptr) << what;
    ASSERT_NE(cancel, nullptr) << what;
    EXPECT_NE(dynamic_cast<wxStdDialogButtonSizer*>(ok->GetContainingSizer()), nullptr) << what;
    EXPECT_EQ(ok->GetContainingSizer(), cancel->GetContainingSizer()) << what;
    dialog->Layout();
    EXPECT_LT(cancel->GetPosition().x, ok->GetPosition().x) << what;
    EXPECT_EQ(cancel->GetPosition().y, ok->GetPosition().y) << what;
}

using FrameDialogsTest = BrowsingFrameTest;

TEST_F(FrameDialogsTest, SetupFindAndOpenLocationOrderTheirButtonsAsTheDesktopDoes)
{
    {
        FakeSpooler spooler;
        spooler.AddPrinter("Laser", {{"A4", 210, 297}}, {"Tray 1"}, 0, 0);
        spooler.SetDefault("Laser");
        FakeUserInterface ui;
        PrintSetup setup;
        setup.SetDefaults();
        setup.ConfigFilePath = wxString::FromUTF8(dir_ / "setup.ini");
        VelloxSettings dialog(setup, spooler, ui);
        ExpectStandardButtonRow(&dialog, dialog.OkButton(), dialog.CancelButton(), "Printing Setup");
        EXPECT_EQ(dialog.GetDefaultItem(), dialog.OkButton()) << "Enter still means OK";
    }
    for (int id : {int(MyFrame::ID_FIND), int(MyFrame::ID_OPEN_LOCATION)}) {
        DialogAnswers answers;
        answers.Then([&](wxDialog* d) {
            ExpectStandardButtonRow(d, dynamic_cast<wxButton*>(d->FindWindow(wxID_OK)),
                                    dynamic_cast<wxButton*>(d->FindWindow(wxID_CANCEL)), S(d->GetTitle()));
            return wxID_CANCEL;
        });
        Command(id);
        EXPECT_EQ(answers.seen.size(), 1u) << id;
    }
}

// Every item of the menu bar and of both context menus can be reached from the keyboard.
TEST_F(FrameDialogsTest, EveryMenuItemHasAMnemonic)
{
    auto check = [](wxMenu* menu, const std::string& where) {
        for (wxMenuItem* item : menu->GetMenuItems()) {
            if (item->IsSeparator())
                continue;
            const wxString label = item->GetItemLabel().BeforeFirst('\t');
            EXPECT_NE(label.Find('&'), wxNOT_FOUND) << where << ": " << S(label);
        }
    };
    wxMenuBar* bar = frame_->GetMenuBar();
    for (size_t m = 0; m < bar->GetMenuCount(); ++m) {
        EXPECT_NE(bar->GetMenuLabel(m).Find('&'), wxNOT_FOUND) << S(bar->GetMenuLabel(m));
        check(bar->GetMenu(m), S(bar->GetMenuLabel(m)));
    }
    std::unique_ptr<wxMenu> overLink(frame_->BuildContextMenu("http://example.org/"));
    check(overLink.get(), "context menu over a link");
    std::unique_ptr<wxMenu> elsewhere(frame_->BuildContextMenu(wxEmptyString));
    check(elsewhere.get(), "context menu");
}

// Escape, pressed on the display, stops a load that would otherwise go on for an hour, with the
// page or the location box focused; a stopped load is no failure to report.
TEST_F(FrameDialogsTest, EscapeStopsALoad)
{
    LoopbackServer server;
    ASSERT_GT(server.port(), 0);
    frame_->Show();
    frame_->Raise();
    for (wxWindow* focus : {static_cast<wxWindow*>(frame_->WebControl()), static_cast<wxWindow*>(frame_->LocationBox())}) {
        frame_->LoadAskedFor(wxString::FromUTF8(server.url("/never")));
        ASSERT_TRUE(PumpUntil([&] { return frame_->WebControl()->IsLoading(); }, 5000));
        focus->SetFocus();
        PumpFor(100);
        ASSERT_TRUE(frame_->WebControl()->IsLoading()) << "the page never answers";
        wxUIActionSimulator sim;
        ASSERT_TRUE(sim.Char(WXK_ESCAPE));
        EXPECT_TRUE(PumpUntil([&] { return !frame_->WebControl()->IsLoading(); }, 5000))
            << "focus on " << S(focus->GetClassInfo()->GetClassName());
        PumpFor(100);
        EXPECT_FALSE(frame_->LoadFailureShown());
    }
}

}  // namespace
