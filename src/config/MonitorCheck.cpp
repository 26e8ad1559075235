/*
 * Gathers the settings problems that end an unattended monitor run and leaves reporting them to
 * the caller. The record passed in stays changed, with its directories packed and PrintIncoming
 * on.
 */
#include "config/MonitorCheck.h"

#include "core/ErrorCodes.h"
#include "core/FileNames.h"

std::vector<MonitorProblem> CheckUnattendedMonitor(PrintSetup& s)
{
    std::vector<MonitorProblem> problems;
    s.PrintIncoming = true;
    // Has to come before the test below, because it sets MonitorDirCount.
    s.PackMonitorDirectories();
    if (s.MonitorDirCount == 0)
        problems.push_back({ErrMonitorDirectories, ErrorText(ErrMonitorDirectories)});
    if (s.MovePrinted && !DirectoryExists(s.DirMove))
        problems.push_back({ErrMoveDirectory, ErrorText(ErrMoveDirectory)});
    if (s.DirExt.empty())
        problems.push_back({ErrMonitorExtensions, ErrorText(ErrMonitorExtensions)});
    return problems;
}
