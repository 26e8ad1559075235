// The frame's menu bar and the browser's context menu.
#include <wx/intl.h>
#include <wx/menu.h>

#include "frame/MyFrame.h"

// The items carry only an ID and a label; commands are bound by ID, as BindMonitoringCommands does
// for the two monitoring items. wxWidgets parses the part of a label after the tab as the keyboard
// shortcut, so a translation has to keep it, and two items must not share one. The caller owns the
// returned bar until it is set on a frame.
wxMenuBar* MyFrame::BuildMenuBar()
{
    wxMenu* file = new wxMenu;
    file->Append(ID_OPEN_LOCATION, _("&Open Location...\tCtrl+L"), wxEmptyString);
    file->AppendSeparator();
    file->Append(ID_LOAD_CONFIG, _("&Load Configuration File..."), wxEmptyString);
    file->Append(ID_SAVE_CONFIG, _("&Save Configuration File As..."), wxEmptyString);
    file->AppendSeparator();
    file->Append(ID_OPEN_ERROR_LOG, _("Open &Error Log File"), wxEmptyString);
    file->AppendSeparator();
    file->Append(ID_PRINTING_SETUP, _("Printing Set&up...\tCtrl+S"), wxEmptyString);
    file->Append(ID_PRINT, _("&Print...\tCtrl+P"), wxEmptyString);
    file->Append(ID_PRINT_PREVIEW, _("Print Pre&view\tCtrl+Shift+P"), wxEmptyString);
    file->AppendSeparator();
    file->Append(ID_START_MONITORING, _("Start &Monitoring"), wxEmptyString);
    file->Append(ID_STOP_MONITORING, _("S&top Monitoring"), wxEmptyString);
    file->AppendSeparator();
    file->Append(ID_EXIT, _("E&xit"), wxEmptyString);

    wxMenu* edit = new wxMenu;
    edit->Append(ID_UNDO, _("&Undo\tCtrl+Z"), wxEmptyString);
    edit->Append(ID_REDO, _("&Redo\tCtrl+Y"), wxEmptyString);
    edit->AppendSeparator();
    edit->Append(ID_CUT, _("Cu&t\tCtrl+X"), wxEmptyString);
    edit->Append(ID_COPY, _("&Copy\tCtrl+C"), wxEmptyString);
    edit->Append(ID_PASTE, _("&Paste\tCtrl+V"), wxEmptyString);
    edit->Append(ID_SELECT_ALL, _("Select &All"), wxEmptyString);
    edit->AppendSeparator();
    edit->Append(ID_FIND, _("&Find...\tCtrl+F"), wxEmptyString);
    edit->Append(ID_FIND_AGAIN, _("Find A&gain\tCtrl+G"), wxEmptyString);

    wxMenu* view = new wxMenu;
    view->Append(ID_GO_BACK, _("Go &Back"), wxEmptyString);
    view->Append(ID_GO_FORWARD, _("Go &Forward"), wxEmptyString);
    view->AppendSeparator();
    view->Append(ID_STOP, _("&Stop\tEsc"), wxEmptyString);
    view->Append(ID_RELOAD, _("&Reload\tCtrl+R"), wxEmptyString);
    view->AppendSeparator();
    // In "Ctrl++" and "Ctrl+-" the first plus sign joins the modifier to the key; the last
    // character is the key itself.
    view->Append(ID_ZOOM_IN, _("Zoom &In\tCtrl++"), wxEmptyString);
    view->Append(ID_ZOOM_OUT, _("Zoom &Out\tCtrl+-"), wxEmptyString);
    view->Append(ID_RESET_ZOOM, _("Reset &Zoom"), wxEmptyString);
    view->AppendSeparator();
    view->Append(ID_SHOW_SOURCE, _("Sho&w Source"), wxEmptyString);

    wxMenu* help = new wxMenu;
    help->Append(ID_HELP_CONTENTS, _("&Contents\tF1"), wxEmptyString);
    help->Append(ID_ABOUT, _("&About"), wxEmptyString);

    // Append hands each menu over to the bar, which deletes it along with itself, so none is freed
    // here.
    wxMenuBar* bar = new wxMenuBar;
    bar->Append(file, _("&File"));
    bar->Append(edit, _("&Edit"));
    bar->Append(view, _("&View"));
    bar->Append(help, _("&Help"));
    return bar;
}

// Builds one of two menus: over a link (href not empty) Open takes the place of the four
// navigation items. IDs shared with the menu bar let one handler serve both. A popup menu stays
// the caller's, who deletes it after use.
wxMenu* MyFrame::BuildContextMenu(const wxString& href)
{
    wxMenu* menu = new wxMenu;
    // Both branches end with a separator, so the editing items below form a group of their own
    // either way.
    if (!href.empty()) {
        menu->Append(ID_OPEN_LINK, _("&Open"), wxEmptyString);
        menu->AppendSeparator();
    } else {
        menu->Append(ID_GO_BACK, _("&Back"), wxEmptyString);
        menu->Append(ID_GO_FORWARD, _("&Forward"), wxEmptyString);
        menu->Append(ID_RELOAD, _("&Reload"), wxEmptyString);
        menu->Append(ID_STOP, _("&Stop"), wxEmptyString);
        menu->AppendSeparator();
    }
    menu->Append(ID_CUT, _("Cu&t"), wxEmptyString);
    menu->Append(ID_COPY, _("&Copy"), wxEmptyString);
    menu->Append(ID_COPY_LINK, _("Copy &Link"), wxEmptyString);
    menu->Append(ID_PASTE, _("&Paste"), wxEmptyString);
    menu->Append(ID_SELECT_ALL, _("Select &All"), wxEmptyString);
    return menu;
}
