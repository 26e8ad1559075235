#pragma once
#include <wx/string.h>

// Where the configuration lives when the command line names no file.
struct ConfigFiles {
    wxString path;        // the file read last and saved to
    wxString systemPath;  // non-empty: path is the user's own file, read over this system file
};

// The file beside the program ("vellox.ini" next to "vellox") when it exists, or when the program
// is not installed under /usr and its folder can be written (a build tree, a private copy).
// Otherwise the system's SYSCONFDIR/vellox.ini (SYSCONFDIR is $VELLOX_SYSCONFDIR, default
// /etc/vellox) with the user's $XDG_CONFIG_HOME/vellox/vellox.ini (default ~/.config/vellox/)
// over it.
ConfigFiles DefaultConfigFiles(const wxString& executablePath);
