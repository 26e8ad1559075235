#include "printing/PrinterIdle.h"

#include <vector>

#include "config/PrintSetup.h"
#include "config/PrinterCatalogue.h"
#include "spooler/Spooler.h"

namespace {
bool g_firstCall = true;
}

bool IsPrinterIdle(PrintSetup& setup, bool skipFirstPoll)
{
    if (g_firstCall) {
        g_firstCall = false;
        ResolvePrinterName(setup);
        if (skipFirstPoll)
            return true;
    }
    Spooler& spooler = TheSpooler();
    if (spooler.HasLocalJobs())
        return false;
    if (setup.ResolvedPrinterName.empty())
        return false;
    std::vector<QueuedJob> jobs;
    if (!spooler.GetJobs(setup.ResolvedPrinterName, jobs))
        return false;
    for (const QueuedJob& job : jobs)
        if (job.spooling)
            return false;
    return true;
}

void ResetPrinterIdleState()
{
    g_firstCall = true;
}
