/*
 * Turns document names, "file:" URLs and environment settings into file-system paths, and asks the
 * file system about them. Paths pass through FileNameBytes before they reach stat or mkdtemp, so
 * names that are not UTF-8 still find their files. For a URL, control runs from IsLoadableName
 * through FileUrlToPath and PercentDecode to RegularFileExists. An empty string carries failure
 * along that path, and StatPath answers it with false.
 */
#include "core/FileNames.h"

#include <cstdlib>
#include <sys/stat.h>

#include <wx/utils.h>
#include "core/FileNameBytes.h"
#include "core/PrivateFolders.h"

bool HasSuffixNoCase(const wxString& name, const wxString& suffix)
{
    if (suffix.length() > name.length())
        return false;
    return name.Right(suffix.length()).CmpNoCase(suffix) == 0;
}

namespace {
int HexValue(wxUniChar c)
{
    if (c >= '0' && c <= '9') return int(c.GetValue() - '0');
    if (c >= 'a' && c <= 'f') return int(c.GetValue() - 'a' + 10);
    if (c >= 'A' && c <= 'F') return int(c.GetValue() - 'A' + 10);
    return -1;
}

bool StatPath(const wxString& path, struct stat& st)
{
    if (path.empty())
        return false;
    return ::stat(FileNameBytes(path).c_str(), &st) == 0;
}
}  // namespace

wxString WithSlash(const wxString& dir)
{
    return dir.empty() || dir.EndsWith("/") ? dir : dir + "/";
}

wxString JoinPath(const wxString& dir, const wxString& name)
{
    return WithSlash(dir) + name;
}

bool PercentDecode(const wxString& text, wxString& decoded)
{
    std::string bytes;
    const std::string raw = FileNameBytes(text);
    const char* s = raw.c_str();
    for (size_t i = 0; s[i]; ++i) {
        if (s[i] == '%' && s[i + 1] && s[i + 2]) {
            // The test above keeps both reads before the terminator. "%41" gives 4 and 1, so byte
            // 65 ("A"); "%2G" gives -1 for the second digit, so "%" is copied and "2G" follows as
            // ordinary text.
            const int hi = HexValue(wxUniChar(s[i + 1])), lo = HexValue(wxUniChar(s[i + 2]));
            if (hi >= 0 && lo >= 0) {
                bytes.push_back(char(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        bytes.push_back(s[i]);
    }
    // A "%00" would end the path early in C calls such as stat, so another file could be meant.
    // decoded is left untouched here.
    if (bytes.find('\0') != std::string::npos)
        return false;
    decoded = FileNameFromBytes(bytes);  // bytes that are not UTF-8 are kept as they are
    return true;
}

wxString FileUrlToPath(const wxString& url)
{
    if (url.length() < 5 || url.Left(5).CmpNoCase("file:") != 0)
        return wxString();
    wxString rest = url.Mid(5);
    if (rest.StartsWith("//")) {
        rest = rest.Mid(2);
        // Authority: empty or "localhost".
        size_t slash = rest.find('/');
        wxString host = slash == wxString::npos ? rest : rest.Left(slash);
        if (!host.empty() && host.CmpNoCase("localhost") != 0)
            return wxString();
        rest = slash == wxString::npos ? wxString() : rest.Mid(slash);
    }
    // Drop a query or fragment, then decode %XX sequences as UTF-8 bytes.
    size_t cut = rest.find_first_of("?#");
    // Cutting comes before decoding so that an escaped mark stays in the name: "/a%23b?x" becomes
    // "/a%23b", then "/a#b".
    if (cut != wxString::npos)
        rest = rest.Left(cut);
    wxString path;
    return PercentDecode(rest, path) ? path : wxString();
}

bool IsLoadableName(const wxString& name)
{
    if (name.length() >= 5 && name.Left(5).CmpNoCase("file:") == 0)
        return RegularFileExists(FileUrlToPath(name));
    return true;
}

bool DirectoryExists(const wxString& path)
{
    wxString p = path;
    while (p.length() > 1 && p.EndsWith("/"))
        p.RemoveLast();
    struct stat st;
    return StatPath(p, st) && S_ISDIR(st.st_mode);
}

bool RegularFileExists(const wxString& path)
{
    struct stat st;
    // stat follows symbolic links, so a link to a folder is refused, while devices and pipes pass.
    return StatPath(path, st) && !S_ISDIR(st.st_mode);
}

wxString TemporaryDirectory()
{
    for (const char* name : {"TMPDIR", "TMP", "TEMP"}) {
        const char* v = getenv(name);
        if (v && *v)
            return FileNameFromBytes(v);
    }
    return "/tmp";
}

wxString MakePrivateFolder(const wxString& prefix)
{
    wxString base = TemporaryDirectory();
    if (base.empty() || base.Last() != '/')
        base += '/';
    // mkdtemp overwrites the X's in place, so after success templ holds the real folder name that
    // is registered and returned.
    std::string templ = FileNameBytes(base + prefix + "XXXXXX");
    if (!mkdtemp(templ.data()))
        return wxString();
    PrivateFolders::Add(templ);
    return FileNameFromBytes(templ);
}

wxString AbsolutePath(const wxString& path)
{
    if (path.empty() || path.StartsWith("/"))
        return path;
    wxString cwd = wxGetCwd();
    if (!cwd.EndsWith("/"))
        cwd += "/";
    // One leading "./" is dropped and nothing else is normalised: in "/w", "./a" gives "/w/a" but
    // "../a" gives "/w/../a".
    return cwd + (path.StartsWith("./") ? path.Mid(2) : path);
}
