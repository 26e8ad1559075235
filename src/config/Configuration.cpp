#include "config/Configuration.h"

#include <wx/translation.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "config/IniFile.h"
#include "config/SettingsTable.h"
#include "core/ErrorCodes.h"
#include "core/ErrorLog.h"
#include "core/FileNames.h"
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

bool LoadConfiguration(PrintSetup& s, const wxString& path, UserInterface& ui)
{
    IniFile ini(path, ui);
    for (const Setting& setting : Settings()) {
        wxString text;
        ini.ReadValue(setting.key, setting.defaultText, text);
        setting.Set(s, text);
    }
    s.NumCopies = CheckedCopies(s.NumCopies);
    s.ShowFileListErrors = s.ShowFileListErrors && s.VisiblePList;
    if (s.PrintIncoming)
        ValidateDirectoryMonitor(s, ui);
    return true;
}

bool SaveConfiguration(const PrintSetup& s, const wxString& path, UserInterface& ui)
{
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
