// Load failures through the real engine against a loopback HTTP server and local files: each
// failure gives its code, every load ends, nothing that is not the document gets printed, and a
// silent run logs its line and asks to end.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <netinet/in.h>
#include <unistd.h>

#include <webkit2/webkit2.h>

#include "../unit/fakes/FakeSpooler.h"
#include "../unit/support/TempDir.h"
#include "LoopbackServer.h"
#include "WebRig.h"
#include "frame_support.h"
#include "browser/BrowserEngine.h"
#include "config/PrintSetup.h"
#include "core/ErrorCodes.h"
#include "core/ErrorLog.h"
#include "core/LaunchState.h"

namespace {

// A loopback port nobody listens on.
int ClosedPort()
{
    // The address struct starts zeroed, so bind is given port 0 and the kernel picks a free port
    // itself. The socket never calls listen, and once it is closed nothing answers on that number,
    // so a connection to it is refused.
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    // bind does not write the chosen port back into the struct. It has to be read from the socket
    // here, before close, and it comes in network byte order, hence the ntohs on return.
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
}

}  // namespace

// Runs the table of addresses through one shared rig, so a load that works can follow one that
// failed and the reverse. Load returning true means that the load ended, not that it succeeded;
// the outcome is read from LastErrorCode.
TEST(LoadErrors, EachFailureGivesItsCodeAndEveryLoadEnds)
{
    LoopbackServer server;
    ASSERT_GT(server.port(), 0);
    const std::string fixtures = std::string(VELLOX_FIXTURES) + "/print/";
    struct Case {
        std::string uri;
        // The value LastErrorCode must hold once the load has ended. ErrNone also stands for an
        // HTTP error page and for content that turns into a download.
        int code;
        const char* title;  // expected title when not null
    } cases[] = {
        {server.url("/ok.html"), ErrNone, "OK Page"},
        {fixtures + "three-pages.html", ErrNone, "Three Pages"},
        {server.url("/404"), ErrNone, "404 Not Found"},  // the driver tells by the title
        {fixtures + "no-such-file.html", ErrOnlineFileNotFound, nullptr},
        {"file:///no/such/dir/page.html", ErrOnlineFileNotFound, nullptr},
        {"http://127.0.0.1:" + std::to_string(ClosedPort()) + "/", ErrConnectionRefused, nullptr},
        {"http://no-such-host.invalid/", ErrUnknownHost, nullptr},
        {server.url("/loop"), ErrRedirectLoop, nullptr},
        {"http://127.0.0.1:6000/", ErrPortNotAllowed, nullptr},
        {"foo://bar/baz", ErrUnknownProtocol, nullptr},
        {"https://127.0.0.1:" + std::to_string(server.port()) + "/ok.html", ErrTlsFailure, nullptr},
        // Not displayable: it becomes a download, which is no load failure (a print job of it
        // fails in the print driver).
        {server.url("/binary"), ErrNone, nullptr},
        {fixtures + "garbage.bin", ErrNone, nullptr},
        {server.url("/close"), ErrNetInterrupt, nullptr},  // closed before any answer
        // A part of the document that fails counts like the document.
        {server.url("/broken-image.html"), ErrConnectionRefused, "Broken Image"},
    };
    WebRig rig;
    // The two binary cases raise this event. Without an answer a save dialog would open and the
    // run would wait on it, so the download is cancelled here.
    rig.web->Bind(wxEVT_WEB_INITDOWNLOAD, [](wxWebEvent& e) { e.SetDownloadAction(wxWEB_DOWNLOAD_CANCEL); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uri);
        // LastErrorCode is global and outlives a load. Without the reset, an ErrNone case after a
        // failing one would read the earlier code.
        LastErrorCode = 0;
        // The wait for the title below ends as soon as the title is not empty, so one left from
        // the previous case would end it too early.
        rig.title.clear();
        ASSERT_TRUE(rig.Load(c.uri)) << "the load did not end";
        EXPECT_EQ(c.code, LastErrorCode);
        if (c.title) {
            // The title may come just after the end of the load.
            PumpUntil([&] { return !rig.title.empty(); }, 2000);
            // The result of the wait is not checked, because a timeout leaves the title empty and
            // fails here, showing both strings.
            EXPECT_EQ(c.title, rig.title.utf8_string());
        }
    }
    // The tests share one process, so the last failure's code is cleared for the next one.
    LastErrorCode = 0;
}

// Each page is still loading when it is printed and then stopped. The stop has to end the load,
// and the waiting print must come back as failed, with nothing handed to the spooler and no error
// code set.
TEST(LoadErrors, StopEndsLoadsThatNeverFinishAndTheirPrintsFail)
{
    LoopbackServer server;
    TempDir tmp;
    FakeSpooler spooler;
    Outcomes outcomes;
    PrintSetup setup;
    setup.SetDefaults();
    // The rig is declared after the setup, spooler and outcomes it is given, so it is destroyed
    // before them.
    WebRig rig;
    rig.StartPrinting(setup, outcomes, spooler);
    // The sizes are in inches: 8.27 x 11.69 is A4, with margins of half an inch.
    rig.printer->SetPageSettings(PageSettings{8.27, 11.69, 0.5, 0.5, 0.5, 0.5});
    const std::string pages[] = {server.url("/never"), PrintFixture("busy-loop.html")};
    for (const auto& uri : pages) {
        SCOPED_TRACE(uri);
        LastErrorCode = 0;
        // The rig counts ended loads across both pages, so the checks compare with the count at
        // the start of this one.
        const int before = rig.finished;
        // The load is started without waiting, since rig.Load would wait for an end that does not
        // come by itself.
        rig.web->LoadUri(wxString::FromUTF8(uri));
        PumpFor(300);
        EXPECT_EQ(before, rig.finished) << "still loading";
        rig.printer->PrintPage(true);  // waits for the end of the load
        // The print must be requested before the stop: the case under test is a print already
        // waiting when its load is broken off.
        rig.web->StopLoading();
        ASSERT_TRUE(PumpUntil([&] { return rig.finished > before; }, 5000)) << "stop did not end the load";
        EXPECT_FALSE(rig.web->IsLoading());
        ASSERT_TRUE(PumpUntil([&] { return !outcomes.list.empty(); }, 5000));
        EXPECT_FALSE(outcomes.list.back().ok);
        // The wait above ends once the list is not empty. An outcome left here would satisfy it
        // for the second page before that page's print had ended.
        outcomes.list.clear();
        EXPECT_TRUE(spooler.submits.empty());
        // A load stopped on purpose is not a load failure, so no code may be recorded.
        EXPECT_EQ(ErrNone, LastErrorCode);
    }
    // The control still works afterwards.
    ASSERT_TRUE(rig.Load(server.url("/ok.html")));
    PumpUntil([&] { return rig.title == "OK Page"; }, 2000);
    EXPECT_EQ("OK Page", rig.title.utf8_string());
}

TEST(LoadErrors, APrintOfAFailedLoadPrintsNothing)
{
    TempDir tmp;
    FakeSpooler spooler;
    Outcomes outcomes;
    PrintSetup setup;
    setup.SetDefaults();
    WebRig rig;
    rig.StartPrinting(setup, outcomes, spooler);
    rig.printer->SetPageSettings(PageSettings{8.27, 11.69, 0.5, 0.5, 0.5, 0.5});
    LastErrorCode = 0;
    rig.web->LoadUri(wxString::FromUTF8(PrintFixture("no-such-file.html")));
    // No events are pumped between starting the load and asking for the print. The print therefore
    // has to learn of the failure itself and pass the load's code on in its outcome.
    rig.printer->PrintPage(true);
    ASSERT_TRUE(PumpUntil([&] { return !outcomes.list.empty(); }, 10000));
    EXPECT_FALSE(outcomes.list[0].ok);
    EXPECT_EQ(ErrOnlineFileNotFound, outcomes.list[0].errorCode);
    EXPECT_TRUE(spooler.submits.empty());
    EXPECT_EQ(0, rig.domLoaded) << "the error page is not announced as the document";
    LastErrorCode = 0;
}

TEST(LoadErrors, DocumentsThatAreNotHtmlAndScriptsThatAskPrintTheDocument)
{
    TempDir tmp;
    FakeSpooler spooler;
    Outcomes outcomes;
    PrintSetup setup;
    setup.SetDefaults();
    WebRig rig;
    rig.StartPrinting(setup, outcomes, spooler);
    rig.printer->SetPageSettings(PageSettings{8.27, 11.69, 0.5, 0.5, 0.5, 0.5});
    for (const char* name : {"plain.txt", "black.png", "scripts.html"}) {
        SCOPED_TRACE(name);
        LastErrorCode = 0;
        // Taken before the load, so that the check below proves exactly one more announcement of
        // the document, for the text file and the image as well.
        const int dom = rig.domLoaded;
        ASSERT_TRUE(rig.Load(PrintFixture(name)));
        EXPECT_EQ(ErrNone, LastErrorCode);
        EXPECT_EQ(dom + 1, rig.domLoaded);
        rig.printer->PrintPage(true);
        ASSERT_TRUE(PumpUntil([&] { return !outcomes.list.empty(); }, 10000));
        EXPECT_TRUE(outcomes.list.back().ok) << outcomes.list.back().message;
        outcomes.list.clear();
    }
    bool done = false;
    wxString text;
    // The script reads the document loaded last, so scripts.html has to stay at the end of the
    // list above. The answer arrives through a callback, which is why the test pumps until done is
    // set.
    rig.web->RunScript("document.getElementById('r').textContent", [&](bool, const wxString& r) {
        text = r;
        done = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return done; }, 5000));
    EXPECT_EQ("Scripted false null true", text.utf8_string());  // answered no, no text, no window
}

TEST(LoadErrors, EachFailureReachesTheLoadStateListenerOnceAtTheEndOfItsLoad)
{
    LoopbackServer server;
    WebRig rig;
    std::vector<int> fresh;
    int changes = 0;
    rig.web->SetLoadStateListener([&](int code) {
        ++changes;
        if (code != ErrNone)
            fresh.push_back(code);
        // On a failure LastErrorCode must already hold the code when the listener runs. For
        // ErrNone the value is compared with itself, so the check always passes then.
        EXPECT_EQ(code == ErrNone ? LastErrorCode : code, LastErrorCode) << "recorded before";
    });
    LastErrorCode = 0;
    ASSERT_TRUE(rig.Load("http://no-such-host.invalid/"));
    EXPECT_EQ(ErrUnknownHost, LastErrorCode);
    // Comparing the whole list also proves the number of reports: a second one for the same load
    // would make it two entries long.
    EXPECT_EQ(fresh, std::vector<int>{ErrUnknownHost});
    // A load that succeeds reports state changes without a failure.
    const int before = changes;
    fresh.clear();
    ASSERT_TRUE(rig.Load(server.url("/ok.html")));
    EXPECT_GT(changes, before);
    EXPECT_TRUE(fresh.empty());
    // The listener refers to fresh and changes, which are destroyed before the rig, so it is taken
    // off while they still exist.
    rig.web->SetLoadStateListener({});
    LastErrorCode = 0;
}

namespace {

// Counts the engine's downloads of the control's view that have ended (saved, failed or
// cancelled).
struct DownloadEnds {
    int ended = 0;
    gulong handler = 0;
    DownloadEnds()
    {
        // The context announces a new download, and the inner handler then waits for that
        // download's finished signal. GObject takes plain function pointers, so the lambdas
        // capture nothing and the counter travels as user data. Its address is stored there, so
        // the object must not be copied or moved while connected.
        handler = g_signal_connect(BrowserEngine::GetContext(), "download-started",
                                   G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* d, gpointer self) {
                                       g_signal_connect(d, "finished", G_CALLBACK(+[](WebKitDownload*, gpointer s) {
                                                            ++static_cast<DownloadEnds*>(s)->ended;
                                                        }),
                                                        self);
                                   }),
                                   this);
    }
    ~DownloadEnds() { g_signal_handler_disconnect(BrowserEngine::GetContext(), handler); }
};

}  // namespace

TEST(LoadErrors, RefusedDownloadsAreCancelledWithoutAQuestionOrADialog)
{
    LoopbackServer server;
    WebRig rig;
    DownloadEnds downloads;
    DialogAnswers answers;
    int asked = 0;
    // Both bound handlers stay in place for all four cases; the second one reads this flag by
    // reference, so a case changes its behaviour just by setting it.
    bool handled = false;
    // The document is not shown but saved: a download.
    rig.web->Bind(wxEVT_WEB_SHOULDHANDLECONTENT, [](wxWebEvent& e) { e.SetShouldHandle(false); });
    rig.web->Bind(wxEVT_WEB_INITDOWNLOAD, [&](wxWebEvent& e) {
        if (!handled) {
            // Skip tells wx to go on as if this handler had not been bound. It returns before
            // counting, so that case expects no question but one save dialog.
            e.Skip();  // nobody answers
            return;
        }
        ++asked;
        e.SetDownloadAction(wxWEB_DOWNLOAD_CANCEL);
    });
    struct Case {
        const char* name;
        bool refused;
        bool handled;   // a wxEVT_WEB_INITDOWNLOAD handler answers
        int questions;  // events the handler gets
        size_t dialogs; // save dialogs shown
    } cases[] = {
        {"asked, the handler cancels", false, true, 1, 0},
        {"nobody answers: the save dialog asks", false, false, 0, 1},
        {"refused", true, true, 0, 0},
        {"refused, no handler", true, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.web->SetDownloadsRefused(c.refused);
        handled = c.handled;
        asked = 0;
        answers.seen.clear();
        // Must be read before the load starts, since the download may already end while Load is
        // pumping events.
        const int before = downloads.ended;
        ASSERT_TRUE(rig.Load(server.url("/binary")));
        ASSERT_TRUE(PumpUntil([&] { return downloads.ended > before; }, 5000)) << "the download did not end";
        EXPECT_EQ(asked, c.questions);
        EXPECT_EQ(answers.seen.size(), c.dialogs);
    }
}

