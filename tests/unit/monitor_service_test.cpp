// The directory monitor as a service sees it: links and FIFOs left alone, claims shared with
// other instances, failure markers, a missing folder looked for again, and the requests that
// signals make.
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "config/Configuration.h"
#include "config/MonitorCheck.h"
#include "driver_rig.h"
#include "printing/DirectoryMonitor.h"
#include "printing/MonitorRequests.h"

namespace {

// Host and start time are fixed, so two owners differ only in their pid: Owner(1) is the rig's own
// monitor, Owner(2) and Owner(3) play other instances on the same host.
ClaimOwner Owner(long pid)
{
    ClaimOwner o;
    o.host = "testhost";
    o.pid = pid;
    o.start = 1;
    return o;
}

// The members depend on each other in order: monitor needs the driver of the DriverRig base, in
// needs its tmp, and claims is built from in. Reordering them would use a string before it is
// made.
struct ServiceRig : ::testing::Test, DriverRig {
    DirectoryMonitor monitor{*driver};
    std::string in = tmp / "in";
    std::string claims = in + "/.vellox-claims";

    ServiceRig()
    {
        // Requests are reached through static calls and belong to no monitor object, so a stop or
        // reload left over from one test would act in the next. They are cleared here and again in
        // the destructor.
        MonitorRequests::Reset();
        launch.Mode = RunMode::DirectoryMonitor;
        launch.Unattended = true;
        setup.PrintIncoming = true;
        setup.MovePrinted = false;
        setup.DirExt = "*.html;*.txt";
        // With no minimum age a file can be taken as soon as two looks agree on it, so a few ticks
        // are enough and the clock need not be moved.
        setup.MinFileAge = "0";
        ::mkdir(in.c_str(), 0755);
        setup.DirMonitor = wxString::FromUTF8(in);
        setup.MonitorDirCount = 1;
        setup.MonitorDirIndex = 1;
        // The callback answers true whatever it is asked, so another owner's claim counts as held
        // by a live process and is not taken over.
        monitor.SetClaims(std::make_unique<FolderClaims>(Owner(1), [](long, long long) { return true; }));
    }
    ~ServiceRig() override { MonitorRequests::Reset(); }

    void Tick() { monitor.OnMonitorTimer(); }
    // Ticks until the engine is handed a file (or 5 ticks passed); then it loads and prints it.
    wxString TickUntilPrinted(bool ok = true, int code = 0)
    {
        // loads only grows, so a larger size than this one means that the engine was handed a new
        // file.
        const size_t before = browser.loads.size();
        for (int i = 0; i < 5 && browser.loads.size() == before; ++i)
            Tick();
        // Nothing was taken within the 5 ticks. The empty string makes a caller's comparison with
        // a path fail.
        if (browser.loads.size() == before)
            return wxString();
        EngineLoads("file://" + browser.loads.back());
        browser.FinishPrint(ok, code);
        // A printed file is still in its folder at this point; its disposal comes with the next
        // Tick.
        return browser.loads.back();
    }
    size_t LogLinesWith(const std::string& part) const
    {
        // Counts lines that contain the part anywhere, so a test can demand exactly one line for
        // an event that many ticks see.
        const auto lines = LogMessages();
        return size_t(std::count_if(lines.begin(), lines.end(),
                                    [&](const std::string& l) { return l.find(part) != std::string::npos; }));
    }
};

TEST_F(ServiceRig, LinksAndFifosAreNeverPrintedAndLoggedOnce)
{
    WriteBytes(tmp / "secret.txt", "secret");
    // The link's own name matches DirExt and its target lies outside the watched folder. Following
    // it would print, and then delete or move, something that was never dropped here.
    ASSERT_EQ(::symlink((tmp / "secret.txt").c_str(), (in + "/link.txt").c_str()), 0);
    // Opening a FIFO for reading blocks until a writer comes, so a monitor that opened this one
    // would hang.
    ASSERT_EQ(::mkfifo((in + "/fifo.txt").c_str(), 0644), 0);
    WriteBytes(in + "/real.txt", "real");
    monitor.StartDirectoryMonitor();
    EXPECT_EQ(TickUntilPrinted(), wxString::FromUTF8(in + "/real.txt"));
    // The first of these ticks disposes of real.txt. The others give the link and the FIFO more
    // chances to be loaded or logged a second time.
    for (int i = 0; i < 4; ++i)
        Tick();
    EXPECT_EQ(browser.loads.size(), 1u);
    EXPECT_EQ(LogLinesWith("link.txt (a symbolic link: not printed)"), 1u);
    EXPECT_EQ(LogLinesWith("fifo.txt (not a regular file: not printed)"), 1u);
    EXPECT_TRUE(PathExists(in + "/link.txt"));
    EXPECT_EQ(ReadBytes(tmp / "secret.txt"), "secret");
    EXPECT_TRUE(ui.messages.empty()) << "nothing is shown";
    EXPECT_FALSE(PathExists(claims + "/real.txt")) << "the claim went with the file";
}

TEST_F(ServiceRig, AFileClaimedByAnotherInstanceIsLeftToItAndTheNextOneTaken)
{
    WriteBytes(in + "/a.html", "a");
    WriteBytes(in + "/b.html", "b");
    ::mkdir(claims.c_str(), 0755);
    // A claim is a file in the claims folder with the same name as the document, holding its
    // owner's text. This one is written by hand as instance 2 would leave it.
    WriteBytes(claims + "/a.html", Owner(2).Text());  // live, fresh
    monitor.StartDirectoryMonitor();
    EXPECT_EQ(TickUntilPrinted(), wxString::FromUTF8(in + "/b.html"));
    // The job has finished printing but the file is not disposed of yet, so the claim must still
    // be there to keep others off.
    EXPECT_EQ(ReadBytes(claims + "/b.html"), Owner(1).Text()) << "claimed while its job runs";
    Tick();  // disposes of b.html
    EXPECT_FALSE(PathExists(in + "/b.html"));
    EXPECT_FALSE(PathExists(claims + "/b.html"));
    // The other instance's file is neither printed nor removed, even after b.html is out of the
    // way.
    EXPECT_TRUE(PathExists(in + "/a.html"));
    EXPECT_EQ(browser.loads.size(), 1u);
}

TEST_F(ServiceRig, AFailedFileGetsAMarkerAndIsTakenAgainOnlyOnceItChanged)
{
    WriteBytes(in + "/bad.html", "bad");
    monitor.StartDirectoryMonitor();
    TickUntilPrinted(false, ErrJobRefused);
    Tick();
    const std::string marker = ReadBytes(claims + "/bad.html.failed");
    // 24 is the number of ErrJobRefused, the code handed to FinishPrint through TickUntilPrinted
    // above.
    EXPECT_NE(marker.find("code=24\n"), std::string::npos) << marker;
    // The claim is given up after a failure; from here on the marker alone keeps the file from
    // being taken.
    EXPECT_FALSE(PathExists(claims + "/bad.html"));

    // Another instance (a later run) does not take it either.
    DirectoryMonitor other(*driver);
    other.SetClaims(std::make_unique<FolderClaims>(Owner(3), [](long, long long) { return true; }));
    int status = 0;
    // A monitor's first look only notes what is there, so its result says nothing about the
    // marker. The second look could take the unchanged file, and that is the one tested.
    other.FindIncomingFile(setup.DirMonitor, setup.DirExt, status);
    EXPECT_TRUE(other.FindIncomingFile(setup.DirMonitor, setup.DirExt, status).empty());

    // The new text is longer than "bad", so the file no longer is the one the marker was written
    // for.
    WriteBytes(in + "/bad.html", "a corrected document");
    EXPECT_EQ(TickUntilPrinted(), wxString::FromUTF8(in + "/bad.html"));
    Tick();
    EXPECT_FALSE(PathExists(in + "/bad.html"));
    // The marker goes once the corrected file is printed; left behind, it would speak of a file
    // that no longer exists.
    EXPECT_FALSE(PathExists(claims + "/bad.html.failed"));
}

TEST_F(ServiceRig, AMissingFolderIsLoggedOnceAndLookedForAgain)
{
    ::rmdir(in.c_str());
    monitor.StartDirectoryMonitor();
    for (int i = 0; i < 3; ++i)
        Tick();
    // An unattended monitor keeps running without its folder, with a log line in place of a
    // message box. MissingDirectoryStopsTheMonitor shows the attended case.
    EXPECT_TRUE(monitor.Running());
    EXPECT_EQ(LogLinesWith("The specified directory does not exist.: " + in), 1u);
    EXPECT_TRUE(ui.messages.empty());
    ::mkdir(in.c_str(), 0755);
    WriteBytes(in + "/late.html", "late");
    EXPECT_EQ(TickUntilPrinted(), wxString::FromUTF8(in + "/late.html"));
    // Gone again: logged again.
    Tick();
    ::unlink((in + "/.vellox-claims/.vellox-clock-testhost-1").c_str());
    ::rmdir((in + "/.vellox-claims").c_str());
    ::rmdir(in.c_str());
    // rmdir removes only an empty folder, so the clock file and the claims folder had to go first.
    // The clock's name ends in the host and pid of Owner(1). As the folder was found in between,
    // its loss counts as a new event and gets a second line.
    Tick();
    EXPECT_EQ(LogLinesWith("The specified directory does not exist.: " + in), 2u);
}

TEST_F(ServiceRig, AStopRequestCancelsTheJobInFlightAndLeavesItsFile)
{
    WriteBytes(in + "/a.html", "a");
    monitor.StartDirectoryMonitor();
    Tick();
    ASSERT_EQ(browser.loads.size(), 1u);  // loading
    LastErrorCode = ErrJobRefused;        // an earlier failure does not make the stop one
    // The request is only recorded here; the next Tick acts on it.
    MonitorRequests::RequestStop(SIGTERM);
    Tick();
    EXPECT_TRUE(driver->Closing());
    // The error set above must be cleared, or a stop that was asked for would end the run with a
    // failure code.
    EXPECT_EQ(LastErrorCode, 0);
    EXPECT_TRUE(PathExists(in + "/a.html"));
    // A claim left behind would keep later instances from a file that was never printed.
    EXPECT_FALSE(PathExists(claims + "/a.html")) << "a later run takes it";
    EXPECT_EQ(LogLinesWith("Directory monitoring stopped by signal 15"), 1u);
    EXPECT_FALSE(monitor.Running());
}

TEST_F(ServiceRig, AStopRequestAfterTheSpoolerHasTheJobDisposesOfItsFile)
{
    WriteBytes(in + "/a.html", "a");
    monitor.StartDirectoryMonitor();
    TickUntilPrinted();
    // FinishPrint has already run, so no job is left to cancel, but the file still waits for its
    // disposal. The one Tick below has to do both: dispose of the file and close.
    MonitorRequests::RequestStop(SIGINT);
    Tick();
    EXPECT_TRUE(driver->Closing());
    EXPECT_FALSE(PathExists(in + "/a.html")) << "printed: it goes as after any print";
}

TEST_F(ServiceRig, AReloadBetweenJobsTakesTheNewSettingsAndABrokenFileKeepsTheOld)
{
    const std::string ini = tmp / "office.ini";
    // Writes the smallest file the test needs: a section name in brackets, its value on the next
    // line, then a blank line. MinFileAge is not among them.
    auto writeIni = [&](const std::string& ext) {
        WriteBytes(ini, "[DirMonitor]\r\n" + in + "\r\n\r\n[DirExt]\r\n" + ext +
                            "\r\n\r\n[MovePrinted]\r\n0\r\n\r\n[SelectedPrinter]\r\nLaser\r\n\r\n");
    };
    setup.ConfigFilePath = wxString::FromUTF8(ini);
    setup.DirExt = "*.txt";
    WriteBytes(in + "/a.html", "a");
    monitor.StartDirectoryMonitor();
    for (int i = 0; i < 3; ++i)
        Tick();
    // a.html does not match "*.txt", so it lies there untouched until the reload brings a DirExt
    // that fits it.
    EXPECT_TRUE(browser.loads.empty());

    // An empty DirExt makes the file unusable. The reload must then change nothing at all, which
    // the old "*.txt" shows.
    writeIni("");
    MonitorRequests::RequestReload();
    Tick();
    EXPECT_EQ(setup.DirExt, "*.txt");
    EXPECT_EQ(LogLinesWith("The File Extensions to monitor are incorrect.: " + ini +
                           " (not read again: the previous settings stay)"),
              1u);

    writeIni("*.html");
    MonitorRequests::RequestReload();
    Tick();
    EXPECT_EQ(setup.DirExt, "*.html");
    EXPECT_EQ(LogLinesWith("Configuration read again: " + ini), 1u);
    // The reload replaced the rig's MinFileAge of "0" with the default, so ticks alone no longer
    // do. Each round moves the clock 3 seconds, 9 at the most.
    for (int i = 0; i < 3 && browser.loads.empty(); ++i) {
        AdvanceSeconds(3);  // the file's age, by the default MinFileAge
        Tick();
    }
    EXPECT_EQ(browser.loads, std::vector<wxString>{wxString::FromUTF8(in + "/a.html")});
}

TEST_F(ServiceRig, AReloadTakesTheFilesPrinterUnlessTheCommandLineNamedOne)
{
    const std::string ini = tmp / "office.ini";
    auto writeIni = [&](const std::string& printer) {
        WriteBytes(ini, "[DirMonitor]\r\n" + in + "\r\n\r\n[MovePrinted]\r\n0\r\n\r\n[SelectedPrinter]\r\n" +
                            printer + "\r\n\r\n");
    };
    // The reload checks the name against the spooler's printers, so the second one must exist
    // before a file may name it.
    spooler.AddPrinter("Laser 2", {{"A4", 210, 297}}, {"Default"});
    setup.ConfigFilePath = wxString::FromUTF8(ini);
    monitor.StartDirectoryMonitor();
    Tick();
    EXPECT_EQ(setup.ResolvedPrinterName, "Laser");

    writeIni("No Such Printer");
    MonitorRequests::RequestReload();
    Tick();
    // A printer that cannot be opened rejects the file as a whole, just as a bad DirExt does.
    EXPECT_EQ(setup.SelectedPrinter, "Laser");
    EXPECT_EQ(LogLinesWith("Cannot Open Printer: No Such Printer in " + ini +
                           " (not read again: the previous settings stay)"),
              1u);

    // Read between jobs even while the queue is busy with another sender's job.
    writeIni("Laser 2");
    // The job sits in the queue of the printer still in use. Waiting for that queue to be idle
    // would put off the very reload that leaves it.
    Laser().jobs.push_back({98, true});
    MonitorRequests::RequestReload();
    Tick();
    EXPECT_EQ(setup.SelectedPrinter, "Laser 2");
    EXPECT_EQ(setup.ResolvedPrinterName, "Laser 2") << "the idle check asks the new queue";

    // The file still names "Laser 2" from the last writeIni, so a return to "Laser" can only come
    // from the command line.
    launch.PrinterGiven = true;  // --printer Laser
    launch.PrinterArgument = "Laser";
    MonitorRequests::RequestReload();
    Tick();
    EXPECT_EQ(setup.SelectedPrinter, "Laser");
    EXPECT_EQ(setup.ResolvedPrinterName, "Laser");
}

TEST_F(ServiceRig, IncomingDocumentsKeepToTheirFolderUnlessLocalFileAccessIsAny)
{
    setup.DirMonitor2 = "relative/in2";
    setup.MonitorDirCount = 2;
    monitor.StartDirectoryMonitor();
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    // Starting the monitor hands the browser its folders as absolute paths: the relative second
    // one is completed with the current directory.
    EXPECT_EQ(browser.hotFolders,
              (std::vector<wxString>{wxString::FromUTF8(in), wxString::FromUTF8(cwd) + "/relative/in2"}));

    // The second monitor shares driver and browser with the first, so the empty list below also
    // shows that starting replaces the folders set before.
    DirectoryMonitor any(*driver);
    setup.LocalFileAccess = "any";
    any.StartDirectoryMonitor();
    EXPECT_TRUE(browser.hotFolders.empty());
}

TEST_F(ServiceRig, WithoutItsRequestFilterTheMonitorDoesNotStart)
{
    browser.hotFolderFilterInstalled = false;
    WriteBytes(in + "/a.html", "a");
    monitor.StartDirectoryMonitor();
    for (int i = 0; i < 3; ++i)
        Tick();
    // a.html was ready to be taken within these ticks. That it was not loaded is due to the
    // missing filter alone.
    EXPECT_TRUE(browser.loads.empty());
    EXPECT_TRUE(driver->Closing());
    EXPECT_EQ(LastErrorCode, ErrLoadFailed);
    EXPECT_EQ(LogLinesWith("the request filter vellox-hot-folder-filter.so is not installed"), 1u);
}

TEST(UnattendedCheckTest, ProblemsThatEndTheRunInOrderWithTheirCodes)
{
    TempDir tmp;
    const wxString there = wxString::FromUTF8(tmp.path());
    struct Case {
        const char* what;
        wxString dirs[4];
        wxString ext, move;
        bool movePrinted;
        std::vector<int> codes;
    } cases[] = {
        {"fine", {"", there + "/not-yet", "", ""}, "*.html", "", false, {}},
        {"no directory at all", {"", "", "", ""}, "*.html", "", false, {ErrMonitorDirectories}},
        {"empty DirExt", {there, "", "", ""}, "", "", false, {ErrMonitorExtensions}},
        {"DirMove missing", {there, "", "", ""}, "*.html", there + "/gone", true, {ErrMoveDirectory}},
        {"all three", {"", "", "", ""}, "", "", true,
         {ErrMonitorDirectories, ErrMoveDirectory, ErrMonitorExtensions}},
    };
    for (const Case& c : cases) {
        PrintSetup s;
        s.SetDefaults();
        // Set to false on purpose: the check must switch it on by itself, as the last expectation
        // in the loop demands.
        s.PrintIncoming = false;
        s.DirMonitor = c.dirs[0];
        s.DirMonitor2 = c.dirs[1];
        s.DirMonitor3 = c.dirs[2];
        s.DirMonitor4 = c.dirs[3];
        s.DirExt = c.ext;
        s.DirMove = c.move;
        s.MovePrinted = c.movePrinted;
        std::vector<int> codes;
        // The check also changes the setup it is given, so each case starts from fresh defaults.
        // The codes come in a fixed order: directories, move directory, extensions.
        for (const MonitorProblem& p : CheckUnattendedMonitor(s)) {
            codes.push_back(p.code);
            EXPECT_EQ(p.text, ErrorText(p.code));
        }
        EXPECT_EQ(codes, c.codes) << c.what;
        EXPECT_TRUE(s.PrintIncoming) << "the mode says monitor: " << c.what;
    }
    // A missing directory named is no problem: it is packed to the front and counted.
    PrintSetup s;
    s.SetDefaults();
    s.DirMonitor3 = there + "/not-yet";
    s.MovePrinted = false;
    EXPECT_TRUE(CheckUnattendedMonitor(s).empty());
    // The only directory named stands in the third slot. Afterwards it is in the first, the third
    // is empty and the count is 1, so the monitor can walk slots 1 to MonitorDirCount without
    // gaps.
    EXPECT_EQ(s.MonitorDirCount, 1);
    EXPECT_EQ(s.DirMonitor, there + "/not-yet");
    EXPECT_TRUE(s.DirMonitor3.empty());
}

}  // namespace
