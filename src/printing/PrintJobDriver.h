#pragma once
#include <chrono>
#include <deque>
#include <functional>
#include <map>

#include <wx/string.h>

#include "config/PrinterCatalogue.h"
#include "core/Browser.h"
#include "printing/PrinterIdle.h"
#include "printing/PrinterPreparation.h"

struct PrintSetup;
struct LaunchState;
class UserInterface;
class RunPolicy;
class Spooler;

// The name written into a printed document's TITLE: the part after the last backslash, else after
// the last slash, else the whole name; "No file" for an empty name; at most 999 characters.
wxString FileNameForTitle(const wxString& name);

// The location text shown for a location reported by the engine: empty for our own temporary
// pages (a location containing ".tmp") and for about:blank in any letter case.
wxString ShownLocation(const wxString& location);

// Turns a loaded document into a print job and decides when the job is finished.
//
// The frame owns one driver and feeds it:
//
//   browser event / timer                           driver method
//   -----------------------------------------------------------------------------------------
//   location change (new location L)                OnLocationChange(L): sets CurrentDocumentName
//                                                    to ShownLocation(L), clears ContentLoaded;
//                                                    returns the shown text for the location box
//   title change (title T, possibly empty)          OnTitleChange(T): sets PageTitle
//   DOMContentLoaded                                OnDocumentLoaded()
//   a load finished without failure (the state      OnLoadFinished(): prints when PrintWhenLoaded
//     change with wxWEB_STATE_STOP at its end)        is set and the page is not the error page
//   a load failed or was stopped, after the         OnLoadFailed(code): ends the job in flight;
//     load-error listener has logged it / set         the page shown afterwards is not printed
//     LastErrorCode (instead of OnLoadFinished)       (code 0: a stopped load)
//   print outcomes                                  OnPrintFinished (the driver adds itself as a
//                                                    print listener of the page printer)
//   timer 1002 (SingleFileWaitTimerId) tick         OnSingleFileWaitTimer()
//   timer 1003 (PrintCommandWaitTimerId) tick       OnPrintCommandWaitTimer()
//   timer 1000 tick                                 FileListPrinter::OnFileListTimer()
//   timer 1001 tick                                 DirectoryMonitor::OnMonitorTimer()
//   single-file start (IsLoadableName holds)        LoadForPrint(FileArgument)
//   Print command                                   set PreparePrinterPending and
//                                                    RestorePrinterPending, then PrintLoadedDocument()
//
// Timers are started and stopped through UserInterface::StartTimer/StopTimer; the frame runs them
// periodically every PrintSetup::TimerIntervalMs(). The frame closes itself only through
// UserInterface::CloseFrame; once the driver has closed the frame, every entry point does nothing.
//
// A document loaded for printing counts as a job still spooling (Spooler::BeginLocalJob) from
// LoadForPrint until its job has reached the spooler, or its load or print has failed, or the
// JobTimeout bound ran out; IsPrinterIdle is false meanwhile.
class PrintJobDriver : public PrintListener {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // What became of a job started by LoadForPrint or PrintLoadedDocument.
    enum class JobState { Unknown, Loading, Printing, Spooled, Failed };
    struct JobInfo {
        JobState state = JobState::Unknown;
        int errorCode = 0;     // when Failed
        bool logged = false;   // the failure already has its line in the error log
        wxString document;     // the name the job was started with
        wxString detail;       // the spooler's own words when it refused or did not answer
    };

    // The log line of a failed job: the error's text, ": ", the document, and for the spooler's
    // failures its own words in parentheses.
    static wxString FailureLine(int code, const wxString& document, const wxString& detail);
    // The detail of the latest failed job (see JobInfo::detail); empty once a new job starts.
    const wxString& LastFailureDetail() const { return lastDetail_; }

    // Loads through browser and prints through printer, whose print listener it is while it lives.
    // The policy decides how failures are reported and when the run ends; the spooler is the one
    // whose printers are prepared and polled; the clock measures the JobTimeout bound.
    PrintJobDriver(PrintSetup& setup, LaunchState& launch, const RunPolicy& policy, Browser& browser,
                   PagePrinter& printer, UserInterface& ui, Spooler& spooler,
                   Clock clock = [] { return std::chrono::steady_clock::now(); });
    ~PrintJobDriver() override;
    PrintJobDriver(const PrintJobDriver&) = delete;
    PrintJobDriver& operator=(const PrintJobDriver&) = delete;

    // --- State shared with the list and directory drivers and the frame.
    // Apply PrintSetup to the printer before the next print. Set at start-up, by the Print
    // command, before every list entry when ConfigureEachJob is set and before every incoming
    // file; cleared after each print.
    bool PreparePrinterPending = true;
    // Restore the printer's previous device settings right after the next print. Set together
    // with PreparePrinterPending; cleared once the restore has run.
    bool RestorePrinterPending = true;
    bool PrintWhenLoaded = false;  // print the document once it has loaded
    bool ContentLoaded = false;    // the current document's DOM content has loaded
    int ProgressStep = 1;          // position handed to the progress window while waiting
    std::deque<wxString> PendingListFiles;  // list entries not yet started
    wxString PageTitle;            // title of the last title change; a new load keeps it

    // --- Browser events.
    wxString OnLocationChange(const wxString& location);
    void OnTitleChange(const wxString& title);
    void OnDocumentLoaded();
    void OnLoadFinished();
    void OnLoadFailed(int code);
    void OnPrintFinished(const PrintOutcome& outcome) override;

    // --- Starting work.
    // Sets PrintWhenLoaded, counts the document as a job in flight and loads it. Returns the
    // job's number (see Job). In a single-file run it also starts the single-file wait, whose
    // ticks bound the load by JobTimeout.
    int LoadForPrint(const wxString& uri);
    // Prints what the browser holds now (title, printer preparation, page settings, silent
    // print, restore), then starts the wait that fits the run.
    void PrintLoadedDocument();

    // --- Timer ticks.
    void OnSingleFileWaitTimer();
    void OnPrintCommandWaitTimer();

    // --- Used by the list and directory drivers.
    // True when no job of the printer is still spooling and no job of ours is in flight.
    // skipFirstPoll: the first call of the process reports idle without asking the spooler.
    bool IsPrinterIdle(bool skipFirstPoll);
    // The queue the idle check asks, after the selected printer changed.
    void ResolvePrinterName() { catalogue_.ResolvePrinterName(setup_); }
    // Ends a job in flight on JobTimeout expiry: stops loading / cancels printing, then reports
    // ErrTimedOut (a silent run logs it and closes). Also bounds a silent run's wait for the
    // spooler. Returns true when it ended something. Called at the start of every tick.
    bool CheckJobTimeout();
    // Cancels the engine's printing and stops a load for print; their outcomes are not reported.
    void CancelJob();
    // Restores the printer now and clears RestorePrinterPending.
    void RestorePrinterNow();
    // Before a job of a list or folder: eachJob prepares the printer for it and restores it right
    // after its print; otherwise the one preparation made first serves until RestorePrinterNow.
    void PlanPreparation(bool eachJob);
    // The printer carries a preparation that has not been restored yet.
    bool PrinterPrepared() const { return printerPrepared_; }
    // Closes the frame once; afterwards every entry point of the drivers does nothing.
    void CloseFrame();
    bool Closing() const { return closing_; }
    bool JobInFlight() const;
    JobInfo Job(int jobNumber) const;

    PrintSetup& Setup() { return setup_; }
    LaunchState& Launch() { return launch_; }
    Browser& TheBrowser() { return browser_; }
    PagePrinter& Printer() { return printer_; }
    UserInterface& UI() { return ui_; }
    Spooler& TheSpooler() { return spooler_; }
    const RunPolicy& Policy() const { return policy_; }
    PrinterPreparation& Preparation() { return preparation_; }
    // The driver's clock now (the monitor measures the age of incoming files with it).
    std::chrono::steady_clock::time_point Now() const { return clock_(); }

private:
    struct PendingPrint {
        int job = 0;
        bool abandoned = false;  // cancelled or timed out: its outcome is not reported
    };

    bool IsErrorPageTitle() const;
    void HandleErrorPage();
    int NewJob(const wxString& document, JobState state);
    void SetJobState(int job, JobState state, int code = 0, bool logged = false);
    void EndLoadingJob(JobState state, int code, bool logged);
    void AbandonPrints();
    void ArmDeadline();
    // Logs / reports a failed job as the run's policy says; see the .cpp.
    bool ReportJobFailure(int code, const wxString& document, const wxString& reason = wxString());
    void OnPreparationFailed(PreparationResult why);

    PrintSetup& setup_;
    LaunchState& launch_;
    const RunPolicy& policy_;
    Browser& browser_;
    PagePrinter& printer_;
    UserInterface& ui_;
    Spooler& spooler_;
    Clock clock_;
    PrinterCatalogue catalogue_;
    PrinterPreparation preparation_;
    PrinterIdle idle_;

    bool closing_ = false;
    bool errorPage_ = false;        // the current document is the "404 Not Found" page
    bool printerPrepared_ = false;
    bool pageSettingsGiven_ = false;

    int loadingJob_ = 0;            // job loading for print, 0 when none
    std::deque<PendingPrint> prints_;  // prints whose outcome has not arrived, oldest first
    std::map<int, JobInfo> jobs_;   // the latest jobs
    wxString lastDetail_;
    int nextJob_ = 0;

    bool deadlineArmed_ = false;
    std::chrono::steady_clock::time_point jobStart_{};
};
