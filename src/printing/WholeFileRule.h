#pragma once
#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "printing/HotFile.h"
#include "printing/ProcWriters.h"

// Decides when a file dropped into a hot folder is whole, so that a file still being written is
// never taken:
//  - it has looked the same (size, times, inode) for at least the minimum age, measured by our
//    own steady clock from the first look that saw it so;
//  - when it was written while we watched the folder (inotify), the close after its last write
//    has been seen;
//  - no process that /proc lets us see (those of our own user) holds it open for writing.
// Writers of other users, and writers on other machines of a network share, are seen only
// through inotify or not at all: for their files the age alone decides.
class WholeFileRule {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    using WriterScan = std::function<std::set<ProcWriters::FileId>(const std::set<ProcWriters::FileId>&)>;

    explicit WholeFileRule(Clock clock = {}, WriterScan writers = &ProcWriters::OpenForWriting);
    ~WholeFileRule();
    WholeFileRule(const WholeFileRule&) = delete;
    WholeFileRule& operator=(const WholeFileRule&) = delete;

    // A write seen without its close holds the file at most this long after the last write: a
    // change of the modification time alone (touch -m) reports a write that no close follows.
    static constexpr std::chrono::seconds WriteHold{60};

    void SetMinAge(std::chrono::milliseconds age) { minAge_ = age; }
    std::chrono::milliseconds MinAge() const { return minAge_; }

    // Starts one look at folder: watches it (again, when it was removed and made anew since),
    // takes in what inotify reported, and forgets files not seen at the folder's previous look.
    // False when the folder cannot be watched (the age rule alone then holds there).
    bool BeginLook(const std::string& folder);
    // Whether folder/name, looking as stamp now, has kept still for the minimum age and has no
    // write without its close pending. Call it for every candidate of each look: the age of a
    // file counts from the first look that saw its stamp.
    bool IsQuiet(const std::string& folder, const std::string& name, const FileStamp& stamp);
    // Whether a process that /proc shows holds the file open for writing; if so, its age counts
    // again from now. A walk through /proc: ask it only of the file about to be taken.
    bool HeldByWriter(const std::string& folder, const std::string& name, const FileStamp& stamp);
    // IsQuiet and not HeldByWriter.
    bool IsWhole(const std::string& folder, const std::string& name, const FileStamp& stamp)
    {
        return IsQuiet(folder, name, stamp) && !HeldByWriter(folder, name, stamp);
    }
    // Forgets what is known of a file (it was taken, or it left the folder).
    void Forget(const std::string& folder, const std::string& name);

    // Whether inotify watches are in use at all (false when the system refused an instance).
    bool Watching() const { return inotify_ >= 0; }

private:
    struct FileState {
        FileStamp stamp;
        std::chrono::steady_clock::time_point since{};
        bool known = false;       // stamp and since are set
        bool writing = false;     // written while watched, close not yet seen
        std::chrono::steady_clock::time_point written{};  // when that write was seen
        bool seen = false;        // seen at the folder's current look
    };
    struct Folder {
        int wd = -1;
        dev_t device = 0;
        ino_t inode = 0;
        std::map<std::string, FileState> files;
    };

    void ReadEvents();
    bool Arm(const std::string& folder, Folder& f);

    Clock clock_;
    WriterScan writers_;
    std::chrono::milliseconds minAge_{2000};
    int inotify_ = -1;
    std::map<std::string, Folder> folders_;
    std::map<int, std::string> byWatch_;
};
