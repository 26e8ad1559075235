#pragma once
// A file in a private temporary folder holding the input of one fuzz run, for the readers that
// take a path; removed with its folder at exit.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <unistd.h>

class FuzzFile {
public:
    explicit FuzzFile(const char* name)
    {
        const char* base = std::getenv("TMPDIR");
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/vellox-fuzz-XXXXXX";
        if (::mkdtemp(tmpl.data()))
            dir_ = tmpl;
        path_ = dir_ + "/" + name;
    }
    ~FuzzFile()
    {
        ::unlink(path_.c_str());
        ::rmdir(dir_.c_str());
    }
    const std::string& dir() const { return dir_; }
    const std::string& path() const { return path_; }

    void Write(const uint8_t* data, size_t size) const
    {
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            std::abort();
        while (size > 0) {
            const ssize_t put = ::write(fd, data, size);
            if (put <= 0)
                std::abort();
            data += put;
            size -= size_t(put);
        }
        ::close(fd);
    }

private:
    std::string dir_, path_;
};
