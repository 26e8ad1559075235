#include "config/MonitorCheck.h"

#include "core/ErrorCodes.h"
#include "core/FileNames.h"

std::vector<MonitorProblem> CheckUnattendedMonitor(PrintSetup& s)
{
    std::vector<MonitorProblem> problems;
    s.PrintIncoming = true;
    s.MonitorDirCount = 0;
    s.MonitorDirIndex = 1;
    const wxString dirs[4] = {s.DirMonitor, s.DirMonitor2, s.DirMonitor3, s.DirMonitor4};
    wxString packed[4];
    for (const wxString& dir : dirs)
        if (!dir.empty())
            packed[s.MonitorDirCount++] = dir;
    for (int i = 0; i < 4; ++i)
        *s.MonitorDirectory(i + 1) = packed[i];
    if (s.MonitorDirCount == 0)
        problems.push_back({ErrMonitorDirectories, ErrorText(ErrMonitorDirectories)});
    if (s.MovePrinted && !DirectoryExists(s.DirMove))
        problems.push_back({ErrMoveDirectory, ErrorText(ErrMoveDirectory)});
    if (s.DirExt.empty())
        problems.push_back({ErrMonitorExtensions, ErrorText(ErrMonitorExtensions)});
    return problems;
}
