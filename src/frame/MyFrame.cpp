/*
 * Builds the main window around one browser control and turns menu commands, browser events and
 * timer ticks into calls on that control or on the run controller. The controller is made last,
 * because it needs the finished control, so handlers that can run earlier test run_ first. A
 * location reported during a load waits in pendingLocation_ until OnStateChange sees the document
 * arrive; ApplyLocation then updates the location box, the title and the controller together. Once
 * closing_ is set, timer ticks, load ends and the page's own print requests no longer reach the
 * controller.
 */
#include "frame/MyFrame.h"

#include <algorithm>
#include <iterator>

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/accel.h>
#include <wx/aui/auibar.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/help.h>
#include <wx/icon.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/statusbr.h>
#include <wx/textdlg.h>
#include <wx/uri.h>
#include <wx/utils.h>

#include "browser/WebControl.h"
#include "config/Configuration.h"
#include "config/PrintSetup.h"
#include "config/gui/DialogFont.h"
#include "config/gui/VelloxSettings.h"
#include "core/ErrorCodes.h"
#include "core/ErrorLog.h"
#include "core/FileNames.h"
#include "core/LaunchState.h"
#include "frame/RunController.h"
#include "frame/StartPage.h"
#include "frame/Version.h"
#include "printing/PrintJobDriver.h"
#include "spooler/Spooler.h"

namespace {

// The frame's icon: a small painting of coloured rectangles on white, divided by black bars.
wxIcon MondrianIcon()
{
    wxBitmap bitmap(16, 16);
    {
        // The inner block ends the device context's life before the bitmap is copied into the
        // icon, because a bitmap still selected into a context must not be used elsewhere.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(wxColour(200, 20, 20)));
        dc.DrawRectangle(0, 0, 9, 9);
        dc.SetBrush(wxBrush(wxColour(20, 40, 170)));
        dc.DrawRectangle(11, 11, 5, 5);
        dc.SetBrush(wxBrush(wxColour(240, 200, 20)));
        dc.DrawRectangle(0, 12, 4, 4);
        dc.SetBrush(*wxBLACK_BRUSH);
        // The bars fill the gaps the rectangles leave: red covers columns 0 to 8, the bar 9 and
        // 10, and blue starts at 11, which makes up the 16 pixels.
        dc.DrawRectangle(9, 0, 2, 16);
        dc.DrawRectangle(0, 9, 16, 2);
        dc.DrawRectangle(4, 11, 1, 5);
        dc.DrawRectangle(11, 4, 5, 1);
    }
    wxIcon icon;
    icon.CopyFromBitmap(bitmap);
    return icon;
}

// Status field 1: the configuration file in use.
wxString SettingsFileStatus(const wxString& path) { return _("Settings File:") + " " + path; }

// The name a document without a title of its own is shown under: the last part of its path,
// unescaped ("notes.txt" for "file:///home/ann/notes.txt"); empty when the location has none.
wxString NameFromLocation(const wxString& location)
{
    if (location.empty())
        return wxEmptyString;
    const wxURI uri(location);
    // For a location with a scheme, GetPath leaves out the query and the fragment, so they never
    // become part of the name; a plain path is used whole.
    wxString path = uri.HasScheme() ? uri.GetPath() : location;
    // Both separators count. A path ending in one, such as "/docs/", leaves an empty name, and
    // UpdateTitle then falls back to "Untitled".
    const size_t cut = path.find_last_of("/\\");
    if (cut != wxString::npos)
        path = path.Mid(cut + 1);
    // Unescaping comes after the cut, so an escaped slash does not split the name: "/x/a%2Fb.txt"
    // is cut to "a%2Fb.txt" and becomes "a/b.txt". A plain path is not unescaped, since a "%20" in
    // it belongs to the real file name.
    return uri.HasScheme() ? wxURI::Unescape(path) : path;
}

}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(MyFrame, wxFrame)
    EVT_MENU(ID_OPEN_LOCATION, MyFrame::OnOpenLocation)
    EVT_MENU(ID_LOAD_CONFIG, MyFrame::OnLoadConfiguration)
    EVT_MENU(ID_SAVE_CONFIG, MyFrame::OnSaveConfiguration)
    EVT_MENU(ID_OPEN_ERROR_LOG, MyFrame::OnOpenErrorLog)
    EVT_MENU(ID_PRINTING_SETUP, MyFrame::OnPrintingSetup)
    EVT_MENU(ID_PRINT, MyFrame::OnPrint)
    EVT_MENU(ID_PRINT_PREVIEW, MyFrame::OnPrintPreview)
    EVT_MENU(ID_EXIT, MyFrame::OnExit)
    EVT_MENU(ID_CUT, MyFrame::OnCut)
    EVT_MENU(ID_COPY, MyFrame::OnCopy)
    EVT_MENU(ID_COPY_LINK, MyFrame::OnCopyLink)
    EVT_MENU(ID_PASTE, MyFrame::OnPaste)
    EVT_MENU(ID_SELECT_ALL, MyFrame::OnSelectAll)
    EVT_MENU(ID_FIND, MyFrame::OnFind)
    EVT_MENU(ID_FIND_AGAIN, MyFrame::OnFindAgain)
    EVT_MENU(ID_GO_BACK, MyFrame::OnGoBack)
    EVT_MENU(ID_GO_FORWARD, MyFrame::OnGoForward)
    EVT_MENU(ID_STOP, MyFrame::OnStop)
    EVT_MENU(ID_RELOAD, MyFrame::OnReload)
    EVT_MENU(ID_ZOOM_IN, MyFrame::OnZoomIn)
    EVT_MENU(ID_ZOOM_OUT, MyFrame::OnZoomOut)
    EVT_MENU(ID_RESET_ZOOM, MyFrame::OnResetZoom)
    EVT_MENU(ID_SHOW_SOURCE, MyFrame::OnShowSource)
    EVT_MENU(ID_HELP_CONTENTS, MyFrame::OnHelpContents)
    EVT_MENU(ID_ABOUT, MyFrame::OnAbout)
    EVT_MENU(ID_OPEN_LINK, MyFrame::OnOpenLink)
    EVT_TEXT_ENTER(ID_LOCATION_BOX, MyFrame::OnLocationEnter)
    EVT_COMBOBOX(ID_LOCATION_BOX, MyFrame::OnLocationSelected)

    EVT_UPDATE_UI(ID_UNDO, MyFrame::OnUpdateNever)
    EVT_UPDATE_UI(ID_REDO, MyFrame::OnUpdateNever)
    EVT_UPDATE_UI(ID_CUT, MyFrame::OnUpdateCut)
    EVT_UPDATE_UI(ID_COPY, MyFrame::OnUpdateCopy)
    EVT_UPDATE_UI(ID_FIND_AGAIN, MyFrame::OnUpdateFindAgain)
    EVT_UPDATE_UI(ID_SHOW_SOURCE, MyFrame::OnUpdateShowSource)
    EVT_UPDATE_UI(ID_PRINT_PREVIEW, MyFrame::OnUpdatePrintPreview)

    EVT_WEB_STATUSTEXT(ID_WEB_CONTROL, MyFrame::OnStatusText)
    EVT_WEB_STATUSCHANGE(ID_WEB_CONTROL, MyFrame::OnStatusChange)
    EVT_WEB_STATECHANGE(ID_WEB_CONTROL, MyFrame::OnStateChange)
    EVT_WEB_LOCATIONCHANGE(ID_WEB_CONTROL, MyFrame::OnLocationChange)
    EVT_WEB_TITLECHANGE(ID_WEB_CONTROL, MyFrame::OnTitleChange)
    EVT_WEB_SHOWCONTEXTMENU(ID_WEB_CONTROL, MyFrame::OnContextMenu)
    EVT_WEB_INITDOWNLOAD(ID_WEB_CONTROL, MyFrame::OnInitDownload)
    EVT_WEB_SHOULDHANDLECONTENT(ID_WEB_CONTROL, MyFrame::OnShouldHandleContent)
    EVT_WEB_DOMCONTENTLOADED(ID_WEB_CONTROL, MyFrame::OnDomContentLoaded)
    wx__DECLARE_EVT1(wxEVT_WEB_PRINTREQUESTED, ID_WEB_CONTROL, wxCommandEventHandler(MyFrame::OnPagePrintRequest))

    EVT_TIMER(FileListTimerId, MyFrame::OnRunTimer)
    EVT_TIMER(MonitorTimerId, MyFrame::OnRunTimer)
    EVT_TIMER(SingleFileWaitTimerId, MyFrame::OnRunTimer)
    EVT_TIMER(PrintCommandWaitTimerId, MyFrame::OnRunTimer)

    EVT_CLOSE(MyFrame::OnClose)
wxEND_EVENT_TABLE()
// clang-format on

MyFrame::MyFrame(PrintSetup& setup, LaunchState& launch, Spooler& spooler, wxWindow* parent,
                 wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                 long style, wxWebControl* preparedWeb)
    : wxFrame(parent, id, title, pos, size, style),
      setup_(setup),
      launch_(launch),
      spooler_(spooler),
      progress_(this),
      fileListTimer_(this, FileListTimerId),
      monitorTimer_(this, MonitorTimerId),
      singleFileWaitTimer_(this, SingleFileWaitTimerId),
      printCommandWaitTimer_(this, PrintCommandWaitTimerId)
{
    // An empty opener selects the standard one.
    SetDocumentOpener({});
    // Must be set before BuildWindow, which makes a control of its own when web_ is null.
    web_ = preparedWeb;
    BuildWindow();
    RunController::Window window;
    window.showStartPage = [this] { ShowStartPage(); };
    // CallAfter queues the call for the event loop, so it runs after the handler that asked for it
    // has returned.
    window.callAfter = [this](std::function<void()> call) { CallAfter(std::move(call)); };
    // BuildWindow has to come first: web_ is dereferenced here and is certain to be set only after
    // it.
    run_ = std::make_unique<RunController>(setup_, launch_, *web_, *this, spooler_, std::move(window));
    run_->StartWhenReady();
}

MyFrame::~MyFrame()
{
    // Set before anything is taken down, so that an event arriving meanwhile is not passed on to
    // the controller.
    closing_ = true;
    // The loop relies on the four timer ids being consecutive, with FileListTimerId the lowest and
    // PrintCommandWaitTimerId the highest; Timer gives nullptr for any other id, and the result is
    // used unchecked.
    for (int id = FileListTimerId; id <= PrintCommandWaitTimerId; ++id)
        Timer(id)->Stop();
    // The manager hooks itself into the frame's event handling and has to be detached before the
    // frame is destroyed.
    aui_.UnInit();
    // The controller was given references to the browser control and to this frame. Child windows
    // are destroyed later, by the base class destructor, so both still exist while it goes.
    run_.reset();
}

void MyFrame::BuildWindow()
{
    SetIcon(MondrianIcon());
    // The manager needs its window before panes can be added.
    aui_.SetManagedWindow(this);

    SetMenuBar(BuildMenuBar());
    // Keys beside those the menus show.
    wxAcceleratorEntry keys[] = {
        {wxACCEL_CTRL, 'Q', ID_EXIT},
        {wxACCEL_ALT, WXK_LEFT, ID_GO_BACK},
        {wxACCEL_ALT, WXK_RIGHT, ID_GO_FORWARD},
        {wxACCEL_NORMAL, WXK_F5, ID_RELOAD},
    };
    SetAcceleratorTable(wxAcceleratorTable(int(std::size(keys)), keys));

    CreateStatusBar(2, wxSTB_DEFAULT_STYLE, wxID_ANY, "status_line");
    // The qualified calls go straight to wxFrame and bypass the SetStatusText override this class
    // declares for UserInterface.
    wxFrame::SetStatusText(_("Ready"), 0);
    wxFrame::SetStatusText(SettingsFileStatus(setup_.ConfigFilePath), 1);

    wxAuiToolBar* toolbar = new wxAuiToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                             wxAUI_TB_DEFAULT_STYLE);
    const wxSize toolSize(24, 24);
    toolbar->SetToolBitmapSize(toolSize);
    toolbar->AddTool(ID_GO_BACK, _("Go Back"),
                     wxArtProvider::GetBitmap(wxART_GO_BACK, wxART_OTHER, toolSize), wxEmptyString);
    toolbar->AddTool(ID_GO_FORWARD, _("Go Forward"),
                     wxArtProvider::GetBitmap(wxART_GO_FORWARD, wxART_OTHER, toolSize), wxEmptyString);
    // Enter in the box loads what was typed, so the box must report the key.
    location_ = new wxComboBox(toolbar, ID_LOCATION_BOX, wxEmptyString, wxDefaultPosition,
                               wxSize(850, 18), 0, nullptr, wxTE_PROCESS_ENTER, wxDefaultValidator,
                               "comboBox");
    toolbar->AddControl(location_, _("Location"));
    // Realize computes the toolbar's layout, so it follows the last tool or control added.
    toolbar->Realize();

    // The location box already exists at this point, and must, because the control can report a
    // location while it is being built and ApplyLocation writes that into the box. A prepared
    // control was created under another parent and is moved here.
    if (web_)
        web_->Reparent(this);
    else
        web_ = new wxWebControl(this, ID_WEB_CONTROL, wxPoint(0, 0), wxSize(800, 600));
    // The function reads the setting each time it is called, so a configuration loaded later takes
    // effect without registering it again.
    web_->SetResourceErrorsIgnored([this] { return setup_.IgnoreResourceErrors; });

    aui_.AddPane(toolbar, wxAuiPaneInfo()
                              .Name("Toolbar")
                              .Caption(_("Toolbar"))
                              .ToolbarPane()
                              .Top()
                              .LeftDockable(false)
                              .RightDockable(false));
    aui_.AddPane(web_, wxAuiPaneInfo().Name("Browser").CenterPane());
    BuildFailureBar();
    BindMonitoringCommands();
    // Added panes are laid out and shown only by Update, so one call after the last of them is
    // enough.
    aui_.Update();

    // No cookies are accepted and pop-up windows are refused.
    web_->SetIntPreference("network.cookie.cookieBehavior", 2);
    web_->SetIntPreference("privacy.popups.policy", 2);

    DialogFont();
}

void MyFrame::ShowStartPage()
{
    lastStartPage_ = StartPage::WriteToTemporaryFile();
    // An empty path means that no file could be written; a blank page is loaded instead, so the
    // control still gets a document.
    if (lastStartPage_.empty())
        web_->LoadUri("about:blank");
    else
        web_->LoadHtmlFile(lastStartPage_);
}

bool MyFrame::ContentLoaded() const { return run_ && run_->ContentLoaded(); }
// Dereferences run_ without the test its neighbours make, so it may be called only between the end
// of the constructor and the start of destruction.
PrintJobDriver& MyFrame::Driver() { return run_->Driver(); }
bool MyFrame::RunModeStarted() const { return run_ && run_->Started(); }

// ---------------------------------------------------------------------------------------------
// Commands

bool MyFrame::ChooseFile(const FileDialogSpec& request, wxString& path)
{
    // A chooser that has been set replaces the dialog completely, and its answer is returned as it
    // is.
    if (fileChooser_)
        return fileChooser_(this, request, path);
    wxFileDialog dialog(this, request.title, wxEmptyString, request.defaultFile, request.wildcard, request.style,
                        wxDefaultPosition, wxDefaultSize, request.name);
    // On cancel the caller's path is left untouched.
    if (dialog.ShowModal() != wxID_OK)
        return false;
    path = dialog.GetPath();
    return true;
}

void MyFrame::OnOpenLocation(wxCommandEvent&)
{
    wxTextEntryDialog dialog(this, _("Please enter the URL you wish to open:"), _("Open URL"),
                             wxEmptyString, wxOK | wxCANCEL | wxCENTRE);
    if (dialog.ShowModal() == wxID_OK)
        LoadAskedFor(dialog.GetValue());
}

void MyFrame::OnLoadConfiguration(wxCommandEvent&)
{
    wxString path;
    if (!ChooseFile({_("Load Configuration File"), wxEmptyString, _("Configuration Files (*.ini)|*.ini"),
                     wxFD_OPEN | wxFD_FILE_MUST_EXIST, wxFileDialogNameStr},
                    path))
        return;
    setup_.ConfigFilePath = path;
    LoadConfiguration(setup_, setup_.ConfigFilePath, *this);
    // The spooler is told the PDF directory by a separate call, here and after Printing Setup, so
    // that it follows a value changed in setup_.
    spooler_.SetPdfOutputDir(setup_.PdfOutputDir);
    SetStatusText(SettingsFileStatus(setup_.ConfigFilePath), 1);
}

void MyFrame::OnSaveConfiguration(wxCommandEvent&)
{
    wxString path;
    if (!ChooseFile({_("Save Configuration File As"), wxEmptyString, _("Configuration Files (*.ini)|*.ini"),
                     wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxFileDialogNameStr},
                    path))
        return;
    // The test ignores case: "office" becomes "office.ini", while "OFFICE.INI" stays as it is.
    if (!HasSuffixNoCase(path, ".ini"))
        path += ".ini";
    setup_.ConfigFilePath = path;
    setup_.SystemConfigFilePath.clear();  // the file saved as is complete, used alone from now on
    SaveConfiguration(setup_, path, *this);
    SetStatusText(SettingsFileStatus(path), 1);
}

void MyFrame::OnPrintingSetup(wxCommandEvent&)
{
    // Read before the dialog opens, because the dialog works on setup_ and may change the value;
    // OfferMonitoring needs the old one to tell whether the option was newly ticked.
    const bool printedIncoming = setup_.PrintIncoming;
    VelloxSettings* dialog = new VelloxSettings(setup_, spooler_, *this);
    const int answer = dialog->ShowModal();
    // Dialogs are freed with Destroy rather than delete, so that events still pending for them do
    // not reach a dead object. The answer has been taken by then.
    dialog->Destroy();
    // Done whatever the answer was; only the monitoring offer depends on OK.
    spooler_.SetPdfOutputDir(setup_.PdfOutputDir);
    if (answer == wxID_OK)
        OfferMonitoring(printedIncoming);
}

void MyFrame::OnPrint(wxCommandEvent&) { run_->PrintCommand(); }

// The page's own window.print(): in the window our Print command; a run that prints its
// documents anyway prints nothing more.
void MyFrame::OnPagePrintRequest(wxCommandEvent& event)
{
    // Outside Browse mode the request is dropped, as it is once the frame is closing, when no new
    // print job may start.
    if (launch_.Mode == RunMode::Browse && !closing_)
        OnPrint(event);
}

// The true argument forces the close: the close event still goes to OnClose, but it cannot be
// vetoed.
void MyFrame::OnExit(wxCommandEvent&) { Close(true); }

void MyFrame::OnCut(wxCommandEvent&) { web_->Cut(); }
void MyFrame::OnCopy(wxCommandEvent&) { web_->Copy(); }
void MyFrame::OnCopyLink(wxCommandEvent&) { web_->CopyLink(); }
void MyFrame::OnPaste(wxCommandEvent&) { web_->Paste(); }
void MyFrame::OnSelectAll(wxCommandEvent&) { web_->SelectAll(); }

void MyFrame::OnFind(wxCommandEvent&)
{
    wxTextEntryDialog dialog(this, _("Please enter the text you wish to find:"), _("Find Text"),
                             wxEmptyString, wxOK | wxCANCEL | wxCENTRE);
    if (dialog.ShowModal() != wxID_OK)
        return;
    // Kept for Find Again, which repeats the search without asking. An empty entry is stored too,
    // and OnUpdateFindAgain then disables that command.
    lastFindText_ = dialog.GetValue();
    // The search wraps round at the end of the document and looks into its frames.
    web_->FindText(lastFindText_, wxWEB_FIND_WRAP | wxWEB_FIND_SEARCH_FRAMES);
}

void MyFrame::OnFindAgain(wxCommandEvent&)
{
    web_->FindText(lastFindText_, wxWEB_FIND_WRAP | wxWEB_FIND_SEARCH_FRAMES);
}

void MyFrame::OnGoBack(wxCommandEvent&) { web_->GoBack(); }
void MyFrame::OnGoForward(wxCommandEvent&) { web_->GoForward(); }
void MyFrame::OnStop(wxCommandEvent&) { web_->StopLoading(); }
void MyFrame::OnReload(wxCommandEvent&) { web_->Reload(); }

// The text zoom is kept between a tenth and ten times the normal size.
static float ClampedZoom(float factor) { return std::clamp(factor, 0.1f, 10.0f); }

void MyFrame::OnZoomIn(wxCommandEvent&) { web_->SetTextZoom(ClampedZoom(web_->GetTextZoom() + 0.1f)); }
// Without the clamp, zooming out at 0.1 would reach zero.
void MyFrame::OnZoomOut(wxCommandEvent&) { web_->SetTextZoom(ClampedZoom(web_->GetTextZoom() - 0.1f)); }
void MyFrame::OnResetZoom(wxCommandEvent&) { web_->SetTextZoom(1.0f); }

void MyFrame::OnHelpContents(wxCommandEvent&)
{
    // A missing help controller and a book that cannot be displayed lead to the same message.
    // wxTRANSLATE only marks the texts for the catalogue, so they are passed on untranslated.
    if (!help_ || !help_->DisplayContents())
        ShowMessage(wxTRANSLATE("The help book cannot be found."), wxTRANSLATE("Message"));
}

void MyFrame::OnAbout(wxCommandEvent&) { ShowStartPage(); }
// Uses the link remembered by OnContextMenu and loads it directly, without LoadAskedFor, which is
// for addresses typed or picked by the user.
void MyFrame::OnOpenLink(wxCommandEvent&) { web_->LoadUri(contextLink_); }
void MyFrame::OnLocationEnter(wxCommandEvent& event) { LoadAskedFor(event.GetString()); }

void MyFrame::OnLocationSelected(wxCommandEvent& event)
{
    const int n = event.GetSelection();
    // The list entry is preferred and the event's own text is the fallback. The test for n >= 0
    // has to come first, because "no selection" is -1 and would turn into a huge number as
    // unsigned.
    const wxString text = (n >= 0 && unsigned(n) < location_->GetCount()) ? location_->GetString(n)
                                                                           : event.GetString();
    LoadAskedFor(text);
}

// Serves Undo and Redo, which stay greyed out.
void MyFrame::OnUpdateNever(wxUpdateUIEvent& event) { event.Enable(false); }
void MyFrame::OnUpdateCut(wxUpdateUIEvent& event) { event.Enable(web_->CanCut()); }
void MyFrame::OnUpdateCopy(wxUpdateUIEvent& event) { event.Enable(web_->CanCopy()); }
void MyFrame::OnUpdateFindAgain(wxUpdateUIEvent& event) { event.Enable(!lastFindText_.empty()); }
void MyFrame::OnUpdateShowSource(wxUpdateUIEvent& event) { event.Enable(ContentLoaded()); }

// ---------------------------------------------------------------------------------------------
// Browser events

void MyFrame::OnStatusText(wxWebEvent& event)
{
    const wxString text = event.GetString();
    // An empty text means there is nothing left to report, so the field returns to "Ready" instead
    // of going blank.
    SetStatusText(text.empty() ? _("Ready") : text, 0);
}

void MyFrame::OnStatusChange(wxWebEvent& event) { SetStatusText(event.GetString(), 0); }

void MyFrame::OnStateChange(wxWebEvent& event)
{
    // The state is a set of flags, so one event can be about a request and a document at once. The
    // end of a request resets the status text, but only document events go further.
    const int bits = event.GetState();
    if ((bits & wxWEB_STATE_STOP) && (bits & wxWEB_STATE_IS_REQUEST))
        SetStatusText(_("Ready"), 0);
    if (!(bits & wxWEB_STATE_IS_DOCUMENT))
        return;
    // Data is arriving, so the engine has committed to the new document. ApplyLocation clears the
    // flag, so the same location is not applied again when the load stops.
    if ((bits & wxWEB_STATE_TRANSFERRING) && hasPendingLocation_ && !web_->LastLoadFailed())
        ApplyLocation(pendingLocation_);
    if (!(bits & wxWEB_STATE_STOP))
        return;
    // The end of a document load.
    ReportLoadEnd();
    // Still set only if no transfer step applied the location. A failed load drops it, which
    // leaves the box, the title and the controller on the previous document.
    if (hasPendingLocation_) {
        if (web_->LastLoadFailed())
            hasPendingLocation_ = false;
        else
            ApplyLocation(pendingLocation_);
    }
    // The controller hears of the end last, when the location it will work with has been settled
    // above.
    if (run_ && !closing_)
        run_->OnDocumentLoadEnded();
}

// The engine reports a new location as soon as a load starts, and reports the previous one again
// when the load fails. A location counts once the engine has committed to showing it (or at once,
// outside a load: an anchor, a script's history change); a load that fails leaves the location
// and the document's name as they were, so its failure is logged under the name asked for.
void MyFrame::OnLocationChange(wxWebEvent& event)
{
    // web_ is still null while BuildWindow is constructing the control; a location reported then
    // is applied at once. During a load a later report replaces the waiting one, so only the
    // newest can be applied.
    if (web_ && web_->IsLoading()) {
        pendingLocation_ = event.GetString();
        hasPendingLocation_ = true;
        return;
    }
    ApplyLocation(event.GetString());
}

void MyFrame::ApplyLocation(const wxString& location)
{
    // Cleared on the direct path from OnLocationChange too, so an older waiting location cannot
    // overwrite this one afterwards.
    hasPendingLocation_ = false;
    // The control reports its first page while it is being built, before the driver exists.
    const wxString shown = run_ ? run_->OnLocationChange(location) : ShownLocation(location);
    // Another document is shown: what was said of a failed one no longer holds.
    if (shown != shownLocation_)
        HideLoadFailure();
    // Setting the value raises neither the Enter nor the selection event handled above, so it does
    // not start another load.
    location_->SetValue(shown);
    // The list holds only places one can go back to.
    if (!shown.empty())
        location_->Append(shown);
    // Stored after the comparison above, which needs the previous value, and before UpdateTitle,
    // which may take the document's name from it.
    shownLocation_ = shown;
    UpdateTitle();
}

void MyFrame::OnTitleChange(wxWebEvent& event)
{
    pageTitle_ = event.GetString();
    // The controller gets the title as reported, even an empty one; the fallback names are used
    // only for the window's title bar.
    if (run_)
        run_->OnTitleChange(pageTitle_);
    UpdateTitle();
}

// A document without a title (a text file, an image) is shown under its file name.
void MyFrame::UpdateTitle()
{
    // The page's title comes first, then the file name, then "Untitled". With no title and a
    // location ending in "/ann/notes.txt", the window shows "notes.txt" after the program's name.
    wxString shown = pageTitle_;
    if (shown.empty())
        shown = NameFromLocation(shownLocation_);
    if (shown.empty())
        shown = "Untitled";
    const wxString name = VELLOX_DISPLAY_NAME;
    // A page titled exactly like the program shows the name once instead of twice.
    SetTitle(shown != name ? name + " - " + shown : shown);
}

void MyFrame::OnContextMenu(wxWebEvent& event)
{
    const wxString href = event.GetHref();
    // Over no link the previous one is kept; contextLink_ is not cleared, and Open Link reads it
    // after the menu choice.
    if (!href.empty())
        contextLink_ = href;
    // A popup menu belongs to no menu bar, so it has to be freed here; PopupMenu returns once the
    // menu has closed.
    std::unique_ptr<wxMenu> menu(BuildContextMenu(href));
    PopupMenu(menu.get());
}

void MyFrame::OnInitDownload(wxWebEvent& event)
{
    const wxString name = event.GetString();
    wxMessageDialog question(this, wxString::Format(_("Would you like to download %s?"), name),
                             _("Download File"), wxYES_NO);
    // Anything but Yes, including closing the question, cancels the download, and so does leaving
    // the file dialog without a path below.
    if (question.ShowModal() != wxID_YES) {
        event.SetDownloadAction(wxWEB_DOWNLOAD_CANCEL);
        return;
    }
    wxString path;
    if (ChooseFile({_("Save As"), name, _("All Files (*.*)|*.*"), wxFD_SAVE | wxFD_OVERWRITE_PROMPT,
                    "filedlg"},
                   path)) {
        event.SetDownloadAction(wxWEB_DOWNLOAD_SAVEAS);
        event.SetDownloadTarget(path);
        event.SetDownloadListener(new wxWebProgressBase);
    } else {
        event.SetDownloadAction(wxWEB_DOWNLOAD_CANCEL);
    }
}

void MyFrame::OnShouldHandleContent(wxWebEvent& event)
{
    // The comparison is exact: "text/xml" takes the other branch. Leaving out Skip ends the
    // processing here with the answer "do not handle", while Skip lets other handlers decide.
    if (event.GetContentType() == "application/xml")
        event.SetShouldHandle(false);
    else
        event.Skip();
}

void MyFrame::OnDomContentLoaded(wxWebEvent&)
{
    // The control's first page may finish before the constructor has made the controller.
    if (run_)
        run_->OnDomContentLoaded();
}

// ---------------------------------------------------------------------------------------------
// Timers

void MyFrame::OnRunTimer(wxTimerEvent& event)
{
    // The four timers share this handler, and the id tells the controller which one fired.
    if (!closing_ && run_)
        run_->OnTimer(event.GetId());
}
