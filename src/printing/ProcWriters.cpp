/*
 * Scans /proc for the given files that some other process has open for writing. Each all-digit
 * entry is a process, whose descriptors are matched to the candidates by device and inode; only a
 * match costs a read of its fdinfo for the access mode. What cannot be opened or read is skipped,
 * so an empty result means no writer was seen, not that there is none.
 */
#include "printing/ProcWriters.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool AllDigits(const char* s)
{
    if (!*s)
        return false;
    for (; *s; ++s)
        if (!std::isdigit((unsigned char)*s))
            return false;
    return true;
}

// The open flags of one descriptor ("flags:\t0100001" in /proc/PID/fdinfo/FD); -1 when unknown.
long DescriptorFlags(const std::string& fdinfo)
{
    FILE* f = std::fopen(fdinfo.c_str(), "re");
    if (!f)
        return -1;
    char line[256];
    long flags = -1;
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, "flags:", 6) == 0) {
            flags = std::strtol(line + 6, nullptr, 8);
            break;
        }
    }
    std::fclose(f);
    return flags;
}

}  // namespace

std::set<ProcWriters::FileId> ProcWriters::OpenForWriting(const std::set<FileId>& candidates)
{
    std::set<FileId> found;
    if (candidates.empty())
        return found;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return found;
    const std::string self = std::to_string(::getpid());
    while (const struct dirent* p = ::readdir(proc)) {
        if (!AllDigits(p->d_name) || self == p->d_name)
            continue;
        const std::string base = std::string("/proc/") + p->d_name;
        DIR* fds = ::opendir((base + "/fd").c_str());
        if (!fds)
            continue;  // gone, or another user's
        while (const struct dirent* f = ::readdir(fds)) {
            if (!AllDigits(f->d_name))
                continue;
            struct stat st;
            // stat follows the descriptor's link to the open file itself; pipes, sockets and
            // devices drop out here.
            if (::stat((base + "/fd/" + f->d_name).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
                continue;
            const FileId id{st.st_dev, st.st_ino};
            if (!candidates.count(id) || found.count(id))
                continue;
            const long flags = DescriptorFlags(base + "/fdinfo/" + f->d_name);
            // 0100001 & O_ACCMODE leaves 1, O_WRONLY, so that file counts. The test for -1 is
            // needed because its bits would pass the mask as well.
            if (flags >= 0 && (flags & O_ACCMODE) != O_RDONLY)
                found.insert(id);
        }
        ::closedir(fds);
        if (found.size() == candidates.size())
            break;
    }
    ::closedir(proc);
    return found;
}
