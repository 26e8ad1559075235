// What the window tells its user after a print and after a load that failed: the status bar names
// the queue and job or the written PDF, a failed print says why in a message box, and an address
// that cannot be shown is reported over the page and in the status bar.
#include <cups/cups.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/statusbr.h>
#include <wx/textdlg.h>
#include <wx/utils.h>

#include "../unit/support/TempDir.h"
#include "browser/WebControl.h"
#include "config/PrintSetup.h"
#include "core/ErrorCodes.h"
#include "core/ErrorLog.h"
#include "core/LaunchState.h"
#include "frame/LoadFailureBar.h"
#include "frame/MyFrame.h"
#include "frame/PrintReport.h"
#include "frame_fixture.h"
#include "frame_support.h"
#include "spooler/CompositeSpooler.h"

namespace {

std::string S(const wxString& s) { return s.utf8_string(); }

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A loopback port nothing listens on: a connection to it is refused.
int ClosedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

// Whether the queue holds a job of this id (any state).
bool QueueHasJob(const char* queue, int id)
{
    cups_job_t* jobs = nullptr;
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue, 0, CUPS_WHICHJOBS_ALL);
    bool found = false;
    for (int i = 0; i < n; ++i)
        found = found || jobs[i].id == id;
    cupsFreeJobs(n, jobs);
    return found;
}

class FrameStatusTest : public BrowsingFrameTest {
protected:
    void SetUp() override
    {
        LastErrorCode = 0;
        BrowsingFrameTest::SetUp();
        setup_.TimerInterval = "100";
        frame_->Show();
    }
    void TearDown() override
    {
        BrowsingFrameTest::TearDown();
        LastErrorCode = 0;
    }

    // Shows a page of ours and waits for it.
    void ShowPage(const std::string& name, const std::string& title)
    {
        const std::string path = dir_ / name;
        WriteText(path, "<html><head><title>" + title + "</title></head><body><p>" + title + "</p></body></html>");
        Load(path, "Vellox - " + title);
    }

    std::string Status() const { return S(frame_->GetStatusBar()->GetStatusText(0)); }

    static bool HasPrintServer() { return std::getenv("CUPS_SERVER") != nullptr; }
};

TEST_F(FrameStatusTest, APrintToAQueueNamesTheQueueAndItsJob)
{
    if (!HasPrintServer())
        GTEST_SKIP() << "CUPS_SERVER is not set (the print environment is not running)";
    setup_.SelectedPrinter = "vellox-virtual";
    ShowPage("queued.html", "Queued page");
    DialogAnswers answers;
    Command(MyFrame::ID_PRINT);
    ASSERT_TRUE(PumpUntil([&] { return Status().rfind("Sent to ", 0) == 0; }, 30000)) << Status();
    std::smatch m;
    const std::string status = Status();
    ASSERT_TRUE(std::regex_match(status, m, std::regex("Sent to vellox-virtual as job ([0-9]+)"))) << status;
    EXPECT_TRUE(QueueHasJob("vellox-virtual", std::stoi(m[1])));
    for (const auto& seen : answers.seen)
        EXPECT_TRUE(seen.message.empty()) << "unexpected message: " << seen.message;
}

TEST_F(FrameStatusTest, APrintToPdfNamesTheWrittenFile)
{
    setup_.SelectedPrinter = kPdfPrinterName;
    setup_.PdfOutputDir = wxString::FromUTF8(dir_.path());
    spooler_->SetPdfOutputDir(setup_.PdfOutputDir);
    ShowPage("report.html", "Quarterly report");
    DialogAnswers answers;
    Command(MyFrame::ID_PRINT);
    ASSERT_TRUE(PumpUntil([&] { return Status().rfind("Saved ", 0) == 0; }, 30000)) << Status();
    // The file named is the one written, under the output folder.
    const wxString shown = wxString::FromUTF8(Status().substr(6));
    wxString path = shown;
    if (path.StartsWith("~/"))
        path = wxGetHomeDir() + path.Mid(1);
    EXPECT_TRUE(path.StartsWith(wxString::FromUTF8(dir_.path() + "/"))) << S(shown);
    EXPECT_TRUE(path.EndsWith(".pdf")) << S(shown);
    EXPECT_TRUE(wxFileExists(path)) << S(path);
}

TEST_F(FrameStatusTest, AFailedPrintSaysWhyInAMessageBoxAndInTheStatusBar)
{
    if (!HasPrintServer())
        GTEST_SKIP() << "CUPS_SERVER is not set (the print environment is not running)";
    setup_.SelectedPrinter = "vellox-rejecting";
    ShowPage("refused.html", "Refused page");
    DialogAnswers answers;
    Command(MyFrame::ID_PRINT);
    ASSERT_TRUE(PumpUntil([&] { return !answers.seen.empty() && !answers.seen.back().message.empty(); }, 30000));
    const std::string message = answers.seen.back().message;
    // The failure, the document, and on a line of its own the spooler's reason.
    const std::string head = S(ErrorText(ErrJobRefused)) + ": ";
    EXPECT_EQ(message.rfind(head, 0), 0u) << message;
    const size_t newline = message.find('\n');
    ASSERT_NE(newline, std::string::npos) << message;
    EXPECT_FALSE(message.substr(newline + 1).empty()) << message;
    EXPECT_EQ(Status(), "Not printed: " + S(ErrorText(ErrJobRefused)));
}

TEST(PrintReportTexts, SavedFilesUnderTheHomeFolderAreShownFromTilde)
{
    const wxString home = wxGetHomeDir();
    ASSERT_FALSE(home.empty());
    struct Case {
        wxString path, shown;
    } cases[] = {
        {home + "/pdf/report.pdf", "Saved ~/pdf/report.pdf"},
        {"/srv/out/report.pdf", "Saved /srv/out/report.pdf"},
        // A folder whose name only starts like the home folder's is not under it.
        {home + "x/report.pdf", "Saved " + home + "x/report.pdf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(S(PrintReport::SavedText(c.path)), S(c.shown)) << S(c.path);
    EXPECT_EQ(S(PrintReport::SentText("office", 12)), "Sent to office as job 12");
}

TEST_F(FrameStatusTest, AnAddressThatCannotBeShownIsReportedOverThePageAndInTheStatusBar)
{
    ShowPage("before.html", "Page before");
    const std::string refused = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/report.html";

    // Typed into the location box.
    wxCommandEvent enter(wxEVT_TEXT_ENTER, MyFrame::ID_LOCATION_BOX);
    enter.SetString(wxString::FromUTF8(refused));
    frame_->LocationBox()->GetEventHandler()->ProcessEvent(enter);
    ASSERT_TRUE(PumpUntil([&] { return frame_->LoadFailureShown(); })) << Status();
    EXPECT_EQ(S(frame_->FailureBar()->FailureText()), S(ErrorText(ErrConnectionRefused)));
    EXPECT_EQ(S(frame_->FailureBar()->AddressText()), refused);
    EXPECT_EQ(Status(), S(ErrorText(ErrConnectionRefused)) + ": " + refused);
    // The page below stays, and the bar stays once the engine is done.
    PumpUntil([&] { return !frame_->WebControl()->IsLoading(); });
    PumpFor(200);
    EXPECT_TRUE(frame_->LoadFailureShown());
    EXPECT_EQ(S(frame_->GetTitle()), "Vellox - Page before");

    // A page that loads takes the bar away.
    ShowPage("after.html", "Page after");
    EXPECT_FALSE(frame_->LoadFailureShown());

    // A missing file given to Open Location.
    const std::string missing = "file://" + dir_ / "missing.html";
    {
        DialogAnswers answers;
        answers.Then([&](wxDialog* d) {
            static_cast<wxTextEntryDialog*>(d)->SetValue(wxString::FromUTF8(missing));
            return wxID_OK;
        });
        Command(MyFrame::ID_OPEN_LOCATION);
    }
    ASSERT_TRUE(PumpUntil([&] { return frame_->LoadFailureShown(); })) << Status();
    EXPECT_EQ(S(frame_->FailureBar()->AddressText()), missing);
    EXPECT_NE(Status().find(missing), std::string::npos) << Status();
    EXPECT_EQ(S(frame_->GetTitle()), "Vellox - Page after");

    // Its Close button takes it away.
    wxCommandEvent close(wxEVT_BUTTON, wxID_CLOSE);
    wxWindow* button = frame_->FailureBar()->FindWindow(wxID_CLOSE);
    ASSERT_NE(button, nullptr);
    close.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(close);
    EXPECT_FALSE(frame_->LoadFailureShown());
}

// An address asked for right after the page before was shown, while that page may still be
// loading its parts: the end of the load it replaces is not taken for its own, so its failure is
// still reported.
TEST_F(FrameStatusTest, AFailureRightAfterAnotherPageIsStillReported)
{
    const std::string missing = "file://" + dir_ / "missing.html";
    for (int round = 0; round < 4; ++round) {
        const std::string title = "Parts " + std::to_string(round);
        WriteText(dir_ / "parts.html", "<html><head><title>" + title + "</title></head><body><img src='gone.png'>"
                                       "<img src='gone2.png'></body></html>");
        frame_->WebControl()->LoadUri(wxString::FromUTF8(dir_ / "parts.html"));
        ASSERT_TRUE(PumpUntil([&] { return S(frame_->GetTitle()) == "Vellox - " + title; }));
        frame_->LoadAskedFor(wxString::FromUTF8(missing));
        EXPECT_TRUE(PumpUntil([&] { return frame_->LoadFailureShown(); }, 5000)) << "round " << round;
        ASSERT_TRUE(PumpUntil([&] { return !frame_->WebControl()->IsLoading(); }, 5000));
    }
}

}  // namespace
