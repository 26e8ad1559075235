#pragma once
#include <chrono>
#include <functional>
#include <set>
#include <string>

#include <sys/stat.h>

#include "printing/HotFile.h"

// Who holds a claim: the host, the process and the process's start time (so that a process id
// used again by a later process is not taken for the claim's owner).
struct ClaimOwner {
    std::string host;
    long pid = 0;
    long long start = 0;  // the process's start, in clock ticks since boot (/proc/PID/stat)

    // "host=...\npid=...\nstart=...\n"
    std::string Text() const;
    static bool Parse(const std::string& text, ClaimOwner& owner);
    bool operator==(const ClaimOwner& o) const { return host == o.host && pid == o.pid && start == o.start; }

    // This process.
    static ClaimOwner Self();
};

// Lets several instances (on one machine, or on several machines that mount the same share)
// share the hot folders so that each file is printed by one of them.
//
// Claims live in a folder ".vellox-claims" inside each hot folder. An instance claims
// "<folder>/<name>" by creating ".vellox-claims/<name>" with O_CREAT|O_EXCL (atomic locally and
// on NFS v3 and later), holding its ClaimOwner; it refreshes the claim's modification time while
// the job runs (ClaimRefresher), and removes it once the file was disposed of.
//
// A claim is stale when its owner is on this host and that process is gone, or when it was not
// refreshed for StaleAfter. Its age is measured against the modification time of a file this
// instance has just touched in the same ".vellox-claims" folder, never against the local clock,
// so clocks that differ between machines cannot make a live claim look stale. A stale claim is
// renamed to a name of our own before it is replaced, so of several instances that find it stale
// only one wins.
//
// A file whose job failed gets "<name>.failed" beside its claim, holding the code, the time and
// the file's size and modification time: no instance takes it again until the file changes.
//
// Names in ".vellox-claims" that begin with ".vellox-" are this class's own working files.
class FolderClaims {
public:
    static constexpr const char* FolderName = ".vellox-claims";
    static constexpr std::chrono::seconds StaleAfter{60};
    static constexpr std::chrono::seconds RefreshEvery{10};

    // alive(pid, start): whether that process of this host still exists.
    using ProcessCheck = std::function<bool(long pid, long long start)>;

    explicit FolderClaims(ClaimOwner self = ClaimOwner::Self(), ProcessCheck alive = &ProcessAlive);
    // Removes the clock files this instance made.
    ~FolderClaims();
    FolderClaims(const FolderClaims&) = delete;
    FolderClaims& operator=(const FolderClaims&) = delete;

    enum class Result {
        Claimed,   // ours now
        Busy,      // another live instance holds it
        Failed,    // its job failed before and the file has not changed since
        Unusable,  // the claims folder cannot be made or written; message says why
    };
    // Claims folder/name, the file looking as stamp now. A failure marker of an older version of
    // the file is removed once the claim is ours.
    Result Claim(const std::string& folder, const std::string& name, const FileStamp& stamp,
                 std::string* message = nullptr);
    // Touches our claim; false when it is no longer ours (taken over meanwhile) or gone.
    bool Refresh(const std::string& folder, const std::string& name);
    // Removes our claim (after the file was disposed of).
    void Release(const std::string& folder, const std::string& name);
    // Writes the failure marker for folder/name (code, time, the file's stamp), then releases the
    // claim. False when the marker could not be written.
    bool MarkFailed(const std::string& folder, const std::string& name, int code, const FileStamp& stamp);
    // Whether a failure marker for folder/name stands for the file as stamp shows it.
    static bool FailedBefore(const std::string& folder, const std::string& name, const FileStamp& stamp);

    // Default ProcessCheck: kill(pid, 0) and, where /proc shows it, the same start time.
    static bool ProcessAlive(long pid, long long start);

    const ClaimOwner& Self() const { return self_; }

private:
    std::string ClaimsFolder(const std::string& folder) const;
    // Touches this instance's clock file in claims and returns its modification time (ns); 0
    // when it cannot be touched.
    long long TouchClock(const std::string& claims);
    bool IsStale(const std::string& claimPath, const std::string& claims, std::string& content,
                 struct stat& seen);
    bool TakeOver(const std::string& claimPath, const std::string& claims, const std::string& content,
                  const struct stat& seen);
    bool CreateClaim(const std::string& claimPath, std::string* message);

    ClaimOwner self_;
    ProcessCheck alive_;
    std::string ownText_;
    std::set<std::string> clocks_;  // clock files made, removed at the end
    unsigned long takeovers_ = 0;
};
