#pragma once
// Load-error reporting: what WebKit reports for a failed load, mapped onto the program's error
// codes, and the rule that records, logs and ends a silent run. Plain logic without GTK, so that
// it is tested without a display; wxWebControl feeds it from the engine's signals.

#include <functional>

#include <wx/string.h>

#include "core/ErrorCodes.h"
#include "core/FileNameBytes.h"

// A failure as WebKit reports it through load-failed (or a sub-resource's failed signal).
struct LoadFailure {
    wxString domain;        // g_quark_to_string of the GError domain ("g-io-error-quark", ...)
    int code = 0;           // the GError code
    wxString uri;           // the failing URI
    int redirectCount = 0;  // redirects seen during this load
};

namespace loaderrors {

// Numbers of the GLib, libsoup and WebKit error enums used below.
enum {
    GioNotFound = 1, GioNotDirectory = 4, GioFilenameTooLong = 9, GioInvalidFilename = 10,
    GioCancelled = 19, GioTimedOut = 24, GioHostNotFound = 28, GioPartialInput = 34,
    GioHostUnreachable = 37, GioNetworkUnreachable = 38, GioConnectionRefused = 39,
    GioProxyFailed = 40, GioProxyNotAllowed = 43, GioConnectionClosed = 44, GioNotConnected = 45,
    SoupTooManyRedirects = 2, SoupTooManyRestarts = 3,
    NetworkTransport = 300, NetworkUnknownProtocol = 301, NetworkCancelled = 302,
    NetworkFileDoesNotExist = 303,
    PolicyCannotShowUri = 101, PolicyInterruptedByPolicyChange = 102, PolicyRestrictedPort = 103,
    MaxRedirects = 20,
};

// The scheme of a URI ("http" for "http://x"), lower case; empty when the text has no valid
// scheme (letter, then letters, digits, "+", "-", "."; then ":").
inline wxString UriScheme(const wxString& uri)
{
    size_t i = 0;
    const size_t n = uri.length();
    if (n == 0 || !((uri[0] >= 'a' && uri[0] <= 'z') || (uri[0] >= 'A' && uri[0] <= 'Z')))
        return wxString();
    for (i = 1; i < n; ++i) {
        const wxUniChar c = uri[i];
        if (c == ':')
            return uri.Left(i).Lower();
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '+' || c == '-' || c == '.';
        if (!ok)
            return wxString();
    }
    return wxString();
}

// Schemes the engine loads itself.
inline bool IsEngineScheme(const wxString& scheme)
{
    static const char* const known[] = {"http", "https", "file", "about", "data", "blob", "ftp"};
    for (const char* k : known)
        if (scheme == k)
            return true;
    return false;
}

}  // namespace loaderrors

// The error code of a failed load; 0 when the failure is none of the program's business (a load
// stopped by the user or replaced by another one). Failures the numbered table has no code for
// give ErrTlsFailure or ErrLoadFailed.
inline int MapLoadFailure(const LoadFailure& f)
{
    using namespace loaderrors;
    const wxString& d = f.domain;
    if (d == "g-io-error-quark") {
        switch (f.code) {
        case GioNotFound:
        case GioNotDirectory:
        case GioFilenameTooLong:
            return ErrOnlineFileNotFound;
        case GioInvalidFilename:
            return ErrMalformedUrl;
        case GioCancelled:
            return ErrNone;
        case GioTimedOut:
        case GioHostUnreachable:
        case GioNetworkUnreachable:
            return ErrNetTimeout;
        case GioHostNotFound:
            return ErrUnknownHost;
        case GioPartialInput:
            return ErrNetInterrupt;
        case GioConnectionRefused:
            return ErrConnectionRefused;
        case GioProxyFailed:
        case GioProxyNotAllowed:
            return ErrProxyConnectionRefused;
        case GioConnectionClosed:
        case GioNotConnected:
            return ErrNetReset;
        default:
            return ErrLoadFailed;
        }
    }
    if (d == "g-resolver-error-quark")
        return ErrUnknownHost;
    if (d == "g-tls-error-quark")
        return ErrTlsFailure;
    if (d == "soup-session-error-quark")
        return (f.code == SoupTooManyRedirects || f.code == SoupTooManyRestarts) ? ErrRedirectLoop
                                                                                 : ErrLoadFailed;
    if (d == "WebKitNetworkError") {
        switch (f.code) {
        case NetworkCancelled:
            return ErrNone;
        case NetworkUnknownProtocol:
            return ErrUnknownProtocol;
        case NetworkFileDoesNotExist:
            return ErrOnlineFileNotFound;
        case NetworkTransport:
            return ErrNetInterrupt;
        default:
            return ErrLoadFailed;
        }
    }
    if (d == "WebKitPolicyError") {
        if (f.code == PolicyRestrictedPort)
            return ErrPortNotAllowed;
        // The document became a download: the load ends without anything failing. A run that
        // loaded it for printing still counts it as a failed job.
        if (f.code == PolicyInterruptedByPolicyChange)
            return ErrNone;
        if (f.code == PolicyCannotShowUri) {
            // The engine says the same for a scheme it does not know and for a URI it cannot
            // parse: a well-formed unknown scheme is the first, anything else the second.
            const wxString scheme = UriScheme(f.uri);
            if (!scheme.empty() && !IsEngineScheme(scheme))
                return ErrUnknownProtocol;
            return ErrMalformedUrl;
        }
        return ErrLoadFailed;
    }
    // After too many redirects the engine gives up with an error that has no domain.
    if (d.empty() && f.redirectCount >= MaxRedirects)
        return ErrRedirectLoop;
    return ErrLoadFailed;
}

// A load that finished without a failure but did not show what was asked for: the engine
// silently replaces a URI on a restricted port by "about:blank".
inline int MapFinishedLoad(const wxString& requestedUri, const wxString& finalUri)
{
    if (requestedUri.empty() || loaderrors::UriScheme(requestedUri) == "about")
        return ErrNone;
    if (finalUri.CmpNoCase("about:blank") == 0 || finalUri.empty())
        return ErrPortNotAllowed;
    return ErrNone;
}

// The listener's rule for each state change: freshCode is the code of a failure reported with
// this change (0 when none). Records it in lastErrorCode; in a silent run writes
// "<error text>: <document name>" with the code and asks for the end of the main loop, for a fresh
// failure and for a pending code below 17 stored by anyone. Returns true when it logged.
struct LoadErrorRule {
    std::function<void(const wxString& line, int code)> log;
    std::function<void()> exitMainLoop;

    bool OnStateChange(int freshCode, bool silent, const wxString& documentName, int& lastErrorCode)
    {
        int code = freshCode;
        if (code != ErrNone)
            lastErrorCode = code;
        else
            code = lastErrorCode;
        if (code == ErrNone || !silent)
            return false;
        if (freshCode == ErrNone && code >= ErrCannotOpenPrinter)
            return false;  // written by whoever stored it
        if (log)
            log(ErrorText(code) + ": " + documentName, code);
        if (exitMainLoop)
            exitMainLoop();
        return true;
    }
};

// Turns what the user typed or the command line gave into a URI: a string with a scheme of two
// letters or more is taken as it is; anything else is a path, relative to cwd unless absolute,
// turned into a "file://" URI with the characters a URI cannot hold percent-encoded.
inline wxString LoadTargetToUri(const wxString& target, const wxString& cwd)
{
    const wxString t = target;
    if (t.empty())
        return "about:blank";
    if (t[0] != '/' && loaderrors::UriScheme(t).length() >= 2)
        return t;
    wxString path = t;
    if (path[0] != '/') {
        wxString dir = cwd;
        if (dir.empty() || dir.Last() != '/')
            dir += '/';
        path = dir + path;
    }
    const std::string utf8 = FileNameBytes(path);  // the file system's bytes, UTF-8 or not
    wxString uri = "file://";
    static const char hex[] = "0123456789ABCDEF";
    for (size_t i = 0; i < utf8.length(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8.data()[i]);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '/' || c == '-' || c == '_' || c == '.' || c == '~' || c == '!' ||
                           c == '$' || c == '\'' || c == '(' || c == ')' || c == '*' || c == '+' ||
                           c == ',' || c == ';' || c == '=' || c == ':' || c == '@' || c == '&';
        if (plain) {
            uri += wxUniChar(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}
