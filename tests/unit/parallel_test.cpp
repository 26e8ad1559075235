// Lists printed several entries at once: each entry in a view of its own, jobs reaching the
// spooler in list order, and every entry's failure dealt with in its place.
#include <gtest/gtest.h>

#include <memory>

#include "driver_rig.h"
#include "fakes/FakeRenderer.h"
#include "fakes/FakeStamper.h"
#include "printing/DirectoryMonitor.h"
#include "printing/FileListPrinter.h"
#include "printing/ParallelPrinting.h"

namespace {

// One lane's view: a browser that loads and a renderer that makes the PDF.
struct View {
    FakeBrowser browser;
    FakeRenderer renderer;
};

struct ParallelRig : DriverRig {
    FakeStamper stamper;
    std::vector<std::unique_ptr<View>> views;
    std::unique_ptr<ParallelPrinting> lanes;
    FileListPrinter list{*driver};
    wxString listPath = wxString::FromUTF8(tmp / "jobs.lis");
    std::vector<wxString> docs;
    int progressCalls = 0;

    explicit ParallelRig(int count = 4, int entries = 6)
    {
        launch.Mode = RunMode::FileList;
        launch.FileArgument = listPath;
        setup.ParallelJobs = wxString::Format("%d", count);
        lanes = std::make_unique<ParallelPrinting>(*driver, stamper, setup.ParallelJobsCount(), [this](int lane) {
            EXPECT_EQ(size_t(lane), views.size());
            views.push_back(std::make_unique<View>());
            return LaneView{&views.back()->browser, &views.back()->renderer};
        });
        lanes->onProgress = [this] { ++progressCalls; };
        list.SetParallel(lanes.get());
        wxString text;
        for (int i = 1; i <= entries; ++i) {
            docs.push_back(wxString::FromUTF8(tmp / ("doc" + std::to_string(i) + ".html")));
            WriteBytes(tmp / ("doc" + std::to_string(i) + ".html"), "<p>doc</p>");
            text << docs.back() << "\r\n";
        }
        WriteBytes(tmp / "jobs.lis", std::string(text.utf8_str().data()));
    }
    ~ParallelRig()
    {
        lanes.reset();
        views.clear();
    }
    void Visible(bool ask)
    {
        setup.VisiblePList = true;
        setup.ShowFileListErrors = ask;
        launch.Silent = false;
    }
    void Silent()
    {
        setup.VisiblePList = false;
        launch.Silent = true;
    }

    // The lane whose view loaded the document last.
    int LaneOf(const wxString& doc) const
    {
        int found = -1;
        for (size_t i = 0; i < views.size(); ++i)
            if (!views[i]->browser.loads.empty() && views[i]->browser.loads.back() == doc)
                found = int(i);
        return found;
    }
    // The engine of the document's view finishes loading it (its print starts).
    void Loads(const wxString& doc)
    {
        const int lane = LaneOf(doc);
        ASSERT_GE(lane, 0) << doc;
        lanes->OnLocationChange(lane, "file://" + doc);
        lanes->OnTitleChange(lane, "A page");
        lanes->OnDocumentLoaded(lane);
        lanes->OnLoadEnded(lane, false, 0);
    }
    // Its view's load fails.
    void FailsToLoad(const wxString& doc, int code)
    {
        const int lane = LaneOf(doc);
        ASSERT_GE(lane, 0) << doc;
        lanes->OnLoadEnded(lane, true, code);
    }
    // Its view's render is written (the job then waits for its turn, or goes to the spooler).
    void Renders(const wxString& doc)
    {
        const int lane = LaneOf(doc);
        ASSERT_GE(lane, 0) << doc;
        FakeRenderer& r = views[size_t(lane)]->renderer;
        r.title = doc.AfterLast('/');
        r.Finish();
    }
    void Prints(const wxString& doc)
    {
        Loads(doc);
        Renders(doc);
    }
    // The titles of the jobs the spooler received, in order.
    std::vector<wxString> Submitted() const
    {
        std::vector<wxString> out;
        for (const auto& s : spooler.submits)
            out.push_back(s.ticket.title);
        return out;
    }
    wxString Name(int i) const { return docs[size_t(i - 1)].AfterLast('/'); }
};

using Names = std::vector<wxString>;

// A later entry that finishes first waits for the earlier ones; free views take the next entries;
// no more views are made than documents printed at once.
TEST(ParallelListTest, JobsReachTheSpoolerInListOrder)
{
    ParallelRig rig(4, 6);
    rig.Silent();
    ASSERT_TRUE(rig.list.StartFileListPrinting());
    ASSERT_EQ(rig.views.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(rig.views[size_t(i)]->browser.loads, Names{rig.docs[size_t(i)]});

    // Entries 4, 3 and 2 are rendered before 1: none of them reaches the spooler yet.
    rig.Prints(rig.docs[3]);
    rig.Prints(rig.docs[2]);
    rig.Loads(rig.docs[1]);
    rig.Renders(rig.docs[1]);
    EXPECT_TRUE(rig.spooler.submits.empty());
    rig.list.OnFileListTimer();
    EXPECT_EQ(rig.views.size(), 4u) << "every view is busy: no entry starts";

    rig.Prints(rig.docs[0]);
    EXPECT_EQ(rig.Submitted(), (Names{rig.Name(1), rig.Name(2), rig.Name(3), rig.Name(4)}));
    EXPECT_GT(rig.progressCalls, 0);

    // The views are free again: the next tick starts the last two entries in two of them.
    rig.list.OnFileListTimer();
    EXPECT_EQ(rig.views.size(), 4u);
    EXPECT_GE(rig.LaneOf(rig.docs[4]), 0);
    EXPECT_GE(rig.LaneOf(rig.docs[5]), 0);
    rig.Prints(rig.docs[5]);
    EXPECT_EQ(rig.spooler.submits.size(), 4u);
    rig.Prints(rig.docs[4]);
    EXPECT_EQ(rig.Submitted().back(), rig.Name(6));
    EXPECT_EQ(rig.Submitted()[4], rig.Name(5));

    EXPECT_EQ(rig.ui.frameCloses, 0);
    rig.list.OnFileListTimer();
    EXPECT_TRUE(rig.list.Finished());
    EXPECT_EQ(rig.ui.frameCloses, 1);
    EXPECT_EQ(LastErrorCode, 0);
    EXPECT_TRUE(rig.LogMessages().empty());
    EXPECT_EQ(rig.driver->Job(1).state, PrintJobDriver::JobState::Unknown) << "the run's own view loads nothing";
}

TEST(ParallelListTest, ViewsAreMadeOnlyAsNeeded)
{
    ParallelRig rig(8, 2);
    rig.Silent();
    ASSERT_TRUE(rig.list.StartFileListPrinting());
    EXPECT_EQ(rig.views.size(), 2u);
    rig.Prints(rig.docs[0]);
    rig.list.OnFileListTimer();
    rig.Prints(rig.docs[1]);
    rig.list.OnFileListTimer();
    EXPECT_EQ(rig.views.size(), 2u);
    EXPECT_EQ(rig.Submitted(), (Names{rig.Name(1), rig.Name(2)}));
    EXPECT_TRUE(rig.list.Finished());
}

// A visible list asks about each failed entry in its place: after the entries before it reached
// the spooler, before any entry after it does. The answer decides whether those go on.
TEST(ParallelListTest, FailedEntriesAreAskedAboutInListOrder)
{
    for (bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        ParallelRig rig(4, 4);
        rig.Visible(true);
        ASSERT_TRUE(rig.list.StartFileListPrinting());
        EXPECT_EQ(rig.ui.progressRange, 4);
        EXPECT_EQ(rig.ui.progressPositions, (std::vector<int>{1, 2, 3, 4}));
        ASSERT_FALSE(rig.ui.progressInfos.empty());
        EXPECT_EQ(rig.ui.progressInfos.back().documents, (Names{rig.docs[0], rig.docs[1], rig.docs[2], rig.docs[3]}));
        EXPECT_EQ(rig.ui.progressInfos.back().entry, 4);
        EXPECT_EQ(rig.ui.progressInfos.back().entries, 4);

        rig.FailsToLoad(rig.docs[2], ErrFileNotFound);  // entry 3
        rig.FailsToLoad(rig.docs[1], ErrConnectionRefused);  // entry 2
        rig.Prints(rig.docs[3]);  // entry 4 is ready first
        rig.list.OnFileListTimer();
        EXPECT_TRUE(rig.ui.questions.empty()) << "entry 1 is still printing";
        EXPECT_TRUE(rig.LogMessages().empty());
        EXPECT_EQ(LastErrorCode, 0) << "the views' failures are not the run's yet";

        rig.Prints(rig.docs[0]);
        EXPECT_EQ(rig.Submitted(), Names{rig.Name(1)});
        rig.ui.answers = {yes, true};
        rig.list.OnFileListTimer();
        const std::string d2(rig.docs[1].utf8_str()), d3(rig.docs[2].utf8_str());
        if (yes) {
            ASSERT_EQ(rig.ui.questions.size(), 2u);
            EXPECT_EQ(rig.ui.questions[0].caption, "Connection Refused");
            EXPECT_EQ(rig.ui.questions[0].text,
                      rig.docs[1] + "\ncould not be printed.\nDo you want to continue printing the other files in "
                                    "the File list?");
            EXPECT_EQ(rig.ui.questions[1].caption, "Cannot find file");
            EXPECT_EQ(rig.LogMessages(),
                      (std::vector<std::string>{"#3 Connection Refused: " + d2, "#2 Cannot find file: " + d3}));
            EXPECT_EQ(rig.Submitted(), (Names{rig.Name(1), rig.Name(4)}));
            EXPECT_EQ(LastErrorCode, 0);
            EXPECT_TRUE(rig.list.Finished());
            EXPECT_EQ(rig.ui.progressCloses, 1);
        } else {
            ASSERT_EQ(rig.ui.questions.size(), 1u);
            EXPECT_EQ(rig.LogMessages(), std::vector<std::string>{"#3 Connection Refused: " + d2});
            EXPECT_EQ(rig.Submitted(), Names{rig.Name(1)}) << "entry 4 never reaches the spooler";
            EXPECT_EQ(LastErrorCode, ErrConnectionRefused);
            EXPECT_TRUE(rig.list.Finished());
            EXPECT_EQ(rig.ui.frameCloses, 1);
        }
        // No timer runs while a question waits for its answer.
        for (const auto& running : rig.ui.timersDuringQuestions)
            EXPECT_EQ(running.count(FileListTimerId), 0u);
    }
}

// A silent list ends at its first failure, as if printed one entry after another: the entries
// before it are printed, none after it.
TEST(ParallelListTest, SilentListEndsAtTheFirstFailureInListOrder)
{
    ParallelRig rig(4, 4);
    rig.Silent();
    ASSERT_TRUE(rig.list.StartFileListPrinting());
    rig.Prints(rig.docs[2]);
    rig.FailsToLoad(rig.docs[1], ErrFileNotFound);
    rig.list.OnFileListTimer();
    EXPECT_EQ(rig.ui.frameCloses, 0);
    rig.Prints(rig.docs[0]);
    rig.list.OnFileListTimer();
    EXPECT_EQ(rig.Submitted(), Names{rig.Name(1)});
    EXPECT_EQ(rig.ui.frameCloses, 1);
    EXPECT_EQ(LastErrorCode, ErrFileNotFound);
    EXPECT_EQ(rig.LogMessages(), std::vector<std::string>{"#2 Cannot find file: " + std::string(rig.docs[1].utf8_str())});
    // The entry still loading was stopped; the one waiting for its turn never went out.
    EXPECT_EQ(rig.views[3]->browser.stops, 1);
    EXPECT_EQ(rig.spooler.submits.size(), 1u);
}

// A "file:" entry whose file is missing keeps its place: it is logged after the entries before it.
TEST(ParallelListTest, MissingFileEntryIsLoggedInItsPlace)
{
    ParallelRig rig(3, 2);
    rig.Visible(false);
    const wxString missing = "file://" + wxString::FromUTF8(rig.tmp / "gone.html");
    WriteBytes(rig.tmp / "jobs.lis", std::string((rig.docs[0] + "\n" + missing + "\n" + rig.docs[1] + "\n").utf8_str()));
    ASSERT_TRUE(rig.list.StartFileListPrinting());
    EXPECT_EQ(rig.views.size(), 2u) << "the missing entry needs no view";
    rig.Prints(rig.docs[1]);
    rig.list.OnFileListTimer();
    EXPECT_TRUE(rig.LogMessages().empty());
    rig.Prints(rig.docs[0]);
    rig.list.OnFileListTimer();
    EXPECT_EQ(rig.LogMessages(), std::vector<std::string>{"#2 Cannot find file: " + std::string(missing.utf8_str())});
    EXPECT_EQ(rig.Submitted(), (Names{rig.Name(1), rig.Name(2)}));
    EXPECT_TRUE(rig.list.Finished());
}

// A document that never loads times out alone: only its own view's engine process is ended, the
// others print on, and its line comes in its place. A document waiting for its turn behind it is
// not timed out by the wait.
TEST(ParallelListTest, HangingEntryTimesOutInItsOwnView)
{
    ParallelRig rig(4, 3);
    rig.Visible(false);
    rig.setup.JobTimeout = "10";
    ASSERT_TRUE(rig.list.StartFileListPrinting());
    rig.Prints(rig.docs[0]);
    rig.Prints(rig.docs[2]);  // entry 3 is ready, entry 2 hangs
    EXPECT_EQ(rig.Submitted(), Names{rig.Name(1)});
    rig.AdvanceSeconds(11);
    rig.list.OnFileListTimer();
    const int hung = rig.LaneOf(rig.docs[1]);
    for (size_t i = 0; i < rig.views.size(); ++i)
        EXPECT_EQ(rig.views[i]->browser.engineEnds, int(i) == hung ? 1 : 0) << i;
    EXPECT_EQ(rig.LogMessages(),
              std::vector<std::string>{"#26 " + std::string(ErrorText(ErrTimedOut).utf8_str()) + ": " +
                                       std::string(rig.docs[1].utf8_str())});
    EXPECT_EQ(rig.Submitted(), (Names{rig.Name(1), rig.Name(3)}));
    EXPECT_TRUE(rig.list.Finished());
    EXPECT_EQ(LastErrorCode, 0);
}

// ConfigureEachJob: every entry is prepared and restored on its own; without it each view
// prepares once, and the finish restores them all.
TEST(ParallelListTest, PrinterPreparationPerEntryOrPerView)
{
    for (bool each : {true, false}) {
        SCOPED_TRACE(each ? "each job" : "once");
        ParallelRig rig(2, 4);
        rig.Silent();
        rig.setup.ConfigureEachJob = each;
        rig.setup.NumCopies = "3";
        ASSERT_TRUE(rig.list.StartFileListPrinting());
        for (int round = 0; round < 2; ++round) {
            rig.Prints(rig.docs[size_t(2 * round + 1)]);
            rig.Prints(rig.docs[size_t(2 * round)]);
            rig.list.OnFileListTimer();
        }
        ASSERT_EQ(rig.spooler.submits.size(), 4u);
        for (const auto& s : rig.spooler.submits)
            EXPECT_EQ(s.ticket.device.copies, 3);
        EXPECT_TRUE(rig.list.Finished());
        EXPECT_EQ(rig.views[0]->browser.pageSettings.size() + rig.views[1]->browser.pageSettings.size(), 0u)
            << "page settings go to the views' pipelines, not to their browsers";
    }
}

// Cancel stops every view's load and print; nothing more reaches the spooler.
TEST(ParallelListTest, CancelStopsEveryView)
{
    ParallelRig rig(3, 5);
    rig.Visible(false);
    ASSERT_TRUE(rig.list.StartFileListPrinting());
    rig.Loads(rig.docs[1]);
    rig.Prints(rig.docs[2]);
    rig.ui.cancel = true;
    rig.list.OnFileListTimer();
    EXPECT_TRUE(rig.list.Finished());
    EXPECT_TRUE(rig.spooler.submits.empty());
    EXPECT_EQ(rig.views[0]->browser.stops, 1);
    EXPECT_FALSE(rig.views[1]->renderer.cancelled.empty());
    EXPECT_EQ(rig.ui.frameCloses, 1);
}

// A hot folder at three at once: one look takes three settled files; each is disposed of once
// its own job reached the spooler (a failed one stays), their jobs in the order they were taken.
TEST(ParallelMonitorTest, ThreeFilesAtOnceDisposedOfEachAfterItsOwnJob)
{
    ParallelRig rig(3, 0);
    rig.launch.Mode = RunMode::DirectoryMonitor;
    rig.setup.PrintIncoming = true;
    rig.setup.MovePrinted = false;
    rig.setup.DirExt = "*.html";
    rig.setup.MinFileAge = "0";
    const std::string in = rig.tmp / "in";
    ::mkdir(in.c_str(), 0755);
    rig.setup.DirMonitor = wxString::FromUTF8(in);
    rig.setup.MonitorDirCount = 1;
    rig.setup.MonitorDirIndex = 1;
    DirectoryMonitor monitor(*rig.driver);
    monitor.SetParallel(rig.lanes.get());
    for (const char* name : {"a.html", "b.html", "c.html", "d.html"})
        WriteBytes(in + "/" + name, "<p>x</p>");
    const wxString a = wxString::FromUTF8(in + "/a.html"), b = wxString::FromUTF8(in + "/b.html"),
                   c = wxString::FromUTF8(in + "/c.html"), d = wxString::FromUTF8(in + "/d.html");

    monitor.StartDirectoryMonitor();
    EXPECT_TRUE(rig.views.empty()) << "the first look only notes what is there";
    monitor.OnMonitorTimer();
    ASSERT_EQ(rig.views.size(), 3u);
    EXPECT_GE(rig.LaneOf(a), 0);
    EXPECT_GE(rig.LaneOf(b), 0);
    EXPECT_GE(rig.LaneOf(c), 0);
    EXPECT_EQ(rig.LaneOf(d), -1) << "three at once";
    ASSERT_FALSE(rig.ui.progressInfos.empty());
    EXPECT_EQ(rig.ui.progressInfos.back().documents, (Names{a, b, c}));

    rig.Prints(c);
    rig.FailsToLoad(b, ErrConnectionRefused);
    monitor.OnMonitorTimer();
    EXPECT_TRUE(rig.spooler.submits.empty());
    EXPECT_TRUE(PathExists(in + "/a.html") && PathExists(in + "/c.html"));

    rig.Prints(a);
    EXPECT_EQ(rig.Submitted(), (Names{"a.html"})) << "c waits until b's failure is dealt with";
    monitor.OnMonitorTimer();
    EXPECT_EQ(rig.Submitted(), (Names{"a.html", "c.html"}));
    monitor.OnMonitorTimer();
    EXPECT_FALSE(PathExists(in + "/a.html"));
    EXPECT_TRUE(PathExists(in + "/b.html")) << "its job never reached the spooler";
    EXPECT_FALSE(PathExists(in + "/c.html"));
    EXPECT_EQ(rig.LogMessages(), std::vector<std::string>{"#3 Connection Refused: " + std::string(b.utf8_str())});
    // d is taken next; b is not taken again.
    EXPECT_GE(rig.LaneOf(d), 0);
    rig.Prints(d);
    monitor.OnMonitorTimer();
    monitor.OnMonitorTimer();
    EXPECT_FALSE(PathExists(in + "/d.html"));
    EXPECT_EQ(rig.Submitted(), (Names{"a.html", "c.html", "d.html"}));
    rig.ui.cancel = true;
    monitor.OnMonitorTimer();
    EXPECT_FALSE(monitor.Running());
}

}  // namespace
