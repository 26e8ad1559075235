#pragma once
#include <wx/string.h>

// The error log "errorlog.txt": one dated line per failure.
//
// Each append takes an exclusive lock on the log (a lock file beside it) for the whole
// read-trim-write, so concurrent runs lose no lines. The log lives in the program directory;
// when that is not writable it lives in $XDG_STATE_HOME/vellox/ (default ~/.local/state/vellox/).
class ErrorLog {
public:
    // The directory the program runs from, ending in "/". Set once at start-up.
    static void SetProgramDirectory(const wxString& dir);
    // Full path of the log in use (the program directory's, or the fallback one).
    static wxString Path();
    // Appends "#<code>  <date>-<time>  <message>\r\n". Failures are not reported.
    static void Append(const wxString& message, int code);
    // In a run nobody watches (a silent run), every appended line's message also goes to
    // standard error as one line "vellox: MESSAGE", so that a caller sees why the run failed.
    static void SetEchoToStandardError(bool echo);
    static bool EchoesToStandardError();
    // The date and time part of a line, "%x-%X" of the local time (MM/DD/YY-HH:MM:SS).
    static wxString Timestamp();
};
