#pragma once
#include <vector>

#include <wx/string.h>

#include "config/PrintSetup.h"

// A problem of the directory-monitor settings that ends an unattended monitor run.
struct MonitorProblem {
    int code;       // ErrMonitorDirectories, ErrMoveDirectory or ErrMonitorExtensions
    wxString text;  // the error table's text for it
};

// The check of an unattended monitor run (vellox --monitor). Packs the non-empty DirMonitor
// entries to the front and counts them (MonitorDirCount, MonitorDirIndex 1) and sets
// PrintIncoming: the mode itself says "monitor". Nothing is disabled and nothing shown; the
// problems come back in this order, each ending the run with its code:
//   no monitored directory named at all            ErrMonitorDirectories (19)
//   MovePrinted with a DirMove that does not exist ErrMoveDirectory (20)
//   an empty DirExt                                ErrMonitorExtensions (21)
// A named directory that does not exist (yet) is no problem here: the monitor logs it once and
// looks for it again at every look.
std::vector<MonitorProblem> CheckUnattendedMonitor(PrintSetup& setup);
