#pragma once
#include <functional>
#include <memory>

#include <wx/string.h>

#include "core/Browser.h"

struct PrintSetup;
struct LaunchState;
class RunPolicy;
class UserInterface;
class Spooler;
class wxWebControl;
class PrintJobDriver;
class FileListPrinter;
class DirectoryMonitor;
class PdfStamper;
class PrintPipeline;
struct PreviewResult;
class PrintReport;
class ParallelPrinting;
class LaneViews;

// Runs the work of the run mode decided at start-up: it owns the run's policy and its drivers
// (print job, file list, directory monitor), starts the mode's work once the control's first
// page is over, and routes the frame's timer ticks and the browser's events to the drivers.
//
//   frame event                                  controller
//   ------------------------------------------------------------------------------------
//   construction, first page over                 Start() (or at once when nothing loads)
//   every load state change (before its event)    OnLoadState(freshFailure)
//   end of a document load (wxWEB_STATE_STOP)     OnDocumentLoadEnded()
//   location shown                                OnLocationChange(L) -> text for the box
//   title change                                  OnTitleChange(T)
//   DOMContentLoaded                              OnDomContentLoaded()
//   timer 1000..1003 tick                         OnTimer(id)
//   Print command                                 PrintCommand()
//   Print Preview command                         PreviewCommand(done)
//   the frame closes                              Stop(): nothing is routed afterwards
class RunController final : public PrintListener {
public:
    // What the controller asks of its window beyond the user interface.
    struct Window {
        std::function<void()> showStartPage;
        // Runs a call after the current event, as a timer tick would come.
        std::function<void(std::function<void()>)> callAfter;
    };

    // Prints through its own print pipeline (the control renders, a PdfStamper stamps, the
    // spooler takes the job), whose print listener it is, and is the control's load-state
    // listener. Everything must outlive the controller.
    RunController(PrintSetup& setup, LaunchState& launch, wxWebControl& web, UserInterface& ui,
                  Spooler& spooler, Window window);
    ~RunController() override;
    RunController(const RunController&) = delete;
    RunController& operator=(const RunController&) = delete;

    // Starts the run mode's work now, or once the control's current load is over.
    void StartWhenReady();
    bool Started() const { return started_; }
    void Stop();

    void OnLoadState(int freshFailure);
    // The end of a document load: starts the pending run mode, or tells the driver.
    void OnDocumentLoadEnded();
    wxString OnLocationChange(const wxString& location);
    void OnTitleChange(const wxString& title);
    void OnDomContentLoaded();
    void OnTimer(int id);
    void PrintCommand();
    // Makes the PDF the Print command would send now (the printer prepared and restored as for
    // a print) and hands it to done; nothing reaches the spooler. done runs once, later or at
    // once on a failure, and never after the controller has gone.
    void PreviewCommand(std::function<void(const PreviewResult&)> done);
    // Print results (the driver has had them first): once a single file's job has reached the
    // spooler, the wait timer's poll runs at once instead of at its next tick.
    void OnPrintFinished(const PrintOutcome& outcome) override;

    // File > Start Monitoring / Stop Monitoring in the window: monitoring may start when
    // PrintIncoming is set and a monitored directory exists, and nothing monitors yet.
    bool CanStartMonitoring() const;
    bool Monitoring() const;
    void StartMonitoring();
    void StopMonitoring();
    // Asks whether to start monitoring the directories now (the start-up question); Yes starts.
    void AskToStartMonitoring();

    const RunPolicy& Policy() const { return *policy_; }
    PrintJobDriver& Driver() { return *driver_; }
    bool ContentLoaded() const;

private:
    void StartRunMode();
    void StartSingleFile();
    // Several documents at once (ParallelJobs above 1): the lanes and their views.
    void MakeLanes(int count);
    // A lane finished something: the list's or monitor's tick runs after the current event instead
    // of waiting for the timer.
    void ScheduleTick();

    PrintSetup& setup_;
    LaunchState& launch_;
    wxWebControl& web_;
    UserInterface& ui_;
    Window window_;
    // The run's own policy, and the one a monitor started from the browser window runs under.
    std::unique_ptr<RunPolicy> basePolicy_;
    std::unique_ptr<RunPolicy> monitorPolicy_;
    std::unique_ptr<RunPolicy> policy_;  // the one of the two that holds now
    std::unique_ptr<PdfStamper> stamper_;
    std::unique_ptr<PrintPipeline> printer_;
    std::unique_ptr<PrintReport> report_;
    std::unique_ptr<PrintJobDriver> driver_;
    std::unique_ptr<FileListPrinter> fileList_;
    std::unique_ptr<DirectoryMonitor> monitor_;
    std::unique_ptr<LaneViews> views_;
    std::unique_ptr<ParallelPrinting> lanes_;
    bool tickScheduled_ = false;
    bool started_ = false;
    bool startPending_ = false;
    bool stopped_ = false;
    bool waitPollScheduled_ = false;
};
