#pragma once
#include <string>

#include <sys/types.h>

// What a hot-folder file looked like at one look: enough to tell that it changed.
struct FileStamp {
    long long size = -1;
    long long mtimeNs = 0;
    long long ctimeNs = 0;
    dev_t device = 0;
    ino_t inode = 0;

    // The same file with the same contents as far as the file system tells.
    bool operator==(const FileStamp& o) const
    {
        return size == o.size && mtimeNs == o.mtimeNs && ctimeNs == o.ctimeNs &&
               device == o.device && inode == o.inode;
    }
    bool operator!=(const FileStamp& o) const { return !(*this == o); }
};

// What a directory entry of a hot folder is, looked at without following a symbolic link.
enum class HotEntryKind { Missing, Regular, SymbolicLink, Other };

// lstat()s path: its kind, and for a regular file its stamp.
HotEntryKind LookAtEntry(const std::string& path, FileStamp& stamp);

// The path with symbolic links and "." and ".." resolved. A path whose last part does not exist
// resolves its folder and keeps the last name; empty when the folder cannot be resolved either.
std::string ResolvedPath(const std::string& path);

// True when path (resolved) is folder (resolved) or lies below it.
bool IsInsideFolder(const std::string& folder, const std::string& path);
