/*
 * Writes a file under a temporary name and moves it over its target once complete. The calls run
 * Open, Write, Commit. They share fd_, which also serves as the state: while it is 0 or more, the
 * destructor still has a file to close and delete.
 */
#include "core/FileWriting.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t put = ::write(fd, data, size);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        data += put;
        size -= size_t(put);
    }
    return true;
}

ReplacingFile::ReplacingFile(std::string target, const std::string& tempName)
    : target_(std::move(target))
{
    if (tempName.empty()) {
        temp_ = target_ + ".XXXXXX";
    } else {
        const size_t slash = target_.rfind('/');
        // "/a/b.pdf" with "tXXXXXX" gives "/a/tXXXXXX"; sharing the folder matters because rename
        // cannot cross file systems.
        temp_ = (slash == std::string::npos ? std::string() : target_.substr(0, slash + 1)) + tempName;
    }
}

ReplacingFile::~ReplacingFile()
{
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(temp_.c_str());
    }
}

bool ReplacingFile::Open()
{
    std::vector<char> name(temp_.begin(), temp_.end());
    name.push_back('\0');
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0)
        return false;
    temp_.assign(name.data());
    return true;
}

bool ReplacingFile::Commit(mode_t mode)
{
    if (fd_ < 0)
        return false;
    bool ok = ::fsync(fd_) == 0;
    (void)::fchmod(fd_, mode);
    if (::close(fd_) != 0)
        ok = false;
    // Cleared even after a failed close, so the destructor cannot close a number that may since
    // belong to another file.
    fd_ = -1;
    if (ok)
        ok = ::rename(temp_.c_str(), target_.c_str()) == 0;
    if (!ok)
        ::unlink(temp_.c_str());
    return ok;
}
