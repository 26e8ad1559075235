/*
 * Runs the directory monitor tick by tick against the rig's browser, spooler and user interface,
 * with real files in a temporary directory. A folder's first look only notes what is there; a
 * later tick hands a file that has not changed since to the browser, and a tick after its job has
 * ended deletes or moves it. The tests follow this through the browser's list of loads, the log
 * and the files left on disk. MonitorRig holds the set-up they share, while the extension test and
 * the disposal of a file are static functions and are also called without it.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <utime.h>

#include <gtest/gtest.h>
#include <wx/log.h>

#include "driver_rig.h"
#include "printing/DirectoryMonitor.h"

namespace {

// A name qualifies when its last extension, dot included and in lower case, occurs anywhere in
// DirExt. So "a.tx" gives ".tx", which is found inside "*.txt", while "noext" has no dot and fails
// even though DirExt contains the word.
TEST(MonitorExtensionTest, Table)
{
    struct Case {
        const char* name;
        const char* ext;
        bool qualifies;
    } cases[] = {
        {"a.html", "*.html;*.txt", true},
        {"Report.HTML", "*.html;*.txt", true},   // the name is lower-cased
        {"a.htm", "*.html;*.txt", true},          // a substring of DirExt is enough
        {"a.h", "*.html", true},
        {"a.tx", "*.html;*.txt", true},
        {"a.pdf", "*.html;*.txt", false},
        {"a.html", "*.HTML;*.TXT", false},        // DirExt keeps its case
        {"noext", "*.html;noext", false},
        {"archive.tar.html", "*.html", true},
        {"dir.html/readme", "*.html", false},     // only the file's own name counts
        {"a.html", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DirectoryMonitor::HasMonitoredExtension(c.name, c.ext), c.qualifies) << c.name << " " << c.ext;
    // The extension is cut to 99 characters before the test.
    const wxString longExt = "." + wxString('x', 150);
    // The extension has 151 characters, the dot and 150 x. Cut to 99 it is the dot and 98 x, which
    // is the whole DirExt given here; one character more and it would not be found.
    EXPECT_TRUE(DirectoryMonitor::HasMonitoredExtension("f" + longExt, longExt.Left(99)));
}

// A monitoring run over directories in the rig's temporary directory.
struct MonitorRig : DriverRig {
    DirectoryMonitor monitor{*driver};
    std::string in1 = tmp / "in1";
    std::string in2 = tmp / "in2";
    std::string moved = tmp / "moved";

    MonitorRig()
    {
        launch.Mode = RunMode::DirectoryMonitor;
        setup.PrintIncoming = true;
        setup.MovePrinted = false;
        setup.DirExt = "*.html;*.txt";
        setup.MinFileAge = "0";  // the look order is under test here; ages have tests of their own
        ::mkdir(in1.c_str(), 0755);
        ::mkdir(in2.c_str(), 0755);
        ::mkdir(moved.c_str(), 0755);
        setup.DirMonitor = wxString::FromUTF8(in1);
        setup.MonitorDirCount = 1;
        // The index counts from 1 and names the folder for the next look.
        setup.MonitorDirIndex = 1;
    }
    void Drop(const std::string& dir, const std::string& name, const std::string& text = "<p>x</p>")
    {
        // Dropping a name that exists overwrites the file, which the monitor sees as a change of
        // size or time.
        WriteBytes(dir + "/" + name, text);
    }
    // One tick; then the engine loads what the tick handed it and the spooler takes the job.
    void TickAndPrint()
    {
        // The same tick may first dispose of the file printed by the call before and then take the
        // next one. The file printed in this call stays on disk until another tick.
        const size_t before = browser.loads.size();
        monitor.OnMonitorTimer();
        if (browser.loads.size() > before) {
            EngineLoads("file://" + browser.loads.back());
            browser.FinishPrint();
        }
    }
};

class MonitorTest : public ::testing::Test, public MonitorRig {};

TEST_F(MonitorTest, PrintsOneSettledFilePerLookAndDeletesItAfterItsJob)
{
    Drop(in1, "a.html");
    Drop(in1, "b.txt");
    Drop(in1, "c.pdf");
    monitor.StartDirectoryMonitor();
    EXPECT_EQ(ui.progressTitle, "Printing Files in Directory");
    EXPECT_EQ(ui.progressRange, 4);
    EXPECT_TRUE(ui.IsTimerRunning(MonitorTimerId));
    EXPECT_TRUE(browser.loads.empty()) << "the first look only notes what is there";

    // The second look finds a.html as it was noted, so it is settled and goes to the browser;
    // b.txt has to wait, as one look takes one file.
    TickAndPrint();
    ASSERT_EQ(browser.loads, std::vector<wxString>{wxString::FromUTF8(in1 + "/a.html")});
    EXPECT_TRUE(PathExists(in1 + "/a.html"));

    // One tick does both here: it deletes a.html, whose job is done, and hands over b.txt.
    TickAndPrint();
    EXPECT_FALSE(PathExists(in1 + "/a.html"));
    ASSERT_EQ(browser.loads.size(), 2u);
    EXPECT_EQ(browser.loads[1], wxString::FromUTF8(in1 + "/b.txt"));

    // The first of these ticks deletes b.txt, the second finds nothing to take. c.pdf does not
    // match DirExt and stays.
    TickAndPrint();
    TickAndPrint();
    EXPECT_FALSE(PathExists(in1 + "/b.txt"));
    EXPECT_TRUE(PathExists(in1 + "/c.pdf"));
    EXPECT_EQ(browser.loads.size(), 2u);
    EXPECT_EQ(browser.prints, 2);
    // Five looks, one from the start and four from the ticks: the bar runs up to its range of 4
    // and begins again at 1.
    EXPECT_EQ(ui.progressPositions, (std::vector<int>{1, 2, 3, 4, 1}));
}

TEST_F(MonitorTest, NothingIsDisposedOfOrLookedAtWhileTheJobIsOnItsWay)
{
    Drop(in1, "a.html");
    Drop(in1, "b.html");
    monitor.StartDirectoryMonitor();
    monitor.OnMonitorTimer();
    ASSERT_EQ(browser.loads.size(), 1u);
    // Still loading: several ticks pass without a look.
    monitor.OnMonitorTimer();
    // A look here would load b.html on top of the document that is still loading, and a disposal
    // would delete a file not yet read.
    monitor.OnMonitorTimer();
    EXPECT_EQ(browser.loads.size(), 1u);
    EXPECT_TRUE(PathExists(in1 + "/a.html"));
    EngineLoads("file://" + browser.loads.back());
    monitor.OnMonitorTimer();  // printing, not yet at the spooler
    EXPECT_TRUE(PathExists(in1 + "/a.html"));
    browser.FinishPrint();
    // The engine has finished, but the job is still in the queue, so the file must stay until the
    // spooler is done with it.
    SpoolerBusy(true);
    monitor.OnMonitorTimer();
    EXPECT_TRUE(PathExists(in1 + "/a.html"));
    SpoolerBusy(false);
    monitor.OnMonitorTimer();
    EXPECT_FALSE(PathExists(in1 + "/a.html"));
    // The tick that deleted a.html also took b.html: waiting for the job costs no extra look.
    EXPECT_EQ(browser.loads.size(), 2u);
}

TEST_F(MonitorTest, FileStillGrowingBetweenLooksIsNotTaken)
{
    Drop(in1, "big.html", "<p>part");
    monitor.StartDirectoryMonitor();
    // Noted with 7 bytes, the file now has 20, so the next look notes it anew and does not take
    // it.
    Drop(in1, "big.html", "<p>part one and more");
    monitor.OnMonitorTimer();
    EXPECT_TRUE(browser.loads.empty());
    // Same size, but written again: the modification time tells.
    struct timespec times[2] = {{0, UTIME_NOW}, {12345, 0}};
    ::utimensat(AT_FDCWD, (in1 + "/big.html").c_str(), times, 0);
    // The modification time now lies at 12345 seconds after the epoch, which differs from the time
    // noted. The look notes the new time, and the next one finds the file unchanged at last.
    monitor.OnMonitorTimer();
    EXPECT_TRUE(browser.loads.empty());
    monitor.OnMonitorTimer();
    EXPECT_EQ(browser.loads.size(), 1u);
}

TEST_F(MonitorTest, FileWhoseJobFailedStaysAndIsSkippedForTheRestOfTheRun)
{
    Drop(in1, "a.html");
    Drop(in1, "b.html");
    monitor.StartDirectoryMonitor();
    monitor.OnMonitorTimer();
    EngineLoads("file://" + browser.loads.back());
    browser.FinishPrint(false, ErrJobRefused);
    const std::string aPath = in1 + "/a.html";
    // The line is written as soon as the job fails, before any further tick.
    EXPECT_EQ(LogMessages(), std::vector<std::string>{"#24 Print Job Refused by Spooler: " + aPath});
    // Four ticks are enough to print and delete b.html and to try a.html again, if the monitor did
    // not skip it.
    for (int i = 0; i < 4; ++i)
        TickAndPrint();
    EXPECT_TRUE(PathExists(aPath));
    EXPECT_FALSE(PathExists(in1 + "/b.html"));
    ASSERT_EQ(browser.loads.size(), 2u);
    EXPECT_EQ(browser.loads[1], wxString::FromUTF8(in1 + "/b.html"));
    EXPECT_EQ(LogMessages().size(), 1u);
    EXPECT_EQ(ui.messages.size(), 0u) << "an unattended monitor shows no message for it";

    // A new file of that name is a new arrival.
    Drop(in1, "a.html", "<p>a new one, longer</p>");
    // With 24 bytes in place of 8 the file is no longer the one that failed. The first tick notes
    // it, the second loads it, which makes the third load.
    TickAndPrint();
    TickAndPrint();
    EXPECT_EQ(browser.loads.size(), 3u);
}

TEST_F(MonitorTest, LoadFailureAndErrorPageKeepTheFile)
{
    Drop(in1, "a.html");
    Drop(in1, "b.html");
    Drop(in1, "c.html");
    monitor.StartDirectoryMonitor();
    monitor.OnMonitorTimer();
    // The load-error listener writes no line outside a silent run: the monitor does.
    driver->OnLoadFailed(ErrOnlineFileNotFound);
    monitor.OnMonitorTimer();
    // The load itself succeeds here, but the page's title tells of an error. It counts as a failed
    // job with code 2, so b.html is kept like a.html.
    EngineLoads("file://" + browser.loads.back(), "404 not found");
    monitor.OnMonitorTimer();
    EXPECT_TRUE(PathExists(in1 + "/a.html"));
    EXPECT_TRUE(PathExists(in1 + "/b.html"));
    // The third load is c.html: neither failure stops the monitor from going on.
    EXPECT_EQ(browser.loads.size(), 3u);
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{
                                 "#" + std::to_string(ErrOnlineFileNotFound) + " " +
                                     ErrorText(ErrOnlineFileNotFound).utf8_string() + ": " + in1 + "/a.html",
                                 "#2 Cannot find file: " + in1 + "/b.html"}));
}

TEST_F(MonitorTest, TwoDirectoriesAlternateStartingWithTheFirst)
{
    setup.DirMonitor2 = wxString::FromUTF8(in2);
    setup.MonitorDirCount = 2;
    Drop(in1, "x1.html");
    Drop(in1, "x2.html");
    Drop(in2, "y1.html");
    monitor.StartDirectoryMonitor();  // notes in1
    // The start looked at in1 and moved the index on, so the first tick goes to in2.
    EXPECT_EQ(setup.MonitorDirIndex, 2);
    for (int i = 0; i < 5; ++i)
        TickAndPrint();  // in2 (notes), in1 x1, in2 y1, in1 x2, in2 -
    // x2.html was settled as early as x1.html but comes last, because in2 has its turn in between.
    // A full folder cannot hold up the other.
    ASSERT_EQ(browser.loads.size(), 3u);
    EXPECT_EQ(browser.loads[0], wxString::FromUTF8(in1 + "/x1.html"));
    EXPECT_EQ(browser.loads[1], wxString::FromUTF8(in2 + "/y1.html"));
    EXPECT_EQ(browser.loads[2], wxString::FromUTF8(in1 + "/x2.html"));
}

TEST_F(MonitorTest, MoveKeepsTheNamesCaseOnDiskAndLowerCasesTheMovedName)
{
    setup.MovePrinted = true;
    setup.DirMove = wxString::FromUTF8(moved);
    Drop(in1, "Report.HTML", "<p>new report</p>");
    // The moved name is lower-cased, so Report.HTML lands on this older file and must replace it.
    Drop(moved, "report.html", "old");
    monitor.StartDirectoryMonitor();
    TickAndPrint();
    // The browser needs the name as it is on disk; in lower case the path would not exist on a
    // case-sensitive file system.
    ASSERT_EQ(browser.loads, std::vector<wxString>{wxString::FromUTF8(in1 + "/Report.HTML")});
    TickAndPrint();
    EXPECT_FALSE(PathExists(in1 + "/Report.HTML"));
    EXPECT_EQ(ReadBytes(moved + "/report.html"), "<p>new report</p>");
}

TEST_F(MonitorTest, MoveIntoTheWatchedFolderItselfPrintsOnceAndLeavesTheFile)
{
    setup.MovePrinted = true;
    // The trailing slash makes the text differ from DirMonitor although the folder is the same, so
    // comparing the two strings as they stand would not notice it.
    setup.DirMove = wxString::FromUTF8(in1 + "/");
    Drop(in1, "Same.html", "<p>same</p>");
    // A move of Same.html would lower-case its name and overwrite this file, which may not even be
    // printed yet.
    Drop(in1, "same.html", "<p>lower</p>");
    monitor.StartDirectoryMonitor();
    // Two files need two printing ticks; the rest would show a second print if a finished file
    // were taken for a new one.
    for (int i = 0; i < 6; ++i)
        TickAndPrint();
    // Each printed once; neither was renamed onto the other or brought back as a new arrival.
    EXPECT_EQ(browser.loads.size(), 2u);
    EXPECT_EQ(ReadBytes(in1 + "/Same.html"), "<p>same</p>");
    EXPECT_EQ(ReadBytes(in1 + "/same.html"), "<p>lower</p>");
}

TEST_F(MonitorTest, MissingDirectoryStopsTheMonitor)
{
    setup.DirMonitor = wxString::FromUTF8(tmp / "gone");
    monitor.StartDirectoryMonitor();
    // Unlike ServiceRig, this rig does not set launch.Unattended: the user gets a message and the
    // monitor stops, but the main window stays open.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "The specified directory does not exist.");
    EXPECT_EQ(ui.messages[0].caption, "Message");
    EXPECT_FALSE(ui.IsTimerRunning(MonitorTimerId));
    EXPECT_FALSE(ui.progressOpen);
    EXPECT_FALSE(monitor.Running());
    EXPECT_EQ(ui.frameCloses, 0);
    monitor.OnMonitorTimer();
    EXPECT_EQ(ui.messages.size(), 1u) << "a stopped monitor does not look again by itself";
    // Started again by the user, it looks again (and the directory is still missing).
    monitor.StartDirectoryMonitor();
    EXPECT_EQ(ui.messages.size(), 2u);
    EXPECT_FALSE(monitor.Running());
}

TEST_F(MonitorTest, CapitalDirExtMatchesNothingAndSubdirectoriesAreIgnored)
{
    // Names are lower-cased before the test and DirExt is not, so capitals in DirExt match neither
    // a.html nor B.TXT.
    setup.DirExt = "*.HTML;*.TXT";
    Drop(in1, "a.html");
    Drop(in1, "B.TXT");
    ::mkdir((in1 + "/sub.html").c_str(), 0755);
    monitor.StartDirectoryMonitor();
    for (int i = 0; i < 3; ++i)
        TickAndPrint();
    EXPECT_TRUE(browser.loads.empty());
    // The monitor is not started again: DirExt is read from the setup at each look. sub.html would
    // match now, but it is a directory and is passed over.
    setup.DirExt = "*.html";
    for (int i = 0; i < 3; ++i)
        TickAndPrint();
    EXPECT_EQ(browser.loads, std::vector<wxString>{wxString::FromUTF8(in1 + "/a.html")});
}

TEST_F(MonitorTest, CancelStopsMonitoringAndKeepsTheLastFile)
{
    Drop(in1, "a.html");
    monitor.StartDirectoryMonitor();
    TickAndPrint();
    // a.html is printed but not yet disposed of. The next tick sees the cancel first, so the file
    // stays although its job went through.
    ui.cancel = true;
    monitor.OnMonitorTimer();
    EXPECT_EQ(browser.cancels, 1);
    EXPECT_FALSE(ui.progressOpen);
    EXPECT_FALSE(ui.IsTimerRunning(MonitorTimerId));
    EXPECT_TRUE(PathExists(in1 + "/a.html"));
    EXPECT_EQ(Laser().settings.copies, 1);
}

TEST_F(MonitorTest, OnlyIncomingFilesArePrintedNotPagesTheUserOpens)
{
    monitor.StartDirectoryMonitor();
    monitor.OnMonitorTimer();  // an idle look that finds nothing
    EngineLoads("file:///tmp/webAb12Cd.tmp", "Start");
    // Monitoring must not turn every finished load into a print: only a load that the monitor
    // asked for itself is printed.
    EXPECT_EQ(browser.prints, 0);
    // A page the user opens in the window between looks is shown, not printed.
    EngineLoads("http://host/page.html");
    EXPECT_EQ(browser.prints, 0);

    // Nor after an incoming file was printed and the monitor went on looking.
    Drop(in1, "a.html");
    TickAndPrint();  // notes the new file
    TickAndPrint();  // takes it
    ASSERT_EQ(browser.prints, 1);
    // Once the job is over, the browser's next page must again count as the user's own, even
    // though the monitor is still running.
    monitor.OnMonitorTimer();  // disposes of it and looks again
    EXPECT_FALSE(PathExists(in1 + "/a.html"));
    EngineLoads("http://host/other.html");
    EXPECT_EQ(browser.prints, 1);
    EXPECT_TRUE(LogMessages().empty());
}

TEST(DisposeOfPrintedFileTest, DeleteMoveAndFailedCopy)
{
    // Silences wxWidgets' own error messages for the failures provoked below, for as long as this
    // object lives.
    wxLogNull quiet;
    TempDir tmp;
    const std::string src = tmp / "Doc.TXT";
    WriteBytes(src, "content");
    // A target directory that does not exist: the copy fails, the file stays.
    EXPECT_FALSE(DirectoryMonitor::DisposeOfPrintedFile(wxString::FromUTF8(src),
                                                        wxString::FromUTF8(tmp / "nowhere"), true));
    // The source may go only after its copy has succeeded, or a wrong target directory would lose
    // the document.
    EXPECT_TRUE(PathExists(src));
    ::mkdir((tmp / "out").c_str(), 0755);
    EXPECT_TRUE(DirectoryMonitor::DisposeOfPrintedFile(wxString::FromUTF8(src),
                                                       wxString::FromUTF8(tmp / "out/"), true));
    EXPECT_FALSE(PathExists(src));
    EXPECT_EQ(ReadBytes(tmp / "out/doc.txt"), "content");
    WriteBytes(src, "again");
    // With false as the last argument the file is deleted and the directory is not needed.
    EXPECT_TRUE(DirectoryMonitor::DisposeOfPrintedFile(wxString::FromUTF8(src), "", false));
    EXPECT_FALSE(PathExists(src));
    // The file is already gone, so there is nothing to delete, and this is reported as a failure.
    EXPECT_FALSE(DirectoryMonitor::DisposeOfPrintedFile(wxString::FromUTF8(src), "", false));
}

TEST(DisposeOfPrintedFileTest, MoveToAnotherFileSystemCopiesThenDeletes)
{
    TempDir tmp;
    struct stat a, b;
    const char* other = "/dev/shm";
    // The device numbers tell whether the two directories are on different file systems. Between
    // such a pair rename fails, and only there is the copy put to the test.
    if (::stat(tmp.path().c_str(), &a) != 0 || ::stat(other, &b) != 0 || a.st_dev == b.st_dev ||
        ::access(other, W_OK) != 0)
        GTEST_SKIP() << "no second writable file system here";
    // mkdtemp writes the final name over the X's, so this has to be an array that can be changed,
    // not a pointer to a literal.
    char tmpl[] = "/dev/shm/vellox-move-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const std::string target = tmpl;
    const std::string src = tmp / "A.html";
    WriteBytes(src, "cross");
    // The copy has to replace a file already there under the lower-cased name, just as a rename
    // would.
    WriteBytes(target + "/a.html", "older");
    EXPECT_TRUE(DirectoryMonitor::DisposeOfPrintedFile(wxString::FromUTF8(src), wxString::FromUTF8(target), true));
    EXPECT_FALSE(PathExists(src));
    EXPECT_EQ(ReadBytes(target + "/a.html"), "cross");
    ::unlink((target + "/a.html").c_str());
    ::rmdir(target.c_str());
}

}  // namespace
