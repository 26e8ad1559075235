#pragma once
#include <wx/string.h>

#include "config/PrintSetup.h"

class UserInterface;

// How the load checks the directory-monitor settings.
enum class MonitorCheck {
    Interactive,  // when PrintIncoming is set: problems logged, shown once by ui, monitoring disabled
    None,         // not at all: the unattended monitor checks them itself (CheckUnattendedMonitor)
};

// Fills every stored field of setup from the file (defaults for missing keys), then checks the
// directory-monitor settings as check says. Writes nothing. Always true.
bool LoadConfiguration(PrintSetup& setup, const wxString& path, UserInterface& ui,
                       MonitorCheck check = MonitorCheck::Interactive);

// The settings of an installed program: the system file's values over the defaults, then the
// user's file over them key by key (either file may be missing). Afterwards as LoadConfiguration;
// setup.SystemConfigFilePath names the system file, so that saving to the user's file writes
// only what differs from it. LoadConfiguration is this with no system file.
bool LoadLayeredConfiguration(PrintSetup& setup, const wxString& systemPath, const wxString& userPath,
                              UserInterface& ui,
                              MonitorCheck check = MonitorCheck::Interactive);

// Writes into the user's file the keys whose value differs from the system file's (a key the
// system file lacks has its default there; every key when there is no system file) and removes
// from it the groups that now equal the system file's; creates the user's folder. False when the
// first write fails.
bool SaveUserConfiguration(const PrintSetup& setup, const wxString& systemPath, const wxString& userPath,
                           UserInterface& ui);

// Writes every stored field (or, when setup.SystemConfigFilePath is set and path is the setup's
// own file, as SaveUserConfiguration); false when the first write fails (later failures are shown
// but do not stop the save); ui shows the failures.
bool SaveConfiguration(const PrintSetup& setup, const wxString& path, UserInterface& ui);

// The copies check of the load: a whole base-10 number (leading white space and a sign allowed,
// nothing after the digits, within 32 bits), else "1".
wxString CheckedCopies(const wxString& text);
