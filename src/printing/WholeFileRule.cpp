/*
 * Judges whether files in watched folders are finished, from three sources: inotify events, the
 * time a file's stamp has stayed the same, and a scan for writers. BeginLook brings the watch and
 * the per-file states up to date, then IsQuiet is asked for each candidate and HeldByWriter for
 * the one to be taken. All of them share the file states in folders_, while byWatch_ leads from an
 * event's watch descriptor back to its folder. Events are read only inside BeginLook, so nothing
 * changes between looks by itself.
 */
#include "printing/WholeFileRule.h"

#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uint32_t kEvents = IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM |
                             IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

}  // namespace

WholeFileRule::WholeFileRule(Clock clock, WriterScan writers)
    : clock_(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); })),
      writers_(std::move(writers))
{
    // Non-blocking, so that ReadEvents can drain the queue and return instead of waiting for the
    // next event.
    inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
}

WholeFileRule::~WholeFileRule()
{
    if (inotify_ >= 0)
        ::close(inotify_);
}

bool WholeFileRule::Arm(const std::string& folder, Folder& f)
{
    if (inotify_ < 0)
        return false;
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    // Same device and inode as when the watch was set: it still covers this folder. A different
    // directory under the same path needs a new watch.
    if (f.wd >= 0 && f.device == st.st_dev && f.inode == st.st_ino)
        return true;
    const int wd = ::inotify_add_watch(inotify_, folder.c_str(), kEvents);
    if (wd < 0)
        return false;
    // Events still arriving for the old watch then find no folder in ReadEvents and are dropped.
    if (f.wd >= 0 && f.wd != wd)
        byWatch_.erase(f.wd);
    f.wd = wd;
    f.device = st.st_dev;
    f.inode = st.st_ino;
    byWatch_[wd] = folder;
    return true;
}

// Drains the inotify queue and turns each event into a change of the file's state; returns when
// read has nothing more or fails.
void WholeFileRule::ReadEvents()
{
    if (inotify_ < 0)
        return;
    alignas(struct inotify_event) char buf[16384];
    for (;;) {
        const ssize_t got = ::read(inotify_, buf, sizeof buf);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return;
        for (ssize_t at = 0; at < got;) {
            const auto* ev = reinterpret_cast<const struct inotify_event*>(buf + at);
            // Records vary in length, as the name follows the header. Stepping on before the event
            // is handled lets every continue below go to the next record.
            at += ssize_t(sizeof(struct inotify_event) + ev->len);
            if (ev->mask & IN_Q_OVERFLOW) {
                // Events were lost: what was known to be written may have been closed since.
                // Fall back to the age and /proc for every file.
                for (auto& folder : folders_)
                    for (auto& file : folder.second.files)
                        file.second.writing = false;
                continue;
            }
            auto w = byWatch_.find(ev->wd);
            if (w == byWatch_.end())
                continue;
            Folder& folder = folders_[w->second];
            if (ev->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) {
                // The folder itself went away: the next look watches whatever is there then.
                if (ev->mask & IN_IGNORED) {
                    // w is not used after this, and a wd of -1 makes the next Arm add a watch even
                    // if the new folder has the same inode.
                    byWatch_.erase(w);
                    folder.wd = -1;
                }
                continue;
            }
            if (ev->len == 0 || (ev->mask & IN_ISDIR))
                continue;
            const std::string name(ev->name);
            if (ev->mask & (IN_DELETE | IN_MOVED_FROM)) {
                folder.files.erase(name);
                continue;
            }
            FileState& file = folder.files[name];
            if (ev->mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) {
                file.writing = false;
            } else if (ev->mask & IN_MODIFY) {
                file.writing = true;
                // Each further write renews this time, so WriteHold runs from the last one
                // reported.
                file.written = clock_();
            } else if (ev->mask & IN_CREATE) {
                // A new file is being written until it is closed; a hard link to a file made
                // elsewhere is complete already and gets no close.
                struct stat st;
                const std::string path = w->second + "/" + name;
                // lstat does not follow a symbolic link, so a new link is not taken for a file
                // being written; nor is a file that is already gone.
                file.writing = ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1;
                file.written = clock_();
            }
        }
    }
}

bool WholeFileRule::BeginLook(const std::string& folder)
{
    Folder& f = folders_[folder];
    // Read before Arm, so that a removed folder's IN_IGNORED has reset wd by the time Arm
    // compares; read again after it for events that came in meanwhile. The reference f stays
    // valid, since a std::map does not move its elements.
    ReadEvents();
    const bool watched = Arm(folder, f);
    ReadEvents();
    for (auto it = f.files.begin(); it != f.files.end();) {
        // Files not seen at the previous look left the folder (or were never candidates).
        if (!it->second.seen && !it->second.writing)
            it = f.files.erase(it);
        else {
            // Cleared for this look; IsQuiet sets it again for files still present, and those it
            // misses are dropped at the next look unless they are being written.
            it->second.seen = false;
            ++it;
        }
    }
    return watched;
}

bool WholeFileRule::IsQuiet(const std::string& folder, const std::string& name, const FileStamp& stamp)
{
    FileState& file = folders_[folder].files[name];
    file.seen = true;
    const auto now = clock_();
    // A new or changed stamp restarts the age. With a minimum of 2000 ms, a file first seen at 0
    // is not quiet at 1500 ms, is quiet at 2000 ms, and starts over if its size differs then.
    if (!file.known || file.stamp != stamp) {
        file.known = true;
        file.stamp = stamp;
        file.since = now;
    }
    if (file.writing && now - file.written >= WriteHold)
        file.writing = false;  // no close came: the age alone decides
    return !file.writing && now - file.since >= minAge_;
}

bool WholeFileRule::HeldByWriter(const std::string& folder, const std::string& name, const FileStamp& stamp)
{
    if (!writers_)
        return false;
    const ProcWriters::FileId id{stamp.device, stamp.inode};
    if (!writers_({id}).count(id))
        return false;
    FileState& file = folders_[folder].files[name];
    // Held at 10 s with a minimum age of 2 s, the file is not quiet again before 12 s.
    file.since = clock_();  // still held: its age counts again from its close
    return true;
}

void WholeFileRule::Forget(const std::string& folder, const std::string& name)
{
    // find rather than [], so that forgetting a file of an unknown folder adds no entry.
    auto f = folders_.find(folder);
    if (f != folders_.end())
        f->second.files.erase(name);
}
