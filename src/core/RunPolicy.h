#pragma once
#include <memory>

#include <wx/string.h>

struct LaunchState;

// The kinds of run, decided once at start-up.
enum class RunKind { SilentFile, SilentList, VisibleList, DirectoryMonitor, UnattendedMonitor, Browse };

// How a job that failed (its load, its error page, its print, its time bound) is made known.
enum class JobFailureReport {
    LogAndEndRun,  // the error log gets the line and the run ends with the code as exit status
    Log,           // the error log gets the line; the work goes on
    LeaveToList,   // nothing yet: the list's next tick logs it and may ask whether to go on
    LogAndShow,    // the error log gets the line and a message box shows it
};

// What waits for a print once it has started.
enum class PrintWait {
    SingleFile,    // the single-file wait, which ends the run once the spooler has the job
    PrintCommand,  // the Print command's wait with its progress window
    OwnTicks,      // the list or the monitor, in its own ticks
};

// What a printer that cannot be prepared stops.
enum class PreparationFailure {
    EndRun,        // the run, with the code as exit status; no message
    StopMonitor,   // the directory monitor: message, progress window closed
    AbandonList,   // the file list: its entries dropped, the code kept, message, progress closed
    StopPrintWait, // the Print command's wait: message
};

// What a printer whose information cannot be had does to the run.
enum class PrinterInfoFailure {
    EndRunWithStatus1,  // "ERROR: can't get printer attributes [<printer>]" on standard error,
                        // nothing logged, exit status 1
    LogAndGoOn,         // error 22 in the log; the preparation fails as for an unknown printer
};

// Decides, for the kind of run in progress, how each failure is reported and when the run ends.
// The drivers ask it instead of testing the run mode themselves. One policy per run, made at
// start-up by MakeRunPolicy and handed to the drivers by reference.
class RunPolicy {
public:
    virtual ~RunPolicy() = default;

    virtual RunKind Kind() const = 0;

    virtual JobFailureReport OnJobFailure() const = 0;
    virtual PreparationFailure OnPreparationFailure() const = 0;
    virtual PrinterInfoFailure OnPrinterInfoMissing() const = 0;
    // The JobTimeout bound also covers the wait for the spooler after the job reached it (a run
    // that must end by itself); otherwise it covers the load and the print only.
    virtual bool BoundsSpoolerWait() const = 0;
    virtual PrintWait WaitAfterPrint() const = 0;

    // A run nobody watches: each failure it logs is also one line on standard error, and each job
    // the spooler took one line on standard output (unless --quiet).
    virtual bool ReportsOnStandardStreams() const = 0;

    // File lists: the progress window is shown, and a failed entry asks whether to go on.
    virtual bool ShowsListProgress() const = 0;
    virtual bool AsksAfterFailedEntry() const = 0;

    // A document that turns into a download is refused without a question or a save dialog: the
    // runs nobody watches, whose questions nobody could answer.
    virtual bool RefusesDownloads() const
    {
        return Kind() == RunKind::SilentFile || Kind() == RunKind::SilentList;
    }

    // A document with a failed part (one that IgnoreResourceErrors does not leave out) is a
    // failed job and is not printed: the monitors' incoming files, which nobody sees printed. A
    // silent run ends on such a part through the load-error listener; a window prints what it
    // shows.
    bool FailsJobOnFailedPart() const
    {
        return Kind() == RunKind::DirectoryMonitor || Kind() == RunKind::UnattendedMonitor;
    }

    // The first failure ends the run: the load-error listener logs a failed load at once and
    // ends the run, a list that cannot be read ends it, an error page ends it.
    bool EndsRunOnFailure() const { return OnJobFailure() == JobFailureReport::LogAndEndRun; }
};

// The policy of a kind of run. askAfterFailedEntry: a visible list asks after a failed entry
// (ShowFileListErrors); ignored by the other kinds.
std::unique_ptr<RunPolicy> MakeRunPolicy(RunKind kind, bool askAfterFailedEntry = false);
// The kind of the run start-up decided on (RunMode and Silent).
RunKind RunKindOf(const LaunchState& launch);

// The line a silent run writes on standard error when its printer's information cannot be had.
wxString PrinterInfoMissingLine(const wxString& printer);
