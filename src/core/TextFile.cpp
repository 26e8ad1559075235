/*
 * Reads text files into lines that remember their own line ends, and writes such lines back.
 * ReadTextLines chains the steps: ReadFileBytes loads everything, DecodeText picks an encoding
 * from the leading bytes, and SplitLines cuts the result. Decoding is strict, so one malformed
 * sequence rejects the whole file rather than being replaced. WriteTextLines joins the lines as
 * UTF-8 and hands them to ReplacingFile.
 */
#include "core/TextFile.h"

#include "core/FileNameBytes.h"
#include "core/FileWriting.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/strconv.h>

namespace {

// Appends the code point, refusing surrogates and values beyond Unicode.
bool AppendCodePoint(wxString& out, uint32_t cp)
{
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return false;
    out += wxUniChar(cp);
    return true;
}

// Builds each code point from the lead byte's payload plus six bits per continuation byte. E2 82
// AC starts with 2, becomes 0x82, then 0x20AC. On failure out keeps what was decoded so far, so
// callers must not use it.
bool DecodeUtf8(const unsigned char* p, size_t n, wxString& out)
{
    out.clear();
    out.reserve(n);
    size_t i = 0;
    while (i < n) {
        unsigned char c = p[i];
        if (c < 0x80) {
            out += wxUniChar(c);
            ++i;
            continue;
        }
        int len;
        uint32_t cp;
        if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; }
        else return false;
        // A sequence cut off by the end of the data is refused before its missing bytes are read.
        if (i + len > n)
            return false;
        for (int k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Overlong forms are invalid.
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000))
            return false;
        if (!AppendCodePoint(out, cp))
            return false;
        i += len;
    }
    return true;
}

bool DecodeUtf16(const unsigned char* p, size_t n, bool bigEndian, wxString& out)
{
    if (n % 2)
        return false;
    out.clear();
    out.reserve(n / 2);
    auto unit = [&](size_t i) -> uint32_t {
        return bigEndian ? (uint32_t(p[i]) << 8 | p[i + 1]) : (uint32_t(p[i + 1]) << 8 | p[i]);
    };
    for (size_t i = 0; i < n; i += 2) {
        uint32_t u = unit(i);
        // A high surrogate must be followed by a low one. D83D DE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600. A low surrogate on its own reaches AppendCodePoint, which refuses it.
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 2 >= n)
                return false;
            uint32_t lo = unit(i + 2);
            if (lo < 0xDC00 || lo > 0xDFFF)
                return false;
            out += wxUniChar(0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
            i += 2;
        } else if (!AppendCodePoint(out, u)) {
            return false;
        }
    }
    return true;
}

bool DecodeUtf32(const unsigned char* p, size_t n, bool bigEndian, wxString& out)
{
    if (n % 4)
        return false;
    out.clear();
    out.reserve(n / 4);
    for (size_t i = 0; i < n; i += 4) {
        uint32_t cp = bigEndian
            ? (uint32_t(p[i]) << 24 | uint32_t(p[i + 1]) << 16 | uint32_t(p[i + 2]) << 8 | p[i + 3])
            : (uint32_t(p[i + 3]) << 24 | uint32_t(p[i + 2]) << 16 | uint32_t(p[i + 1]) << 8 | p[i]);
        if (!AppendCodePoint(out, cp))
            return false;
    }
    return true;
}

}  // namespace

bool ReadFileBytes(const wxString& path, std::string& bytes)
{
    bytes.clear();
    int fd = ::open(FileNameBytes(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    // Opening a directory read-only succeeds, so it has to be turned away here.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return false;
    }
    // The size is only a hint for the allocation; the loop reads until end of file, whatever the
    // size said.
    if (st.st_size > 0)
        bytes.reserve(size_t(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t got = ::read(fd, buf, sizeof buf);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return false;
        }
        if (got == 0)
            break;
        bytes.append(buf, size_t(got));
    }
    ::close(fd);
    return true;
}

bool DecodeText(const std::string& bytes, wxString& text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    // The UTF-32 mark FF FE 00 00 begins with the UTF-16 mark FF FE, so it must be tested first.
    if (n >= 4 && p[0] == 0xFF && p[1] == 0xFE && p[2] == 0 && p[3] == 0)
        return DecodeUtf32(p + 4, n - 4, false, text);
    if (n >= 4 && p[0] == 0 && p[1] == 0 && p[2] == 0xFE && p[3] == 0xFF)
        return DecodeUtf32(p + 4, n - 4, true, text);
    if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
        return DecodeUtf8(p + 3, n - 3, text);
    if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE)
        return DecodeUtf16(p + 2, n - 2, false, text);
    if (n >= 2 && p[0] == 0xFE && p[1] == 0xFF)
        return DecodeUtf16(p + 2, n - 2, true, text);
    return DecodeUtf8(p, n, text);
}

std::vector<TextLine> SplitLines(const wxString& text)
{
    std::vector<TextLine> lines;
    wxString current;
    for (auto it = text.begin(); it != text.end(); ++it) {
        wxUniChar c = *it;
        if (c == '\n') {
            lines.push_back({current, TextLine::Lf});
            current.clear();
        } else if (c == '\r') {
            // Looks one character ahead so that CR LF counts as one line end; moving it onto the
            // LF lets the loop step past both.
            auto next = it;
            ++next;
            if (next != text.end() && *next == '\n') {
                lines.push_back({current, TextLine::CrLf});
                it = next;
            } else {
                lines.push_back({current, TextLine::Cr});
            }
            current.clear();
        } else {
            current += c;
        }
    }
    // Text that ends in a line end gets no extra empty line: "a\n" gives one line, "a\nb" two, and
    // empty text none.
    if (!current.empty())
        lines.push_back({current, TextLine::None});
    return lines;
}

TextReadResult ReadTextLines(const wxString& path, std::vector<TextLine>& lines)
{
    lines.clear();
    struct stat st;
    // Any failure of stat counts as Missing, even a parent directory that may not be searched.
    if (::stat(FileNameBytes(path).c_str(), &st) != 0)
        return TextReadResult::Missing;
    std::string bytes;
    if (!ReadFileBytes(path, bytes))
        return TextReadResult::Unreadable;
    wxString text;
    if (!DecodeText(bytes, text))
        return TextReadResult::Undecodable;
    lines = SplitLines(text);
    return TextReadResult::Ok;
}

// A line with eol None runs straight into the next one, so it belongs only at the end.
bool WriteTextLines(const wxString& path, const std::vector<TextLine>& lines)
{
    std::string out;
    for (const TextLine& line : lines) {
        const wxScopedCharBuffer utf8 = line.text.utf8_str();
        out.append(utf8.data(), utf8.length());  // a NUL inside a line is kept
        switch (line.eol) {
        case TextLine::CrLf: out += "\r\n"; break;
        case TextLine::Lf: out += "\n"; break;
        case TextLine::Cr: out += "\r"; break;
        case TextLine::None: break;
        }
    }

    const std::string target = FileNameBytes(path);
    // Keep the permissions of the file being replaced; a new file gets what creating it would.
    mode_t mode;
    struct stat st;
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return false;
        // Drops the file type bits and keeps the permission, set-id and sticky bits.
        mode = st.st_mode & 07777;
    } else {
        // The mask can only be read by setting it, so it is put back at once; it is shared by the
        // whole process. A mask of 022 gives 0666 & ~022 = 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ReplacingFile file(target);
    // Stops at the first step that fails, so Commit runs only after a complete write.
    return file.Open() && file.Write(out) && file.Commit(mode);
}
