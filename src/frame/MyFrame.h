#pragma once
#include <functional>
#include <memory>

#include <wx/aui/aui.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include "core/Browser.h"
#include "core/UserInterface.h"
#include "printing/gui/ProgressWindow.h"

struct PrintSetup;
struct LaunchState;
class wxComboBox;
class LoadFailureBar;
class wxHelpControllerBase;
class wxWebControl;
class wxWebEvent;
class PrintJobDriver;
class RunController;
class Spooler;

// The program's only top-level window: the browser control in which every document is shown and
// printed, the menus (MyFrameMenus.cpp), the navigation toolbar with the location box and the
// status bar. It owns the run controller, which holds the run's policy and drivers and gets the
// frame's four timer ticks and the browser's events, and it is the user interface the drivers
// talk to (MyFrameUserInterface.cpp). In a silent run it is never shown but does the same work.
// Closing it ends the run.
class MyFrame : public wxFrame, public UserInterface {
public:
    // Command and control ids.
    enum {
        ID_OPEN_LINK = 6001,
        ID_OPEN_LOCATION = 6002,
        ID_SAVE_CONFIG = 6003,
        ID_PRINTING_SETUP = 6004,
        ID_OPEN_ERROR_LOG = 6005,
        ID_PRINT = 6007,
        ID_EXIT = 6008,
        ID_UNDO = 6009,
        ID_REDO = 6010,
        ID_CUT = 6011,
        ID_COPY = 6012,
        ID_COPY_LINK = 6013,
        ID_PASTE = 6014,
        ID_SELECT_ALL = 6015,
        ID_FIND = 6016,
        ID_FIND_AGAIN = 6017,
        ID_GO_BACK = 6018,
        ID_GO_FORWARD = 6019,
        ID_STOP = 6020,
        ID_RELOAD = 6021,
        ID_ZOOM_IN = 6022,
        ID_ZOOM_OUT = 6023,
        ID_RESET_ZOOM = 6024,
        ID_SHOW_SOURCE = 6025,
        ID_HELP_CONTENTS = 6027,
        ID_ABOUT = 6029,
        ID_PRINT_PREVIEW = 6030,
        ID_START_MONITORING = 6031,
        ID_STOP_MONITORING = 6032,
        ID_LOAD_CONFIG = 5000,
        ID_WEB_CONTROL = 9001,
        ID_LOCATION_BOX = 9002,
    };

    // Builds the window and starts the work of the run mode decided at start-up. setup, launch
    // and the spooler the run prints with must outlive the frame.
    // preparedWeb: a browser control made before the frame (id ID_WEB_CONTROL, its first page
    // loaded or loading), which the frame takes over; nullptr: the frame makes its own.
    MyFrame(PrintSetup& setup, LaunchState& launch, Spooler& spooler, wxWindow* parent, wxWindowID id,
            const wxString& title, const wxPoint& pos, const wxSize& size, long style,
            wxWebControl* preparedWeb = nullptr);
    ~MyFrame() override;

    // Writes the start page into a new temporary file and loads it.
    void ShowStartPage();

    // The help book shown by Help > Contents; not owned. Without one the command says so.
    void SetHelpController(wxHelpControllerBase* help) { help_ = help; }

    // Whether closing the frame ends the application's main loop (the program's frame does; a
    // frame made by a test does not).
    void SetEndsRunWhenClosed(bool ends) { endsRunWhenClosed_ = ends; }

    // --- UserInterface
    void ShowMessage(const wxString& text, const wxString& caption, bool withIcon = false) override;
    bool AskYesNo(const wxString& text, const wxString& caption) override;
    void OpenProgress(int range, const wxString& title) override;
    void AdvanceProgress(int position) override;
    void CloseProgress() override;
    bool CancelRequested() const override;
    void SetProgressInfo(const ProgressInfo& info) override;
    void PulseProgress(int position) override;
    void SetStatusText(const wxString& text, int field = 0) override;
    void CloseFrame() override;
    void StartTimer(int id) override;
    void StopTimer(int id) override;
    bool IsTimerRunning(int id) const override;

    // --- For the application and for tests.
    wxWebControl* WebControl() const { return web_; }
    wxComboBox* LocationBox() const { return location_; }
    const wxString& LastFindText() const { return lastFindText_; }
    const wxString& ContextLink() const { return contextLink_; }
    bool ContentLoaded() const;
    PrintJobDriver& Driver();
    ProgressWindow& Progress() { return progress_; }
    wxAuiManager& AuiManager() { return aui_; }
    bool IsClosing() const { return closing_; }
    // The run mode's work has started (it waits for the control's first page to be over).
    bool RunModeStarted() const;
    // The last start page written by ShowStartPage.
    const wxString& LastStartPage() const { return lastStartPage_; }
    // The timer of an id of 1000..1003 (nullptr otherwise).
    wxTimer* Timer(int id);
    const wxTimer* Timer(int id) const;

    // What a file dialog of the frame asks for.
    struct FileDialogSpec {
        wxString title;
        wxString defaultFile;
        wxString wildcard;
        long style = 0;
        wxString name;
    };
    // Shows a file dialog; true with the chosen path, false when cancelled. The standard one is a
    // wxFileDialog owned by the frame; tests answer it themselves (an empty chooser restores it).
    using FileChooser = std::function<bool(wxWindow* parent, const FileDialogSpec& request, wxString& path)>;
    void SetFileChooser(FileChooser chooser) { fileChooser_ = std::move(chooser); }

    // Opens a file in the application the desktop has for its type; false when there is none or
    // it cannot be started. The standard one asks the desktop's MIME database; an empty opener
    // restores it.
    using DocumentOpener = std::function<bool(const wxString& path, const wxString& mimeType)>;
    void SetDocumentOpener(DocumentOpener opener);

    // Builds the context menu of the browser for a link location (empty: not over a link).
    wxMenu* BuildContextMenu(const wxString& href);

    // Loads an address the user asked for (location box, Open Location); a failure of that load
    // is shown over the page and in the status bar.
    void LoadAskedFor(const wxString& address);
    LoadFailureBar* FailureBar() const { return failureBar_; }
    bool LoadFailureShown() const;

private:
    void BuildWindow();
    wxMenuBar* BuildMenuBar();
    void ApplyLocation(const wxString& location);
    void UpdateTitle();
    // MyFrameReports.cpp
    void BuildFailureBar();
    void BindMonitoringCommands();
    // After Printing Setup's OK: "Print incoming files" newly ticked offers to start monitoring.
    void OfferMonitoring(bool printedIncomingBefore);
    void ReportLoadEnd();
    void ShowLoadFailure(const wxString& failure, const wxString& address);
    void HideLoadFailure();
    bool ChooseFile(const FileDialogSpec& request, wxString& path);

    // Commands.
    void OnOpenLocation(wxCommandEvent& event);
    void OnLoadConfiguration(wxCommandEvent& event);
    void OnSaveConfiguration(wxCommandEvent& event);
    void OnOpenErrorLog(wxCommandEvent& event);
    void OnPrintingSetup(wxCommandEvent& event);
    void OnPrint(wxCommandEvent& event);
    void OnPrintPreview(wxCommandEvent& event);
    void OnPagePrintRequest(wxCommandEvent& event);
    void OnExit(wxCommandEvent& event);
    void OnCut(wxCommandEvent& event);
    void OnCopy(wxCommandEvent& event);
    void OnCopyLink(wxCommandEvent& event);
    void OnPaste(wxCommandEvent& event);
    void OnSelectAll(wxCommandEvent& event);
    void OnFind(wxCommandEvent& event);
    void OnFindAgain(wxCommandEvent& event);
    void OnGoBack(wxCommandEvent& event);
    void OnGoForward(wxCommandEvent& event);
    void OnStop(wxCommandEvent& event);
    void OnReload(wxCommandEvent& event);
    void OnZoomIn(wxCommandEvent& event);
    void OnZoomOut(wxCommandEvent& event);
    void OnResetZoom(wxCommandEvent& event);
    void OnShowSource(wxCommandEvent& event);
    void OnHelpContents(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnOpenLink(wxCommandEvent& event);
    void OnLocationEnter(wxCommandEvent& event);
    void OnLocationSelected(wxCommandEvent& event);

    // Enable rules.
    void OnUpdateNever(wxUpdateUIEvent& event);
    void OnUpdateCut(wxUpdateUIEvent& event);
    void OnUpdateCopy(wxUpdateUIEvent& event);
    void OnUpdateFindAgain(wxUpdateUIEvent& event);
    void OnUpdateShowSource(wxUpdateUIEvent& event);
    void OnUpdatePrintPreview(wxUpdateUIEvent& event);

    // Browser events.
    void OnStatusText(wxWebEvent& event);
    void OnStatusChange(wxWebEvent& event);
    void OnStateChange(wxWebEvent& event);
    void OnLocationChange(wxWebEvent& event);
    void OnTitleChange(wxWebEvent& event);
    void OnContextMenu(wxWebEvent& event);
    void OnInitDownload(wxWebEvent& event);
    void OnShouldHandleContent(wxWebEvent& event);
    void OnDomContentLoaded(wxWebEvent& event);

    // The four timers' ticks go to the run controller.
    void OnRunTimer(wxTimerEvent& event);

    void OnClose(wxCloseEvent& event);
    void EndRun();

    PrintSetup& setup_;
    LaunchState& launch_;
    Spooler& spooler_;
    FileChooser fileChooser_;
    DocumentOpener documentOpener_;
    wxAuiManager aui_;
    wxWebControl* web_ = nullptr;
    wxComboBox* location_ = nullptr;
    wxString contextLink_;
    wxString lastFindText_;
    wxString lastStartPage_;
    wxHelpControllerBase* help_ = nullptr;
    ProgressWindow progress_;
    wxTimer fileListTimer_;
    wxTimer monitorTimer_;
    wxTimer singleFileWaitTimer_;
    wxTimer printCommandWaitTimer_;
    std::unique_ptr<RunController> run_;
    bool closing_ = false;
    bool endsRunWhenClosed_ = false;
    wxString pendingLocation_;
    wxString shownLocation_;
    wxString pageTitle_;
    bool hasPendingLocation_ = false;
    bool previewPending_ = false;
    LoadFailureBar* failureBar_ = nullptr;
    wxString askedFor_;  // the address the user asked for, until its load ends

    wxDECLARE_EVENT_TABLE();
};
