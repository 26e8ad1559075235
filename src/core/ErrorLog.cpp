#include "core/ErrorLog.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/FileNames.h"
#include "core/TextFile.h"

namespace {

wxString g_programDirectory;
bool g_echo = false;

const char* const kLogName = "errorlog.txt";
const size_t kMaxLines = 3000;
const size_t kTrimLines = 100;

bool IsWritableDirectory(const wxString& dir)
{
    const wxString d = dir.empty() ? wxString(".") : dir;
    return ::access(d.utf8_str().data(), W_OK | X_OK) == 0;
}

// $XDG_STATE_HOME/vellox/, default ~/.local/state/vellox/.
wxString FallbackDirectory()
{
    wxString base;
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/')
        base = wxString::FromUTF8(state);
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = wxString::FromUTF8(home) + "/.local/state";
    else
        return wxString();
    return WithSlash(base) + "vellox/";
}

void MakeDirectories(const wxString& dir)
{
    std::string path = dir.utf8_str().data();
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos == path.size() || path[pos] == '/')
            ::mkdir(path.substr(0, pos).c_str(), 0700);
    }
}

// The directory holding the log: the program directory, unless neither it nor an existing log
// in it can be written.
wxString LogDirectory()
{
    const wxString dir = WithSlash(g_programDirectory);
    const wxString log = dir + kLogName;
    if (::access(log.utf8_str().data(), F_OK) == 0) {
        if (::access(log.utf8_str().data(), W_OK) == 0 && IsWritableDirectory(dir))
            return dir;
    } else if (IsWritableDirectory(dir)) {
        return dir;
    }
    const wxString fallback = FallbackDirectory();
    return fallback.empty() ? dir : fallback;
}

}  // namespace

void ErrorLog::SetProgramDirectory(const wxString& dir) { g_programDirectory = dir; }

wxString ErrorLog::Path() { return LogDirectory() + kLogName; }

wxString ErrorLog::Timestamp()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[64];
    // The default locale's "%x-%X": month/day/two-digit year, 24-hour time.
    std::strftime(buf, sizeof buf, "%m/%d/%y-%H:%M:%S", &local);
    return wxString::FromAscii(buf);
}

void ErrorLog::SetEchoToStandardError(bool echo) { g_echo = echo; }
bool ErrorLog::EchoesToStandardError() { return g_echo; }

void ErrorLog::Append(const wxString& message, int code)
{
    if (g_echo) {
        wxString oneLine(message);
        oneLine.Replace("\r", " ");
        oneLine.Replace("\n", " ");
        oneLine.Trim();
        std::fprintf(stderr, "vellox: %s\n", oneLine.utf8_str().data());
        std::fflush(stderr);
    }
    const wxString dir = LogDirectory();
    if (dir != WithSlash(g_programDirectory))
        MakeDirectories(dir);
    const wxString path = dir + kLogName;

    // Concurrent runs serialise their read-trim-write on a lock file beside the log; the log
    // itself is replaced by rename and so cannot carry the lock.
    const wxString lockPath = dir + "." + kLogName + ".lock";
    int lockFd = ::open(lockPath.utf8_str().data(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (lockFd >= 0) {
        while (::flock(lockFd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }

    std::vector<TextLine> lines;
    TextReadResult read = ReadTextLines(path, lines);
    if (read == TextReadResult::Missing) {
        int fd = ::open(path.utf8_str().data(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            ::close(fd);
        read = ReadTextLines(path, lines);
    }
    if (read == TextReadResult::Ok) {
        if (lines.size() > kMaxLines)
            lines.erase(lines.begin(), lines.begin() + kTrimLines);
        if (!lines.empty() && lines.back().eol == TextLine::None)
            lines.back().eol = TextLine::CrLf;
        wxString line;
        line << "#" << code << "  " << Timestamp() << "  " << message;
        lines.push_back({line, TextLine::CrLf});
        WriteTextLines(path, lines);
    }

    if (lockFd >= 0) {
        ::flock(lockFd, LOCK_UN);
        ::close(lockFd);
    }
}
