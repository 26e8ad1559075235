/*
 * Takes the list printer from the text of a list to the closed frame: parsing and decoding first,
 * then complete runs against a fake browser, spooler and user interface. No test waits for a real
 * timer or page load. A call of OnFileListTimer is one tick, EngineLoads a finished load and
 * FinishPrint the end of a print, so the order of these calls is the scenario under test.
 * StartFileListPrinting already runs the first tick, which is why loads and progress are checked
 * before any explicit one. LastErrorCode is shared with the driver, and is expected back at 0 when
 * a run goes on past a failed entry.
 */
#include <gtest/gtest.h>

#include "core/FileNameBytes.h"
#include "driver_rig.h"
#include "printing/FileListPrinter.h"

namespace {

std::deque<wxString> Parse(const wxString& text)
{
    // ParseList fills a deque given by reference; returning it lets a test compare the whole list
    // in one expression.
    std::deque<wxString> entries;
    FileListPrinter::ParseList(text, entries);
    return entries;
}

TEST(FileListParseTest, LinesBlanksAndLineEnds)
{
    using D = std::deque<wxString>;
    // The empty middle line gives no entry and the three trailing blanks are cut, so three lines
    // leave two entries.
    EXPECT_EQ(Parse("/a/one.html\r\n\r\n/a/two.html   "), (D{"/a/one.html", "/a/two.html"}));
    // CR, LF and CR LF each end a line, even when mixed in one text.
    EXPECT_EQ(Parse("a\rb\nc\r\nd"), (D{"a", "b", "c", "d"}));
    // Leading blanks stay because they may belong to the name; vertical tab and form feed count as
    // trailing white space.
    EXPECT_EQ(Parse("  lead.html\t \v\f\n"), (D{"  lead.html"}));
    EXPECT_EQ(Parse(" \t\r\n   \n\r"), D{});
    // C2 A0 is the no-break space. It can be part of a file name, so it must survive at the end of
    // a line.
    EXPECT_EQ(Parse(wxString::FromUTF8("/d/r\xC3\xA9sum\xC3\xA9.html\xC2\xA0\n")),
              D{wxString::FromUTF8("/d/r\xC3\xA9sum\xC3\xA9.html\xC2\xA0")})
        << "only ASCII white space is cut";
    EXPECT_EQ(Parse(""), D{});
}

TEST(FileListParseTest, HundredThousandEntries)
{
    wxString text;
    for (int i = 0; i < 100000; ++i)
        text << "/lists/doc" << i << ".html\r\n";
    const std::deque<wxString> entries = Parse(text);
    // Numbering starts at 0, so the last of 100000 entries is doc99999. The count and both ends
    // together show a line lost or doubled.
    ASSERT_EQ(entries.size(), 100000u);
    EXPECT_EQ(entries.front(), "/lists/doc0.html");
    EXPECT_EQ(entries.back(), "/lists/doc99999.html");
}

TEST(FileListReadTest, ByteOrderMarksAndStrictUtf8)
{
    TempDir dir;
    const std::string path = dir / "list.lis";
    const wxString e = wxString::FromUTF8("/d/\xC3\xA9t\xC3\xA9.html");  // "/d/été.html"
    struct Case {
        const char* what;
        // Bytes with zeros in them are built with an explicit length, since a plain literal would
        // stop at the first zero. The UTF-16LE case has 28: 2 for the mark, 22 for eleven
        // characters and 4 for CR LF.
        std::string bytes;
        bool ok;
    } cases[] = {
        {"utf-8", "/d/\xC3\xA9t\xC3\xA9.html\r\n", true},
        {"utf-8 bom", "\xEF\xBB\xBF/d/\xC3\xA9t\xC3\xA9.html\n", true},
        {"utf-16le bom", std::string("\xFF\xFE/\0d\0/\0\xE9\0t\0\xE9\0.\0h\0t\0m\0l\0\r\0\n\0", 28), true},
        {"utf-16be bom", std::string("\xFE\xFF\0/\0d\0/\0\xE9\0t\0\xE9\0.\0h\0t\0m\0l", 24), true},
        {"utf-32le bom",
         std::string("\xFF\xFE\0\0/\0\0\0d\0\0\0/\0\0\0\xE9\0\0\0t\0\0\0\xE9\0\0\0.\0\0\0h\0\0\0t\0\0\0m\0\0\0l\0\0\0", 48),
         true},
        {"utf-16 of an odd length", std::string("\xFF\xFE/\0d", 5), false},
    };
    // The UTF-32LE mark FF FE 00 00 begins with the UTF-16LE mark FF FE, so the longer one has to
    // be recognised first. An odd byte count cannot be UTF-16 and makes the read fail.
    for (const Case& c : cases) {
        WriteBytes(path, c.bytes);
        std::deque<wxString> entries;
        const bool ok = FileListPrinter::ReadListFile(wxString::FromUTF8(path), entries);
        EXPECT_EQ(ok, c.ok) << c.what;
        if (c.ok)
            EXPECT_EQ(entries, std::deque<wxString>{e}) << c.what;
    }
}

TEST(FileListReadTest, NamesThatAreNotUtf8AreKeptAsTheirBytes)
{
    TempDir dir;
    const std::string path = dir / "list.lis";
    // The first name is not valid UTF-8, the second is. Both must come through in one file, and a
    // UTF-8 mark in front does not make the reader refuse the first.
    for (const std::string bom : {"", "\xEF\xBB\xBF"}) {
        WriteBytes(path, bom + "/d/\xE9t\xE9.html\r\n/d/r\xC3\xA9sum\xC3\xA9.html\n");
        std::deque<wxString> entries;
        ASSERT_TRUE(FileListPrinter::ReadListFile(wxString::FromUTF8(path), entries));
        ASSERT_EQ(entries.size(), 2u);
        // Compared as bytes, because this name has no UTF-8 text form to compare with; the valid
        // name beside it still reads as ordinary text.
        EXPECT_EQ(FileNameBytes(entries[0]), "/d/\xE9t\xE9.html");
        EXPECT_EQ(entries[1], wxString::FromUTF8("/d/r\xC3\xA9sum\xC3\xA9.html"));
    }
}

// A file-list run: the rig, a list file and two documents in its temporary directory.
struct ListRig : DriverRig {
    // The base class is built before these members, so driver and tmp exist when the initialisers
    // use them, and the list is destroyed before the driver it refers to.
    FileListPrinter list{*driver};
    wxString listPath = wxString::FromUTF8(tmp / "jobs.lis");
    wxString a = wxString::FromUTF8(tmp / "a.html");
    wxString c = wxString::FromUTF8(tmp / "c.html");
    wxString missing = "file://" + wxString::FromUTF8(tmp / "b.html");

    ListRig()
    {
        // A run starts with the list itself as the current document; the first entry loaded takes
        // its place. The list file is not written here, so each test has to call WriteList before
        // it starts the list.
        launch.Mode = RunMode::FileList;
        launch.FileArgument = listPath;
        launch.CurrentDocumentName = listPath;
        WriteBytes(tmp / "a.html", "<p>a</p>");
        WriteBytes(tmp / "c.html", "<p>c</p>");
    }
    void WriteList(const wxString& text) { WriteBytes(tmp / "jobs.lis", std::string(text.utf8_str().data())); }
    // Chosen before the list starts, because the progress window is opened during the start. With
    // askOnErrors false, a failed entry is logged and no question is asked.
    void Visible(bool askOnErrors)
    {
        setup.VisiblePList = true;
        setup.ShowFileListErrors = askOnErrors;
        launch.Silent = false;
    }
    void Silent()
    {
        setup.VisiblePList = false;
        launch.Silent = true;
    }
    // The engine loads the entry just handed to it and the spooler takes its job.
    void PrintLastLoad()
    {
        // The entries a and c are bare paths, while the engine reports a URL, hence the prefix. An
        // entry that already has a scheme must not be passed through here.
        EngineLoads("file://" + browser.loads.back());
        browser.FinishPrint();
    }
};

// Tests that loop over two variants use a ListRig of their own in each pass instead, so messages,
// loads and printer settings do not carry over.
class FileListTest : public ::testing::Test, public ListRig {};

TEST_F(FileListTest, StartUpMessages)
{
    struct Case {
        const char* what;
        const char* bytes;  // nullptr: no list file
        const char* tail;
    } cases[] = {
        {"missing", nullptr, "\nDoes not exist!"},
        {"undecodable", "\xFF\xFE/", "\ncould not be opened!"},  // UTF-16 of an odd length
        {"blank lines only", "  \r\n\t\r\n\r\n", "\nis empty!"},
    };
    for (const Case& k : cases) {
        // The cases share one rig, so the messages and the list file of the previous case are
        // removed first.
        ui.messages.clear();
        ::unlink((tmp / "jobs.lis").c_str());
        if (k.bytes)
            WriteBytes(tmp / "jobs.lis", k.bytes);
        // A list that cannot be used starts no timer and loads nothing. The frame stays open too:
        // the caller learns of the failure from the return value.
        EXPECT_FALSE(list.StartFileListPrinting()) << k.what;
        ASSERT_EQ(ui.messages.size(), 1u) << k.what;
        EXPECT_EQ(ui.messages[0].text, "The file printing list:\n" + listPath + k.tail) << k.what;
        EXPECT_EQ(ui.messages[0].caption, "Message");
        EXPECT_FALSE(ui.IsTimerRunning(FileListTimerId));
        EXPECT_TRUE(browser.loads.empty());
        EXPECT_EQ(ui.frameCloses, 0);
    }
}

TEST_F(FileListTest, SilentListPrintsTheEntriesThatExistAndLogsTheMissingOne)
{
    Silent();
    // Four lines but three entries: the blank line is skipped. The missing entry in the middle
    // shows that a gap does not end the run.
    WriteList(a + "\r\n" + missing + "\r\n\r\n" + c + "   \r\n");
    ASSERT_TRUE(list.StartFileListPrinting());
    EXPECT_TRUE(ui.IsTimerRunning(FileListTimerId));
    EXPECT_EQ(ui.progressOpens, 0);
    ASSERT_EQ(browser.loads, std::vector<wxString>{a});  // the first tick runs at once
    EXPECT_EQ(launch.CurrentDocumentName, a);

    // a.html still loading, nothing spooling: it is not replaced by the next entry.
    list.OnFileListTimer();
    // A tick may come at any moment during a load. Moving on here would replace a.html before it
    // has printed.
    list.OnFileListTimer();
    EXPECT_EQ(browser.loads.size(), 1u);

    PrintLastLoad();
    SpoolerBusy(true);
    // The document has printed, but its job is still with the spooler, so this tick must not start
    // the next entry.
    list.OnFileListTimer();
    EXPECT_EQ(browser.loads.size(), 1u);
    SpoolerBusy(false);
    list.OnFileListTimer();  // the missing entry: logged, nothing loaded
    EXPECT_EQ(browser.loads.size(), 1u);
    list.OnFileListTimer();
    ASSERT_EQ(browser.loads.size(), 2u);
    EXPECT_EQ(browser.loads[1], c) << "trailing blanks are cut";
    PrintLastLoad();
    // Printing the last document does not end the run by itself; the next tick finds the list
    // empty and closes the frame.
    EXPECT_EQ(ui.frameCloses, 0);
    list.OnFileListTimer();  // nothing left: the list finishes

    EXPECT_EQ(browser.prints, 2);
    EXPECT_EQ(ui.frameCloses, 1);
    EXPECT_FALSE(ui.IsTimerRunning(FileListTimerId));
    EXPECT_TRUE(list.Finished());
    // The missing entry is in the log but leaves no error code behind in a silent run.
    EXPECT_EQ(LastErrorCode, 0);
    EXPECT_EQ(LogMessages(), std::vector<std::string>{"#2 Cannot find file: " + std::string(missing.utf8_str())});
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(ui.questions.empty());
}

TEST(FileListRigs, VisibleListAsksAfterAMissingEntry)
{
    for (bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        ListRig rig;
        FileListPrinter& l = rig.list;
        rig.setup.VisiblePList = rig.setup.ShowFileListErrors = true;
        rig.WriteList(rig.a + "\n" + rig.missing + "\n" + rig.c + "\n");
        ASSERT_TRUE(l.StartFileListPrinting());
        // The range counts the entries of the list, the missing one included, since it takes up a
        // step as well.
        EXPECT_EQ(rig.ui.progressRange, 3);
        EXPECT_EQ(rig.ui.progressTitle, "Printing File List");
        rig.EngineLoads("file://" + rig.a);
        rig.browser.FinishPrint();
        // The answer has to be queued before the tick, because the question is asked and answered
        // inside it. With an empty queue the fake answers No.
        rig.ui.answers = {yes};
        l.OnFileListTimer();
        ASSERT_EQ(rig.ui.questions.size(), 1u);
        EXPECT_EQ(rig.ui.questions[0].caption, "Cannot find file");
        EXPECT_EQ(rig.ui.questions[0].text,
                  rig.missing + "\ncould not be printed.\nDo you want to continue printing the other files in the File list?");
        // The fake copies the set of running timers when the question comes up. A timer left
        // running would tick during the modal dialog and enter the list again in the middle of an
        // entry.
        EXPECT_EQ(rig.ui.timersDuringQuestions[0].count(FileListTimerId), 0u) << "the timer ticks in the dialog";
        if (!yes) {
            // No ends the run at once: the error code is kept, the progress window closes and
            // c.html is never loaded.
            EXPECT_EQ(LastErrorCode, ErrFileNotFound);
            EXPECT_EQ(rig.ui.frameCloses, 1);
            EXPECT_FALSE(rig.ui.progressOpen);
            EXPECT_EQ(rig.browser.loads.size(), 1u);
            continue;
        }
        // The timer was stopped for the question and has to run again after Yes, or the list would
        // stand still.
        EXPECT_TRUE(rig.ui.IsTimerRunning(FileListTimerId));
        // The previous tick was used up by the missing entry, so c.html is loaded only now.
        l.OnFileListTimer();
        rig.EngineLoads("file://" + rig.c);
        rig.browser.FinishPrint();
        l.OnFileListTimer();
        // One step for each entry: a.html at the start, the missing one at its question, c.html at
        // its load. The closing tick adds none.
        EXPECT_EQ(rig.ui.progressPositions, (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(rig.browser.prints, 2);
        EXPECT_EQ(rig.ui.frameCloses, 1);
        EXPECT_EQ(LastErrorCode, 0);
        EXPECT_EQ(rig.LogMessages().size(), 1u);
    }
}

TEST_F(FileListTest, VisibleListWithoutQuestionsLogsAndAdvances)
{
    Visible(false);
    WriteList(missing + "\n" + a + "\n");
    ASSERT_TRUE(list.StartFileListPrinting());
    EXPECT_TRUE(ui.questions.empty());
    // The missing entry comes first here, so the tick inside the start logs it and moves progress
    // to 1 without a load. The next tick loads a.html and moves to 2.
    EXPECT_EQ(ui.progressPositions, std::vector<int>{1});
    EXPECT_TRUE(browser.loads.empty());
    list.OnFileListTimer();
    EXPECT_EQ(browser.loads, std::vector<wxString>{a});
    EXPECT_EQ(ui.progressPositions, (std::vector<int>{1, 2}));
    EXPECT_EQ(LogMessages().size(), 1u);
}

TEST(FileListRigs, FailedEntryIsLoggedAtTheNextTickAndTheAnswerDecides)
{
    for (bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        ListRig rig;
        FileListPrinter& l = rig.list;
        rig.setup.VisiblePList = rig.setup.ShowFileListErrors = true;
        rig.WriteList("http://down.example/\n" + rig.c + "\n");
        ASSERT_TRUE(l.StartFileListPrinting());
        // The load-error listener records the failure; the frame then tells the driver.
        LastErrorCode = ErrConnectionRefused;
        // The failure is only noted at this point; the log line and the question follow at the
        // next tick.
        rig.driver->OnLoadFailed(ErrConnectionRefused);
        rig.ui.answers = {yes};
        l.OnFileListTimer();
        EXPECT_EQ(rig.LogMessages(), std::vector<std::string>{"#3 Connection Refused: http://down.example/"});
        ASSERT_EQ(rig.ui.questions.size(), 1u);
        EXPECT_EQ(rig.ui.questions[0].caption, "Connection Refused");
        if (yes) {
            EXPECT_EQ(LastErrorCode, 0);
            EXPECT_EQ(rig.browser.loads.back(), rig.c);  // the same tick goes on
            EXPECT_EQ(rig.ui.frameCloses, 0);
        } else {
            // After No the code of the failed load is kept, whereas Yes resets it to 0 so that the
            // next entry starts without an error.
            EXPECT_EQ(LastErrorCode, ErrConnectionRefused);
            EXPECT_EQ(rig.ui.frameCloses, 1);
            EXPECT_EQ(rig.browser.loads.size(), 1u);
        }
    }
}

TEST_F(FileListTest, ErrorPageAndPrintFailureInAVisibleListGetOneLineEach)
{
    Visible(false);
    WriteList(a + "\n" + c + "\n");
    ASSERT_TRUE(list.StartFileListPrinting());
    // The load itself succeeds; the title is what marks the page as an error page, and it is
    // logged like a missing file.
    EngineLoads("file://" + a, "404 Not Found");
    list.OnFileListTimer();
    EXPECT_EQ(LastErrorCode, 0);
    ASSERT_EQ(browser.loads.size(), 2u);
    driver->OnTitleChange("C");
    EngineLoads("file://" + c, "C");
    // The document loaded, but its print ends in failure with the code that the log line then
    // reports.
    browser.FinishPrint(false, ErrJobRefused);
    list.OnFileListTimer();
    // Two ticks give room to log the refusal and to finish the list; the frame must still be
    // closed exactly once.
    list.OnFileListTimer();
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{"#2 Cannot find file: file://" + std::string(a.utf8_str()),
                                                       "#24 Print Job Refused by Spooler: file://" +
                                                           std::string(c.utf8_str())}));
    EXPECT_EQ(ui.frameCloses, 1);
    EXPECT_EQ(LastErrorCode, 0) << "without questions a failed entry is logged and the list goes on";
}

TEST(FileListRigs, OnePreparationServesTheListUnlessEachJobIsConfigured)
{
    for (bool each : {false, true}) {
        SCOPED_TRACE(each ? "ConfigureEachJob" : "once");
        ListRig rig;
        FileListPrinter& l = rig.list;
        rig.launch.Silent = true;
        rig.setup.VisiblePList = false;
        rig.setup.ConfigureEachJob = each;
        rig.setup.NumCopies = "3";
        rig.setup.Duplex = "Yes, Flip Over";
        std::vector<DeviceSettings> atPrint;
        // The settings are copied at the moment of printing, because the printer has its old ones
        // back by the end of the run.
        rig.browser.onPrint = [&] { atPrint.push_back(rig.Laser().settings); };
        // a.html is listed twice and printed twice; repeated entries are not merged.
        rig.WriteList(rig.a + "\n" + rig.c + "\n" + rig.a + "\n");
        ASSERT_TRUE(l.StartFileListPrinting());
        // Each pass finishes one document and ticks once. The first two ticks load the next entry,
        // the third finds none and closes the frame.
        for (int i = 0; i < 3; ++i) {
            rig.EngineLoads("file://" + rig.browser.loads.back());
            rig.browser.FinishPrint();
            l.OnFileListTimer();
        }
        ASSERT_EQ(rig.ui.frameCloses, 1);
        ASSERT_EQ(atPrint.size(), 3u);
        for (const DeviceSettings& d : atPrint) {
            EXPECT_EQ(d.copies, 3);
            EXPECT_EQ(d.duplex, DMDUP_VERTICAL);
        }
        // One page set-up is recorded per preparation: three when each job is configured,
        // otherwise one that serves all three documents. The settings at print time are the same
        // either way.
        EXPECT_EQ(rig.browser.pageSettings.size(), each ? 3u : 1u);
        // The printer ends with the settings it had before the run.
        EXPECT_EQ(rig.Laser().settings.copies, 1);
        EXPECT_EQ(rig.Laser().settings.duplex, DMDUP_SIMPLEX);
    }
}

TEST_F(FileListTest, CancelEndsTheListWithoutPrintingTheRest)
{
    Visible(true);
    WriteList(a + "\n" + c + "\n");
    ASSERT_TRUE(list.StartFileListPrinting());
    // Set after the start, because OpenProgress clears the flag.
    ui.cancel = true;
    list.OnFileListTimer();
    EXPECT_EQ(browser.cancels, 1);
    EXPECT_FALSE(ui.progressOpen);
    EXPECT_EQ(ui.frameCloses, 1);
    EXPECT_FALSE(ui.IsTimerRunning(FileListTimerId));
    // The remaining entries are dropped, so no later tick can pick them up.
    EXPECT_TRUE(driver->PendingListFiles.empty());
    EXPECT_EQ(browser.loads.size(), 1u);
    EXPECT_FALSE(spooler.HasLocalJobs());
    // The document still loading does not print any more.
    EngineLoads("file://" + a);
    EXPECT_EQ(browser.prints, 0);
}

TEST_F(FileListTest, EntryThatNeverLoadsTimesOutAndTheListGoesOn)
{
    Visible(false);
    setup.JobTimeout = "20";
    WriteList("http://slow.example/\n" + c + "\n");
    ASSERT_TRUE(list.StartFileListPrinting());
    // One second past the limit of 20. The next tick stops the load, logs the entry and goes
    // straight on to c.html.
    AdvanceSeconds(21);
    list.OnFileListTimer();
    EXPECT_EQ(browser.stops, 1);
    EXPECT_EQ(LogMessages(), std::vector<std::string>{"#26 Timed Out Waiting for Document or Spooler: http://slow.example/"});
    EXPECT_EQ(browser.loads.back(), c);
}

TEST_F(FileListTest, LongListShowsItsLengthAsRange)
{
    Visible(false);
    wxString text;
    for (int i = 0; i < 100000; ++i)
        text << a << "\n";
    WriteList(text);
    ASSERT_TRUE(list.StartFileListPrinting());
    EXPECT_EQ(ui.progressRange, 100000);
    // The start has already taken the first entry off the queue: 100000 - 1 = 99999.
    EXPECT_EQ(driver->PendingListFiles.size(), 99999u);
}

}  // namespace
