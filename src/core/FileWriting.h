#pragma once
#include <sys/types.h>

#include <cstddef>
#include <string>

// Writes all of data to fd, going on after interruptions by signals; false on any other failure
// (errno tells which).
bool WriteAll(int fd, const char* data, size_t size);

// A file that replaces its target only once it is complete: the bytes go to a new temporary file
// in the target's folder, which Commit gives the target's name (an atomic rename), so a failed or
// abandoned write leaves an older target as it was. Destroyed without a successful Commit, it
// removes the temporary file.
class ReplacingFile {
public:
    // tempName: the temporary file's name in the target's folder, ending in "XXXXXX"; empty: the
    // target's name followed by ".XXXXXX".
    explicit ReplacingFile(std::string target, const std::string& tempName = std::string());
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Creates the temporary file; false when that is not possible.
    bool Open();
    int fd() const { return fd_; }

    bool Write(const char* data, size_t size) { return WriteAll(fd_, data, size); }
    bool Write(const std::string& bytes) { return Write(bytes.data(), bytes.size()); }

    // Flushes the file to the disk, sets its permission bits to mode, closes it and renames it over
    // the target. false (and the target untouched) when any of that fails.
    bool Commit(mode_t mode);

private:
    std::string target_;
    std::string temp_;
    int fd_ = -1;  // open from Open until Commit; the temporary file exists while it is
};
