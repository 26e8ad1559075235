#pragma once
#include <functional>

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
    // Appends "#<code>  <date>-<time>  <message>\r\n" (see FormatLine). Before that the oldest
    // lines are removed: 100 of them when the log holds more than 3000, and as many as it takes
    // to keep the log within 1 MiB. Failures are not reported.
    static void Append(const wxString& message, int code);
    // Appends the line as Append does, without the echo to standard error (a line whose echo
    // was given elsewhere, by a resident engine that ran the job).
    static void Write(const wxString& message, int code);
    // A run whose lines are written by another process (a job run for a caller): Append still
    // echoes, then hands the line to the sink instead of writing it. An empty sink writes again.
    static void SetSink(std::function<void(const wxString& message, int code)> sink);
    // In a run nobody watches (a silent run), every appended line's message also goes to
    // standard error as one line "vellox: MESSAGE", so that a caller sees why the run failed.
    static void SetEchoToStandardError(bool echo);
    static bool EchoesToStandardError();
    // The text of one line: the message with its control characters and the raw bytes of file
    // names escaped (a name holding a line end cannot start a line of its own), cut with "…" to
    // at most 4 KiB of UTF-8.
    static wxString FormatLine(int code, const wxString& timestamp, const wxString& message);
    static constexpr size_t kMaxLineBytes = 4096;
    // The date and time part of a line, "%x-%X" of the local time (MM/DD/YY-HH:MM:SS).
    static wxString Timestamp();
};
