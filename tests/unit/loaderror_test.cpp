/*
 * Checks how a failed or finished page load becomes one of the program's error codes, and what
 * then happens to that code. MapLoadFailure works from the error's domain, code, address and
 * redirect count, while MapFinishedLoad compares the address asked for with the one that was
 * loaded. LoadErrorRule takes the resulting code, updates the caller's last error and, in silent
 * runs, logs a line and leaves the main loop through callbacks. The last test covers the step
 * before all this, turning a command-line target into a URI.
 */
#include <gtest/gtest.h>

#include <vector>

#include "browser/LoadErrors.h"

TEST(MapLoadFailure, MapsWebKitFailuresByMeaning)
{
    const struct { const char* domain; int code; const char* uri; int redirects; int expected; } cases[] = {
        {"g-io-error-quark", 1, "file:///no/such.html", 0, ErrOnlineFileNotFound},
        {"g-io-error-quark", 39, "http://127.0.0.1:9/", 0, ErrConnectionRefused},
        {"g-io-error-quark", 24, "http://x/", 0, ErrNetTimeout},
        {"g-io-error-quark", 28, "http://x/", 0, ErrUnknownHost},
        {"g-io-error-quark", 34, "http://x/", 0, ErrNetInterrupt},
        {"g-io-error-quark", 44, "http://x/", 0, ErrNetReset},
        {"g-io-error-quark", 40, "http://x/", 0, ErrProxyConnectionRefused},
        {"g-io-error-quark", 14, "file:///root/secret.html", 0, ErrLoadFailed},  // unreadable file
        {"g-io-error-quark", 19, "http://x/", 0, ErrNone},                      // cancelled
        {"g-resolver-error-quark", 0, "http://no.such.host.invalid/", 0, ErrUnknownHost},
        {"g-tls-error-quark", 3, "https://self-signed/", 0, ErrTlsFailure},
        {"soup-session-error-quark", 2, "http://x/loop", 20, ErrRedirectLoop},
        {"", 0, "http://x/loop", 20, ErrRedirectLoop},
        {"", 0, "http://x/", 0, ErrLoadFailed},
        {"WebKitNetworkError", 302, "http://x/", 0, ErrNone},  // stopped
        {"WebKitNetworkError", 301, "gopher://x/", 0, ErrUnknownProtocol},
        {"WebKitNetworkError", 303, "file:///x", 0, ErrOnlineFileNotFound},
        {"WebKitPolicyError", 101, "foo://bar/", 0, ErrUnknownProtocol},
        {"WebKitPolicyError", 101, "view-source:http://x/", 0, ErrUnknownProtocol},
        {"WebKitPolicyError", 101, "http://exa mple.com/%%", 0, ErrMalformedUrl},
        {"WebKitPolicyError", 101, "://nothing", 0, ErrMalformedUrl},
        {"WebKitPolicyError", 103, "http://x:25/", 0, ErrPortNotAllowed},
        {"WebKitPolicyError", 102, "http://x/file.bin", 0, ErrNone},  // became a download
        {"some-other-quark", 7, "http://x/", 0, ErrLoadFailed},
    };
    for (const auto& c : cases) {
        LoadFailure f;
        f.domain = c.domain;
        f.code = c.code;
        f.uri = c.uri;
        f.redirectCount = c.redirects;
        EXPECT_EQ(c.expected, MapLoadFailure(f)) << c.domain << " " << c.code << " " << c.uri;
    }
}

TEST(MapFinishedLoad, ABlankPageInPlaceOfTheRequestIsARestrictedPort)
{
    // The load itself reports success here, so the swapped address is the only sign. Asking for
    // about:blank must not count as a swap, in whatever letter case it is written.
    EXPECT_EQ(ErrPortNotAllowed, MapFinishedLoad("http://127.0.0.1:6000/", "about:blank"));
    EXPECT_EQ(ErrNone, MapFinishedLoad("http://127.0.0.1:8080/", "http://127.0.0.1:8080/"));
    EXPECT_EQ(ErrNone, MapFinishedLoad("about:blank", "about:blank"));
    EXPECT_EQ(ErrNone, MapFinishedLoad("ABOUT:BLANK", "about:blank"));
}

TEST(LoadErrorRule, RecordsLogsAndEndsOnlySilentRuns)
{
    // before and after are the caller's last error around the call; fresh is the code of the load
    // that just ended.
    struct Step { int fresh; bool silent; int before; int after; bool logged; const char* line; };
    // With no fresh error, a pending code can still end the run: 2 is logged and kept, but 17 and
    // 23 are left alone. A fresh 23 is logged, so the same code is treated differently depending
    // on how it arrived.
    const Step steps[] = {
        {ErrUnknownHost, true, 0, 6, true, "Unknown Host: http://no.such/"},
        {ErrNone, true, 0, 0, false, nullptr},                 // nothing pending
        {ErrConnectionRefused, false, 0, 3, false, nullptr},   // not silent: only recorded
        {ErrNone, true, ErrFileNotFound, 2, true, "Cannot find file: http://no.such/"},  // pending 2
        {ErrNone, true, ErrCannotOpenPrinter, 17, false, nullptr},  // pending 17 is not ours
        {ErrTlsFailure, true, 0, 23, true, "Secure Connection Failed: http://no.such/"},
        {ErrNone, true, ErrTlsFailure, 23, false, nullptr},
    };
    for (const auto& s : steps) {
        std::vector<std::pair<wxString, int>> lines;
        int exits = 0;
        LoadErrorRule rule;
        rule.log = [&](const wxString& line, int code) { lines.emplace_back(line, code); };
        // Counts the requests to leave, so no real main loop is needed.
        rule.exitMainLoop = [&] { ++exits; };
        int last = s.before;
        EXPECT_EQ(s.logged, rule.OnStateChange(s.fresh, s.silent, "http://no.such/", last));
        EXPECT_EQ(s.after, last);
        // Leaving goes hand in hand with logging: exactly one exit for a logged step and none
        // otherwise.
        EXPECT_EQ(s.logged ? 1 : 0, exits);
        // Must stop the test on a mismatch, because lines[0] is read next.
        ASSERT_EQ(s.logged ? 1u : 0u, lines.size());
        if (s.logged) {
            EXPECT_EQ(wxString(s.line), lines[0].first);
            // The code passed to the log must be the one left in last.
            EXPECT_EQ(s.after, lines[0].second);
        }
    }
}

TEST(LoadErrorRule, TheSameFailureTwiceWritesTwoLines)
{
    int lines = 0, last = 0;
    LoadErrorRule rule;
    rule.log = [&](const wxString&, int) { ++lines; };
    rule.OnStateChange(ErrUnknownHost, true, "a.html", last);
    // last already holds the code from the first call, and that must not suppress the second line.
    // No exitMainLoop is supplied here, so the rule has to work without one.
    rule.OnStateChange(ErrUnknownHost, true, "a.html", last);
    EXPECT_EQ(2, lines);
}

TEST(LoadTargetToUri, PathsBecomeFileUrisAndUrisStay)
{
    // A leading slash makes a path even if a colon follows, whereas "foo:bar" counts as a URI. In
    // paths a space, # and % are escaped, so "p%.html" becomes "p%25.html", and é becomes its two
    // UTF-8 bytes %C3%A9. Relative paths are put after the given folder without tidying up "./".
    const struct { const char* in; const char* out; } cases[] = {
        {"http://example.com/a?b=c", "http://example.com/a?b=c"},
        {"file:///tmp/x.html", "file:///tmp/x.html"},
        {"about:blank", "about:blank"},
        {"foo:bar", "foo:bar"},
        {"/tmp/a b#c.html", "file:///tmp/a%20b%23c.html"},
        {"/tmp/x:y.html", "file:///tmp/x:y.html"},
        {"docs/page.html", "file:///work/docs/page.html"},
        {"./p%.html", "file:///work/./p%25.html"},
        {"/tmp/\xc3\xa9t\xc3\xa9.html", "file:///tmp/%C3%A9t%C3%A9.html"},
        {"", "about:blank"},
    };
    // The input is decoded explicitly as UTF-8 so that the accented name does not depend on the
    // locale.
    for (const auto& c : cases)
        EXPECT_EQ(wxString(c.out), LoadTargetToUri(wxString::FromUTF8(c.in), "/work")) << c.in;
}
