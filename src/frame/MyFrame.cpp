#include "frame/MyFrame.h"

#include <algorithm>
#include <unistd.h>

#include <wx/app.h>
#include <wx/artprov.h>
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
#include <wx/utils.h>

#include "browser/LoadErrors.h"
#include "browser/WebControl.h"
#include "config/Configuration.h"
#include "config/PrintSetup.h"
#include "config/gui/DialogFont.h"
#include "config/gui/VelloxSettings.h"
#include "core/ErrorCodes.h"
#include "core/ErrorLog.h"
#include "core/FileNames.h"
#include "core/LaunchState.h"
#include "core/RunPolicy.h"
#include "frame/StartPage.h"
#include "frame/Version.h"
#include "printing/DirectoryMonitor.h"
#include "printing/FileListPrinter.h"
#include "printing/PrintJobDriver.h"
#include "printing/PrintPipeline.h"
#include "printing/gui/PdfStamper.h"
#include "spooler/Spooler.h"

namespace {

// The frame's icon: a small painting of coloured rectangles on white, divided by black bars.
wxIcon MondrianIcon()
{
    wxBitmap bitmap(16, 16);
    {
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
        dc.DrawRectangle(9, 0, 2, 16);
        dc.DrawRectangle(0, 9, 16, 2);
        dc.DrawRectangle(4, 11, 1, 5);
        dc.DrawRectangle(11, 4, 5, 1);
    }
    wxIcon icon;
    icon.CopyFromBitmap(bitmap);
    return icon;
}

MyFrame::FileChooser g_fileChooser;

// The local file a document name stands for: a plain path (relative to the working directory)
// or a "file:" URL; empty for any other URL.
wxString LocalPathOf(const wxString& name)
{
    if (name.Lower().StartsWith("file:"))
        return FileUrlToPath(name);
    if (!name.StartsWith("/") && loaderrors::UriScheme(name).length() >= 2)
        return wxString();
    return name;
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

    EVT_WEB_STATUSTEXT(ID_WEB_CONTROL, MyFrame::OnStatusText)
    EVT_WEB_STATUSCHANGE(ID_WEB_CONTROL, MyFrame::OnStatusChange)
    EVT_WEB_STATECHANGE(ID_WEB_CONTROL, MyFrame::OnStateChange)
    EVT_WEB_LOCATIONCHANGE(ID_WEB_CONTROL, MyFrame::OnLocationChange)
    EVT_WEB_TITLECHANGE(ID_WEB_CONTROL, MyFrame::OnTitleChange)
    EVT_WEB_SHOWCONTEXTMENU(ID_WEB_CONTROL, MyFrame::OnContextMenu)
    EVT_WEB_INITDOWNLOAD(ID_WEB_CONTROL, MyFrame::OnInitDownload)
    EVT_WEB_SHOULDHANDLECONTENT(ID_WEB_CONTROL, MyFrame::OnShouldHandleContent)
    EVT_WEB_DOMCONTENTLOADED(ID_WEB_CONTROL, MyFrame::OnDomContentLoaded)

    EVT_TIMER(FileListTimerId, MyFrame::OnFileListTimer)
    EVT_TIMER(MonitorTimerId, MyFrame::OnMonitorTimer)
    EVT_TIMER(SingleFileWaitTimerId, MyFrame::OnSingleFileWaitTimer)
    EVT_TIMER(PrintCommandWaitTimerId, MyFrame::OnPrintCommandWaitTimer)

    EVT_CLOSE(MyFrame::OnClose)
wxEND_EVENT_TABLE()
// clang-format on

MyFrame::MyFrame(PrintSetup& setup, LaunchState& launch, wxWindow* parent, wxWindowID id,
                 const wxString& title, const wxPoint& pos, const wxSize& size, long style)
    : wxFrame(parent, id, title, pos, size, style),
      setup_(setup),
      launch_(launch),
      progress_(this),
      fileListTimer_(this, FileListTimerId),
      monitorTimer_(this, MonitorTimerId),
      singleFileWaitTimer_(this, SingleFileWaitTimerId),
      printCommandWaitTimer_(this, PrintCommandWaitTimerId)
{
    // How this run reports its failures and when it ends, decided once.
    policy_ = MakeRunPolicy(RunKindOf(launch_), setup_.ShowFileListErrors);
    BuildWindow();
    SetAppUI(this);
    stamper_ = std::make_unique<PdfStamper>();
    printer_ = std::make_unique<PrintPipeline>(setup_, *web_, *stamper_, TheSpooler());
    web_->SetLoadStateListener([this](int freshFailure) { OnLoadState(freshFailure); });
    driver_ = std::make_unique<PrintJobDriver>(setup_, launch_, *policy_, *web_, *printer_, *this);
    printer_->AddPrintListener(&printResults_);
    fileList_ = std::make_unique<FileListPrinter>(*driver_);
    monitor_ = std::make_unique<DirectoryMonitor>(*driver_);
    // The control starts on a blank page; the run's own first load waits until that one is over,
    // so that the end of the blank page is never taken for the end of the document.
    if (web_->IsLoading())
        runModePending_ = true;
    else
        StartRunMode();
}

MyFrame::~MyFrame()
{
    closing_ = true;
    for (int id = FileListTimerId; id <= PrintCommandWaitTimerId; ++id)
        Timer(id)->Stop();
    aui_.UnInit();
    monitor_.reset();
    fileList_.reset();
    if (printer_)
        printer_->RemovePrintListener(&printResults_);
    driver_.reset();
    printer_.reset();
    if (&AppUI() == this)
        SetAppUI(nullptr);
}

void MyFrame::BuildWindow()
{
    SetIcon(MondrianIcon());
    aui_.SetManagedWindow(this);

    SetMenuBar(BuildMenuBar());

    CreateStatusBar(2, wxSTB_DEFAULT_STYLE, wxID_ANY, "status_line");
    wxFrame::SetStatusText(_("Ready"), 0);
    wxFrame::SetStatusText("Settings File: " + setup_.ConfigFilePath, 1);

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
    toolbar->Realize();

    web_ = new wxWebControl(this, ID_WEB_CONTROL, wxPoint(0, 0), wxSize(800, 600));
    // Nobody sees a silent run: a document that turns into a download is refused, never asked about.
    web_->SetDownloadsRefused(launch_.Silent);

    aui_.AddPane(toolbar, wxAuiPaneInfo()
                              .Name("Toolbar")
                              .Caption("Toolbar")
                              .ToolbarPane()
                              .Top()
                              .LeftDockable(false)
                              .RightDockable(false));
    aui_.AddPane(web_, wxAuiPaneInfo().Name("Browser").CenterPane());
    aui_.Update();

    // No cookies are accepted and pop-up windows are refused.
    web_->SetIntPreference("network.cookie.cookieBehavior", 2);
    web_->SetIntPreference("privacy.popups.policy", 2);

    DialogFont();
}

wxMenuBar* MyFrame::BuildMenuBar()
{
    wxMenu* file = new wxMenu;
    file->Append(ID_OPEN_LOCATION, _("&Open Location...\tCtrl+L"), wxEmptyString);
    file->AppendSeparator();
    file->Append(ID_LOAD_CONFIG, _("&Load Configuration File..."), wxEmptyString);
    file->Append(ID_SAVE_CONFIG, _("&Save Configuration File As..."), wxEmptyString);
    file->AppendSeparator();
    file->Append(ID_OPEN_ERROR_LOG, _("Open Error Log File"), wxEmptyString);
    file->AppendSeparator();
    file->Append(ID_PRINTING_SETUP, _("Printing Setup...\tCtrl+S"), wxEmptyString);
    file->Append(ID_PRINT, _("&Print...\tCtrl+P"), wxEmptyString);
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
    view->Append(ID_ZOOM_IN, _("Zoom &In\tCtrl++"), wxEmptyString);
    view->Append(ID_ZOOM_OUT, _("Zoom &Out\tCtrl+-"), wxEmptyString);
    view->Append(ID_RESET_ZOOM, _("Reset &Zoom"), wxEmptyString);
    view->AppendSeparator();
    view->Append(ID_SHOW_SOURCE, _("Sho&w Source"), wxEmptyString);

    wxMenu* help = new wxMenu;
    help->Append(ID_HELP_CONTENTS, _("Contents\tF1"), wxEmptyString);
    help->Append(ID_ABOUT, _("About"), wxEmptyString);

    wxMenuBar* bar = new wxMenuBar;
    bar->Append(file, _("&File"));
    bar->Append(edit, _("&Edit"));
    bar->Append(view, _("&View"));
    bar->Append(help, _("&Help"));
    return bar;
}

// ---------------------------------------------------------------------------------------------
// Run modes

void MyFrame::StartRunMode()
{
    runModeStarted_ = true;
    switch (launch_.Mode) {
    case RunMode::FileList:
        ShowStartPage();
        if (!fileList_->StartFileListPrinting()) {
            LastErrorCode = ErrFileNotFound;
            if (policy_->EndsRunOnFailure()) {
                CloseFrame();
            } else {
                ShowStartPage();
                ShowMessage("Cannot find the File Printing List.", "Message");
            }
        }
        return;
    case RunMode::SingleFile:
        StartSingleFile();
        return;
    case RunMode::Browse:
    case RunMode::DirectoryMonitor:
        break;
    }

    ShowStartPage();
    if (setup_.PrintIncoming) {
        wxString text = "Do you want to start printing any incoming files to the following ";
        text += setup_.MonitorDirCount > 1 ? "directories?\n" : "directory?\n";
        text += setup_.DirMonitor + "\n" + setup_.DirMonitor2 + "\n" + setup_.DirMonitor3 + "\n" +
                setup_.DirMonitor4;
        if (AskYesNo(text, "Directory Monitoring mode")) {
            monitor_->StartDirectoryMonitor();
            return;
        }
    }
    // Browse mode, or monitoring declined: the Print command's wait timer is ready (not started).
}

void MyFrame::StartSingleFile()
{
    const wxString& name = launch_.FileArgument;
    if (!IsLoadableName(name) || !CheckLocalDocument(name)) {
        LastErrorCode = ErrFileNotFound;
        ErrorLog::Append(ErrorText(ErrFileNotFound) + ": " + name, ErrFileNotFound);
        CloseFrame();
        return;
    }
    // The blank page shown before has emptied the document name; the failures of this load are
    // logged under the name asked for.
    launch_.CurrentDocumentName = name;
    driver_->LoadForPrint(name);
}

// A local document must exist, be a file rather than a directory and be readable; the engine
// would otherwise print a directory listing or an error page, or report the failure only as an
// online file that was not found.
bool MyFrame::CheckLocalDocument(const wxString& name)
{
    const wxString path = LocalPathOf(name);
    if (path.empty())
        return !name.Lower().StartsWith("file:");
    if (!RegularFileExists(path))
        return false;
    return access(path.fn_str(), R_OK) == 0;
}

void MyFrame::ShowStartPage()
{
    lastStartPage_ = StartPage::WriteToTemporaryFile();
    if (lastStartPage_.empty())
        web_->LoadUri("about:blank");
    else
        web_->LoadHtmlFile(lastStartPage_);
}

// ---------------------------------------------------------------------------------------------
// UserInterface

void MyFrame::ShowMessage(const wxString& text, const wxString& caption, bool withIcon)
{
    // On the run's own display a box would wait for an answer that never comes.
    if (launch_.PrivateDisplay) {
        WriteMessageToStandardError(text, caption);
        return;
    }
    wxMessageDialog dialog(nullptr, text, caption,
                           wxOK | wxCENTRE | (withIcon ? wxICON_INFORMATION : wxICON_NONE));
    dialog.ShowModal();
}

bool MyFrame::AskYesNo(const wxString& text, const wxString& caption)
{
    if (launch_.PrivateDisplay) {
        WriteMessageToStandardError(text, caption);
        return false;  // the question's default
    }
    wxMessageDialog dialog(IsShown() ? this : nullptr, text, caption,
                           wxYES_NO | wxNO_DEFAULT | wxICON_INFORMATION | wxCENTRE);
    return dialog.ShowModal() == wxID_YES;
}

void MyFrame::OpenProgress(int range, const wxString& title) { progress_.Open(range, title); }
void MyFrame::AdvanceProgress(int position) { progress_.Advance(position); }
void MyFrame::CloseProgress() { progress_.Close(); }
bool MyFrame::CancelRequested() const { return progress_.CancelRequested(); }

void MyFrame::SetStatusText(const wxString& text, int field)
{
    if (GetStatusBar())
        wxFrame::SetStatusText(text, field);
}

void MyFrame::CloseFrame() { EndRun(); }

wxTimer* MyFrame::Timer(int id)
{
    switch (id) {
    case FileListTimerId: return &fileListTimer_;
    case MonitorTimerId: return &monitorTimer_;
    case SingleFileWaitTimerId: return &singleFileWaitTimer_;
    case PrintCommandWaitTimerId: return &printCommandWaitTimer_;
    default: return nullptr;
    }
}

const wxTimer* MyFrame::Timer(int id) const { return const_cast<MyFrame*>(this)->Timer(id); }

void MyFrame::StartTimer(int id)
{
    wxTimer* timer = Timer(id);
    if (timer && !closing_)
        timer->Start(setup_.TimerIntervalMs(), wxTIMER_CONTINUOUS);
}

void MyFrame::StopTimer(int id)
{
    if (wxTimer* timer = Timer(id))
        timer->Stop();
}

bool MyFrame::IsTimerRunning(int id) const
{
    const wxTimer* timer = Timer(id);
    return timer && timer->IsRunning();
}

bool MyFrame::ContentLoaded() const { return driver_ && driver_->ContentLoaded; }

// ---------------------------------------------------------------------------------------------
// Closing

void MyFrame::OnClose(wxCloseEvent&) { EndRun(); }

// Ends the frame: no more ticks, the progress window goes, the window is destroyed once the
// current event is handled and, for the program's own frame, the main loop ends. Closing from
// inside an engine callback works the same way.
void MyFrame::EndRun()
{
    if (closing_)
        return;
    closing_ = true;
    for (int id = FileListTimerId; id <= PrintCommandWaitTimerId; ++id)
        Timer(id)->Stop();
    progress_.Close();
    Hide();
    Destroy();
    if (endsRunWhenClosed_ && wxTheApp)
        wxTheApp->ExitMainLoop();
}

// ---------------------------------------------------------------------------------------------
// Commands

void MyFrame::SetFileChooser(FileChooser chooser) { g_fileChooser = std::move(chooser); }

bool MyFrame::ChooseFile(const FileDialogSpec& request, wxString& path)
{
    if (g_fileChooser)
        return g_fileChooser(this, request, path);
    wxFileDialog dialog(this, request.title, wxEmptyString, request.defaultFile, request.wildcard, request.style,
                        wxDefaultPosition, wxDefaultSize, request.name);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    path = dialog.GetPath();
    return true;
}

void MyFrame::OnOpenLocation(wxCommandEvent&)
{
    wxTextEntryDialog dialog(this, "Please enter the URL you wish to open:", "Open URL",
                             wxEmptyString, wxOK | wxCANCEL | wxCENTRE);
    if (dialog.ShowModal() == wxID_OK)
        web_->LoadUri(dialog.GetValue());
}

void MyFrame::OnLoadConfiguration(wxCommandEvent&)
{
    wxString path;
    if (!ChooseFile({"Load Configuration File", wxEmptyString, "Configuration Files (*.ini)|*.ini",
                     wxFD_OPEN | wxFD_FILE_MUST_EXIST, wxFileDialogNameStr},
                    path))
        return;
    setup_.ConfigFilePath = path;
    LoadConfiguration(setup_, setup_.ConfigFilePath);
    TheSpooler().SetPdfOutputDir(setup_.PdfOutputDir);
    SetStatusText("Settings File: " + setup_.ConfigFilePath, 1);
}

void MyFrame::OnSaveConfiguration(wxCommandEvent&)
{
    wxString path;
    if (!ChooseFile({"Save Configuration File As", wxEmptyString, "Configuration Files (*.ini)|*.ini",
                     wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxFileDialogNameStr},
                    path))
        return;
    if (!HasSuffixNoCase(path, ".ini"))
        path += ".ini";
    setup_.ConfigFilePath = path;
    SaveConfiguration(setup_, path);
    SetStatusText("Settings File: " + path, 1);
}

void MyFrame::OnOpenErrorLog(wxCommandEvent&)
{
    const wxString path = ErrorLog::Path();
    if (RegularFileExists(path))
        wxLaunchDefaultApplication(path);
    else
        ShowMessage("The Error Log file doesn't exist!", "Message");
}

void MyFrame::OnPrintingSetup(wxCommandEvent&)
{
    VelloxSettings* dialog = new VelloxSettings(setup_);
    dialog->ShowModal();
    dialog->Destroy();
    TheSpooler().SetPdfOutputDir(setup_.PdfOutputDir);
}

void MyFrame::OnPrint(wxCommandEvent&)
{
    PreparePrinterPending = true;
    RestorePrinterPending = true;
    driver_->PrintLoadedDocument();
}

void MyFrame::OnExit(wxCommandEvent&) { Close(true); }

void MyFrame::OnCut(wxCommandEvent&) { web_->Cut(); }
void MyFrame::OnCopy(wxCommandEvent&) { web_->Copy(); }
void MyFrame::OnCopyLink(wxCommandEvent&) { web_->CopyLink(); }
void MyFrame::OnPaste(wxCommandEvent&) { web_->Paste(); }
void MyFrame::OnSelectAll(wxCommandEvent&) { web_->SelectAll(); }

void MyFrame::OnFind(wxCommandEvent&)
{
    wxTextEntryDialog dialog(this, "Please enter the text you wish to find:", "Find Text",
                             wxEmptyString, wxOK | wxCANCEL | wxCENTRE);
    if (dialog.ShowModal() != wxID_OK)
        return;
    lastFindText_ = dialog.GetValue();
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
void MyFrame::OnZoomOut(wxCommandEvent&) { web_->SetTextZoom(ClampedZoom(web_->GetTextZoom() - 0.1f)); }
void MyFrame::OnResetZoom(wxCommandEvent&) { web_->SetTextZoom(1.0f); }
void MyFrame::OnShowSource(wxCommandEvent&) { web_->ShowSource(); }

void MyFrame::OnHelpContents(wxCommandEvent&)
{
    if (!help_ || !help_->DisplayContents())
        ShowMessage("The help book cannot be found.", "Message");
}

void MyFrame::OnAbout(wxCommandEvent&) { ShowStartPage(); }
void MyFrame::OnOpenLink(wxCommandEvent&) { web_->LoadUri(contextLink_); }
void MyFrame::OnLocationEnter(wxCommandEvent& event) { web_->LoadUri(event.GetString()); }

void MyFrame::OnLocationSelected(wxCommandEvent& event)
{
    const int n = event.GetSelection();
    const wxString text = (n >= 0 && unsigned(n) < location_->GetCount()) ? location_->GetString(n)
                                                                           : event.GetString();
    web_->LoadUri(text);
}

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
    SetStatusText(text.empty() ? _("Ready") : text, 0);
}

void MyFrame::OnStatusChange(wxWebEvent& event) { SetStatusText(event.GetString(), 0); }

// Every load state change of the control, before its event: a failed load in a run that ends on
// a failure gets its line and ends the run.
void MyFrame::OnLoadState(int freshFailure)
{
    LoadErrorRule rule;
    rule.log = [](const wxString& line, int code) { ErrorLog::Append(line, code); };
    rule.exitMainLoop = [this] { CloseFrame(); };
    rule.OnStateChange(freshFailure, policy_->EndsRunOnFailure(), launch_.CurrentDocumentName,
                       LastErrorCode);
}

void MyFrame::OnStateChange(wxWebEvent& event)
{
    const int bits = event.GetState();
    if ((bits & wxWEB_STATE_STOP) && (bits & wxWEB_STATE_IS_REQUEST))
        SetStatusText(_("Ready"), 0);
    if (!(bits & wxWEB_STATE_IS_DOCUMENT))
        return;
    if ((bits & wxWEB_STATE_TRANSFERRING) && hasPendingLocation_ && !web_->LastLoadFailed())
        ApplyLocation(pendingLocation_);
    if (!(bits & wxWEB_STATE_STOP))
        return;
    // The end of a document load.
    if (hasPendingLocation_) {
        if (web_->LastLoadFailed())
            hasPendingLocation_ = false;
        else
            ApplyLocation(pendingLocation_);
    }
    if (runModePending_) {
        runModePending_ = false;
        CallAfter([this] {
            if (!closing_)
                StartRunMode();
        });
        return;
    }
    if (!driver_ || closing_)
        return;
    if (web_->LastLoadFailed())
        driver_->OnLoadFailed(web_->LastLoadFailureCode());
    else
        driver_->OnLoadFinished();
}

// The engine reports a new location as soon as a load starts, and reports the previous one again
// when the load fails. A location counts once the engine has committed to showing it (or at once,
// outside a load: an anchor, a script's history change); a load that fails leaves the location
// and the document's name as they were, so its failure is logged under the name asked for.
void MyFrame::OnLocationChange(wxWebEvent& event)
{
    if (web_ && web_->IsLoading()) {
        pendingLocation_ = event.GetString();
        hasPendingLocation_ = true;
        return;
    }
    ApplyLocation(event.GetString());
}

void MyFrame::ApplyLocation(const wxString& location)
{
    hasPendingLocation_ = false;
    // The control reports its first page while it is being built, before the driver exists.
    const wxString shown = driver_ ? driver_->OnLocationChange(location) : ShownLocation(location);
    location_->SetValue(shown);
    location_->Append(shown);
}

void MyFrame::OnTitleChange(wxWebEvent& event)
{
    const wxString title = event.GetString();
    if (driver_)
        driver_->OnTitleChange(title);
    const wxString shown = title.empty() ? wxString("Untitled") : title;
    const wxString name = VELLOX_DISPLAY_NAME;
    SetTitle(shown != name ? name + " - " + shown : shown);
}

wxMenu* MyFrame::BuildContextMenu(const wxString& href)
{
    wxMenu* menu = new wxMenu;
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

void MyFrame::OnContextMenu(wxWebEvent& event)
{
    const wxString href = event.GetHref();
    if (!href.empty())
        contextLink_ = href;
    std::unique_ptr<wxMenu> menu(BuildContextMenu(href));
    PopupMenu(menu.get());
}

void MyFrame::OnInitDownload(wxWebEvent& event)
{
    const wxString name = event.GetString();
    wxMessageDialog question(this, wxString::Format("Would you like to download %s?", name),
                             "Download File", wxYES_NO);
    if (question.ShowModal() != wxID_YES) {
        event.SetDownloadAction(wxWEB_DOWNLOAD_CANCEL);
        return;
    }
    wxString path;
    if (ChooseFile({"Save As", name, "All Files (*.*)|*.*", wxFD_SAVE | wxFD_OVERWRITE_PROMPT,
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
    if (event.GetContentType() == "application/xml")
        event.SetShouldHandle(false);
    else
        event.Skip();
}

void MyFrame::OnDomContentLoaded(wxWebEvent&)
{
    if (driver_)
        driver_->OnDocumentLoaded();
}

// ---------------------------------------------------------------------------------------------
// Timers

void MyFrame::OnFileListTimer(wxTimerEvent&)
{
    if (!closing_)
        fileList_->OnFileListTimer();
}

void MyFrame::OnMonitorTimer(wxTimerEvent&)
{
    if (!closing_)
        monitor_->OnMonitorTimer();
}

void MyFrame::OnSingleFileWaitTimer(wxTimerEvent&)
{
    if (!closing_)
        driver_->OnSingleFileWaitTimer();
}

void MyFrame::OnPrintCommandWaitTimer(wxTimerEvent&)
{
    if (!closing_)
        driver_->OnPrintCommandWaitTimer();
}

void MyFrame::PrintResults::OnPrintFinished(const PrintOutcome& outcome)
{
    MyFrame& f = frame_;
    if (!f.driver_)
        return;
    if (f.closing_ || !outcome.ok || f.waitPollScheduled_ || !f.singleFileWaitTimer_.IsRunning())
        return;
    // After the current engine callback, as a tick would come.
    f.waitPollScheduled_ = true;
    f.CallAfter([&f] {
        f.waitPollScheduled_ = false;
        if (!f.closing_ && f.singleFileWaitTimer_.IsRunning())
            f.driver_->OnSingleFileWaitTimer();
    });
}
