#include "printing/PrintJobDriver.h"

#include <wx/translation.h>

#include "config/PrintSetup.h"
#include "config/PrinterCatalogue.h"
#include "core/ErrorCodes.h"
#include "core/ErrorLog.h"
#include "core/LaunchState.h"
#include "core/RunPolicy.h"
#include "core/UserInterface.h"
#include "printing/PrinterIdle.h"
#include "printing/PrinterPreparation.h"
#include "spooler/Spooler.h"

namespace {
// How many finished jobs keep their record for Job().
const size_t kKeptJobs = 64;
}  // namespace

wxString FileNameForTitle(const wxString& name)
{
    if (name.empty())
        return "No file";
    wxString part = name;
    size_t cut = name.rfind('\\');
    if (cut == wxString::npos)
        cut = name.rfind('/');
    if (cut != wxString::npos)
        part = name.Mid(cut + 1);
    if (part.length() > 999)
        part.Truncate(999);
    return part;
}

wxString ShownLocation(const wxString& location)
{
    if (location.Find(".tmp") != wxNOT_FOUND || location.CmpNoCase("about:blank") == 0)
        return wxString();
    return location;
}

PrintJobDriver::PrintJobDriver(PrintSetup& setup, LaunchState& launch, const RunPolicy& policy,
                               Browser& browser, PagePrinter& printer, UserInterface& ui,
                               Spooler& spooler, Clock clock)
    : setup_(setup), launch_(launch), policy_(policy), browser_(browser), printer_(printer), ui_(ui),
      spooler_(spooler), clock_(std::move(clock)), catalogue_(spooler),
      preparation_(spooler, catalogue_), idle_(spooler, catalogue_)
{
    printer_.AddPrintListener(this);
}

PrintJobDriver::~PrintJobDriver()
{
    printer_.RemovePrintListener(this);
    // Whatever is still in flight no longer counts as spooling.
    if (loadingJob_)
        spooler_.EndLocalJob();
    for (const PendingPrint& p : prints_)
        if (!p.abandoned)
            spooler_.EndLocalJob();
}

// --- Jobs -----------------------------------------------------------------------------------

int PrintJobDriver::NewJob(const wxString& document, JobState state)
{
    const int job = ++nextJob_;
    lastDetail_.clear();
    JobInfo info;
    info.state = state;
    info.document = document;
    jobs_[job] = info;
    while (jobs_.size() > kKeptJobs)
        jobs_.erase(jobs_.begin());
    return job;
}

void PrintJobDriver::SetJobState(int job, JobState state, int code, bool logged)
{
    auto it = jobs_.find(job);
    if (it == jobs_.end())
        return;
    it->second.state = state;
    it->second.errorCode = code;
    it->second.logged = logged;
}

PrintJobDriver::JobInfo PrintJobDriver::Job(int jobNumber) const
{
    auto it = jobs_.find(jobNumber);
    return it == jobs_.end() ? JobInfo() : it->second;
}

bool PrintJobDriver::JobInFlight() const
{
    if (loadingJob_)
        return true;
    for (const PendingPrint& p : prints_)
        if (!p.abandoned)
            return true;
    return false;
}

void PrintJobDriver::EndLoadingJob(JobState state, int code, bool logged)
{
    if (!loadingJob_)
        return;
    SetJobState(loadingJob_, state, code, logged);
    loadingJob_ = 0;
    spooler_.EndLocalJob();
}

void PrintJobDriver::AbandonPrints()
{
    for (PendingPrint& p : prints_) {
        if (p.abandoned)
            continue;
        p.abandoned = true;
        spooler_.EndLocalJob();
    }
}

void PrintJobDriver::ArmDeadline()
{
    deadlineArmed_ = true;
    jobStart_ = clock_();
}

wxString PrintJobDriver::FailureLine(int code, const wxString& document, const wxString& detail)
{
    wxString line = ErrorText(code) + ": " + document;
    if (!detail.empty() && (code == ErrJobRefused || code == ErrSpoolerUnreachable))
        line += " (" + detail + ")";
    return line;
}

// Logs / reports a failed job as the run's policy says. Returns true when the line was written
// to the log here. A message box also says why, when the spooler or the engine gave a reason.
bool PrintJobDriver::ReportJobFailure(int code, const wxString& document, const wxString& reason)
{
    const wxString line = FailureLine(code, document, reason);
    LastErrorCode = code;
    switch (policy_.OnJobFailure()) {
    case JobFailureReport::LogAndEndRun:
        ErrorLog::Append(line, code);
        CloseFrame();
        return true;
    case JobFailureReport::Log:
        ErrorLog::Append(line, code);
        return true;
    case JobFailureReport::LeaveToList:
        return false;
    case JobFailureReport::LogAndShow:
        break;
    }
    ErrorLog::Append(line, code);
    // The box gives the reason on a line of its own.
    const wxString head = ErrorText(code) + ": " + document;
    ui_.ShowMessage(reason.empty() ? head : head + "\n" + reason, "Message");
    return true;
}

void PrintJobDriver::CloseFrame()
{
    if (closing_)
        return;
    closing_ = true;
    ui_.CloseFrame();
}

// --- Browser events -------------------------------------------------------------------------

wxString PrintJobDriver::OnLocationChange(const wxString& location)
{
    const wxString shown = ShownLocation(location);
    launch_.CurrentDocumentName = shown;
    ContentLoaded = false;
    errorPage_ = false;
    return shown;
}

void PrintJobDriver::OnTitleChange(const wxString& title) { PageTitle = title; }

bool PrintJobDriver::IsErrorPageTitle() const { return PageTitle.CmpNoCase("404 Not Found") == 0; }

void PrintJobDriver::HandleErrorPage()
{
    errorPage_ = true;
    LastErrorCode = ErrFileNotFound;
    // The document will not be printed: its job is over. A run that ends on a failure ends here,
    // so its line goes to the log now (no later state change would write it).
    const bool ends = policy_.EndsRunOnFailure();
    if (ends)
        ErrorLog::Append(ErrorText(ErrFileNotFound) + ": " + launch_.CurrentDocumentName, ErrFileNotFound);
    EndLoadingJob(JobState::Failed, ErrFileNotFound, ends);
    if (ends)
        CloseFrame();
}

void PrintJobDriver::OnDocumentLoaded()
{
    if (closing_)
        return;
    ContentLoaded = true;
    if (IsErrorPageTitle())
        HandleErrorPage();
}

void PrintJobDriver::OnLoadFinished()
{
    if (closing_ || !PrintWhenLoaded)
        return;
    // Our own pages (the start page, about:blank) are not documents: the directory monitor may
    // start, and keep PrintWhenLoaded set, while the start page is still loading.
    if (!loadingJob_ && launch_.CurrentDocumentName.empty())
        return;
    // A document whose DOM content was never reported gets that check now.
    if (!ContentLoaded)
        OnDocumentLoaded();
    else if (!errorPage_ && IsErrorPageTitle())
        HandleErrorPage();
    if (closing_ || errorPage_)
        return;
    PrintWhenLoaded = false;
    PrintLoadedDocument();
}

void PrintJobDriver::OnLoadFailed(int code)
{
    // Whatever the engine shows now (an error page) is not the document.
    PrintWhenLoaded = false;
    // A failure with a code has its line from the load-error listener in a run that ends on a
    // failure; otherwise whoever started the job writes it (the directory monitor, or a visible
    // list's next tick).
    if (code != 0 || !loadingJob_) {
        EndLoadingJob(JobState::Failed, code, policy_.EndsRunOnFailure());
        return;
    }
    // A load stopped without an error (the page called window.stop(), say) printed nothing
    // either. Our own stops end the job before they stop the engine, so this is never one.
    const int job = loadingJob_;
    const wxString document = Job(job).document;
    EndLoadingJob(JobState::Failed, ErrLoadFailed, false);
    const bool logged = ReportJobFailure(ErrLoadFailed, document);
    SetJobState(job, JobState::Failed, ErrLoadFailed, logged);
}

void PrintJobDriver::OnPrintFinished(const PrintOutcome& outcome)
{
    if (prints_.empty())
        return;
    const PendingPrint print = prints_.front();
    prints_.pop_front();
    if (print.abandoned)
        return;
    spooler_.EndLocalJob();
    if (outcome.ok) {
        SetJobState(print.job, JobState::Spooled);
        return;
    }
    const int code = outcome.errorCode != 0 ? outcome.errorCode : int(ErrPrintFailed);
    SetJobState(print.job, JobState::Failed, code, false);
    lastDetail_ = outcome.message;
    auto it = jobs_.find(print.job);
    if (it != jobs_.end())
        it->second.detail = outcome.message;
    if (closing_)
        return;
    const bool logged = ReportJobFailure(code, Job(print.job).document, outcome.message);
    SetJobState(print.job, JobState::Failed, code, logged);
}

// --- Starting work --------------------------------------------------------------------------

int PrintJobDriver::LoadForPrint(const wxString& uri)
{
    if (closing_)
        return 0;
    // A previous document still loading is replaced by this one.
    EndLoadingJob(JobState::Failed, ErrLoadFailed, true);
    PrintWhenLoaded = true;
    loadingJob_ = NewJob(uri, JobState::Loading);
    spooler_.BeginLocalJob();
    ArmDeadline();
    const int job = loadingJob_;
    // The single-file wait runs from the load on, so that its ticks bound the load.
    if (policy_.WaitAfterPrint() == PrintWait::SingleFile)
        ui_.StartTimer(SingleFileWaitTimerId);
    browser_.LoadUriForPrint(uri);
    return job;
}

void PrintJobDriver::PrintLoadedDocument()
{
    if (closing_)
        return;
    if (setup_.PrintFileName)
        browser_.ReplaceTitleWithFileName(FileNameForTitle(launch_.CurrentDocumentName));

    if (PreparePrinterPending) {
        PageSettings page;
        PreparationResult why = PreparationResult::Prepared;
        if (!preparation_.Prepare(setup_, page, &why)) {
            OnPreparationFailed(why);
            return;
        }
        // The page settings are handed over even when they did not change, in case the Setup
        // dialog changed them since the last print.
        printer_.SetPageSettings(page);
        printerPrepared_ = true;
        pageSettingsGiven_ = true;
    }

    // The job: the document loaded for print, or (Print command, a page opened while
    // PrintWhenLoaded stayed set) a new one for what the browser shows.
    int job = loadingJob_;
    if (job) {
        loadingJob_ = 0;  // its local job goes on as the print's
        SetJobState(job, JobState::Printing);
    } else {
        job = NewJob(launch_.CurrentDocumentName, JobState::Printing);
        spooler_.BeginLocalJob();
        ArmDeadline();
    }
    prints_.push_back({job, false});

    if (pageSettingsGiven_) {
        printer_.PrintPage(true);
    } else {
        // The printer prints nothing before it has page settings: report it rather than wait.
        PrintOutcome failed;
        failed.errorCode = ErrPrintFailed;
        OnPrintFinished(failed);
    }
    if (closing_)
        return;  // an immediate failure ended a silent run

    PreparePrinterPending = false;
    if (RestorePrinterPending)
        RestorePrinterNow();

    switch (policy_.WaitAfterPrint()) {
    case PrintWait::OwnTicks:
        return;  // the directory and list drivers wait in their own ticks
    case PrintWait::SingleFile:
        ui_.StartTimer(SingleFileWaitTimerId);
        return;
    case PrintWait::PrintCommand:
        break;
    }
    ui_.StartTimer(PrintCommandWaitTimerId);
    ui_.OpenProgress(4, wxTRANSLATE("Printing..."));
    ProgressInfo info;
    info.documents.push_back(Job(job).document);
    ui_.SetProgressInfo(info);
    ProgressStep = 1;
    OnPrintCommandWaitTimer();
}

void PrintJobDriver::OnPreparationFailed(PreparationResult why)
{
    if (why == PreparationResult::PrinterInfoMissing &&
        policy_.OnPrinterInfoMissing() == PrinterInfoFailure::EndRunWithStatus1) {
        // Nobody could answer for such a printer: the run ends at once, with its own line and
        // status.
        WriteLineToStandardError(PrinterInfoMissingLine(catalogue_.State().deviceName));
        EndLoadingJob(JobState::Failed, ErrPrinterInfo, true);
        LastErrorCode = 1;
        CloseFrame();
        return;
    }
    if (why == PreparationResult::PrinterInfoMissing)
        ErrorLog::Append(ErrorText(ErrPrinterInfo), ErrPrinterInfo);

    // A print server that does not answer is not a printer that does not exist.
    const int code = why == PreparationResult::SpoolerUnreachable ? int(ErrSpoolerUnreachable)
                                                                   : int(ErrCannotOpenPrinter);
    const wxString line = ErrorText(code) + ": " + setup_.SelectedPrinter;
    ErrorLog::Append(line, code);
    EndLoadingJob(JobState::Failed, code, true);
    const PreparationFailure stop = policy_.OnPreparationFailure();
    switch (stop) {
    case PreparationFailure::EndRun:
        LastErrorCode = code;
        CloseFrame();
        return;
    case PreparationFailure::StopMonitor:
        ui_.StopTimer(MonitorTimerId);
        break;
    case PreparationFailure::AbandonList:
        ui_.StopTimer(FileListTimerId);
        PendingListFiles.clear();
        // The list is abandoned: its run must not end as if everything printed.
        LastErrorCode = code;
        break;
    case PreparationFailure::StopPrintWait:
        ui_.StopTimer(PrintCommandWaitTimerId);
        break;
    }
    ui_.ShowMessage(line, "Message");
    // The list or the monitor is over: its progress window must not stay behind.
    if (stop != PreparationFailure::StopPrintWait)
        ui_.CloseProgress();
}

void PrintJobDriver::PlanPreparation(bool eachJob)
{
    if (eachJob) {
        PreparePrinterPending = true;
        RestorePrinterPending = true;
        return;
    }
    RestorePrinterPending = false;
    if (!printerPrepared_)
        PreparePrinterPending = true;
}

void PrintJobDriver::RestorePrinterNow()
{
    preparation_.Restore(setup_);
    RestorePrinterPending = false;
    printerPrepared_ = false;
}

// --- Waiting --------------------------------------------------------------------------------

bool PrintJobDriver::IsPrinterIdle(bool skipFirstPoll)
{
    const bool spoolerIdle = idle_.IsIdle(setup_, skipFirstPoll);
    const bool idle = spoolerIdle && !JobInFlight();
    if (idle)
        deadlineArmed_ = false;  // the wait is over
    return idle;
}

bool PrintJobDriver::CheckJobTimeout()
{
    if (closing_ || !deadlineArmed_)
        return false;
    const int seconds = setup_.JobTimeoutSeconds();
    if (seconds <= 0)
        return false;
    if (clock_() - jobStart_ < std::chrono::seconds(seconds))
        return false;
    const bool inFlight = JobInFlight();
    deadlineArmed_ = false;
    // Past the job's arrival at the spooler only a run that must end by itself is bounded.
    if (!inFlight && !policy_.BoundsSpoolerWait())
        return false;

    int job = loadingJob_;
    for (const PendingPrint& p : prints_)
        if (!job && !p.abandoned)
            job = p.job;
    const wxString document = job ? Job(job).document : launch_.CurrentDocumentName;
    // Waiting on a job the spooler has, with a spooler that stopped answering: that is the
    // failure, not the time.
    const int code = !inFlight && idle_.SpoolerLost() ? int(ErrSpoolerUnreachable) : int(ErrTimedOut);

    PrintWhenLoaded = false;
    const bool wasLoading = loadingJob_ != 0;
    EndLoadingJob(JobState::Failed, code, false);
    for (const PendingPrint& p : prints_)
        if (!p.abandoned)
            SetJobState(p.job, JobState::Failed, code, false);
    const bool wasPrinting = JobInFlight();
    AbandonPrints();
    if (wasLoading)
        browser_.StopLoading();
    if (wasPrinting)
        printer_.CancelPrinting();
    // Whatever the page is still doing (a busy script, a print that never ends) ends with it.
    if (wasLoading || wasPrinting)
        browser_.EndEngineProcess();

    const bool logged = ReportJobFailure(code, document);
    if (job && Job(job).state == JobState::Failed)
        SetJobState(job, JobState::Failed, code, logged);
    return true;
}

void PrintJobDriver::CancelJob()
{
    if (loadingJob_) {
        PrintWhenLoaded = false;
        EndLoadingJob(JobState::Failed, 0, true);
        browser_.StopLoading();
    }
    for (const PendingPrint& p : prints_)
        if (!p.abandoned)
            SetJobState(p.job, JobState::Failed, 0, true);
    AbandonPrints();
    printer_.CancelPrinting();
}

void PrintJobDriver::OnSingleFileWaitTimer()
{
    if (closing_)
        return;
    if (CheckJobTimeout() || closing_)
        return;
    if (JobInFlight())
        return;  // still loading or on its way to the spooler
    if (IsPrinterIdle(false)) {
        ui_.StopTimer(SingleFileWaitTimerId);
        CloseFrame();
    }
}

void PrintJobDriver::OnPrintCommandWaitTimer()
{
    if (closing_)
        return;
    if (ui_.CancelRequested()) {
        ui_.StopTimer(PrintCommandWaitTimerId);
        CancelJob();
        ui_.CloseProgress();
        return;
    }
    CheckJobTimeout();
    if (closing_)
        return;
    if (!IsPrinterIdle(false)) {
        ui_.AdvanceProgress(ProgressStep);
        if (++ProgressStep >= 5)
            ProgressStep = 1;
    } else {
        ui_.StopTimer(PrintCommandWaitTimerId);
        ui_.CloseProgress();
    }
}
