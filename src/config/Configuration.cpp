#include "config/Configuration.h"

#include <wx/translation.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <set>
#include <sys/stat.h>
#include <vector>

#include "config/IniFile.h"
#include "config/SettingsTable.h"
#include "core/ErrorCodes.h"
#include "core/ErrorLog.h"
#include "core/FileNames.h"
#include "core/TextFile.h"
#include "core/UserInterface.h"

namespace {

void ValidateDirectoryMonitor(PrintSetup& s, UserInterface& ui)
{
    s.MonitorDirCount = 0;
    s.MonitorDirIndex = 1;
    wxString problem;

    wxString dirs[4] = {s.DirMonitor, s.DirMonitor2, s.DirMonitor3, s.DirMonitor4};
    wxString packed[4];
    for (const wxString& dir : dirs) {
        if (dir.empty())
            continue;
        packed[s.MonitorDirCount++] = dir;
        if (problem.empty() && !DirectoryExists(dir))
            problem = ErrorText(ErrMonitorDirectories) + "\n";
    }
    if (s.MonitorDirCount > 0) {
        for (int i = 0; i < 4; ++i)
            *s.MonitorDirectory(i + 1) = packed[i];
    } else {
        s.PrintIncoming = false;
    }
    if (!problem.empty())
        ErrorLog::Append(ErrorText(ErrMonitorDirectories), ErrMonitorDirectories);
    if (s.MovePrinted && !DirectoryExists(s.DirMove)) {
        problem += ErrorText(ErrMoveDirectory) + "\n";
        ErrorLog::Append(ErrorText(ErrMoveDirectory), ErrMoveDirectory);
    }
    if (s.DirExt.empty()) {
        problem += ErrorText(ErrMonitorExtensions);
        ErrorLog::Append(ErrorText(ErrMonitorExtensions), ErrMonitorExtensions);
    }
    if (!problem.empty()) {
        s.PrintIncoming = false;
        ui.ShowMessage(wxTRANSLATE("Directory Monitoring was disabled because:") + wxString("\n") + problem, wxTRANSLATE("Message"));
    }
}

wxString DirectoryOf(const wxString& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == wxString::npos || slash == 0 ? wxString() : path.Left(slash);
}

// Creates the folder and its parents (mode 0755 less the umask).
void MakeDirectories(const std::string& dir)
{
    for (size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
        ::mkdir(dir.substr(0, slash).c_str(), 0755);
        if (slash == std::string::npos)
            break;
    }
}

}  // namespace

wxString CheckedCopies(const wxString& text)
{
    const std::string s = text.utf8_str().data();
    if (s.empty())
        return "1";
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(s.c_str(), &end, 10);
    // strtol skips leading white space and takes a sign; it must consume digits and the whole text.
    size_t firstDigit = s.find_first_of("0123456789");
    if (errno == ERANGE || end == s.c_str() || *end != '\0' || firstDigit == std::string::npos ||
        value > INT_MAX || value < INT_MIN)
        return "1";
    return text;
}

bool LoadConfiguration(PrintSetup& s, const wxString& path, UserInterface& ui, MonitorCheck check)
{
    return LoadLayeredConfiguration(s, wxString(), path, ui, check);
}

bool LoadLayeredConfiguration(PrintSetup& s, const wxString& systemPath, const wxString& userPath, UserInterface& ui,
                              MonitorCheck check)
{
    // Each file is read once for all keys.
    const IniSnapshot system(systemPath);
    const IniSnapshot user(userPath);
    for (const Setting& setting : Settings()) {
        wxString systemText = setting.defaultText;
        if (!systemPath.empty())
            system.ReadValue(setting.key, setting.defaultText, systemText);
        wxString text;
        user.ReadValue(setting.key, systemText, text);
        setting.Set(s, text);
    }
    s.SystemConfigFilePath = systemPath;
    s.NumCopies = CheckedCopies(s.NumCopies);
    s.ShowFileListErrors = s.ShowFileListErrors && s.VisiblePList;
    if (s.PrintIncoming && check == MonitorCheck::Interactive)
        ValidateDirectoryMonitor(s, ui);
    return true;
}

bool SaveConfiguration(const PrintSetup& s, const wxString& path, UserInterface& ui)
{
    if (!s.SystemConfigFilePath.empty() && path == s.ConfigFilePath)
        return SaveUserConfiguration(s, s.SystemConfigFilePath, path, ui);
    IniFile ini(path, ui);
    bool first = true;
    for (const Setting& setting : Settings()) {
        // A file that cannot take its first group stops the save; later failures are each
        // reported by the write and the save goes on.
        if (!ini.WriteValue(setting.key, setting.Get(s)) && first)
            return false;
        first = false;
    }
    return true;
}

bool SaveUserConfiguration(const PrintSetup& s, const wxString& systemPath, const wxString& userPath,
                           UserInterface& ui)
{
    // The groups of the user's file that now say what the system file says go, so that a later
    // change of the system file reaches them; other lines stay as they are.
    // A key the system file lacks has its default there; without any system file every key is
    // the user's.
    const IniFile system(systemPath, ui);
    const bool systemExists = RegularFileExists(systemPath);
    std::vector<wxString> differing;
    std::set<wxString> same;
    for (const Setting& setting : Settings()) {
        wxString systemText;
        system.ReadValue(setting.key, setting.defaultText, systemText);
        if (systemExists && setting.Get(s) == systemText)
            same.insert(wxString("[") + setting.key + "]");
        else
            differing.push_back(setting.key);
    }

    const std::string dir = DirectoryOf(userPath).utf8_string();
    if (!dir.empty())
        MakeDirectories(dir);
    std::vector<TextLine> lines;
    if (ReadTextLines(userPath, lines) == TextReadResult::Ok) {
        std::vector<TextLine> kept;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (same.count(lines[i].text)) {
                ++i;  // its value
                if (i + 1 < lines.size() && lines[i + 1].text.empty())
                    ++i;  // the empty line after the group
                continue;
            }
            kept.push_back(lines[i]);
        }
        if (kept.size() != lines.size() && !WriteTextLines(userPath, kept)) {
            ui.ShowMessage("Can not write .ini file\n" + AbsolutePath(userPath), "File I/O error", true);
            return false;
        }
    }
    IniFile ini(userPath, ui);
    bool first = true;
    for (const wxString& key : differing) {
        const Setting* setting = FindSetting(key);
        if (!ini.WriteValue(key, setting->Get(s)) && first)
            return false;
        first = false;
    }
    return true;
}
