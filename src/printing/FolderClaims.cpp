/*
 * Coordinates several instances through small files in each hot folder. Claim refuses a file whose
 * failure marker still matches, then tries to create the claim exclusively; if one exists, IsStale
 * and TakeOver decide whether it can be moved aside, and creation is tried once more. Refresh and
 * Release first compare the claim's content with ownText_, so they act on this instance's claim
 * and not on a successor's. MarkFailed leaves a marker that later calls to Claim read.
 */
#include "printing/FolderClaims.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

#include "core/FileWriting.h"

namespace {

long long Nanoseconds(const struct timespec& t) { return (long long)t.tv_sec * 1000000000LL + t.tv_nsec; }

// Refuses symbolic links and files above 4096 bytes. The limit is tested after each block of up to
// 1024 bytes, so memory stays bounded whatever the file's size. An empty file succeeds with empty
// text; after a failure, text may hold part of the content.
bool ReadSmallFile(const std::string& path, std::string& text)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    text.clear();
    char buf[1024];
    for (;;) {
        const ssize_t got = ::read(fd, buf, sizeof buf);
        // A read interrupted by a signal is repeated, not taken for a failure.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ::close(fd);
            return got == 0;
        }
        text.append(buf, size_t(got));
        if (text.size() > 4096) {
            ::close(fd);
            return false;
        }
    }
}

// The value of "key=value" lines.
std::string Field(const std::string& text, const std::string& key)
{
    // The "=" takes part in the comparison, so a longer key with the same beginning does not
    // match. For "pid", the line "pid=42" matches on four characters and gives "42". The first
    // match wins, and a missing key looks the same as an empty value.
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, key.size() + 1, key + "=") == 0)
            return line.substr(key.size() + 1);
    return std::string();
}

// Field 22 of /proc/PID/stat: the process's start, in clock ticks since boot; 0 when unknown.
long long StartTimeOf(const std::string& pid)
{
    FILE* f = std::fopen(("/proc/" + pid + "/stat").c_str(), "re");
    if (!f)
        return 0;
    char buf[1024];
    const size_t got = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[got] = '\0';
    // The command name (field 2) may hold blanks and parentheses: count from its last ")".
    const char* p = std::strrchr(buf, ')');
    if (!p)
        return 0;
    // The ")" ends field 2, so the first blank leads into field 3 and the twentieth into field 22,
    // leaving p on its first digit. Text that ends earlier leaves field below 22 and gives 0.
    int field = 2;
    for (++p; *p && field < 22; ++p)
        if (*p == ' ')
            ++field;
    return field == 22 ? std::atoll(p) : 0;
}

std::string UtcNow()
{
    const std::time_t t = std::time(nullptr);
    struct tm tm;
    ::gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

}  // namespace

// Doubles as the proof of ownership: Refresh and Release compare a claim's content with this text
// byte for byte, so the format must match between writing and checking.
std::string ClaimOwner::Text() const
{
    return "host=" + host + "\npid=" + std::to_string(pid) + "\nstart=" + std::to_string(start) + "\n";
}

// Host and a positive pid are required. A missing start becomes 0, which ProcessAlive treats as
// unknown. A half-written claim may fail here, and IsStale then goes by its age. owner may be
// partly filled when this returns false.
bool ClaimOwner::Parse(const std::string& text, ClaimOwner& owner)
{
    owner.host = Field(text, "host");
    const std::string pid = Field(text, "pid");
    const std::string start = Field(text, "start");
    if (owner.host.empty() || pid.empty())
        return false;
    owner.pid = std::atol(pid.c_str());
    owner.start = std::atoll(start.c_str());
    return owner.pid > 0;
}

ClaimOwner ClaimOwner::Self()
{
    ClaimOwner owner;
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) == 0)
        owner.host = host;
    // Parse rejects an empty host, so a claim without this fallback could not be read back.
    if (owner.host.empty())
        owner.host = "localhost";
    owner.pid = ::getpid();
    owner.start = StartTimeOf(std::to_string(owner.pid));
    return owner;
}

bool FolderClaims::ProcessAlive(long pid, long long start)
{
    if (pid <= 0)
        return false;
    // Signal 0 tests for existence without sending anything. Failure for lack of permission still
    // means that the process exists, so only ESRCH counts as gone.
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return false;
    // A claim by pid 500 with start 1000 is dead if pid 500 now shows start 9000, because the
    // number was reused. If either start is unknown, the process counts as alive and the claim has
    // to age out.
    const long long now = StartTimeOf(std::to_string(pid));
    // Where /proc shows the process, it must be the one that made the claim.
    return now == 0 || start == 0 || now == start;
}

// ownText_ is built from the member self_, not from the parameter, which has been moved from by
// then. This relies on self_ being declared before ownText_.
FolderClaims::FolderClaims(ClaimOwner self, ProcessCheck alive)
    : self_(std::move(self)), alive_(std::move(alive)), ownText_(self_.Text())
{
}

FolderClaims::~FolderClaims()
{
    for (const std::string& clock : clocks_)
        ::unlink(clock.c_str());
}

std::string FolderClaims::ClaimsFolder(const std::string& folder) const
{
    // "/data" and "/data/" both give "/data/.vellox-claims". The size test keeps the root folder
    // "/" from becoming an empty string.
    return (folder.size() > 1 && folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder) + "/" +
           FolderName;
}

long long FolderClaims::TouchClock(const std::string& claims)
{
    const std::string clock =
        claims + "/.vellox-clock-" + self_.host + "-" + std::to_string(self_.pid);
    const int fd = ::open(clock.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return 0;
    // Recorded as soon as the file exists, so the destructor removes it even if touching it fails.
    clocks_.insert(clock);
    // No times given: the file system sets its own "now" (the server's, on a network share).
    const bool touched = ::futimens(fd, nullptr) == 0;
    struct stat st;
    const bool known = touched && ::fstat(fd, &st) == 0;
    ::close(fd);
    return known ? Nanoseconds(st.st_mtim) : 0;
}

// Passes the content and file status it judged by back to the caller, so TakeOver can check that
// it moved that very claim. Whatever cannot be read or measured counts as not stale.
bool FolderClaims::IsStale(const std::string& claimPath, const std::string& claims, std::string& content,
                           struct stat& seen)
{
    if (::lstat(claimPath.c_str(), &seen) != 0 || !S_ISREG(seen.st_mode))
        return false;
    if (!ReadSmallFile(claimPath, content))
        return false;
    ClaimOwner owner;
    // A dead owner on this host makes the claim stale at once, without waiting for StaleAfter.
    // Claims from other hosts, and unreadable owners, go by age, since a pid means nothing on
    // another machine.
    if (ClaimOwner::Parse(content, owner) && owner.host == self_.host && !(owner == self_) &&
        !alive_(owner.pid, owner.start))
        return true;
    const long long reference = TouchClock(claims);
    if (reference == 0)
        return false;
    // Both times come from the file system holding the claims. A claim last refreshed 61 seconds
    // before the clock file is stale; one at exactly 60 seconds is not.
    const long long age = reference - Nanoseconds(seen.st_mtim);
    return age > std::chrono::duration_cast<std::chrono::nanoseconds>(StaleAfter).count();
}

bool FolderClaims::TakeOver(const std::string& claimPath, const std::string& claims, const std::string& content,
                            const struct stat& seen)
{
    // rename replaces an existing target silently, so the host, pid and counter keep one takeover
    // from overwriting the file of another.
    const std::string aside = claims + "/.vellox-takeover-" + self_.host + "-" + std::to_string(self_.pid) +
                              "-" + std::to_string(++takeovers_);
    // Only one of the instances that found the claim stale can move it away.
    if (::rename(claimPath.c_str(), aside.c_str()) != 0)
        return false;
    struct stat moved;
    std::string movedContent;
    // Renaming leaves the modification time alone, so a different time means the owner refreshed
    // the claim after IsStale looked, and it must not be discarded.
    const bool same = ::lstat(aside.c_str(), &moved) == 0 && moved.st_ino == seen.st_ino &&
                      moved.st_dev == seen.st_dev && Nanoseconds(moved.st_mtim) == Nanoseconds(seen.st_mtim) &&
                      ReadSmallFile(aside, movedContent) && movedContent == content;
    // link does not overwrite, so a claim created in the meantime survives and EEXIST is accepted.
    // rename is the fallback when linking fails for another reason.
    if (!same) {
        // What we moved was a newer claim (another instance won the takeover first): put it back.
        if (::link(aside.c_str(), claimPath.c_str()) != 0 && errno != EEXIST)
            (void)::rename(aside.c_str(), claimPath.c_str());
    }
    ::unlink(aside.c_str());
    return same;
}

bool FolderClaims::CreateClaim(const std::string& claimPath, std::string* message)
{
    const int fd = ::open(claimPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        // An existing claim leaves message untouched. Claim relies on this to tell a held file
        // from a folder that cannot be written.
        if (errno != EEXIST && message)
            *message = "cannot create " + claimPath + ": " + std::strerror(errno);
        return false;
    }
    const bool ok = WriteAll(fd, ownText_.data(), ownText_.size());
    // close comes first in the condition so that the descriptor is closed even after a failed
    // write. Its own result counts because network file systems may report write errors only then.
    // An incomplete claim is removed.
    if (::close(fd) != 0 || !ok) {
        if (message)
            *message = "cannot write " + claimPath + ": " + std::strerror(errno);
        ::unlink(claimPath.c_str());
        return false;
    }
    return true;
}

FolderClaims::Result FolderClaims::Claim(const std::string& folder, const std::string& name,
                                         const FileStamp& stamp, std::string* message)
{
    const std::string claims = ClaimsFolder(folder);
    if (::mkdir(claims.c_str(), 0755) != 0 && errno != EEXIST) {
        if (message)
            *message = "cannot create " + claims + ": " + std::strerror(errno);
        return Result::Unusable;
    }
    struct stat dir;
    // An existing entry passes mkdir's EEXIST test whatever its type. lstat does not follow links,
    // so a symbolic link to a folder is refused too.
    if (::lstat(claims.c_str(), &dir) != 0 || !S_ISDIR(dir.st_mode)) {
        if (message)
            *message = claims + " is not a folder";
        return Result::Unusable;
    }
    if (FailedBefore(folder, name, stamp))
        return Result::Failed;

    const std::string claimPath = claims + "/" + name;
    std::string why;
    if (!CreateClaim(claimPath, &why)) {
        if (!why.empty()) {
            if (message)
                *message = why;
            return Result::Unusable;
        }
        std::string content;
        struct stat seen;
        // The order matters: the claim is judged, moved aside, and then created anew. Another
        // instance may create its claim between the last two steps; exclusive creation then fails
        // and the result is Busy.
        if (!IsStale(claimPath, claims, content, seen) || !TakeOver(claimPath, claims, content, seen) ||
            !CreateClaim(claimPath, message))
            return Result::Busy;
    }
    // A marker of an older version of the file no longer applies.
    ::unlink((claimPath + ".failed").c_str());
    return Result::Claimed;
}

bool FolderClaims::Refresh(const std::string& folder, const std::string& name)
{
    const std::string claimPath = ClaimsFolder(folder) + "/" + name;
    std::string content;
    if (!ReadSmallFile(claimPath, content) || content != ownText_)
        return false;
    return ::utimensat(AT_FDCWD, claimPath.c_str(), nullptr, AT_SYMLINK_NOFOLLOW) == 0;
}

void FolderClaims::Release(const std::string& folder, const std::string& name)
{
    const std::string claimPath = ClaimsFolder(folder) + "/" + name;
    std::string content;
    // Only our own claim: one taken over meanwhile belongs to its new owner.
    if (ReadSmallFile(claimPath, content) && content == ownText_)
        ::unlink(claimPath.c_str());
}

// The marker is written before the claim is released, so no other instance finds the file
// unclaimed and unmarked in between. The claim is released even if writing the marker fails.
bool FolderClaims::MarkFailed(const std::string& folder, const std::string& name, int code,
                              const FileStamp& stamp)
{
    const std::string claims = ClaimsFolder(folder);
    const std::string marker = claims + "/" + name + ".failed";
    const std::string text = "code=" + std::to_string(code) + "\ntime=" + UtcNow() +
                             "\nsize=" + std::to_string(stamp.size) + "\nmtime=" + std::to_string(stamp.mtimeNs) +
                             "\n";
    ReplacingFile file(marker, ".vellox-failed-XXXXXX");
    const bool ok = file.Open() && file.Write(text) && file.Commit(0644);
    Release(folder, name);
    return ok;
}

bool FolderClaims::FailedBefore(const std::string& folder, const std::string& name, const FileStamp& stamp)
{
    std::string text;
    if (!ReadSmallFile((folder.size() > 1 && folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder) +
                           "/" + FolderName + "/" + name + ".failed",
                       text))
        return false;
    // Compared as decimal text, so a missing field, being empty, cannot match a number and the
    // marker does not apply. A change in either size or time makes the file eligible again.
    return Field(text, "size") == std::to_string(stamp.size) && Field(text, "mtime") == std::to_string(stamp.mtimeNs);
}
