// The main frame with the real browser control: its menus, toolbar and status bar, the enable
// rules, the browser events, the commands and the start of each run mode.
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/stat.h>

#include <wx/app.h>
#include <wx/aui/auibar.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/textdlg.h>

#include "../unit/support/TempDir.h"
#include "browser/WebControl.h"
#include "config/PrintSetup.h"
#include "core/ErrorCodes.h"
#include "core/ErrorLog.h"
#include "core/LaunchState.h"
#include "frame/MyFrame.h"
#include "frame_support.h"
#include "printing/PrintJobDriver.h"
#include "spooler/CompositeSpooler.h"

namespace {

// Converts to UTF-8 std::string so that comparisons with literals work directly and a failed
// EXPECT prints readable text.
std::string S(const wxString& s) { return s.utf8_string(); }

// Reads in binary mode so that the CR LF line ends some tests look for stay as written. A file
// that cannot be opened gives an empty string, not an error, so a later find() simply reports
// npos.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Fixture that owns what a frame needs: the print setup, the launch state, the spooler and a
// temporary directory. The frame works on these same objects, so a test can change setup_ or
// launch_ before Make() or a command and read back what the frame stored. The frame must therefore
// be gone before the members are destroyed, which TearDown sees to.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setup_.SetDefaults();
        // The configuration path lies in the test's own directory. The second status field shows
        // this path, so StatusBarToolbarAndPanes depends on it.
        setup_.ConfigFilePath = wxString::FromUTF8(dir_ / "vellox.ini");
        launch_.ProgramDirectory = wxString::FromUTF8(dir_.path() + "/");
        // The log directory is set on ErrorLog itself rather than through the frame, so it has to
        // be pointed at this test's directory before a frame is made.
        ErrorLog::SetProgramDirectory(launch_.ProgramDirectory);
        // LastErrorCode is global and outlives a frame. It is cleared here and again in TearDown,
        // so a code left by one test cannot satisfy or break a check in another.
        LastErrorCode = 0;
    }
    void TearDown() override
    {
        // A test whose frame closed itself, such as ExitClosesTheFrame, still leaves frame_ set;
        // the IsClosing() test keeps CloseFrame() from running a second time. Tests that already
        // let the frame be deleted set frame_ to null.
        if (frame_ && !frame_->IsClosing())
            frame_->CloseFrame();
        frame_ = nullptr;
        // wx puts off deleting a closed top-level window until idle time. Running the idle step
        // here destroys the frame while setup_, launch_ and the spooler still exist.
        wxTheApp->ProcessIdle();
        LastErrorCode = 0;
    }

    // Builds the frame for a mode and runs the event loop until that mode has started and its page
    // has loaded, or the frame has closed. Dialogs of the run mode appear during this wait, so the
    // setup_ and launch_ values and any DialogAnswers must be in place before the call. A timeout
    // is reported with EXPECT, so the frame is returned even then.
    MyFrame* Make(RunMode mode = RunMode::Browse)
    {
        launch_.Mode = mode;
        // Overwrites any Silent value the test chose: SingleFile is silent, the other modes are
        // not. A test that needs a silent file list has to construct the frame itself.
        launch_.Silent = mode == RunMode::SingleFile;
        frame_ = new MyFrame(setup_, launch_, spooler_, nullptr, wxID_ANY, "Vellox", wxPoint(0, 0),
                             wxSize(1024, 768), wxDEFAULT_FRAME_STYLE | wxSUNKEN_BORDER);
        // The run mode starts once the control's blank page is over; then its own page loads.
        MyFrame* frame = frame_;
        // IsClosing() is asked first, so a run that ends itself, such as a single file that is
        // missing, stops the wait without the web control being consulted.
        EXPECT_TRUE(PumpUntil([frame] {
            return frame->IsClosing() ||
                   (frame->RunModeStarted() && !frame->WebControl()->IsLoading());
        }, 15000));
        return frame_;
    }

    // Delivers a browser event to the frame as if the control had sent it. ProcessEvent runs the
    // handlers before it returns, so a test can check the result at once without pumping. The
    // event is gone afterwards; tests that need an answer stored in the event build their own.
    void Send(wxEventType type, const std::function<void(wxWebEvent&)>& fill = {})
    {
        wxWebEvent event(type, MyFrame::ID_WEB_CONTROL);
        event.SetEventObject(frame_->WebControl());
        if (fill)
            fill(event);
        frame_->GetEventHandler()->ProcessEvent(event);
    }

    // Asks the frame's update-UI handlers about a command, as wx does before showing a menu item.
    // If no handler calls Enable(), GetSetEnabled() is false and the command counts as enabled,
    // which is how wx treats it too.
    bool Enabled(int id)
    {
        wxUpdateUIEvent event(id);
        event.SetEventObject(frame_);
        frame_->GetEventHandler()->ProcessEvent(event);
        return !event.GetSetEnabled() || event.GetEnabled();
    }

    // Runs a menu command's handler directly and returns when it is done. The enable rules are not
    // consulted, so a disabled command would run as well. A handler that opens a modal dialog
    // needs a DialogAnswers object alive at this point, or the call waits for a user.
    void Command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(frame_);
        frame_->GetEventHandler()->ProcessEvent(event);
    }

    std::string Status(int field) { return S(frame_->GetStatusBar()->GetStatusText(field)); }

    TempDir dir_;
    PrintSetup setup_;
    LaunchState launch_;
    // Has to stay above spooler_: members are initialized in the order they are declared, and the
    // reference below is bound to the object this pointer holds.
    std::unique_ptr<Spooler> systemSpooler_ = CreateSystemSpooler();
    Spooler& spooler_ = *systemSpooler_;
    // Not owned here, since wx deletes top-level windows itself. Set it to null once the frame may
    // have been deleted, because TearDown calls IsClosing() through it.
    MyFrame* frame_ = nullptr;
};

// ---------------------------------------------------------------------------------------------

struct MenuRow {
    int menu;      // 0 File, 1 Edit, 2 View, 3 Help
    int id;        // wxID_SEPARATOR for a separator
    const char* label;
    int accelFlags;
    int accelKey;  // 0: none
};

// The expected menus, with rows in display order within each menu. Separators take a position of
// their own: command 5000 is the third row of menu 0, so it is expected at position 2. The
// accelerator flags and key repeat what follows the tab in the label, so change both together.
const MenuRow kMenus[] = {
    {0, 6002, "&Open Location...\tCtrl+L", wxACCEL_CTRL, 'L'},
    {0, wxID_SEPARATOR, "", 0, 0},
    {0, 5000, "&Load Configuration File...", 0, 0},
    {0, 6003, "&Save Configuration File As...", 0, 0},
    {0, wxID_SEPARATOR, "", 0, 0},
    {0, 6005, "Open &Error Log File", 0, 0},
    {0, wxID_SEPARATOR, "", 0, 0},
    {0, 6004, "Printing Set&up...\tCtrl+S", wxACCEL_CTRL, 'S'},
    {0, 6007, "&Print...\tCtrl+P", wxACCEL_CTRL, 'P'},
    {0, 6030, "Print Pre&view\tCtrl+Shift+P", wxACCEL_CTRL | wxACCEL_SHIFT, 'P'},
    {0, wxID_SEPARATOR, "", 0, 0},
    {0, 6031, "Start &Monitoring", 0, 0},
    {0, 6032, "S&top Monitoring", 0, 0},
    {0, wxID_SEPARATOR, "", 0, 0},
    {0, 6008, "E&xit", 0, 0},
    {1, 6009, "&Undo\tCtrl+Z", wxACCEL_CTRL, 'Z'},
    {1, 6010, "&Redo\tCtrl+Y", wxACCEL_CTRL, 'Y'},
    {1, wxID_SEPARATOR, "", 0, 0},
    {1, 6011, "Cu&t\tCtrl+X", wxACCEL_CTRL, 'X'},
    {1, 6012, "&Copy\tCtrl+C", wxACCEL_CTRL, 'C'},
    {1, 6014, "&Paste\tCtrl+V", wxACCEL_CTRL, 'V'},
    {1, 6015, "Select &All", 0, 0},
    {1, wxID_SEPARATOR, "", 0, 0},
    {1, 6016, "&Find...\tCtrl+F", wxACCEL_CTRL, 'F'},
    {1, 6017, "Find A&gain\tCtrl+G", wxACCEL_CTRL, 'G'},
    {2, 6018, "Go &Back", 0, 0},
    {2, 6019, "Go &Forward", 0, 0},
    {2, wxID_SEPARATOR, "", 0, 0},
    {2, 6020, "&Stop\tEsc", wxACCEL_NORMAL, WXK_ESCAPE},
    {2, 6021, "&Reload\tCtrl+R", wxACCEL_CTRL, 'R'},
    {2, wxID_SEPARATOR, "", 0, 0},
    {2, 6022, "Zoom &In\tCtrl++", wxACCEL_CTRL, '+'},
    {2, 6023, "Zoom &Out\tCtrl+-", wxACCEL_CTRL, '-'},
    {2, 6024, "Reset &Zoom", 0, 0},
    {2, wxID_SEPARATOR, "", 0, 0},
    {2, 6025, "Sho&w Source", 0, 0},
    {3, 6027, "&Contents\tF1", wxACCEL_NORMAL, WXK_F1},
    {3, 6029, "&About", 0, 0},
};

// Walks the table once and compares each row with the item at the same place in its menu, then
// compares the item counts.
TEST_F(FrameTest, MenusFollowTheCommandTable)
{
    Make();
    wxMenuBar* bar = frame_->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->GetMenuCount(), 4u);
    const char* titles[] = {"&File", "&Edit", "&View", "&Help"};
    for (int m = 0; m < 4; ++m)
        EXPECT_EQ(S(bar->GetMenuLabel(m)), titles[m]);

    // Next expected position for each menu, counted separately. The first Edit row comes after
    // fifteen File rows in the table but is still looked up at position 0.
    std::vector<size_t> position(4, 0);
    for (const MenuRow& row : kMenus) {
        wxMenu* menu = bar->GetMenu(row.menu);
        const size_t index = position[row.menu]++;
        // Asserted rather than expected, because the lookup on the next line needs a valid
        // position. A menu that is too short ends the test here with the label of the first row it
        // lacks.
        ASSERT_LT(index, menu->GetMenuItemCount()) << row.label;
        wxMenuItem* item = menu->FindItemByPosition(index);
        if (row.id == wxID_SEPARATOR) {
            EXPECT_TRUE(item->IsSeparator()) << "menu " << row.menu << " position " << index;
            continue;
        }
        EXPECT_EQ(item->GetId(), row.id) << row.label;
        EXPECT_EQ(S(item->GetItemLabel()), row.label);
        // wx gives the stock id 5000 (wxID_OPEN) its stock help text whatever is passed.
        if (row.id != 5000)
            EXPECT_TRUE(item->GetHelp().empty()) << row.label;
        EXPECT_EQ(item->GetKind(), wxITEM_NORMAL) << row.label;
        // GetAccel() returns a new object that the caller must delete, or null when the label has
        // no accelerator.
        std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
        if (row.accelKey == 0) {
            EXPECT_EQ(accel, nullptr) << row.label;
        } else {
            ASSERT_NE(accel, nullptr) << row.label;
            EXPECT_EQ(accel->GetFlags(), row.accelFlags) << row.label;
            EXPECT_EQ(accel->GetKeyCode(), row.accelKey) << row.label;
        }
    }
    // The loop above looks just at positions the table names, so an extra item at the end of a
    // menu would go unnoticed without this count.
    for (int m = 0; m < 4; ++m)
        EXPECT_EQ(bar->GetMenu(m)->GetMenuItemCount(), position[m]) << "menu " << m;
}

TEST_F(FrameTest, StatusBarToolbarAndPanes)
{
    Make();
    wxStatusBar* status = frame_->GetStatusBar();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->GetFieldsCount(), 2);
    EXPECT_EQ(S(status->GetName()), "status_line");
    EXPECT_EQ(Status(0), "Ready");
    // The / operator binds tighter than +, so the path is joined first and the text is then put in
    // front of it.
    EXPECT_EQ(Status(1), "Settings File: " + dir_ / "vellox.ini");

    wxAuiManager& aui = frame_->AuiManager();
    // GetPane() returns an invalid placeholder pane for an unknown name instead of failing, so
    // IsOk() has to be asserted before the other fields mean anything.
    wxAuiPaneInfo& bar = aui.GetPane("Toolbar");
    ASSERT_TRUE(bar.IsOk());
    EXPECT_EQ(S(bar.caption), "Toolbar");
    EXPECT_TRUE(bar.IsToolbar());
    EXPECT_EQ(bar.dock_direction, wxAUI_DOCK_TOP);
    EXPECT_FALSE(bar.IsLeftDockable());
    EXPECT_FALSE(bar.IsRightDockable());
    // The pane stores its window as a plain wxWindow pointer. The cast both checks the type and
    // gives access to FindTool(), which returns null for an id the toolbar lacks.
    auto* toolbar = dynamic_cast<wxAuiToolBar*>(bar.window);
    ASSERT_NE(toolbar, nullptr);
    ASSERT_NE(toolbar->FindTool(6018), nullptr);
    EXPECT_EQ(S(toolbar->FindTool(6018)->GetLabel()), "Go Back");
    ASSERT_NE(toolbar->FindTool(6019), nullptr);
    EXPECT_EQ(S(toolbar->FindTool(6019)->GetLabel()), "Go Forward");
    EXPECT_EQ(toolbar->FindTool(6018)->GetBitmapBundle().GetDefaultSize(), wxSize(24, 24));
    EXPECT_EQ(toolbar->FindTool(6019)->GetBitmapBundle().GetDefaultSize(), wxSize(24, 24));

    wxAuiPaneInfo& browser = aui.GetPane("Browser");
    ASSERT_TRUE(browser.IsOk());
    EXPECT_EQ(browser.window, frame_->WebControl());
    EXPECT_EQ(browser.dock_direction, wxAUI_DOCK_CENTER);
    EXPECT_EQ(frame_->WebControl()->GetId(), 9001);

    wxComboBox* box = frame_->LocationBox();
    EXPECT_EQ(box->GetId(), 9002);
    EXPECT_EQ(S(box->GetName()), "comboBox");
    EXPECT_EQ(box->GetParent(), toolbar);
}

// Checks the enable rules that depend on state: Cut and Copy on the control, Find Again on the
// last search text, Show Source on the loaded flag. The steps build on each other, since the text
// stored by one Find is what the next step starts from.
TEST_F(FrameTest, EnableRules)
{
    Make();
    EXPECT_FALSE(Enabled(6009));
    EXPECT_FALSE(Enabled(6010));
    // Nothing selected on the start page: Cut and Copy follow the control.
    EXPECT_EQ(Enabled(6011), frame_->WebControl()->CanCut());
    EXPECT_EQ(Enabled(6012), frame_->WebControl()->CanCopy());
    for (int id : {6013, 6014, 6015, 6016, 6018, 6019, 6020, 6021, 6022, 6023, 6024, 6027, 6029})
        EXPECT_TRUE(Enabled(id)) << id;

    // Find Again waits for a confirmed Find with text.
    EXPECT_FALSE(Enabled(6017));
    {
        // The hook is registered for the lifetime of this object. The inner block ends it before
        // the next step, so each step has its own queue and its own record of dialogs.
        DialogAnswers answers;
        // The hook replaces ShowModal(), so the answer has to do the user's typing: it fills the
        // text field and then returns OK, and the frame reads the value as usual.
        answers.Then([](wxDialog* d) {
            static_cast<wxTextEntryDialog*>(d)->SetValue("");
            return wxID_OK;
        });
        Command(6016);
        ASSERT_EQ(answers.seen.size(), 1u);
        EXPECT_EQ(answers.seen[0].title, "Find Text");
    }
    EXPECT_FALSE(Enabled(6017)) << "an empty Find leaves it disabled";
    {
        DialogAnswers answers;
        answers.Then([](wxDialog* d) {
            static_cast<wxTextEntryDialog*>(d)->SetValue("needle");
            return wxID_OK;
        });
        Command(6016);
    }
    EXPECT_EQ(S(frame_->LastFindText()), "needle");
    EXPECT_TRUE(Enabled(6017));
    {
        // No answer is queued, and a text entry dialog is not a message box, so DialogAnswers
        // returns wxID_CANCEL.
        DialogAnswers answers;  // Cancel changes nothing
        Command(6016);
    }
    EXPECT_EQ(S(frame_->LastFindText()), "needle");

    // Show Source follows ContentLoaded: set by DOMContentLoaded, cleared by a location change.
    Send(wxEVT_WEB_LOCATIONCHANGE, [](wxWebEvent& e) { e.SetString("https://example.org/"); });
    EXPECT_FALSE(Enabled(6025));
    // The start page may already have set the flag, so the location change above first brought it
    // to a known state. Without that, this step could pass without the event having any effect.
    Send(wxEVT_WEB_DOMCONTENTLOADED);
    EXPECT_TRUE(Enabled(6025));
    Send(wxEVT_WEB_LOCATIONCHANGE, [](wxWebEvent& e) { e.SetString("https://example.org/b"); });
    EXPECT_FALSE(Enabled(6025));
}

// Sends status text, status change and state change events and reads the first status field. For a
// state change, the stop and is-request bits decide; the is-document bit beside them makes no
// difference.
TEST_F(FrameTest, StatusEventsSetFieldZero)
{
    Make();
    struct Case {
        wxEventType type;
        const char* text;
        int state;
        const char* expected;
    } cases[] = {
        {wxEVT_WEB_STATUSTEXT, "http://example.org/link", 0, "http://example.org/link"},
        {wxEVT_WEB_STATUSTEXT, "", 0, "Ready"},
        {wxEVT_WEB_STATUSCHANGE, "Transferring data...", 0, "Transferring data..."},
        {wxEVT_WEB_STATUSCHANGE, "", 0, ""},
        {wxEVT_WEB_STATECHANGE, "", wxWEB_STATE_STOP | wxWEB_STATE_IS_REQUEST, "Ready"},
        {wxEVT_WEB_STATECHANGE, "", wxWEB_STATE_STOP | wxWEB_STATE_IS_REQUEST | wxWEB_STATE_IS_DOCUMENT, "Ready"},
    };
    for (const Case& c : cases) {
        // A marker text is written before each event, so a handler that does nothing cannot pass
        // on the text left by the previous case.
        frame_->SetStatusText("before", 0);
        Send(c.type, [&](wxWebEvent& e) {
            e.SetString(c.text);
            e.SetState(c.state);
        });
        EXPECT_EQ(Status(0), c.expected) << c.text << " state " << c.state;
    }
    // A state change without both the stop and the is-request bit leaves the field alone.
    const int others[] = {wxWEB_STATE_STOP, wxWEB_STATE_IS_REQUEST,
                          wxWEB_STATE_START | wxWEB_STATE_IS_REQUEST,
                          wxWEB_STATE_STOP | wxWEB_STATE_IS_DOCUMENT};
    // Each of these sets has exactly one of the two required bits. A handler that tested for
    // either bit instead of both would write Ready and fail here.
    for (int bits : others) {
        frame_->SetStatusText("before", 0);
        Send(wxEVT_WEB_STATECHANGE, [&](wxWebEvent& e) { e.SetState(bits); });
        EXPECT_EQ(Status(0), "before") << bits;
    }
}

// Sends locations one after another and compares the box, the current document name and the list.
// The about:blank page is recognized in capitals too, while the .TMP file in a home directory is
// shown, unlike the .tmp file in /tmp.
TEST_F(FrameTest, LocationChangesFillTheBoxAndItsEverGrowingListOfShownLocations)
{
    Make();
    wxComboBox* box = frame_->LocationBox();
    // Loading the start page may already have touched the list, so new entries are counted and
    // indexed from here rather than from zero.
    const unsigned before = box->GetCount();
    struct Case {
        const char* location;
        const char* shown;
    } cases[] = {
        {"https://example.org/report.html", "https://example.org/report.html"},
        {"file:///tmp/webA3F.tmp", ""},
        {"ABOUT:BLANK", ""},
        {"about:blank", ""},
        {"file:///home/ann/notes.TMP", "file:///home/ann/notes.TMP"},
        {"https://example.org/report.html", "https://example.org/report.html"},
    };
    for (const Case& c : cases) {
        Send(wxEVT_WEB_LOCATIONCHANGE, [&](wxWebEvent& e) { e.SetString(c.location); });
        EXPECT_EQ(S(box->GetValue()), c.shown) << c.location;
        EXPECT_EQ(S(launch_.CurrentDocumentName), c.shown) << c.location;
        EXPECT_FALSE(frame_->ContentLoaded());
    }
    // Locations that are not shown leave no blank entry in the list.
    std::vector<std::string> listed;
    // Builds the expected list from the same table. Repeats are kept: report.html occurs twice in
    // the table and must be listed twice, as the first and the last new entry.
    for (const Case& c : cases)
        if (*c.shown)
            listed.push_back(c.shown);
    ASSERT_EQ(box->GetCount(), before + listed.size());
    for (size_t i = 0; i < listed.size(); ++i)
        EXPECT_EQ(S(box->GetString(before + i)), listed[i]) << i;
}

// The page title is appended to the program name, except when it equals that name exactly. The
// comparison respects case: "Vellox" stays as it is, but "vellox" becomes "Vellox - vellox". The
// driver's PageTitle keeps the title as the page gave it.
TEST_F(FrameTest, TitleChangesGiveTheFrameTitleAndPageTitle)
{
    Make();
    struct Case {
        const char* title;
        const char* frameTitle;
    } cases[] = {
        {"Quarterly report", "Vellox - Quarterly report"},
        {"", "Vellox - Untitled"},
        {"Vellox", "Vellox"},
        {"vellox", "Vellox - vellox"},
        {"Untitled", "Vellox - Untitled"},
    };
    for (const Case& c : cases) {
        Send(wxEVT_WEB_TITLECHANGE, [&](wxWebEvent& e) { e.SetString(c.title); });
        EXPECT_EQ(S(frame_->GetTitle()), c.frameTitle) << c.title;
        EXPECT_EQ(S(frame_->Driver().PageTitle), c.title);
    }
}

// Turns a menu into id and label pairs so that a whole menu can be compared in one EXPECT_EQ.
// Separators get a fixed id and label, whatever wx stores for them.
std::vector<std::pair<int, std::string>> Items(wxMenu* menu)
{
    std::vector<std::pair<int, std::string>> items;
    for (wxMenuItem* item : menu->GetMenuItems())
        items.emplace_back(item->IsSeparator() ? wxID_SEPARATOR : item->GetId(),
                           item->IsSeparator() ? "" : S(item->GetItemLabel()));
    return items;
}

// Compares both context menus as built, then opens the real one. Unlike the menu bar's, these
// labels carry no accelerator text.
TEST_F(FrameTest, ContextMenusOverLinksAndElsewhere)
{
    Make();
    using Items_ = std::vector<std::pair<int, std::string>>;
    const Items_ edit = {{6011, "Cu&t"}, {6012, "&Copy"}, {6013, "Copy &Link"}, {6014, "&Paste"},
                         {6015, "Select &All"}};
    // Both menus end in the same editing commands. A link puts Open in front of them, and
    // elsewhere the navigation commands take that place.
    Items_ link = {{6001, "&Open"}, {wxID_SEPARATOR, ""}};
    link.insert(link.end(), edit.begin(), edit.end());
    Items_ page = {{6018, "&Back"}, {6019, "&Forward"}, {6021, "&Reload"}, {6020, "&Stop"},
                   {wxID_SEPARATOR, ""}};
    page.insert(page.end(), edit.begin(), edit.end());

    // BuildContextMenu() hands over a menu that is attached to no window, so the test has to
    // delete it.
    std::unique_ptr<wxMenu> overLink(frame_->BuildContextMenu("https://example.org/a"));
    EXPECT_EQ(Items(overLink.get()), link);
    std::unique_ptr<wxMenu> elsewhere(frame_->BuildContextMenu(""));
    EXPECT_EQ(Items(elsewhere.get()), page);
    for (wxMenuItem* item : elsewhere->GetMenuItems())
        EXPECT_TRUE(item->GetHelp().empty());

    // The real pop-up: it opens at the pointer with the frame as owner, remembers the link, and
    // goes away when dismissed.
    std::vector<std::pair<int, std::string>> shown;
    // A pop-up menu runs its own event loop and the call that opens it returns after it closes.
    // This handler notes the items and queues the dismissal, which that loop then carries out;
    // otherwise Send() below would wait for a user.
    frame_->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& e) {
        if (wxMenu* menu = e.GetMenu()) {
            shown = Items(menu);
            wxTheApp->CallAfter([menu] { gtk_menu_popdown(GTK_MENU(menu->m_menu)); });
        }
        // Lets the event go on to the frame's other handlers, which this binding would otherwise
        // hide.
        e.Skip();
    });
    frame_->Show();
    PumpFor(100);
    Send(wxEVT_WEB_SHOWCONTEXTMENU, [](wxWebEvent& e) { e.SetHref("https://example.org/linked"); });
    EXPECT_EQ(S(frame_->ContextLink()), "https://example.org/linked");
    // The items are compared if the menu did open on this display. The remembered link is checked
    // either way.
    if (!shown.empty())
        EXPECT_EQ(shown, link);
    Send(wxEVT_WEB_SHOWCONTEXTMENU, [](wxWebEvent& e) { e.SetHref(""); });
    EXPECT_EQ(S(frame_->ContextLink()), "https://example.org/linked") << "kept when not over a link";
}

// Follows the three ways through a download: refused at the question, accepted but cancelled in
// the file dialog, and accepted with a path. The first two both end in the cancel action.
TEST_F(FrameTest, DownloadQuestionAndSaveDialog)
{
    Make();
    // Does not use Send(), because the frame answers by filling in the event. The copy returned
    // here carries the action, target and listener to the checks.
    auto download = [&] {
        wxWebEvent event(wxEVT_WEB_INITDOWNLOAD, MyFrame::ID_WEB_CONTROL);
        event.SetString("data.xml");
        frame_->GetEventHandler()->ProcessEvent(event);
        return event;
    };
    {
        DialogAnswers answers;
        // Must be destroyed before the frame, since its destructor resets the frame's file
        // chooser. The enclosing block takes care of that and gives each path a fresh record.
        FileAnswers files(*frame_);
        answers.ThenReturn(wxID_NO);
        wxWebEvent e = download();
        EXPECT_EQ(e.GetDownloadAction(), wxWEB_DOWNLOAD_CANCEL);
        ASSERT_EQ(answers.seen.size(), 1u);
        EXPECT_EQ(answers.seen[0].title, "Download File");
        EXPECT_EQ(answers.seen[0].message, "Would you like to download data.xml?");
        EXPECT_TRUE(answers.seen[0].style & wxYES_NO);
        EXPECT_TRUE(files.seen.empty()) << "No asks for no file";
    }
    {
        DialogAnswers answers;
        FileAnswers files(*frame_);
        answers.ThenReturn(wxID_YES);
        files.Then(std::nullopt);
        wxWebEvent e = download();
        EXPECT_EQ(e.GetDownloadAction(), wxWEB_DOWNLOAD_CANCEL);
        ASSERT_EQ(files.seen.size(), 1u);
        const MyFrame::FileDialogSpec& request = files.seen[0];
        EXPECT_EQ(S(request.title), "Save As");
        EXPECT_EQ(S(request.defaultFile), "data.xml");
        EXPECT_EQ(S(request.wildcard), "All Files (*.*)|*.*");
        EXPECT_EQ(S(request.name), "filedlg");
        EXPECT_TRUE(request.style & wxFD_SAVE);
        EXPECT_TRUE(request.style & wxFD_OVERWRITE_PROMPT);
    }
    {
        DialogAnswers answers;
        FileAnswers files(*frame_);
        const std::string target = dir_ / "saved.xml";
        answers.ThenReturn(wxID_YES);
        files.Then(target);
        wxWebEvent e = download();
        EXPECT_EQ(e.GetDownloadAction(), wxWEB_DOWNLOAD_SAVEAS);
        EXPECT_EQ(S(e.GetDownloadTarget()), target);
        // Choosing a path must set the listener as well as the target and the save action.
        EXPECT_NE(e.GetDownloadListener(), nullptr);
    }
}

// The type is matched exactly, including case, so related XML types and the spelling in capitals
// stay with the engine.
TEST_F(FrameTest, OnlyApplicationXmlIsOfferedForDownload)
{
    Make();
    struct Case {
        const char* type;
        bool skipped;
    } cases[] = {{"application/xml", false}, {"APPLICATION/XML", true}, {"text/html", true},
                 {"application/xhtml+xml", true}, {"text/xml", true}};
    for (const Case& c : cases) {
        wxWebEvent event(wxEVT_WEB_SHOULDHANDLECONTENT, MyFrame::ID_WEB_CONTROL);
        event.SetContentType(c.type);
        // Starts as true, so a false afterwards can only come from the frame's handler. For
        // application/xml the handler clears it; in the skipped cases the value stays.
        event.SetShouldHandle(true);
        // A skipped event counts as not handled, and the engine's own decision stands.
        const bool handled = frame_->GetEventHandler()->ProcessEvent(event);
        EXPECT_EQ(handled, !c.skipped) << c.type;
        EXPECT_EQ(event.GetShouldHandle(), c.skipped) << c.type;
    }
}

// ---------------------------------------------------------------------------------------------
// Commands with the real engine

TEST_F(FrameTest, StartPageLeavesTheLocationEmptyAndTitlesTheFrameWithTheDisplayName)
{
    Make();
    // Kept as a copy, because About below writes another start page and LastStartPage() then names
    // the newer file.
    const wxString first = frame_->LastStartPage();
    ASSERT_FALSE(first.empty());
    ASSERT_TRUE(PumpUntil([&] { return S(frame_->GetTitle()) == "Vellox" && frame_->ContentLoaded(); }))
        << S(frame_->GetTitle());
    // The page itself was read as HTML and titled itself (read as XML it stops at its third line,
    // an XML declaration after the DOCTYPE, and has no title).
    ASSERT_TRUE(PumpUntil([&] { return S(frame_->Driver().PageTitle) == "Vellox"; }))
        << S(frame_->Driver().PageTitle);
    EXPECT_EQ(S(frame_->LocationBox()->GetValue()), "");
    EXPECT_EQ(S(launch_.CurrentDocumentName), "");
    for (unsigned i = 0; i < frame_->LocationBox()->GetCount(); ++i)
        EXPECT_FALSE(frame_->LocationBox()->GetString(i).empty()) << i;

    // About writes a second, different file with the same page.
    Command(6029);
    const wxString second = frame_->LastStartPage();
    EXPECT_NE(first, second);
    EXPECT_EQ(ReadAll(S(first)), ReadAll(S(second)));
}

// Loads pages in three ways: through the dialog, by Enter in the box and by choosing a list entry.
// Each page has its own title, so the frame title tells which one has arrived.
TEST_F(FrameTest, OpenLocationAndTheLocationBoxLoadWhatWasTyped)
{
    const std::string page = dir_ / "page.html";
    WriteBytes(page, "<html><head><title>Typed page</title></head><body>typed</body></html>");
    const std::string other = dir_ / "other.html";
    WriteBytes(other, "<html><head><title>Other page</title></head><body>other</body></html>");
    Make();
    {
        DialogAnswers answers;
        answers.Then([&](wxDialog* d) {
            static_cast<wxTextEntryDialog*>(d)->SetValue(wxString::FromUTF8("file://" + page));
            return wxID_OK;
        });
        Command(6002);
        ASSERT_EQ(answers.seen.size(), 1u);
        EXPECT_EQ(answers.seen[0].title, "Open URL");
    }
    ASSERT_TRUE(PumpUntil([&] { return S(frame_->GetTitle()) == "Vellox - Typed page"; }))
        << S(frame_->GetTitle());
    EXPECT_EQ(S(frame_->LocationBox()->GetValue()), "file://" + page);

    // Enter in the box.
    wxCommandEvent enter(wxEVT_TEXT_ENTER, MyFrame::ID_LOCATION_BOX);
    // The box still shows the first page's address at this point, so the address to load has to
    // come from the event.
    enter.SetString(wxString::FromUTF8("file://" + other));
    frame_->LocationBox()->GetEventHandler()->ProcessEvent(enter);
    ASSERT_TRUE(PumpUntil([&] { return S(frame_->GetTitle()) == "Vellox - Other page"; }));

    // Choosing an entry of the list loads it like typing it.
    wxComboBox* box = frame_->LocationBox();
    // The entry exists because the first load above added its location to the list. The second
    // argument asks for a case-sensitive match.
    const int index = box->FindString(wxString::FromUTF8("file://" + page), true);
    ASSERT_NE(index, wxNOT_FOUND);
    // SetSelection() changes the box without sending an event, so the selection event a user would
    // cause is sent by hand below.
    box->SetSelection(index);
    wxCommandEvent chosen(wxEVT_COMBOBOX, MyFrame::ID_LOCATION_BOX);
    chosen.SetInt(index);
    chosen.SetString(box->GetString(index));
    box->GetEventHandler()->ProcessEvent(chosen);
    ASSERT_TRUE(PumpUntil([&] { return S(frame_->GetTitle()) == "Vellox - Typed page"; }));
}

// Loads an XML file while browsing and declines the download it turns into. The page load ends
// without a page, and that must not be recorded as an error.
TEST_F(FrameTest, DeclinedDownloadWhileBrowsingLeavesTheExitStatusAlone)
{
    const std::string data = dir_ / "data.xml";
    WriteBytes(data, "<?xml version=\"1.0\"?><a>x</a>");
    Make();
    LastErrorCode = 0;
    DialogAnswers answers;
    answers.ThenReturn(wxID_NO);
    wxCommandEvent enter(wxEVT_TEXT_ENTER, MyFrame::ID_LOCATION_BOX);
    enter.SetString(wxString::FromUTF8("file://" + data));
    frame_->LocationBox()->GetEventHandler()->ProcessEvent(enter);
    ASSERT_TRUE(PumpUntil([&] { return !answers.seen.empty(); }, 10000));
    EXPECT_EQ(answers.seen[0].title, "Download File");
    // Loading goes on in the background after the question is answered. The extra half second
    // gives a late failure event the chance to arrive before the code is checked.
    PumpFor(500);
    EXPECT_EQ(LastErrorCode, 0) << "the document became a download; nothing failed";
}

TEST_F(FrameTest, ZoomStepsByATenthAndResetGivesOne)
{
    Make();
    wxWebControl* web = frame_->WebControl();
    // Fixes the starting point for the sums below: two steps in give 1.2, and three steps out from
    // there give 0.9. The comparisons allow a small difference because tenths are not exact in
    // floating point.
    web->SetTextZoom(1.0f);
    Command(6022);
    EXPECT_NEAR(web->GetTextZoom(), 1.1, 1e-4);
    Command(6022);
    EXPECT_NEAR(web->GetTextZoom(), 1.2, 1e-4);
    Command(6023);
    Command(6023);
    Command(6023);
    EXPECT_NEAR(web->GetTextZoom(), 0.9, 1e-4);
    Command(6024);
    EXPECT_NEAR(web->GetTextZoom(), 1.0, 1e-6);
    // The factor never drops to nothing.
    for (int i = 0; i < 30; ++i)
        Command(6023);
    // Thirty steps of a tenth down from 1.0 would reach -2.0 without a lower limit.
    EXPECT_GT(web->GetTextZoom(), 0.05);
}

// Saves under two names, loads a third file, then cancels both dialogs. The file answers are used
// in order, so each path is queued just before its command.
TEST_F(FrameTest, SaveAndLoadConfigurationFiles)
{
    Make();
    FileAnswers files(*frame_);
    const std::string saved = dir_ / "office";
    files.Then(saved);
    setup_.SelectedPrinter = "Office Laser";
    Command(6003);
    ASSERT_EQ(files.seen.size(), 1u);
    EXPECT_EQ(S(files.seen[0].title), "Save Configuration File As");
    EXPECT_EQ(S(files.seen[0].wildcard), "Configuration Files (*.ini)|*.ini");
    EXPECT_EQ(files.seen[0].style, long(wxFD_SAVE | wxFD_OVERWRITE_PROMPT));
    // The chosen name had no extension, so .ini is added, and the setup and status bar must both
    // show the completed name.
    EXPECT_EQ(S(setup_.ConfigFilePath), saved + ".ini");
    EXPECT_EQ(Status(1), "Settings File: " + saved + ".ini");
    EXPECT_NE(ReadAll(saved + ".ini").find("Office Laser"), std::string::npos);

    // A name already ending in .ini in capitals gets no second extension.
    const std::string upper = dir_ / "OFFICE.INI";
    files.Then(upper);
    Command(6003);
    EXPECT_EQ(S(setup_.ConfigFilePath), upper);
    EXPECT_NE(ReadAll(upper).find("Office Laser"), std::string::npos);

    // Load: every field from the chosen file, defaults for what it lacks.
    const std::string other = dir_ / "other.ini";
    // Holds just two of the settings, so the load also shows what happens to those the file leaves
    // out.
    WriteBytes(other, "[SelectedPrinter]\r\nPrint to PDF\r\n\r\n[NumCopies]\r\n3\r\n\r\n");
    files.Then(other);
    // Set to something other than the default on purpose: after the load it must read Portrait
    // again, which shows that old values are not kept for missing fields.
    setup_.Orientation = "Landscape";
    Command(5000);
    ASSERT_EQ(files.seen.size(), 3u);
    EXPECT_EQ(S(files.seen[2].title), "Load Configuration File");
    EXPECT_EQ(files.seen[2].style, long(wxFD_OPEN | wxFD_FILE_MUST_EXIST));
    EXPECT_EQ(S(setup_.ConfigFilePath), other);
    EXPECT_EQ(S(setup_.SelectedPrinter), "Print to PDF");
    EXPECT_EQ(S(setup_.NumCopies), "3");
    EXPECT_EQ(S(setup_.Orientation), "Portrait");
    EXPECT_EQ(Status(1), "Settings File: " + other);

    // Cancel changes nothing.
    Command(5000);
    // The queue is empty by now, so FileAnswers cancels both requests but still records them,
    // which takes the count from three to five.
    Command(6003);
    EXPECT_EQ(files.seen.size(), 5u);
    EXPECT_EQ(S(setup_.ConfigFilePath), other);
    EXPECT_EQ(Status(1), "Settings File: " + other);
}

TEST_F(FrameTest, OpenErrorLogWithoutALogSaysSo)
{
    Make();
    // The message below depends on there being no log, so this is a precondition of the test and
    // not a result.
    ASSERT_FALSE(wxFileExists(ErrorLog::Path()));
    DialogAnswers answers;
    Command(6005);
    ASSERT_EQ(answers.seen.size(), 1u);
    EXPECT_EQ(answers.seen[0].title, "Message");
    EXPECT_EQ(answers.seen[0].message, "The Error Log file doesn't exist!");
}

TEST_F(FrameTest, ExitClosesTheFrame)
{
    Make();
    Command(6008);
    // Read straight after the command, with no event processing in between. Idle processing could
    // delete the closed frame and leave this pointer dangling.
    EXPECT_TRUE(frame_->IsClosing());
    EXPECT_FALSE(frame_->IsTimerRunning(1003));
}

// ---------------------------------------------------------------------------------------------
// Run modes

TEST_F(FrameTest, DirectoryMonitoringQuestionNamesTheDirectories)
{
    struct Case {
        std::vector<std::string> dirs;
        const char* expected;
    } cases[] = {
        {{"/srv/in"}, "Do you want to start printing any incoming files to the following "
                      "directory?\n/srv/in\n\n\n"},
        {{"/srv/in", "/srv/in2"}, "Do you want to start printing any incoming files to the following "
                                  "directories?\n/srv/in\n/srv/in2\n\n"},
    };
    for (const Case& c : cases) {
        setup_.PrintIncoming = true;
        setup_.MonitorDirCount = int(c.dirs.size());
        setup_.DirMonitor = wxString::FromUTF8(c.dirs[0]);
        setup_.DirMonitor2 = c.dirs.size() > 1 ? wxString::FromUTF8(c.dirs[1]) : wxString();
        DialogAnswers answers;
        // Queued before Make(), because the question comes up while Make() is still waiting for
        // the run mode to start.
        answers.ThenReturn(wxID_NO);
        Make(RunMode::DirectoryMonitor);
        ASSERT_EQ(answers.seen.size(), 1u);
        EXPECT_EQ(answers.seen[0].title, "Directory Monitoring mode");
        EXPECT_EQ(answers.seen[0].message, c.expected);
        EXPECT_TRUE(answers.seen[0].style & wxNO_DEFAULT);
        EXPECT_TRUE(answers.seen[0].style & wxICON_INFORMATION);
        // Declined: the frame goes on as in Browse mode, monitoring stays off.
        EXPECT_FALSE(frame_->IsTimerRunning(1001));
        EXPECT_FALSE(frame_->IsClosing());
        EXPECT_FALSE(frame_->LastStartPage().empty());
        // Declining affects this run, not the setting: the timer stays off while the stored option
        // stays on.
        EXPECT_TRUE(setup_.PrintIncoming);
        // Each round makes its own frame, so the old one is closed and deleted first. The pointer
        // is cleared before the idle step, so it does not outlive the window.
        frame_->CloseFrame();
        frame_ = nullptr;
        wxTheApp->ProcessIdle();
    }
}

// Tries a missing file and a folder, both as a plain path and as a file URL, and an unreadable
// file where permissions apply. Each must end the run with code 2, a log line and no dialog.
TEST_F(FrameTest, ASingleFileThatCannotBePrintedEndsTheRunWithCodeTwo)
{
    const std::string folder = dir_ / "folder";
    ::mkdir(folder.c_str(), 0755);
    const std::string unreadable = dir_ / "secret.html";
    WriteBytes(unreadable, "<html></html>");
    ::chmod(unreadable.c_str(), 0);
    std::vector<std::string> names = {dir_ / "missing.html", "file://" + dir_ / "missing.html",
                                      folder, "file://" + folder};
    if (geteuid() != 0)
        names.push_back(unreadable);  // root reads everything
    for (const std::string& name : names) {
        // The previous round left 2 here, which would satisfy the check below even if this round
        // set nothing.
        LastErrorCode = 0;
        launch_.FileArgument = wxString::FromUTF8(name);
        launch_.CurrentDocumentName = launch_.FileArgument;
        DialogAnswers answers;  // nothing may be asked
        Make(RunMode::SingleFile);
        EXPECT_EQ(LastErrorCode, 2) << name;
        EXPECT_TRUE(frame_->IsClosing()) << name;
        EXPECT_TRUE(answers.seen.empty()) << name;
        // The frame has closed itself, so there is no CloseFrame() call, just the idle step that
        // lets wx delete it before the next round.
        frame_ = nullptr;
        wxTheApp->ProcessIdle();
        const std::string log = ReadAll(S(ErrorLog::Path()));
        // Looks for one complete line, so other log lines do not matter. The name must follow the
        // text directly and as it was given, so the line for a file URL cannot stand in for the
        // one for the plain path.
        EXPECT_NE(log.find("Cannot find file: " + name + "\r\n"), std::string::npos) << log;
    }
}

// Make() leaves this mode visible. Both message boxes are answered by the defaults of
// DialogAnswers, and the frame has to survive them and stay open with the error code set.
TEST_F(FrameTest, AMissingFileListIsReported)
{
    launch_.FileArgument = wxString::FromUTF8(dir_ / "jobs.lis");
    DialogAnswers answers;
    Make(RunMode::FileList);
    EXPECT_EQ(LastErrorCode, 2);
    EXPECT_FALSE(frame_->IsClosing()) << "a visible list run stays open";
    ASSERT_EQ(answers.seen.size(), 2u);
    EXPECT_EQ(answers.seen[0].message, "The file printing list:\n" + dir_ / "jobs.lis" + "\nDoes not exist!");
    EXPECT_EQ(answers.seen[1].title, "Message");
    EXPECT_EQ(answers.seen[1].message, "Cannot find the File Printing List.");
}

TEST_F(FrameTest, ASilentFileListThatCannotStartClosesTheFrame)
{
    launch_.FileArgument = wxString::FromUTF8(dir_ / "empty.lis");
    // A line with nothing but spaces counts as blank, so this list has no entries although the
    // file is not empty.
    WriteBytes(dir_ / "empty.lis", "\r\n   \r\n");
    DialogAnswers answers;
    launch_.Mode = RunMode::FileList;
    // Make() would reset this to false for a file list, so the frame is built by hand here.
    launch_.Silent = true;
    frame_ = new MyFrame(setup_, launch_, spooler_, nullptr, wxID_ANY, "Vellox", wxPoint(0, 0), wxSize(1024, 768),
                         wxDEFAULT_FRAME_STYLE);
    MyFrame* frame = frame_;
    ASSERT_TRUE(PumpUntil([frame] { return frame->IsClosing(); }, 15000));
    EXPECT_EQ(LastErrorCode, 2);
    // Even a silent run shows this message, so the hook has to be registered before the frame is
    // made.
    ASSERT_EQ(answers.seen.size(), 1u);
    EXPECT_EQ(answers.seen[0].message, "The file printing list:\n" + dir_ / "empty.lis" + "\nis empty!");
    EXPECT_TRUE(frame_->IsClosing());
    frame_ = nullptr;
}

// Compares a visible browsing window with a silent file list, where no one could answer a download
// question.
TEST_F(FrameTest, OnlyASilentRunRefusesDownloadsWithoutAsking)
{
    Make(RunMode::Browse);
    EXPECT_FALSE(frame_->WebControl()->DownloadsRefused()) << "the window asks";
    frame_->CloseFrame();
    frame_ = nullptr;
    wxTheApp->ProcessIdle();

    // A silent run nobody sees: refused from the start, before its document loads.
    launch_.FileArgument = wxString::FromUTF8(dir_ / "empty.lis");
    WriteBytes(dir_ / "empty.lis", "\r\n");
    // The empty list brings up a message box, as in the test above. Without the hook the wait
    // below would hang on it.
    DialogAnswers answers;
    launch_.Mode = RunMode::FileList;
    launch_.Silent = true;
    frame_ = new MyFrame(setup_, launch_, spooler_, nullptr, wxID_ANY, "Vellox", wxPoint(0, 0), wxSize(1024, 768),
                         wxDEFAULT_FRAME_STYLE);
    // Checked before any event is pumped, so the refusal has to be in place by the time the
    // constructor returns.
    EXPECT_TRUE(frame_->WebControl()->DownloadsRefused());
    MyFrame* frame = frame_;
    // The list has no entries, so the run closes the frame by itself and the test need not call
    // CloseFrame().
    ASSERT_TRUE(PumpUntil([frame] { return frame->IsClosing(); }, 15000));
    frame_ = nullptr;
}

}  // namespace
