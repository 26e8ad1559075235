/*
 * Rules out idleness step by step: our own prints first, then a printer name that did not resolve,
 * then the queue itself.
 */
#include "printing/PrinterIdle.h"

#include <vector>

#include "config/PrintSetup.h"
#include "config/PrinterCatalogue.h"
#include "spooler/Spooler.h"

bool PrinterIdle::IsIdle(PrintSetup& setup, bool skipFirstPoll)
{
    if (firstCall_) {
        firstCall_ = false;
        catalogue_.ResolvePrinterName(setup);
        if (skipFirstPoll)
            return true;
    }
    if (spooler_.HasLocalJobs())
        return false;
    if (setup.ResolvedPrinterName.empty())
        return false;
    std::vector<QueuedJob> jobs;
    // Set only here, so a poll that returns earlier leaves the previous answer standing.
    lost_ = !spooler_.GetJobs(setup.ResolvedPrinterName, jobs);
    if (lost_)
        return false;
    for (const QueuedJob& job : jobs)
        if (job.spooling)
            return false;
    return true;
}
