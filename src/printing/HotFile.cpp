/*
 * Looks at files without following links and answers questions about where a path really lies.
 * LookAtEntry classifies an entry and stamps regular files, so two looks can be compared.
 * ResolvedPath makes a path canonical, and IsInsideFolder compares two such paths by prefix.
 */
#include "printing/HotFile.h"

#include <climits>
#include <cstdlib>

#include <sys/stat.h>

namespace {

long long Nanoseconds(const struct timespec& t) { return (long long)t.tv_sec * 1000000000LL + t.tv_nsec; }

std::string RealPath(const std::string& path)
{
    char buf[PATH_MAX];
    if (!::realpath(path.c_str(), buf))
        return std::string();
    return buf;
}

}  // namespace

HotEntryKind LookAtEntry(const std::string& path, FileStamp& stamp)
{
    struct stat st;
    // Every lstat failure, a refused folder included, counts as Missing. The stamp is written only
    // for a regular file.
    if (::lstat(path.c_str(), &st) != 0)
        return HotEntryKind::Missing;
    if (S_ISLNK(st.st_mode))
        return HotEntryKind::SymbolicLink;
    if (!S_ISREG(st.st_mode))
        return HotEntryKind::Other;
    stamp.size = st.st_size;
    stamp.mtimeNs = Nanoseconds(st.st_mtim);
    stamp.ctimeNs = Nanoseconds(st.st_ctim);
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    return HotEntryKind::Regular;
}

std::string ResolvedPath(const std::string& path)
{
    if (path.empty())
        return std::string();
    std::string real = RealPath(path);
    if (!real.empty())
        return real;
    // A name that does not exist (yet): resolve its folder, keep the name unless it is a dot name.
    const size_t slash = path.find_last_of('/');
    // "b.pdf" gives the folder ".", "/b.pdf" gives "/", and "/a/b.pdf" gives "/a".
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty() || name == "." || name == "..")
        return std::string();
    real = RealPath(folder);
    if (real.empty())
        return std::string();
    return real == "/" ? "/" + name : real + "/" + name;
}

bool IsInsideFolder(const std::string& folder, const std::string& path)
{
    const std::string base = ResolvedPath(folder);
    const std::string target = ResolvedPath(path);
    if (base.empty() || target.empty())
        return false;
    // The root needs its own case: the prefix below would be "//", which no resolved path starts
    // with.
    if (base == "/")
        return true;
    // The added slash keeps siblings out: with base "/hot", "/hot/x" matches but "/hot2/x" does
    // not.
    return target == base || target.compare(0, base.size() + 1, base + "/") == 0;
}
