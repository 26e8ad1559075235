/*
 * Checks a print job driver from the start of a load to the closing of the frame, with fakes in
 * place of the browser engine, the spooler and the window. A test sets the run mode and printer in
 * the rig, starts a load or prints the shown document, then plays the engine's events by hand or
 * through EngineLoads. Timers do not fire by themselves: a poll happens when the test calls the
 * timer handler, and time moves when it calls AdvanceSeconds. Results are read from the fakes'
 * counters, the log and the global LastErrorCode. A local job, counted from the load until the
 * print's outcome, links the steps, because it keeps the driver from taking an empty spooler for
 * finished work.
 */
#include <gtest/gtest.h>

#include "driver_rig.h"

namespace {

// Each TEST_F gets a fresh rig through the base class. Tests that loop over cases use plain TEST
// and build a DriverRig per case instead, because a driver carries its page title, pending flags
// and closed frame over to whatever runs next.
class PrintJobDriverTest : public ::testing::Test, public DriverRig {};

TEST(FileNameForTitleTest, Table)
{
    // One kind of separator decides the cut: if there is a backslash, slashes are not looked at,
    // so "a\\b/c.html" keeps "b/c.html". An empty name becomes "No file", but a name that ends in
    // its separator gives an empty text.
    struct Case {
        const char* name;
        const char* title;
    } cases[] = {
        {"", "No file"},
        {"file:///C:/docs/report.html", "report.html"},
        {"C:\\docs\\report.html", "report.html"},
        {"a/b\\c.html", "c.html"},        // the last backslash wins over a later slash
        {"a\\b/c.html", "b/c.html"},
        {"plain.txt", "plain.txt"},
        {"http://host/dir/", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileNameForTitle(c.name), c.title) << c.name;
    // The limit applies to what is left after the path is removed. Cutting the whole 1203
    // characters to 999 first and then dropping "/x/" would leave 996.
    EXPECT_EQ(FileNameForTitle("/x/" + wxString('n', 1200)).length(), 999u);
}

TEST(ShownLocationTest, TemporaryPagesAndBlankShowNothing)
{
    EXPECT_EQ(ShownLocation("file:///tmp/web1234.tmp"), "");
    // The blank page is recognized in any letter case, unlike the ending of a temporary page
    // below. Both give an empty text, which stands for nothing to show.
    EXPECT_EQ(ShownLocation("ABOUT:BLANK"), "");
    EXPECT_EQ(ShownLocation("file:///tmp/x.TMP"), "file:///tmp/x.TMP");  // case-sensitive
    EXPECT_EQ(ShownLocation("http://host/a.html"), "http://host/a.html");
}

TEST_F(PrintJobDriverTest, SingleFilePrintsAtLoadFinishedAndClosesAtFirstIdlePollAfterTheJob)
{
    // The argument goes into launch.FileArgument, and the test hands it to LoadForPrint itself, so
    // that the state between start and load can be checked.
    SilentSingleFile("/docs/report.html");
    driver->LoadForPrint(launch.FileArgument);
    ASSERT_EQ(browser.loads, std::vector<wxString>{"/docs/report.html"});
    EXPECT_TRUE(driver->PrintWhenLoaded);
    EXPECT_TRUE(ui.IsTimerRunning(SingleFileWaitTimerId));  // bounds the load from the start
    // The local job exists as soon as the load starts, not only from the print on. Without it the
    // poll below would find an idle spooler and close the frame over a page that is still loading.
    EXPECT_TRUE(spooler.HasLocalJobs());

    driver->OnSingleFileWaitTimer();  // still loading
    EXPECT_EQ(ui.frameCloses, 0);

    driver->OnLocationChange("file:///docs/report.html");
    driver->OnTitleChange("Report");
    driver->OnDocumentLoaded();
    EXPECT_TRUE(driver->ContentLoaded);
    EXPECT_EQ(browser.prints, 0) << "printed before its images had loaded";
    // This event, not OnDocumentLoaded, starts the print. The print uses up PrintWhenLoaded, so
    // the flag does not carry over to a later load.
    driver->OnLoadFinished();
    ASSERT_EQ(browser.prints, 1);
    EXPECT_FALSE(driver->PrintWhenLoaded);
    // Page settings go to the engine before the print; both pending flags are done with.
    ASSERT_EQ(browser.calls.size(), 3u);
    EXPECT_EQ(browser.calls[1], "SetPageSettings");
    EXPECT_EQ(browser.calls[2], "PrintPage");
    EXPECT_FALSE(driver->PreparePrinterPending);
    EXPECT_FALSE(driver->RestorePrinterPending);

    // The spooler is already idle here, yet the frame must stay open: the engine is still
    // rendering and the local job is still counted. This covers the gap in which the spooler knows
    // nothing of the print.
    SpoolerBusy(false);
    driver->OnSingleFileWaitTimer();  // the job has not reached the spooler yet
    EXPECT_EQ(ui.frameCloses, 0);

    // From the outcome on, the local job is gone and the spooler's own state decides: a busy poll
    // keeps the frame, and the first idle one closes it and stops the timer.
    browser.FinishPrint();
    EXPECT_FALSE(spooler.HasLocalJobs());
    SpoolerBusy(true);
    driver->OnSingleFileWaitTimer();
    EXPECT_EQ(ui.frameCloses, 0);
    SpoolerBusy(false);
    driver->OnSingleFileWaitTimer();
    EXPECT_EQ(ui.frameCloses, 1);
    EXPECT_FALSE(ui.IsTimerRunning(SingleFileWaitTimerId));
    EXPECT_EQ(LastErrorCode, 0);
    EXPECT_TRUE(LogMessages().empty());

    // Nothing happens on a closed frame.
    driver->OnSingleFileWaitTimer();
    driver->OnLoadFinished();
    EXPECT_EQ(ui.frameCloses, 1);
    EXPECT_EQ(browser.prints, 1);
}

TEST(PrintJobDriverRigs, ErrorPageInAnyLetterCaseIsNotPrinted)
{
    for (const char* title : {"404 Not Found", "404 NOT FOUND", "404 not fOUND"}) {
        // A new rig for each title is needed because the error page closes the frame, and a closed
        // frame ignores later events.
        DriverRig rig;
        rig.SilentSingleFile("http://host/missing.html");
        rig.driver->LoadForPrint(rig.launch.FileArgument);
        rig.EngineLoads("http://host/missing.html", title);
        EXPECT_EQ(LastErrorCode, ErrFileNotFound) << title;
        EXPECT_EQ(rig.ui.frameCloses, 1) << title;
        EXPECT_EQ(rig.browser.prints, 0) << title;
        EXPECT_FALSE(rig.spooler.HasLocalJobs()) << title;
    }
    DriverRig rig;
    rig.SilentSingleFile("http://host/page.html");
    rig.driver->LoadForPrint(rig.launch.FileArgument);
    // The whole title has to match. A title that merely begins with the error text belongs to an
    // ordinary page and is printed. The code expected to be 0 is a global, so this also relies on
    // a new rig not inheriting ErrFileNotFound from the loop.
    rig.EngineLoads("http://host/page.html", "404 Not Found - almost");
    EXPECT_EQ(rig.browser.prints, 1);
    EXPECT_EQ(LastErrorCode, 0);
}

TEST_F(PrintJobDriverTest, PageTitleOutlivesANewLoadWithoutTitleChange)
{
    // Interactive: the error page stays shown and nothing closes.
    driver->OnLocationChange("http://host/gone");
    driver->OnTitleChange("404 Not Found");
    driver->OnDocumentLoaded();
    EXPECT_EQ(LastErrorCode, ErrFileNotFound);
    // Cleared by hand so that the check further down can only pass if the second page sets the
    // code again.
    LastErrorCode = 0;

    // A plain text file brings no title event. Neither LoadForPrint nor OnLocationChange clears
    // PageTitle, so the new page is judged by the title of the one before it and counts as an
    // error page.
    driver->LoadForPrint("http://host/untitled.txt");
    driver->OnLocationChange("http://host/untitled.txt");
    EXPECT_FALSE(driver->ContentLoaded);
    EXPECT_EQ(driver->PageTitle, "404 Not Found");
    driver->OnDocumentLoaded();
    driver->OnLoadFinished();
    EXPECT_EQ(LastErrorCode, ErrFileNotFound);
    EXPECT_EQ(browser.prints, 0);
    EXPECT_TRUE(driver->PrintWhenLoaded) << "an error page leaves PrintWhenLoaded as it was";
    EXPECT_EQ(ui.frameCloses, 0);
    // The job ends although PrintWhenLoaded stays set. If it stayed counted, the driver would look
    // busy with a document that is not going to print.
    EXPECT_FALSE(spooler.HasLocalJobs());
}

TEST_F(PrintJobDriverTest, PrintFileNamePutsTheReportedLocationsNameIntoTheTitle)
{
    setup.PrintFileName = true;
    SilentSingleFile("C:\\docs\\report.html");
    driver->LoadForPrint(launch.FileArgument);
    // The return value is the location to show. It comes back unchanged here because the page is
    // not a temporary one.
    EXPECT_EQ(driver->OnLocationChange("file:///C:/docs/report.html"), "file:///C:/docs/report.html");
    driver->OnTitleChange("Quarterly");
    driver->OnDocumentLoaded();
    driver->OnLoadFinished();
    ASSERT_EQ(browser.titles, std::vector<wxString>{"report.html"});
    EXPECT_EQ(browser.calls.at(1), "ReplaceTitle report.html");  // before the print
}

TEST_F(PrintJobDriverTest, PrintFileNameOfATemporaryPageIsNoFile)
{
    setup.PrintFileName = true;
    // Two rules meet here: a temporary page has an empty shown location, and an empty name turns
    // into "No file". The generated name web42.tmp therefore does not reach the printed title.
    driver->OnLocationChange("file:///tmp/web42.tmp");
    driver->OnTitleChange("Start");
    driver->PrintLoadedDocument();
    EXPECT_EQ(browser.titles, std::vector<wxString>{"No file"});
}

TEST_F(PrintJobDriverTest, PreparationFailureInASilentRunLogsCode17AndCloses)
{
    // No printer of this name exists in the rig, so preparation fails before the engine is asked
    // to print.
    setup.SelectedPrinter = "Nowhere";
    SilentSingleFile("/docs/a.html");
    driver->LoadForPrint(launch.FileArgument);
    EngineLoads("file:///docs/a.html");
    EXPECT_EQ(browser.prints, 0);
    EXPECT_EQ(LastErrorCode, ErrCannotOpenPrinter);
    EXPECT_EQ(ui.frameCloses, 1);
    // A silent run has nobody to answer a box, so the failure goes to the log and the error code,
    // and the frame closes by itself.
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(LogMessages(), std::vector<std::string>{"#17 Cannot Open Printer: Nowhere"});
    // Both flags stay set because the preparation did not succeed. A successful print, as in the
    // first driver test, clears them.
    EXPECT_TRUE(driver->PreparePrinterPending);
    EXPECT_TRUE(driver->RestorePrinterPending);
    EXPECT_FALSE(spooler.HasLocalJobs());
}

TEST(PrintJobDriverRigs, PrinterWithoutInformationEndsASilentRunWithStatus1AndIsLoggedInTheWindow)
{
    for (const bool silent : {true, false}) {
        SCOPED_TRACE(silent ? "silent" : "window");
        DriverRig rig;
        // The printer exists, but the query for its capabilities fails. That separates this case
        // from an unknown printer name, which gives code 17 alone.
        rig.spooler.At("Laser").capsResult = QueryResult::Unavailable;
        if (silent)
            rig.SilentSingleFile("/docs/a.html");
        testing::internal::CaptureStderr();
        rig.driver->LoadForPrint("/docs/a.html");
        rig.EngineLoads("file:///docs/a.html");
        // Fetching the text also ends the capture, so it comes before the checks: the ASSERT below
        // could leave the test with stderr still redirected.
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(rig.browser.prints, 0);
        EXPECT_FALSE(rig.spooler.HasLocalJobs());
        // The two ways of reporting exclude each other. A silent run writes one line to stderr and
        // ends with 1, with nothing in the log or a box; a window keeps stderr empty, logs the
        // cause (22) before the consequence (17) and shows only the latter.
        if (silent) {
            EXPECT_EQ(err, "ERROR: can't get printer attributes [Laser]\n");
            EXPECT_EQ(LastErrorCode, 1);
            EXPECT_EQ(rig.ui.frameCloses, 1);
            EXPECT_TRUE(rig.LogMessages().empty());
            EXPECT_TRUE(rig.ui.messages.empty());
        } else {
            EXPECT_EQ(err, "");
            EXPECT_EQ(rig.ui.frameCloses, 0);
            EXPECT_EQ(rig.LogMessages(), (std::vector<std::string>{"#22 Cannot get Printer info",
                                                                   "#17 Cannot Open Printer: Laser"}));
            ASSERT_EQ(rig.ui.messages.size(), 1u);
            EXPECT_EQ(rig.ui.messages[0].text, "Cannot Open Printer: Laser");
        }
    }
}

// A print server that does not answer is code 29, never "no such printer" (17) or "no default
// printer" (18); the built-in PDF printer prints without it.
TEST(PrintJobDriverRigs, UnreachableServerIsCode29AndThePdfPrinterGoesOn)
{
    // The "Default" case matters because finding the default printer needs the server too, so it
    // must give 29 and not 18. The last row has code 0 and one print, since the built-in printer
    // does not depend on the server.
    struct Case { const char* what; RunMode mode; bool silent; const char* printer; int code; int prints; } cases[] = {
        {"single file", RunMode::SingleFile, true, "Laser", ErrSpoolerUnreachable, 0},
        {"default printer", RunMode::SingleFile, true, "Default", ErrSpoolerUnreachable, 0},
        {"list", RunMode::FileList, false, "Laser", ErrSpoolerUnreachable, 0},
        {"pdf printer", RunMode::SingleFile, true, kPdfPrinterName, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DriverRig rig;
        rig.spooler.AddPrinter(kPdfPrinterName, {{"A4", 210, 297}});
        rig.spooler.reachable = false;
        rig.setup.SelectedPrinter = c.printer;
        rig.launch.Mode = c.mode;
        rig.launch.Silent = c.silent;
        rig.launch.CurrentDocumentName = "/a.html";
        // A waiting entry is put in for all modes, so the check below can tell a list that was
        // given up from a run that leaves the entry alone.
        rig.driver->PendingListFiles = {"/b.html"};
        rig.driver->LoadForPrint("/a.html");
        rig.EngineLoads("file:///a.html");
        EXPECT_EQ(rig.browser.prints, c.prints);
        EXPECT_EQ(LastErrorCode, c.code);
        if (c.code) {
            // The line carries the printer as the setup names it. For the second case that is the
            // word "Default", since no real name could be looked up.
            EXPECT_EQ(rig.LogMessages(), std::vector<std::string>{
                                             "#29 Print Spooler Unreachable: " + std::string(c.printer)});
            EXPECT_EQ(rig.driver->PendingListFiles.empty(), c.mode == RunMode::FileList);
        } else {
            EXPECT_TRUE(rig.LogMessages().empty());
        }
    }
}

TEST(PrintJobDriverRigs, PreparationFailureInteractiveStopsTheTimerOfTheRunningWork)
{
    // Each row names the one timer that belongs to the running work. The monitor row also needs
    // PrintIncoming; the list row is the only one that gives up its waiting files and sets an
    // error code.
    struct Case {
        const char* what;
        bool printIncoming;
        RunMode mode;
        int stoppedTimer;
        bool listEmptied;
    } cases[] = {
        {"monitor", true, RunMode::DirectoryMonitor, MonitorTimerId, false},
        {"list", false, RunMode::FileList, FileListTimerId, true},
        {"browse", false, RunMode::Browse, PrintCommandWaitTimerId, false},
    };
    for (const Case& c : cases) {
        DriverRig rig;
        rig.setup.SelectedPrinter = "Nowhere";
        rig.setup.PrintIncoming = c.printIncoming;
        rig.launch.Mode = c.mode;
        rig.driver->PendingListFiles = {"/b.html", "/c.html"};
        // All three timers run beforehand, so stopping a wrong one, or more than one, shows up in
        // the check below.
        for (int id : {MonitorTimerId, FileListTimerId, PrintCommandWaitTimerId})
            rig.ui.StartTimer(id);
        rig.driver->LoadForPrint("/a.html");
        rig.EngineLoads("file:///a.html");

        EXPECT_EQ(rig.browser.prints, 0) << c.what;
        EXPECT_EQ(rig.ui.frameCloses, 0) << c.what;
        for (int id : {MonitorTimerId, FileListTimerId, PrintCommandWaitTimerId})
            EXPECT_EQ(rig.ui.IsTimerRunning(id), id != c.stoppedTimer) << c.what << " timer " << id;
        EXPECT_EQ(rig.driver->PendingListFiles.empty(), c.listEmptied) << c.what;
        // An abandoned list must not end its run as if every entry printed.
        EXPECT_EQ(LastErrorCode, c.listEmptied ? ErrCannotOpenPrinter : 0) << c.what;
        ASSERT_EQ(rig.ui.messages.size(), 1u) << c.what;
        EXPECT_EQ(rig.ui.messages[0].text, "Cannot Open Printer: Nowhere");
        EXPECT_EQ(rig.ui.messages[0].caption, "Message");
        EXPECT_EQ(rig.LogMessages(), std::vector<std::string>{"#17 Cannot Open Printer: Nowhere"});
        // As in a silent run, the failed preparation leaves both flags set, so the printer still
        // counts as not prepared.
        EXPECT_TRUE(rig.driver->PreparePrinterPending && rig.driver->RestorePrinterPending) << c.what;
        EXPECT_FALSE(rig.spooler.HasLocalJobs()) << c.what;
        // A list or monitor that stopped does not leave its progress window behind.
        EXPECT_EQ(rig.ui.progressCloses, c.mode == RunMode::Browse ? 0 : 1) << c.what;
    }
}

TEST_F(PrintJobDriverTest, InteractivePrintCyclesTheProgressUntilTheSpoolerHasTheJob)
{
    driver->OnLocationChange("http://host/page.html");
    // Nothing was started with LoadForPrint: printing the shown page by command uses its own timer
    // and a progress window in place of the single file wait.
    driver->PrintLoadedDocument();
    ASSERT_EQ(browser.prints, 1);
    EXPECT_TRUE(ui.IsTimerRunning(PrintCommandWaitTimerId));
    EXPECT_EQ(ui.progressRange, 4);
    EXPECT_EQ(ui.progressTitle, "Printing...");
    // The first poll runs at once; the job is still being rendered.
    EXPECT_EQ(ui.progressPositions, std::vector<int>{1});
    // The first poll gave 1, and these five give 2, 3, 4, 1, 2. With a range of 4 the position
    // after 4 is 1 again, not 0.
    for (int i = 0; i < 5; ++i)
        driver->OnPrintCommandWaitTimer();
    EXPECT_EQ(ui.progressPositions, (std::vector<int>{1, 2, 3, 4, 1, 2}));
    EXPECT_TRUE(ui.progressOpen);

    // The end of rendering does not close the progress window. It stays while the spooler is busy
    // and goes with the first idle poll; the frame itself stays open because this is not a silent
    // run.
    browser.FinishPrint();
    SpoolerBusy(true);
    driver->OnPrintCommandWaitTimer();
    EXPECT_TRUE(ui.progressOpen);
    SpoolerBusy(false);
    driver->OnPrintCommandWaitTimer();
    EXPECT_FALSE(ui.progressOpen);
    EXPECT_FALSE(ui.IsTimerRunning(PrintCommandWaitTimerId));
    EXPECT_EQ(ui.frameCloses, 0);
}

TEST_F(PrintJobDriverTest, CancelDuringTheInteractiveWaitCancelsTheEnginesPrinting)
{
    driver->PrintLoadedDocument();
    // The request is only noticed at the next poll, which cancels the engine, stops the timer,
    // closes the window and drops the local job in one go.
    ui.cancel = true;
    driver->OnPrintCommandWaitTimer();
    EXPECT_EQ(browser.cancels, 1);
    EXPECT_FALSE(ui.IsTimerRunning(PrintCommandWaitTimerId));
    EXPECT_FALSE(ui.progressOpen);
    EXPECT_FALSE(spooler.HasLocalJobs());
    // The cancelled print's failure is not reported as a failure of its own.
    browser.FinishPrint(false, ErrPrintFailed, "cancelled");
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(LogMessages().empty());
    EXPECT_EQ(LastErrorCode, 0);
}

TEST_F(PrintJobDriverTest, SilentRunEndsWhenTheDocumentNeverLoadsWithinJobTimeout)
{
    // The setting is a text holding seconds. With 30, the poll at 29 seconds still waits and the
    // one at 31 ends the run.
    setup.JobTimeout = "30";
    SilentSingleFile("http://slow.example/never");
    driver->LoadForPrint(launch.FileArgument);
    // Moving the clock alone ends nothing. The deadline is checked when the timer handler runs, so
    // that timer has to run from the start of the load.
    AdvanceSeconds(29);
    driver->OnSingleFileWaitTimer();
    EXPECT_EQ(ui.frameCloses, 0);
    AdvanceSeconds(2);
    driver->OnSingleFileWaitTimer();
    EXPECT_EQ(ui.frameCloses, 1);
    // Nothing is printing yet, so the load is stopped. A timeout during a print cancels the print
    // instead, as the next test shows.
    EXPECT_EQ(browser.stops, 1);
    EXPECT_EQ(LastErrorCode, ErrTimedOut);
    EXPECT_EQ(LogMessages(), std::vector<std::string>{
                                 "#26 Timed Out Waiting for Document or Spooler: http://slow.example/never"});
    EXPECT_FALSE(spooler.HasLocalJobs());
    // A late load does not print.
    EngineLoads("http://slow.example/never");
    EXPECT_EQ(browser.prints, 0);
}

TEST(PrintJobDriverRigs, JobTimeoutAlsoBoundsAPrintAndAnUnreachableSpooler)
{
    {
        DriverRig rig;
        rig.setup.JobTimeout = "10";
        rig.SilentSingleFile("/a.html");
        rig.driver->LoadForPrint("/a.html");
        rig.EngineLoads("file:///a.html");  // printing, the outcome never comes
        // Eleven seconds are past the bound of 10 while the print is still without an outcome. The
        // driver has to cancel the print and must not stop a load that has already finished.
        rig.AdvanceSeconds(11);
        rig.driver->OnSingleFileWaitTimer();
        EXPECT_EQ(rig.browser.cancels, 1);
        EXPECT_EQ(rig.browser.stops, 0);
        EXPECT_EQ(LastErrorCode, ErrTimedOut);
        EXPECT_EQ(rig.ui.frameCloses, 1);
    }
    {
        DriverRig rig;
        rig.setup.JobTimeout = "10";
        rig.SilentSingleFile("/a.html");
        rig.driver->LoadForPrint("/a.html");
        rig.EngineLoads("file:///a.html");
        rig.browser.FinishPrint();
        rig.Laser().jobsOk = false;  // the spooler cannot be reached any more
        // One poll meets the failing query within the bound and one after it has run out. Together
        // they must close the frame exactly once.
        rig.driver->OnSingleFileWaitTimer();
        rig.AdvanceSeconds(11);
        rig.driver->OnSingleFileWaitTimer();
        // The job is at the spooler; what failed is the spooler, not the document.
        EXPECT_EQ(LastErrorCode, ErrSpoolerUnreachable);
        EXPECT_EQ(rig.LogMessages(), std::vector<std::string>{"#29 Print Spooler Unreachable: file:///a.html"});
        EXPECT_EQ(rig.ui.frameCloses, 1);
    }
    {
        DriverRig rig;  // 0: no bound
        rig.setup.JobTimeout = "0";
        rig.SilentSingleFile("/a.html");
        rig.driver->LoadForPrint("/a.html");
        // A whole day, 86400 seconds, passes with the document still loading, and the poll leaves
        // the frame open.
        rig.AdvanceSeconds(24 * 3600);
        rig.driver->OnSingleFileWaitTimer();
        EXPECT_EQ(rig.ui.frameCloses, 0);
        EXPECT_EQ(LastErrorCode, 0);
    }
}

TEST_F(PrintJobDriverTest, PrintFailureEndsASilentRunWithItsCode)
{
    SilentSingleFile("/docs/a.html");
    driver->LoadForPrint(launch.FileArgument);
    EngineLoads("file:///docs/a.html");
    // The failed outcome ends the run by itself: the frame closes and the code is set with no
    // timer poll in between.
    browser.FinishPrint(false, ErrJobRefused, "Laser: Request Entity Too Large");
    EXPECT_EQ(LastErrorCode, ErrJobRefused);
    EXPECT_EQ(ui.frameCloses, 1);
    // The spooler's own words follow the document.
    EXPECT_EQ(LogMessages(), std::vector<std::string>{
                                 "#24 Print Job Refused by Spooler: /docs/a.html (Laser: Request Entity Too Large)"});
    EXPECT_FALSE(spooler.HasLocalJobs());
}

TEST_F(PrintJobDriverTest, PrintFailingInsidePrintPageClosesWithoutStartingAWait)
{
    SilentSingleFile("/docs/b.html");
    // The fake delivers its outcome before PrintPage returns, so the frame is already closed when
    // the driver gets control back from its own call.
    browser.immediateOutcome = true;
    browser.immediate.errorCode = ErrPdfWrite;
    driver->LoadForPrint("/docs/b.html");
    // LoadForPrint had started this timer. It is stopped by hand so that finding it stopped at the
    // end proves the driver did not start a new wait after the failure.
    ui.StopTimer(SingleFileWaitTimerId);
    EngineLoads("file:///docs/b.html");
    EXPECT_EQ(LastErrorCode, ErrPdfWrite);
    EXPECT_EQ(ui.frameCloses, 1);
    EXPECT_FALSE(ui.IsTimerRunning(SingleFileWaitTimerId));
    EXPECT_EQ(LogMessages(), std::vector<std::string>{"#25 Cannot Write PDF: /docs/b.html"});
}

TEST_F(PrintJobDriverTest, InteractivePrintFailureIsLoggedAndShown)
{
    // Without a LoadForPrint the name in the box and in the log comes from here.
    launch.CurrentDocumentName = "http://host/a.html";
    driver->PrintLoadedDocument();
    browser.FinishPrint(false, ErrSpoolerUnreachable);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Print Spooler Unreachable: http://host/a.html");
    EXPECT_EQ(LogMessages(), std::vector<std::string>{"#29 Print Spooler Unreachable: http://host/a.html"});
    EXPECT_EQ(ui.frameCloses, 0);
}

TEST_F(PrintJobDriverTest, InteractivePrintFailureShowsAndLogsTheSpoolersReason)
{
    launch.CurrentDocumentName = "http://host/b.html";
    driver->PrintLoadedDocument();
    browser.FinishPrint(false, ErrJobRefused, "printer is not accepting jobs");
    ASSERT_EQ(ui.messages.size(), 1u);
    // The box gives the spooler's words on a line of their own, the log's line after the document.
    EXPECT_EQ(ui.messages[0].text, "Print Job Refused by Spooler: http://host/b.html\nprinter is not accepting jobs");
    EXPECT_EQ(LogMessages(), std::vector<std::string>{
                                 "#24 Print Job Refused by Spooler: http://host/b.html (printer is not accepting jobs)"});
    // The reason of any other failure is the box's only.
    driver->PrintLoadedDocument();
    // Codes 24 and 27 differ in the log only: a refused job gets the reason in brackets after the
    // document, while this failure ends with the document name. The box shows the reason for both.
    browser.FinishPrint(false, ErrPrintFailed, "the engine gave up");
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].text, "Printing Failed: http://host/b.html\nthe engine gave up");
    EXPECT_EQ(LogMessages().back(), "#27 Printing Failed: http://host/b.html");
}

TEST_F(PrintJobDriverTest, FailedLoadEndsTheJobAndItsErrorPageIsNotPrinted)
{
    launch.Mode = RunMode::FileList;
    // The returned number still finds the job after it has ended, which is how its final state and
    // code can be read below.
    const int job = driver->LoadForPrint("http://down.example/");
    // A load counts as work, so the printer is not idle although nothing has been printed or sent
    // yet.
    EXPECT_FALSE(driver->IsPrinterIdle(true));
    LastErrorCode = ErrConnectionRefused;  // the load-error listener's part
    driver->OnLoadFailed(ErrConnectionRefused);
    EXPECT_FALSE(spooler.HasLocalJobs());
    EXPECT_EQ(driver->Job(job).state, PrintJobDriver::JobState::Failed);
    EXPECT_EQ(driver->Job(job).errorCode, ErrConnectionRefused);
    // The engine's own error page finishing loading afterwards is not the document.
    EngineLoads("http://down.example/", "Problem loading page");
    EXPECT_EQ(browser.prints, 0);
    EXPECT_TRUE(driver->IsPrinterIdle(true));
}

TEST(PrintJobDriverRigs, LoadStoppedByThePageIsAFailureNotAPrint)
{
    // A page may stop its own load (window.stop()): the engine reports no error, nothing prints.
    struct Case { RunMode mode; bool silent, incoming; int lines; int closes; } cases[] = {
        {RunMode::SingleFile, true, false, 1, 1},  // logged, ends the run with the code
        {RunMode::FileList, false, false, 0, 0},   // a visible list: its next tick logs it
        {RunMode::DirectoryMonitor, false, true, 1, 0},  // the monitor logs it and goes on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        DriverRig rig;
        rig.launch.Mode = c.mode;
        rig.launch.Silent = c.silent;
        rig.setup.PrintIncoming = c.incoming;
        const int job = rig.driver->LoadForPrint("/docs/stops.html");
        // Zero means that the engine named no error. The driver turns it into ErrLoadFailed,
        // because a failed job with code 0 would read as a success.
        rig.driver->OnLoadFailed(0);
        EXPECT_EQ(rig.driver->Job(job).state, PrintJobDriver::JobState::Failed);
        EXPECT_EQ(rig.driver->Job(job).errorCode, ErrLoadFailed);
        // The flag records whether the line has been written. It stays false for the list, whose
        // tick still has to write it, and is true elsewhere so that the line is not written twice.
        EXPECT_EQ(rig.driver->Job(job).logged, c.lines == 1);
        EXPECT_EQ(LastErrorCode, ErrLoadFailed);
        EXPECT_EQ(rig.LogMessages().size(), size_t(c.lines));
        if (c.lines == 1)
            EXPECT_EQ(rig.LogMessages()[0], "#30 " + ErrorText(ErrLoadFailed).utf8_string() + ": /docs/stops.html");
        EXPECT_EQ(rig.ui.frameCloses, c.closes);
        EXPECT_TRUE(rig.driver->IsPrinterIdle(true));
        EXPECT_EQ(rig.browser.prints, 0);
    }
}

}  // namespace
