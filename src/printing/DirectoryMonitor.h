#pragma once
#include <map>

#include <wx/string.h>

class PrintJobDriver;

// Watches up to four directories for incoming files, prints each through the print-job driver
// and then deletes it or moves it into DirMove.
//
// The frame calls StartDirectoryMonitor() once the user agreed to monitoring, and
// OnMonitorTimer() on every tick of timer 1001 (MonitorTimerId), which StartDirectoryMonitor
// starts itself. Monitoring ends on Cancel or when a directory cannot be opened; the frame stays.
//
// A file is taken only once its size and modification time stayed the same since the previous
// look at its directory, so the first look at a directory only notes what is there. It is
// disposed of only after its job reached the spooler. A file whose job failed (or that could not
// be disposed of after printing) stays and is skipped for the rest of the run, unless a new file
// of that name (another size or modification time) takes its place. Directory entries are
// examined in order of their names (byte order); subdirectories are ignored.
class DirectoryMonitor {
public:
    explicit DirectoryMonitor(PrintJobDriver& driver);

    void StartDirectoryMonitor();
    void OnMonitorTimer();

    // The first qualifying, settled file of the directory. status 0: its full path (the name as
    // the file system reports it); 1: none, empty path; -1: the directory cannot be opened,
    // message "The specified directory does not exist.".
    wxString FindIncomingFile(const wxString& directory, const wxString& extensions, int& status,
                              wxString* message = nullptr);
    // Deletes the printed file, or moves it into targetDirectory under its lower-cased name
    // (replacing a file of that name) when move is set. True when the file left its directory.
    static bool DisposeOfPrintedFile(const wxString& path, const wxString& targetDirectory,
                                     bool move);
    // The extension rule: the lower-cased name's part from its last "." (at most 99 characters)
    // occurs in extensions, letter case included.
    static bool HasMonitoredExtension(const wxString& fileName, const wxString& extensions);

    bool Running() const { return running_; }

private:
    struct FileStamp {
        long long size = -1;
        long long mtimeNs = 0;
        bool operator==(const FileStamp& o) const { return size == o.size && mtimeNs == o.mtimeNs; }
    };

    void StopMonitor();
    void AdvanceProgress();
    void DisposeOfIncoming();

    PrintJobDriver& driver_;
    bool running_ = false;
    wxString incomingFile_;
    int incomingJob_ = 0;
    bool stopped_ = false;                                          // does not start again
    FileStamp incomingStamp_;
    std::map<wxString, FileStamp> skipped_;                         // full path -> file as skipped
    std::map<wxString, std::map<wxString, FileStamp>> lastLook_;    // directory -> name -> stamp
};
