#pragma once
#include <set>
#include <utility>

#include <sys/types.h>

// The files that processes of this user hold open for writing, as /proc shows them. Processes
// of other users (and writers on other machines) cannot be seen: their /proc/PID/fd is closed
// to us.
class ProcWriters {
public:
    using FileId = std::pair<dev_t, ino_t>;

    // Looks through /proc/*/fd of every process we may read, except our own, for the candidates;
    // returns those that some process holds open for writing (O_WRONLY or O_RDWR).
    static std::set<FileId> OpenForWriting(const std::set<FileId>& candidates);
};
