#include "core/ErrorLog.h"

#include <algorithm>
#include <cstdio>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/FileNameBytes.h"
#include "core/FileNames.h"
#include "core/TextFile.h"

namespace {

wxString g_programDirectory;
bool g_echo = false;
std::function<void(const wxString&, int)> g_sink;

const char* const kLogName = "errorlog.txt";
const size_t kMaxLines = 3000;
const size_t kTrimLines = 100;
const size_t kMaxBytes = 1024 * 1024;

size_t ByteLength(const TextLine& line)
{
    static const size_t eolBytes[] = {0, 2, 1, 1};
    return line.text.utf8_str().length() + eolBytes[line.eol];
}

bool IsWritableDirectory(const wxString& dir)
{
    const wxString d = dir.empty() ? wxString(".") : dir;
    return ::access(FileNameBytes(d).c_str(), W_OK | X_OK) == 0;
}

// $XDG_STATE_HOME/vellox/, default ~/.local/state/vellox/.
wxString FallbackDirectory()
{
    wxString base;
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/')
        base = FileNameFromBytes(state);
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = FileNameFromBytes(home) + "/.local/state";
    else
        return wxString();
    return WithSlash(base) + "vellox/";
}

void MakeDirectories(const wxString& dir)
{
    std::string path = FileNameBytes(dir);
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
    if (::access(FileNameBytes(log).c_str(), F_OK) == 0) {
        if (::access(FileNameBytes(log).c_str(), W_OK) == 0 && IsWritableDirectory(dir))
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

wxString ErrorLog::FormatLine(int code, const wxString& timestamp, const wxString& message)
{
    wxString line;
    line << "#" << code << "  " << timestamp << "  ";
    // Escaped character by character, so that a cut never splits an escape.
    const wxString ellipsis = wxString::FromUTF8("\xE2\x80\xA6");
    const size_t room = kMaxLineBytes - 3;  // the ellipsis is 3 bytes of UTF-8
    size_t bytes = line.utf8_str().length();
    size_t keep = line.length();  // where the cut goes when one has to come
    line.reserve(line.length() + std::min(message.length(), kMaxLineBytes));
    for (wxUniChar c : message) {
        const wxUint32 cp = c.GetValue();
        wxString escaped;
        size_t pieceBytes;
        if (cp >= 0x20 && cp != 0x7F && !(cp >= 0x80 && cp < 0xA0) && cp != 0x2028 && cp != 0x2029 &&
            !IsRawByteCodePoint(c))
            pieceBytes = cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
        else {
            escaped = EscapedForDisplay(wxString(c));
            pieceBytes = escaped.length();  // ASCII
        }
        if (bytes + pieceBytes > kMaxLineBytes)
            return line.Left(keep) + ellipsis;
        if (escaped.empty())
            line += c;
        else
            line += escaped;
        bytes += pieceBytes;
        if (bytes <= room)
            keep = line.length();
    }
    return line;
}

void ErrorLog::Append(const wxString& message, int code)
{
    if (g_echo) {
        // Escaped as in the log, so that a name holding a line end stays on its line.
        wxString oneLine = EscapedForDisplay(message);
        oneLine.Trim();
        std::fprintf(stderr, "vellox: %s\n", oneLine.utf8_str().data());
        std::fflush(stderr);
    }
    if (g_sink)
        g_sink(message, code);
    else
        Write(message, code);
}

void ErrorLog::SetSink(std::function<void(const wxString& message, int code)> sink) { g_sink = std::move(sink); }

void ErrorLog::Write(const wxString& message, int code)
{
    const wxString dir = LogDirectory();
    if (dir != WithSlash(g_programDirectory))
        MakeDirectories(dir);
    const wxString path = dir + kLogName;

    // Concurrent runs serialise their read-trim-write on a lock file beside the log; the log
    // itself is replaced by rename and so cannot carry the lock.
    const wxString lockPath = dir + "." + kLogName + ".lock";
    int lockFd = ::open(FileNameBytes(lockPath).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (lockFd >= 0) {
        while (::flock(lockFd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }

    std::vector<TextLine> lines;
    TextReadResult read = ReadTextLines(path, lines);
    if (read == TextReadResult::Missing) {
        int fd = ::open(FileNameBytes(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            ::close(fd);
        read = ReadTextLines(path, lines);
    }
    if (read == TextReadResult::Ok) {
        if (lines.size() > kMaxLines)
            lines.erase(lines.begin(), lines.begin() + kTrimLines);
        if (!lines.empty() && lines.back().eol == TextLine::None)
            lines.back().eol = TextLine::CrLf;
        const TextLine line{FormatLine(code, Timestamp(), message), TextLine::CrLf};
        // The oldest lines go until the new one fits in the size limit as well.
        size_t total = ByteLength(line);
        for (const TextLine& l : lines)
            total += ByteLength(l);
        size_t drop = 0;
        while (total > kMaxBytes && drop < lines.size())
            total -= ByteLength(lines[drop++]);
        lines.erase(lines.begin(), lines.begin() + drop);
        lines.push_back(line);
        WriteTextLines(path, lines);
    }

    if (lockFd >= 0) {
        ::flock(lockFd, LOCK_UN);
        ::close(lockFd);
    }
}
