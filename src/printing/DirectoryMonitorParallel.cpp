// The directory monitor with several incoming files printed at once (ParallelJobs above 1).
#include <algorithm>

#include "config/PrintSetup.h"
#include "core/ErrorCodes.h"
#include "core/LaunchState.h"
#include "core/UserInterface.h"
#include "printing/DirectoryMonitor.h"
#include "printing/MonitorRequests.h"
#include "printing/ParallelPrinting.h"
#include "printing/PrintJobDriver.h"

void DirectoryMonitor::TakeParallelOutcomes()
{
    ParallelPrinting::Done done;
    while (!driver_.Closing() && lanes_->TakeDone(done)) {
        if (!inFlight_.empty()) {
            const Taken taken = inFlight_.front();
            inFlight_.pop_front();
            MakeIncoming(taken);
            incomingFile_ = taken.path;
            // Spooled: deleted or moved; failed: kept, with its marker, not tried again until it
            // changes (each file exactly as when printed one at a time).
            PrintJobDriver::JobInfo job;
            job.state = done.spooled ? PrintJobDriver::JobState::Spooled : PrintJobDriver::JobState::Failed;
            job.errorCode = done.errorCode;
            job.logged = done.logged;
            job.detail = done.detail;
            DisposeOfIncoming(job);
        }
        lanes_->Resume();
    }
}

void DirectoryMonitor::EndParallelFiles(bool disposeSpooled)
{
    if (disposeSpooled)
        TakeParallelOutcomes();
    // The files still on their way stay where they are, unclaimed, for a later run.
    lanes_->CancelAll();
    for (const Taken& taken : inFlight_) {
        MakeIncoming(taken);
        ReleaseIncoming();
    }
    inFlight_.clear();
    lanes_->RestorePrinters();
}

void DirectoryMonitor::OnParallelTick()
{
    PrintSetup& setup = driver_.Setup();
    UserInterface& ui = driver_.UI();
    if (ui.CancelRequested()) {
        StopMonitor(true);
        return;
    }
    const bool unattended = driver_.Launch().Unattended;
    if (unattended && MonitorRequests::StopSignal()) {
        StopOnSignal(MonitorRequests::StopSignal());
        return;
    }
    lanes_->CheckTimeouts();
    TakeParallelOutcomes();
    if (driver_.Closing() || !running_)
        return;
    if (unattended && MonitorRequests::TakeReload())
        ReloadConfiguration();
    if (driver_.Closing() || !running_)
        return;

    // Each directory is looked into at most once per tick (a file is taken only when it looked the
    // same at the previous look), taking as many files as there are free lanes.
    const int count = std::min(setup.MonitorDirCount, 4);
    for (int look = 0; look < std::max(count, 1) && lanes_->Room() > 0; ++look) {
        const wxString directory = NextDirectory();
        int status = 1;
        wxString message;
        const std::vector<Taken> taken = FindIncomingFiles(directory, setup.DirExt, lanes_->Room(), status, &message);
        if (status == -1 && unattended) {
            LogOnce("missing:" + directory, message + ": " + directory, ErrMonitorDirectories);
            continue;
        }
        if (status == -1) {
            ui.ShowMessage(message, "Message");
            StopMonitor(false);
            return;
        }
        logged_.erase("missing:" + directory);
        for (const Taken& t : taken) {
            inFlight_.push_back(t);
            if (!lanes_->Start(t.path, true)) {
                inFlight_.pop_back();
                MakeIncoming(t);
                ReleaseIncoming();
            }
        }
        if (driver_.Closing())
            return;
    }
    ShowProgressInfo();
    AdvanceProgress();
}
