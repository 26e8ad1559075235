#include "frame/RunController.h"

#include <algorithm>

#include <wx/filefn.h>
#include <wx/translation.h>

#include <unistd.h>

#include "browser/LoadErrors.h"
#include "browser/WebControl.h"
#include "config/PrintSetup.h"
#include "core/ErrorCodes.h"
#include "core/ErrorLog.h"
#include "core/FileNames.h"
#include "core/LaunchState.h"
#include "core/RunPolicy.h"
#include "core/UserInterface.h"
#include "frame/PrintReport.h"
#include "frame/LaneViews.h"
#include "printing/DirectoryMonitor.h"
#include "printing/FileListPrinter.h"
#include "printing/ParallelPrinting.h"
#include "printing/PrintJobDriver.h"
#include "printing/PrintPipeline.h"
#include "printing/gui/PdfStamper.h"

namespace {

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

// A local document must exist, be a file rather than a directory and be readable; the engine
// would otherwise print a directory listing or an error page, or report the failure only as an
// online file that was not found.
bool CheckLocalDocument(const wxString& name)
{
    const wxString path = LocalPathOf(name);
    if (path.empty())
        return !name.Lower().StartsWith("file:");
    if (!RegularFileExists(path))
        return false;
    return access(path.fn_str(), R_OK) == 0;
}

// The run's policy, except while a monitor started from the browser window runs: the monitor's
// files are then printed as in a monitoring run (no print wait of the Print command, failures
// logged).
class SwitchingPolicy final : public RunPolicy {
public:
    SwitchingPolicy(const RunPolicy& base, const RunPolicy& monitor, std::function<bool()> monitoring)
        : base_(base), monitor_(monitor), monitoring_(std::move(monitoring))
    {
    }
    RunKind Kind() const override { return Now().Kind(); }
    JobFailureReport OnJobFailure() const override { return Now().OnJobFailure(); }
    PreparationFailure OnPreparationFailure() const override { return Now().OnPreparationFailure(); }
    PrinterInfoFailure OnPrinterInfoMissing() const override { return Now().OnPrinterInfoMissing(); }
    bool BoundsSpoolerWait() const override { return Now().BoundsSpoolerWait(); }
    PrintWait WaitAfterPrint() const override { return Now().WaitAfterPrint(); }
    bool ReportsOnStandardStreams() const override { return Now().ReportsOnStandardStreams(); }
    bool ShowsListProgress() const override { return Now().ShowsListProgress(); }
    bool AsksAfterFailedEntry() const override { return Now().AsksAfterFailedEntry(); }
    bool RefusesDownloads() const override { return Now().RefusesDownloads(); }

private:
    const RunPolicy& Now() const
    {
        return base_.Kind() == RunKind::Browse && monitoring_() ? monitor_ : base_;
    }
    const RunPolicy& base_;
    const RunPolicy& monitor_;
    std::function<bool()> monitoring_;
};

// The start-up question of a run with PrintIncoming set, naming the directories.
wxString MonitoringQuestion(const PrintSetup& setup)
{
    wxString text = setup.MonitorDirCount > 1
        ? wxTRANSLATE("Do you want to start printing any incoming files to the following directories?")
        : wxTRANSLATE("Do you want to start printing any incoming files to the following directory?");
    text += "\n";
    text += setup.DirMonitor + "\n" + setup.DirMonitor2 + "\n" + setup.DirMonitor3 + "\n" + setup.DirMonitor4;
    return text;
}

}  // namespace

RunController::RunController(PrintSetup& setup, LaunchState& launch, wxWebControl& web,
                             UserInterface& ui, Spooler& spooler, Window window)
    : setup_(setup), launch_(launch), web_(web), ui_(ui), window_(std::move(window)),
      // How this run reports its failures and when it ends, decided once.
      basePolicy_(MakeRunPolicy(RunKindOf(launch), setup.ShowFileListErrors)),
      monitorPolicy_(MakeRunPolicy(RunKind::DirectoryMonitor))
{
    policy_ = std::make_unique<SwitchingPolicy>(*basePolicy_, *monitorPolicy_,
                                                [this] { return monitor_ && monitor_->Running(); });
    web_.SetLoadStateListener([this](int freshFailure) { OnLoadState(freshFailure); });
    web_.SetDownloadsRefused(policy_->RefusesDownloads());
    stamper_ = std::make_unique<PdfStamper>();
    printer_ = std::make_unique<PrintPipeline>(setup_, web_, *stamper_, spooler);
    // The status bar says where a print went before any message about it is shown.
    report_ = std::make_unique<PrintReport>(ui_, spooler);
    printer_->AddPrintListener(report_.get());
    driver_ = std::make_unique<PrintJobDriver>(setup_, launch_, *policy_, web_, *printer_, ui_, spooler);
    printer_->AddPrintListener(this);
    fileList_ = std::make_unique<FileListPrinter>(*driver_);
    monitor_ = std::make_unique<DirectoryMonitor>(*driver_);
    // Lists and hot folders (never a single file) print several documents at once when asked to.
    if (setup_.ParallelJobsCount() > 1 && launch_.Mode != RunMode::SingleFile)
        MakeLanes(setup_.ParallelJobsCount());
}

void RunController::MakeLanes(int count)
{
    views_ = std::make_unique<LaneViews>(web_.GetParent(), setup_);
    LaneViews* views = views_.get();
    lanes_ = std::make_unique<ParallelPrinting>(*driver_, *stamper_, count,
                                                [views](int lane) { return views->Make(lane); });
    views_->SetLanes(lanes_.get());
    lanes_->onProgress = [this] { ScheduleTick(); };
    fileList_->SetParallel(lanes_.get());
    monitor_->SetParallel(lanes_.get());
}

void RunController::ScheduleTick()
{
    const int timer = launch_.Mode == RunMode::FileList ? int(FileListTimerId) : int(MonitorTimerId);
    if (stopped_ || tickScheduled_ || !ui_.IsTimerRunning(timer))
        return;
    tickScheduled_ = true;
    window_.callAfter([this, timer] {
        tickScheduled_ = false;
        // Not while a question waits for its answer: the timer is stopped then.
        if (!stopped_ && ui_.IsTimerRunning(timer))
            OnTimer(timer);
    });
}

RunController::~RunController()
{
    stopped_ = true;
    if (views_)
        views_->SetLanes(nullptr);
    if (fileList_)
        fileList_->SetParallel(nullptr);
    if (monitor_)
        monitor_->SetParallel(nullptr);
    lanes_.reset();
    views_.reset();
    monitor_.reset();
    fileList_.reset();
    printer_->RemovePrintListener(this);
    printer_->RemovePrintListener(report_.get());
    web_.SetLoadStateListener({});
    driver_.reset();
    printer_.reset();
}

void RunController::Stop() { stopped_ = true; }

bool RunController::ContentLoaded() const { return driver_ && driver_->ContentLoaded; }

// ---------------------------------------------------------------------------------------------
// Run modes

void RunController::StartWhenReady()
{
    // The control starts on a blank page; the run's own first load waits until that one is over,
    // so that the end of the blank page is never taken for the end of the document.
    if (web_.IsLoading())
        startPending_ = true;
    else
        StartRunMode();
}

void RunController::StartRunMode()
{
    started_ = true;
    switch (launch_.Mode) {
    case RunMode::FileList:
        window_.showStartPage();
        if (!fileList_->StartFileListPrinting()) {
            LastErrorCode = ErrFileNotFound;
            if (policy_->EndsRunOnFailure()) {
                ui_.CloseFrame();
            } else {
                window_.showStartPage();
                ui_.ShowMessage(wxTRANSLATE("Cannot find the File Printing List."), wxTRANSLATE("Message"));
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
    if (launch_.Unattended) {
        // Nobody to ask: the mode itself says "monitor".
        monitor_->StartDirectoryMonitor();
        return;
    }

    window_.showStartPage();
    if (setup_.PrintIncoming)
        AskToStartMonitoring();
    // Browse mode, or monitoring declined: the Print command's wait timer is ready (not started).
}

void RunController::StartSingleFile()
{
    const wxString& name = launch_.FileArgument;
    if (!IsLoadableName(name) || !CheckLocalDocument(name)) {
        LastErrorCode = ErrFileNotFound;
        ErrorLog::Append(ErrorText(ErrFileNotFound) + ": " + name, ErrFileNotFound);
        ui_.CloseFrame();
        return;
    }
    // The blank page shown before has emptied the document name; the failures of this load are
    // logged under the name asked for.
    launch_.CurrentDocumentName = name;
    driver_->LoadForPrint(name);
}

bool RunController::CanStartMonitoring() const
{
    if (stopped_ || !started_ || launch_.Unattended || launch_.Silent || !setup_.PrintIncoming)
        return false;
    if (launch_.Mode != RunMode::Browse && launch_.Mode != RunMode::DirectoryMonitor)
        return false;
    if (monitor_->Running())
        return false;
    // The directories as the Setup dialog left them (they are packed when monitoring starts).
    for (int i = 1; i <= 4; ++i) {
        const wxString& dir = *setup_.MonitorDirectory(i);
        if (!dir.empty() && wxDirExists(dir))
            return true;
    }
    return false;
}

bool RunController::Monitoring() const { return monitor_->Running(); }

void RunController::StartMonitoring()
{
    if (!CanStartMonitoring())
        return;
    setup_.PackMonitorDirectories();
    monitor_->StartDirectoryMonitor();
}

void RunController::StopMonitoring() { monitor_->StopDirectoryMonitor(); }

void RunController::AskToStartMonitoring()
{
    setup_.PackMonitorDirectories();
    if (ui_.AskYesNo(MonitoringQuestion(setup_), wxTRANSLATE("Directory Monitoring mode")))
        monitor_->StartDirectoryMonitor();
}

void RunController::PrintCommand()
{
    driver_->PreparePrinterPending = true;
    driver_->RestorePrinterPending = true;
    driver_->PrintLoadedDocument();
}

void RunController::PreviewCommand(std::function<void(const PreviewResult&)> done)
{
    if (setup_.PrintFileName)
        web_.ReplaceTitleWithFileName(FileNameForTitle(launch_.CurrentDocumentName));
    PrinterPreparation& preparation = driver_->Preparation();
    PageSettings page;
    PreparationResult why = PreparationResult::Prepared;
    if (!preparation.Prepare(setup_, page, &why)) {
        preparation.Restore(setup_);
        PreviewResult failed;
        failed.errorCode = why == PreparationResult::PrinterInfoMissing ? ErrPrinterInfo : ErrCannotOpenPrinter;
        failed.message = ErrorText(failed.errorCode) + ": " + setup_.SelectedPrinter;
        done(failed);
        return;
    }
    // The ticket is taken as the preview starts: the printer's own settings come back at once.
    printer_->Preview(page, std::move(done));
    preparation.Restore(setup_);
}

// ---------------------------------------------------------------------------------------------
// Browser events

// Every load state change of the control, before its event: a failed load in a run that ends on
// a failure gets its line and ends the run.
void RunController::OnLoadState(int freshFailure)
{
    LoadErrorRule rule;
    rule.log = [](const wxString& line, int code) { ErrorLog::Append(line, code); };
    rule.exitMainLoop = [this] { ui_.CloseFrame(); };
    rule.OnStateChange(freshFailure, policy_->EndsRunOnFailure(), launch_.CurrentDocumentName,
                       LastErrorCode);
}

void RunController::OnDocumentLoadEnded()
{
    if (startPending_) {
        startPending_ = false;
        window_.callAfter([this] {
            if (!stopped_)
                StartRunMode();
        });
        return;
    }
    if (stopped_)
        return;
    if (web_.LastLoadFailed())
        driver_->OnLoadFailed(web_.LastLoadFailureCode());
    else if (web_.LastLoadPartFailureCode() != 0 && policy_->FailsJobOnFailedPart())
        driver_->OnLoadFailed(web_.LastLoadPartFailureCode());
    else
        driver_->OnLoadFinished();
}

wxString RunController::OnLocationChange(const wxString& location)
{
    return driver_->OnLocationChange(location);
}

void RunController::OnTitleChange(const wxString& title) { driver_->OnTitleChange(title); }

void RunController::OnDomContentLoaded() { driver_->OnDocumentLoaded(); }

// ---------------------------------------------------------------------------------------------
// Timers and print results

void RunController::OnTimer(int id)
{
    if (stopped_)
        return;
    switch (id) {
    case FileListTimerId: fileList_->OnFileListTimer(); return;
    case MonitorTimerId: monitor_->OnMonitorTimer(); return;
    case SingleFileWaitTimerId: driver_->OnSingleFileWaitTimer(); return;
    case PrintCommandWaitTimerId: driver_->OnPrintCommandWaitTimer(); return;
    default: return;
    }
}

void RunController::OnPrintFinished(const PrintOutcome& outcome)
{
    if (stopped_ || !outcome.ok || waitPollScheduled_ || !ui_.IsTimerRunning(SingleFileWaitTimerId))
        return;
    // After the current engine callback, as a tick would come.
    waitPollScheduled_ = true;
    window_.callAfter([this] {
        waitPollScheduled_ = false;
        if (!stopped_ && ui_.IsTimerRunning(SingleFileWaitTimerId))
            driver_->OnSingleFileWaitTimer();
    });
}
