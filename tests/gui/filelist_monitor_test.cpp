// Visible file lists and directory monitoring through the real main frame: the real browser
// control, the real spooler on the private print server (its virtual printer records every job it
// receives), the frame's own timers at a short interval, and the frame's dialogs answered by a
// modal-dialog hook as a user would answer them.
#include <cups/cups.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <wx/app.h>

#include "../unit/support/TempDir.h"
#include "WebRig.h"
#include "config/PrintSetup.h"
#include "core/ErrorCodes.h"
#include "core/ErrorLog.h"
#include "core/LaunchState.h"
#include "frame/MyFrame.h"
#include "frame_support.h"
#include "printing/PrintJobDriver.h"
#include "printing/PrinterIdle.h"
#include "spooler/CompositeSpooler.h"
#include "spooler/Spooler.h"

namespace {

// Both the queue the frame prints to and the one whose job ids are counted; with two different
// names Spooled() would miss the frame's jobs.
const char* const kQueue = "vellox-virtual";

// A file that cannot be opened reads as empty text, so a log that was never written gives no
// lines. Binary mode keeps the \r\n that LogLines() splits on.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The temporary stream closes at the end of the statement, so the whole text is in the file on
// return. An existing file is replaced.
void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

bool Exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// The marker goes in unescaped and is printed as the heading, which is where MarkersOf() finds it
// again in the job's text.
std::string Html(const std::string& marker)
{
    return "<html><head><title>" + marker + "</title></head><body><h1>" + marker +
           "</h1><p>Dropped for printing.</p></body></html>";
}

// The jobs the virtual printer of the print environment received: DIR/jobs/<id>.env (written
// last) and DIR/jobs/<id>.pdf, DIR being the folder of the server's socket.
class PrintedJobs {
public:
    // Takes the snapshot that New() subtracts, so it must run before the test prints. A
    // CUPS_SERVER of /tmp/p/sock gives /tmp/p/jobs; one without a slash gives ./jobs.
    PrintedJobs()
    {
        const char* server = std::getenv("CUPS_SERVER");
        std::string s = server ? server : "";
        const size_t slash = s.rfind('/');
        dir_ = (slash == std::string::npos ? std::string(".") : s.substr(0, slash)) + "/jobs";
        before_ = Ids();
    }

    // How many jobs the spooler took for the queue since construction (whether or not the printer
    // has received them yet).
    size_t Spooled() const
    {
        // Works on ids, not on a count: 12 before and 14 now means 2 jobs. That holds only while
        // nobody else prints on the server. A highest id below the starting one gives 0 instead of
        // wrapping round in size_t.
        const int highest = HighestSpooledId();
        return highest > spooledBefore_ ? size_t(highest - spooledBefore_) : 0;
    }

    // The jobs received since construction, oldest first.
    std::vector<int> New() const
    {
        std::vector<int> out;
        // The set iterates in ascending id order, which is what makes the result oldest first.
        for (int id : Ids())
            if (!before_.count(id))
                out.push_back(id);
        return out;
    }
    size_t Count() const { return New().size(); }

    // The printed text of job id (pdftotext).
    std::string Text(int id) const
    {
        return RunCommand("pdftotext -layout " + Quote(dir_ + "/" + std::to_string(id) + ".pdf") +
                          " - 2>/dev/null");
    }
    // The texts of the new jobs, oldest first.
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> out;
        for (int id : New())
            out.push_back(Text(id));
        return out;
    }

private:
    // Only the .env names count: that file is written last, so the PDF of an id returned here is
    // already complete. A missing folder lists nothing and gives an empty set.
    std::set<int> Ids() const
    {
        std::set<int> ids;
        const std::string listing = RunCommand("ls " + Quote(dir_) + " 2>/dev/null");
        size_t start = 0;
        while (start < listing.size()) {
            size_t end = listing.find('\n', start);
            if (end == std::string::npos)
                end = listing.size();
            const std::string name = listing.substr(start, end - start);
            // atoi stops at the dot, so "17.env" gives 17.
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".env") == 0)
                ids.insert(std::atoi(name.c_str()));
            start = end + 1;
        }
        return ids;
    }

    static int HighestSpooledId()
    {
        cups_job_t* jobs = nullptr;
        // Asks for the jobs of all users, finished ones included, since a quick job may be over
        // before the next look. A failed request skips the loop and gives 0.
        const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, kQueue, 0, CUPS_WHICHJOBS_ALL);
        int highest = 0;
        for (int i = 0; i < n; ++i)
            highest = std::max(highest, jobs[i].id);
        cupsFreeJobs(n, jobs);
        return highest;
    }

    std::string dir_;
    std::set<int> before_;
    // Initialised before the constructor's body runs, so it is the highest id at the time the
    // fixture is made.
    int spooledBefore_ = HighestSpooledId();
};

// Which of the markers the printed texts hold, in job order ("?" for a job holding none).
std::vector<std::string> MarkersOf(const std::vector<std::string>& texts,
                                   const std::vector<std::string>& markers)
{
    std::vector<std::string> out;
    for (const std::string& text : texts) {
        // Each job gives exactly one element, so an unexpected extra job makes the comparison fail
        // instead of going unnoticed.
        std::string hit = "?";
        // There is no break: the last marker found wins, so the markers of one test must not occur
        // in each other's documents.
        for (const std::string& m : markers)
            if (text.find(m) != std::string::npos)
                hit = m;
        out.push_back(hit);
    }
    return out;
}

// Runs one real frame per test. Tests adjust setup_, queue dialog answers and then call Make();
// from there everything happens while events are pumped. frame_ turns null when the window is
// destroyed, which is how a test sees that a run has ended by itself.
class FrameRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("CUPS_SERVER"))
            GTEST_SKIP() << "CUPS_SERVER is not set (the print environment is not running)";
        setup_.SetDefaults();
        setup_.ConfigFilePath = wxString::FromUTF8(dir_ / "vellox.ini");
        setup_.SelectedPrinter = kQueue;
        setup_.TimerInterval = "100";
        setup_.JobTimeout = "60";
        launch_.ProgramDirectory = wxString::FromUTF8(dir_.path() + "/");
        // The log folder and LastErrorCode outlive a single test, so both are set here; otherwise
        // LogLines() would read the wrong folder and an earlier test's code could show up in this
        // one.
        ErrorLog::SetProgramDirectory(launch_.ProgramDirectory);
        LastErrorCode = 0;
    }

    void TearDown() override
    {
        // A test that failed half way, or whose frame stays open by design, still has its window
        // here. One that is already closing is not asked again.
        if (frame_ && !frame_->IsClosing())
            frame_->CloseFrame();
        // Events must be pumped until the window is really gone, because the spooler and the
        // settings it was made with end with the fixture. Without a frame, as after a skip, this
        // returns at once.
        PumpUntil([&] { return frame_ == nullptr; }, 5000);
        LastErrorCode = 0;
    }

    // The frame as the application makes it; shown unless the run is silent. It starts the run
    // mode's work itself once the control's first page is over.
    void Make(RunMode mode, bool silent = false)
    {
        launch_.Mode = mode;
        launch_.Silent = silent;
        frame_ = new MyFrame(setup_, launch_, spooler_, nullptr, wxID_ANY, "Vellox", wxPoint(0, 0),
                             wxSize(1024, 768), wxDEFAULT_FRAME_STYLE | wxSUNKEN_BORDER);
        // Destroy events of child windows travel up to the frame too, so the object is compared
        // before frame_ is cleared. Without that check the first child destroyed would look like
        // the end of the run.
        frame_->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
            if (event.GetEventObject() == frame_)
                frame_ = nullptr;
            event.Skip();
        });
        if (!silent)
            frame_->Show();
    }

    std::vector<std::string> LogLines() const
    {
        std::vector<std::string> lines;
        const std::string text = ReadText(dir_ / "errorlog.txt");
        size_t start = 0;
        // Empty lines are dropped, and a last line without \r\n still counts. Stepping two past
        // the end then leaves start beyond the size, which ends the loop.
        while (start < text.size()) {
            size_t end = text.find("\r\n", start);
            if (end == std::string::npos)
                end = text.size();
            if (end > start)
                lines.push_back(text.substr(start, end - start));
            start = end + 2;
        }
        return lines;
    }

    TempDir dir_;
    PrintSetup setup_;
    LaunchState launch_;
    // Must stay above spooler_: members are initialised in declaration order, and the reference is
    // bound by dereferencing this pointer.
    std::unique_ptr<Spooler> systemSpooler_ = CreateSystemSpooler();
    Spooler& spooler_ = *systemSpooler_;
    MyFrame* frame_ = nullptr;
    DialogAnswers answers_;
    // gtest makes a new fixture for each test, so the counts start afresh and jobs of earlier
    // tests are left out.
    PrintedJobs jobs_;
};

// ---------------------------------------------------------------------------------------------
// Visible file lists: a failed entry's question, answered Yes and No.

class VisibleListTest : public FrameRunTest {
protected:
    // The missing entry stands between two good ones, so the jobs show both what was printed
    // before the failure and whether the list went on after it.
    void StartList(bool showErrors)
    {
        setup_.VisiblePList = true;
        setup_.ShowFileListErrors = showErrors;
        WriteText(dir_ / "one.html", Html("Entry one"));
        WriteText(dir_ / "three.html", Html("Entry three"));
        missing_ = "file://" + dir_ / "missing.html";
        const std::string list = dir_ / "batch.lis";
        WriteText(list, dir_ / "one.html" + "\r\n" + missing_ + "\r\n" + dir_ / "three.html" + "\r\n");
        launch_.FileArgument = wxString::FromUTF8(list);
        launch_.CurrentDocumentName = launch_.FileArgument;
        Make(RunMode::FileList);
    }

    // The entry exactly as written in the list; the dialog and the log line are expected to repeat
    // it unchanged.
    std::string missing_;
};

TEST_F(VisibleListTest, MissingEntryAnsweredYesGoesOnWithTheRest)
{
    // Queued before the frame exists, because the question comes up while PumpUntil() is
    // dispatching events.
    answers_.ThenReturn(wxID_YES);
    StartList(true);
    ASSERT_TRUE(PumpUntil([&] { return frame_ == nullptr; }, 30000)) << "the list never finished";

    EXPECT_EQ(LastErrorCode, 0);
    // The frame may be gone before the printer has received the last job, so the jobs get a wait
    // of their own.
    ASSERT_TRUE(PumpUntil([&] { return jobs_.Count() >= 2; }, 10000));
    EXPECT_EQ(MarkersOf(jobs_.Texts(), {"Entry one", "Entry three"}),
              (std::vector<std::string>{"Entry one", "Entry three"}));
    ASSERT_EQ(answers_.seen.size(), 1u);
    EXPECT_EQ(answers_.seen[0].title, "Cannot find file");
    EXPECT_EQ(answers_.seen[0].message,
              missing_ + "\ncould not be printed.\nDo you want to continue printing the other "
                         "files in the File list?");
    EXPECT_TRUE(answers_.seen[0].style & wxYES_NO);
    // No is the default button, so pressing Enter by mistake does not carry on with the list.
    EXPECT_TRUE(answers_.seen[0].style & wxNO_DEFAULT);
    const std::vector<std::string> log = LogLines();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].substr(0, 4), "#2  ");
    EXPECT_NE(log[0].find("  Cannot find file: " + missing_), std::string::npos) << log[0];
}

TEST_F(VisibleListTest, MissingEntryAnsweredNoEndsTheRunWithCode2)
{
    answers_.ThenReturn(wxID_NO);
    StartList(true);
    ASSERT_TRUE(PumpUntil([&] { return frame_ == nullptr; }, 30000)) << "the list never finished";

    EXPECT_EQ(LastErrorCode, ErrFileNotFound);
    ASSERT_TRUE(PumpUntil([&] { return jobs_.Count() >= 1; }, 10000));
    // Gives a wrongly printed third entry time to arrive; without the pause the check below could
    // pass too early.
    PumpFor(500);
    EXPECT_EQ(MarkersOf(jobs_.Texts(), {"Entry one", "Entry three"}),
              std::vector<std::string>{"Entry one"});
    ASSERT_EQ(answers_.seen.size(), 1u);
    EXPECT_EQ(answers_.seen[0].title, "Cannot find file");
    EXPECT_EQ(LogLines().size(), 1u);
}

TEST_F(VisibleListTest, WithoutQuestionsTheMissingEntryIsOnlyLogged)
{
    // No answer is queued. The failure has to show in the log alone, while the run still ends with
    // code 0.
    StartList(false);
    ASSERT_TRUE(PumpUntil([&] { return frame_ == nullptr; }, 30000)) << "the list never finished";

    EXPECT_EQ(LastErrorCode, 0);
    ASSERT_TRUE(PumpUntil([&] { return jobs_.Count() >= 2; }, 10000));
    EXPECT_EQ(MarkersOf(jobs_.Texts(), {"Entry one", "Entry three"}),
              (std::vector<std::string>{"Entry one", "Entry three"}));
    EXPECT_TRUE(answers_.seen.empty());
    EXPECT_EQ(LogLines().size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Directory monitoring: the question, then one file per look, each disposed of after its job.

class MonitorFrameTest : public FrameRunTest {
protected:
    void SetUp() override
    {
        // A skip in the base returns only from the base, so the lines below still run; gtest then
        // leaves out the test body.
        FrameRunTest::SetUp();
        in1_ = dir_ / "in1";
        in2_ = dir_ / "in2";
        moved_ = dir_ / "moved";
        for (const std::string& d : {in1_, in2_, moved_})
            ::mkdir(d.c_str(), 0755);
        setup_.PrintIncoming = true;
        setup_.DirExt = "*.html;*.txt";
        setup_.MinFileAge = "300";
        setup_.DirMonitor = wxString::FromUTF8(in1_);
        setup_.DirMove = wxString::FromUTF8(moved_);
        setup_.MonitorDirCount = 1;
        setup_.MonitorDirIndex = 1;
    }

    // Starts monitoring with the question answered Yes.
    void StartMonitor()
    {
        answers_.ThenReturn(wxID_YES);
        Make(RunMode::DirectoryMonitor);
        // Keeps seen[0] from being read on an empty list. A fatal failure here leaves only this
        // helper, not the test that called it.
        ASSERT_TRUE(PumpUntil([&] { return !answers_.seen.empty(); }, 10000));
        EXPECT_EQ(answers_.seen[0].title, "Directory Monitoring mode");
    }

    // Removes the monitored directories: the next look stops the monitor with its message.
    void StopByRemovingTheDirectories()
    {
        // Deletes whatever is still in the directories, so tests call this last, after their
        // checks on files left behind.
        RunCommand("rm -rf " + Quote(in1_) + " " + Quote(in2_));
        ASSERT_TRUE(PumpUntil([&] { return !frame_->IsTimerRunning(MonitorTimerId); }, 10000));
        // The first dialog is the question at the start, so the stop message is at least the
        // second.
        ASSERT_GE(answers_.seen.size(), 2u);
        EXPECT_EQ(answers_.seen.back().message, "The specified directory does not exist.");
        EXPECT_EQ(answers_.seen.back().title, "Message");
        EXPECT_FALSE(frame_->IsClosing()) << "the frame stays open after monitoring stopped";
    }

    std::string in1_, in2_, moved_;
};

TEST_F(MonitorFrameTest, QuestionAnsweredNoPrintsNothing)
{
    // A matching file is already waiting, so a monitor that started despite the No would print and
    // remove it during the pause below.
    WriteText(in1_ + "/a.html", Html("Alpha"));
    answers_.ThenReturn(wxID_NO);
    Make(RunMode::DirectoryMonitor);
    ASSERT_TRUE(PumpUntil([&] { return !answers_.seen.empty(); }, 10000));
    EXPECT_EQ(answers_.seen[0].message,
              "Do you want to start printing any incoming files to the following directory?\n" +
                  in1_ + "\n\n\n");
    EXPECT_TRUE(answers_.seen[0].style & wxNO_DEFAULT);
    PumpFor(800);
    EXPECT_FALSE(frame_->IsTimerRunning(MonitorTimerId));
    EXPECT_TRUE(Exists(in1_ + "/a.html"));
    EXPECT_EQ(jobs_.Count(), 0u);
}

// One way of disposing of printed files. The name becomes the test's suffix, so it must be unique
// and made of letters, digits or underscores.
struct DisposalCase {
    const char* name;
    bool move;
};

class MonitorDisposalTest : public MonitorFrameTest,
                            public ::testing::WithParamInterface<DisposalCase> {};

TEST_P(MonitorDisposalTest, PrintsTheMatchingFilesInOrderAndDisposesOfEachAfterItsJob)
{
    const bool move = GetParam().move;
    setup_.MovePrinted = move;
    // Each file has a part: a.html and b.TXT must print, the latter showing that the pattern
    // ignores case; c.pdf matches nothing and must stay; the older b.txt is in the way of the
    // moved b.TXT.
    WriteText(in1_ + "/a.html", Html("Alpha"));
    WriteText(in1_ + "/b.TXT", "Bravo in plain text\n");
    WriteText(in1_ + "/c.pdf", "%PDF-1.4 not for printing\n");
    WriteText(moved_ + "/b.txt", "an older file of that name\n");
    StartMonitor();

    // A file leaves its directory only once the spooler has its job.
    bool disposedTooEarly = false;
    // Runs between events and compares files with jobs the spooler took, not with those the
    // printer received, which lag behind. a.html gone with 0 jobs, or b.TXT gone with only 1, sets
    // the flag, and it stays set even if the job follows later.
    auto watch = [&] {
        const size_t printed = jobs_.Spooled();
        if (!Exists(in1_ + "/a.html") && printed < 1)
            disposedTooEarly = true;
        if (!Exists(in1_ + "/b.TXT") && printed < 2)
            disposedTooEarly = true;
        return !Exists(in1_ + "/a.html") && !Exists(in1_ + "/b.TXT");
    };
    ASSERT_TRUE(PumpUntil(watch, 30000)) << "printed: " << jobs_.Count();
    EXPECT_FALSE(disposedTooEarly);
    PumpFor(600);  // more looks: nothing else qualifies

    EXPECT_EQ(MarkersOf(jobs_.Texts(), {"Alpha", "Bravo"}), (std::vector<std::string>{"Alpha", "Bravo"}));
    EXPECT_TRUE(Exists(in1_ + "/c.pdf"));
    if (move) {
        EXPECT_EQ(ReadText(moved_ + "/a.html"), Html("Alpha"));
        EXPECT_EQ(ReadText(moved_ + "/b.txt"), "Bravo in plain text\n") << "replaces the older file";
        // The moved file takes over the existing spelling b.txt; a second file differing only in
        // case must not appear beside it.
        EXPECT_FALSE(Exists(moved_ + "/b.TXT"));
    } else {
        EXPECT_FALSE(Exists(moved_ + "/a.html"));
        EXPECT_EQ(ReadText(moved_ + "/b.txt"), "an older file of that name\n");
    }
    // The streamed message is evaluated only on failure, when there is at least one line, so [0]
    // exists.
    EXPECT_TRUE(LogLines().empty()) << LogLines()[0];
    StopByRemovingTheDirectories();
}

INSTANTIATE_TEST_SUITE_P(, MonitorDisposalTest,
                         ::testing::Values(DisposalCase{"Delete", false}, DisposalCase{"Move", true}),
                         [](const ::testing::TestParamInfo<DisposalCase>& info) { return info.param.name; });

TEST_F(MonitorFrameTest, TwoDirectoriesAlternateStartingWithTheFirst)
{
    setup_.DirMonitor2 = wxString::FromUTF8(in2_);
    setup_.MonitorDirCount = 2;
    WriteText(in1_ + "/1a.html", Html("First A"));
    WriteText(in1_ + "/1b.html", Html("First B"));
    WriteText(in2_ + "/2a.html", Html("Second A"));
    WriteText(in2_ + "/2b.html", Html("Second B"));
    StartMonitor();
    ASSERT_TRUE(PumpUntil([&] { return jobs_.Count() >= 4; }, 30000)) << "printed: " << jobs_.Count();
    // The order tells the two apart: emptying one directory first would give First A, First B,
    // Second A, Second B.
    EXPECT_EQ(MarkersOf(jobs_.Texts(), {"First A", "First B", "Second A", "Second B"}),
              (std::vector<std::string>{"First A", "Second A", "First B", "Second B"}));
    // The last job can arrive before its file is disposed of. Removing the directories earlier
    // would mix that disposal with the stop being tested.
    ASSERT_TRUE(PumpUntil([&] { return !Exists(in2_ + "/2b.html"); }, 10000));
    StopByRemovingTheDirectories();
}

TEST_F(MonitorFrameTest, FileWrittenOverSeveralTicksIsPrintedOnceAndWhole)
{
    // Three times the fixture's interval; the roughly 2000 ms of writing (50 lines, 40 ms each)
    // still spans about six looks.
    setup_.TimerInterval = "300";
    StartMonitor();
    PumpFor(400);  // the monitor looks at an empty directory

    // The producer writes a line every 40 ms for about two seconds: several looks see it grow.
    const std::string path = in1_ + "/slow.html";
    // Set by the producer thread and read by the pumping one, hence atomic.
    std::atomic<bool> written{false};
    std::thread producer([&] {
        {
            std::ofstream out(path, std::ios::binary);
            out << "<html><head><title>Slow</title></head><body>\n" << std::flush;
            for (int n = 1; n <= 50; ++n) {
                out << "<p>Line " << n << " of a slowly written document</p>\n" << std::flush;
                std::this_thread::sleep_for(std::chrono::milliseconds(40));
            }
            out << "<p>The end of the slow document</p></body></html>\n" << std::flush;
        }
        // Comes after the inner block, so the stream is closed before the flag says the file is
        // complete.
        written = true;
    });
    // The flag is needed because the path is also absent before the producer has created it.
    const bool gone = PumpUntil([&] { return written && !Exists(path); }, 30000);
    // Joined before the assertion: a failed ASSERT returns from the test, and destroying a thread
    // that is still joinable ends the program.
    producer.join();
    ASSERT_TRUE(gone) << "printed: " << jobs_.Count();
    // Three more intervals, in which a second print of the same file would show up.
    PumpFor(900);

    const std::vector<std::string> texts = jobs_.Texts();
    ASSERT_EQ(texts.size(), 1u) << "printed once";
    EXPECT_NE(texts[0].find("Line 1 of a slowly written document"), std::string::npos);
    // First line, last line and closing paragraph together show that no part of the growing file
    // was printed as if it were the whole.
    EXPECT_NE(texts[0].find("Line 50 of a slowly written document"), std::string::npos);
    EXPECT_NE(texts[0].find("The end of the slow document"), std::string::npos) << texts[0];
    StopByRemovingTheDirectories();
}

}  // namespace
