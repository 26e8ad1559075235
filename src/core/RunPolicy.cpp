#include "core/RunPolicy.h"

#include "core/LaunchState.h"

namespace {

// A run nobody watches: the first failure is logged and ends it.
class SilentRun : public RunPolicy {
public:
    JobFailureReport OnJobFailure() const override { return JobFailureReport::LogAndEndRun; }
    PreparationFailure OnPreparationFailure() const override { return PreparationFailure::EndRun; }
    PrinterInfoFailure OnPrinterInfoMissing() const override { return PrinterInfoFailure::EndRunWithStatus1; }
    bool BoundsSpoolerWait() const override { return true; }
    bool ReportsOnStandardStreams() const override { return true; }
    bool ShowsListProgress() const override { return false; }
    bool AsksAfterFailedEntry() const override { return false; }
};

// One document from the command line; the run ends once the spooler has its job.
class SilentFileRun final : public SilentRun {
public:
    RunKind Kind() const override { return RunKind::SilentFile; }
    PrintWait WaitAfterPrint() const override { return PrintWait::SingleFile; }
};

// A list with VisiblePList clear.
class SilentListRun final : public SilentRun {
public:
    RunKind Kind() const override { return RunKind::SilentList; }
    PrintWait WaitAfterPrint() const override { return PrintWait::OwnTicks; }
};

// A run with the window shown: failures are logged, and whoever watches is told.
class WindowRun : public RunPolicy {
public:
    PrinterInfoFailure OnPrinterInfoMissing() const override { return PrinterInfoFailure::LogAndGoOn; }
    bool BoundsSpoolerWait() const override { return false; }
    bool ReportsOnStandardStreams() const override { return false; }
    bool ShowsListProgress() const override { return false; }
    bool AsksAfterFailedEntry() const override { return false; }
};

// A list with its progress window; each failed entry is logged by the list's next tick.
class VisibleListRun final : public WindowRun {
public:
    explicit VisibleListRun(bool ask) : ask_(ask) {}
    RunKind Kind() const override { return RunKind::VisibleList; }
    JobFailureReport OnJobFailure() const override { return JobFailureReport::LeaveToList; }
    PreparationFailure OnPreparationFailure() const override { return PreparationFailure::AbandonList; }
    PrintWait WaitAfterPrint() const override { return PrintWait::OwnTicks; }
    bool ShowsListProgress() const override { return true; }
    bool AsksAfterFailedEntry() const override { return ask_; }

private:
    bool ask_;
};

// Hot folders watched from the window: a failed file is logged, the monitor goes on.
class DirectoryMonitorRun final : public WindowRun {
public:
    RunKind Kind() const override { return RunKind::DirectoryMonitor; }
    JobFailureReport OnJobFailure() const override { return JobFailureReport::Log; }
    PreparationFailure OnPreparationFailure() const override { return PreparationFailure::StopMonitor; }
    PrintWait WaitAfterPrint() const override { return PrintWait::OwnTicks; }
};

// vellox --monitor: hot folders watched by a service. A failed file is logged (and, as every
// failure of this run, written to standard error); a printer that cannot be prepared ends the
// run, so that the service manager starts it again.
class UnattendedMonitorRun final : public RunPolicy {
public:
    RunKind Kind() const override { return RunKind::UnattendedMonitor; }
    JobFailureReport OnJobFailure() const override { return JobFailureReport::Log; }
    PreparationFailure OnPreparationFailure() const override { return PreparationFailure::EndRun; }
    PrinterInfoFailure OnPrinterInfoMissing() const override { return PrinterInfoFailure::LogAndGoOn; }
    bool BoundsSpoolerWait() const override { return false; }
    PrintWait WaitAfterPrint() const override { return PrintWait::OwnTicks; }
    bool ShowsListProgress() const override { return false; }
    bool AsksAfterFailedEntry() const override { return false; }
    bool RefusesDownloads() const override { return true; }  // nobody watches
    bool ReportsOnStandardStreams() const override { return true; }  // a service manager's journal
};

// The browser window and its Print command.
class BrowseRun final : public WindowRun {
public:
    RunKind Kind() const override { return RunKind::Browse; }
    JobFailureReport OnJobFailure() const override { return JobFailureReport::LogAndShow; }
    PreparationFailure OnPreparationFailure() const override { return PreparationFailure::StopPrintWait; }
    PrintWait WaitAfterPrint() const override { return PrintWait::PrintCommand; }
};

}  // namespace

std::unique_ptr<RunPolicy> MakeRunPolicy(RunKind kind, bool askAfterFailedEntry)
{
    switch (kind) {
    case RunKind::SilentFile: return std::make_unique<SilentFileRun>();
    case RunKind::SilentList: return std::make_unique<SilentListRun>();
    case RunKind::VisibleList: return std::make_unique<VisibleListRun>(askAfterFailedEntry);
    case RunKind::DirectoryMonitor: return std::make_unique<DirectoryMonitorRun>();
    case RunKind::UnattendedMonitor: return std::make_unique<UnattendedMonitorRun>();
    case RunKind::Browse: break;
    }
    return std::make_unique<BrowseRun>();
}

RunKind RunKindOf(const LaunchState& launch)
{
    switch (launch.Mode) {
    case RunMode::SingleFile: return RunKind::SilentFile;
    case RunMode::FileList: return launch.Silent ? RunKind::SilentList : RunKind::VisibleList;
    case RunMode::DirectoryMonitor:
        return launch.Unattended ? RunKind::UnattendedMonitor : RunKind::DirectoryMonitor;
    case RunMode::Browse: break;
    }
    return RunKind::Browse;
}

wxString PrinterInfoMissingLine(const wxString& printer)
{
    return "ERROR: can't get printer attributes [" + printer + "]";
}
