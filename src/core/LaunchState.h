#pragma once
#include <wx/string.h>

// How a run works, decided once at start-up after the configuration file has been loaded.
enum class RunMode { Browse, SingleFile, FileList, DirectoryMonitor };

// What start-up learnt about this run. One instance per process, owned by the application and
// handed to the subsystems by reference; GUI thread only.
struct LaunchState {
    wxString ProgramDirectory;     // the executable's directory, ending in "/"
    wxString EngineDirectory;      // unused with a system web engine; kept empty
    wxString FileArgument;         // first argument: document, URL or ".lis" list
    wxString CurrentDocumentName;  // document being printed or shown
    RunMode Mode = RunMode::Browse;
    bool Silent = false;           // the frame is never shown; failures go to the log and end the run
    bool Unattended = false;       // --monitor: no window, no question; every failure to the log
                                   // and standard error; the run ends only by a signal
    bool PrivateDisplay = false;   // windows go to a display of the run's own that nobody sees
    bool Quiet = false;            // --quiet: no line on standard output for a job that succeeded
    bool Standalone = false;       // --standalone: the job is done in this process
    // The printer the command line named (--printer or "/P:"): it wins over the configuration
    // file, also when that is read again.
    bool PrinterGiven = false;
    wxString PrinterArgument;
};
