#pragma once
#include <vector>

#include <wx/string.h>

// Error numbers of the program. They appear in the error log and, for the failure that ends a run,
// as the process exit status.
enum ErrorCode {
    ErrNone = 0,
    ErrConfigNotFound = 1,
    ErrFileNotFound = 2,
    ErrConnectionRefused = 3,
    ErrUnknownProtocol = 4,
    ErrOnlineFileNotFound = 5,
    ErrUnknownHost = 6,
    ErrNetInterrupt = 7,
    ErrNetTimeout = 8,
    ErrMalformedUrl = 9,
    ErrRedirectLoop = 10,
    ErrUnknownSocketType = 11,
    ErrNetReset = 12,
    ErrDocumentNotCached = 13,
    ErrPortNotAllowed = 14,
    ErrUnknownProxyHost = 15,
    ErrProxyConnectionRefused = 16,
    ErrCannotOpenPrinter = 17,
    ErrDefaultPrinter = 18,
    ErrMonitorDirectories = 19,
    ErrMoveDirectory = 20,
    ErrMonitorExtensions = 21,
    ErrPrinterInfo = 22,
    // Failures the first table had no number for.
    ErrTlsFailure = 23,
    ErrJobRefused = 24,
    ErrPdfWrite = 25,
    ErrTimedOut = 26,
    ErrPrintFailed = 27,
    ErrNoDisplay = 28,
    ErrSpoolerUnreachable = 29,
    ErrLoadFailed = 30,
    ErrInvalidCommandLine = 31,
    ErrInterrupted = 32,
    ErrConfigProblems = 33,
    ErrEngineNotStarted = 34,
    ErrHandoverLost = 35,
};

// One row of the error table: the number, its fixed English text (the error log's) and what the
// number means to a caller that gets it as the exit status. Every list of exit codes the program
// prints or ships (--help, the manual pages, the help book, the README) is made from, or checked
// against, this table.
struct ErrorEntry {
    int code;
    const char* text;     // empty for 0
    const char* meaning;  // what the exit status tells the caller
};

// The whole table, in the order of the numbers, 0 first.
const std::vector<ErrorEntry>& ErrorTable();

// The fixed English text of an error number; "Unexpected Error Code" for unknown numbers.
wxString ErrorText(int code);

// The exit-status list of --help: one line per number that can end a run, "  NN  meaning",
// wrapped to 79 columns.
wxString ExitStatusHelp();

// The process-wide last error code: 0 when nothing failed; the exit status of the run.
extern int LastErrorCode;
