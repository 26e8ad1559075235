#pragma once
#include <map>
#include <memory>
#include <set>
#include <deque>
#include <string>
#include <vector>

#include <wx/string.h>

#include "printing/FolderClaims.h"
#include "printing/HotFile.h"
#include "printing/PrintJobDriver.h"
#include "printing/WholeFileRule.h"

class ClaimRefresher;
class ParallelPrinting;

class PrintJobDriver;

// Watches up to four directories for incoming files, prints each through the print-job driver
// and then deletes it or moves it into DirMove.
//
// The frame calls StartDirectoryMonitor() once the user agreed to monitoring, and
// OnMonitorTimer() on every tick of timer 1001 (MonitorTimerId), which StartDirectoryMonitor
// starts itself. Monitoring ends on Cancel, on StopDirectoryMonitor() or when a directory cannot
// be opened; the frame stays, and the user may start it again.
//
// A file is taken only when it is whole: it stayed the same since the previous look at its
// directory (so the first look only notes what is there), for at least MinFileAge, and no writer
// is seen holding it (WholeFileRule). Symbolic links and entries that are not regular files are
// never taken (logged once, left alone), nor names beginning with ".vellox-" (our own working
// files). Several instances share the folders through claims (FolderClaims): a file is printed
// in place by the instance that claimed it, its claim refreshed while the job runs.
//
// A file is disposed of only after its job reached the spooler. A file whose job failed (or that
// could not be disposed of after printing) stays; it gets a marker in the claims folder and is
// not taken again, by any instance, until it changes. Directory entries are examined in order
// of their names (byte order); subdirectories are ignored.
//
// Unattended (LaunchState::Unattended) the monitor shows nothing: a missing directory is logged
// once and looked for again at every look, and the ticks act on MonitorRequests (stop, reload).
class DirectoryMonitor {
public:
    explicit DirectoryMonitor(PrintJobDriver& driver);
    ~DirectoryMonitor();

    // Starts monitoring (again, after a stop); nothing while it runs.
    void StartDirectoryMonitor();
    // Stops monitoring as Cancel does: the job in flight is cancelled and its file stays.
    void StopDirectoryMonitor();
    void OnMonitorTimer();

    // The first qualifying, settled file of the directory. status 0: its full path (the name as
    // the file system reports it); 1: none, empty path; -1: the directory cannot be opened,
    // message "The specified directory does not exist.".
    wxString FindIncomingFile(const wxString& directory, const wxString& extensions, int& status,
                              wxString* message = nullptr);
    // The same for up to `count` files (in name order), each claimed and recorded.
    struct Taken {
        wxString path;
        FileStamp stamp;
        std::string folder, name;  // of the claim
        bool claimed = false;
    };
    std::vector<Taken> FindIncomingFiles(const wxString& directory, const wxString& extensions, size_t count,
                                         int& status, wxString* message = nullptr);
    // Deletes the printed file, or moves it into targetDirectory under its lower-cased name
    // (replacing a file of that name) when move is set. True when the file left its directory.
    static bool DisposeOfPrintedFile(const wxString& path, const wxString& targetDirectory,
                                     bool move);
    // The extension rule: the lower-cased name's part from its last "." (at most 99 characters)
    // occurs in extensions, letter case included.
    static bool HasMonitoredExtension(const wxString& fileName, const wxString& extensions);

    bool Running() const { return running_; }

    // Prints several incoming files at once through these lanes (ParallelJobs above 1): every look
    // takes as many whole files as there are free lanes, and each file is disposed of (or kept as
    // failed) once its own job reached the spooler (or failed), in the order the files were taken.
    // Null: one file per look.
    void SetParallel(ParallelPrinting* lanes) { lanes_ = lanes; }

    // The claims of this instance (tests give it an owner of their own).
    FolderClaims& Claims() { return *claims_; }
    void SetClaims(std::unique_ptr<FolderClaims> claims);

private:
    void StopMonitor(bool cancel);
    // Several files at once: one tick, the outcomes of the files done, and the end of them all.
    void OnParallelTick();
    void TakeParallelOutcomes();
    void EndParallelFiles(bool disposeSpooled);
    // Makes `taken` the incoming file the claim and disposal helpers work on.
    void MakeIncoming(const Taken& taken);
    void AdvanceProgress();
    // The directory of the next look: DirMonitor alone, or the directories in turn.
    wxString NextDirectory();
    void ShowProgressInfo();
    void DisposeOfIncoming();
    void DisposeOfIncoming(const PrintJobDriver::JobInfo& job);
    // Claims folder/name for this instance: false when another instance has it or it failed before.
    bool ClaimIncoming(const std::string& folder, const std::string& name, const FileStamp& stamp);
    void ReleaseIncoming();
    void MarkIncomingFailed(int code);
    // Unattended: a signal asked to stop. Ends the run (status 0) with one line in the log.
    void StopOnSignal(int signal);
    // Hands the browser the folders whose documents must keep to them (none with LocalFileAccess
    // "any"); false when the browser cannot keep them.
    bool ApplyLocalFileAccess();
    // Unattended: SIGHUP read the configuration file again.
    void ReloadConfiguration();
    // Logs a line once per key until Unlogged(key).
    void LogOnce(const wxString& key, const wxString& line, int code);

    PrintJobDriver& driver_;
    ParallelPrinting* lanes_ = nullptr;
    std::deque<Taken> inFlight_;                                    // files printing at once, in order
    bool running_ = false;
    wxString incomingFile_;
    int incomingJob_ = 0;
    int printed_ = 0;                                               // files printed since the start
    bool stopped_ = false;                                          // does not start again
    FileStamp incomingStamp_;
    std::string incomingFolder_, incomingName_;                     // of the claim
    bool incomingClaimed_ = false;
    std::map<wxString, FileStamp> skipped_;                         // full path -> file as skipped
    std::map<wxString, std::map<wxString, FileStamp>> lastLook_;    // directory -> name -> stamp
    std::set<wxString> logged_;                                     // LogOnce keys
    WholeFileRule wholeFiles_;
    std::unique_ptr<FolderClaims> claims_;
    std::unique_ptr<ClaimRefresher> refresher_;                     // made with the first claim
};
