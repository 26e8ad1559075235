// The spooler layer without a print server: the process's own printer view, the built-in PDF
// printer, media names, and the CUPS spooler when no scheduler runs. Also the idle test.
#include <gtest/gtest.h>

#include <cups/cups.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "config/PrintSetup.h"
#include "core/ErrorCodes.h"
#include "fakes/FakeSpooler.h"
#include "config/PrinterCatalogue.h"
#include "printing/PrinterIdle.h"
#include "spooler/CompositeSpooler.h"
#include "spooler/CupsConnection.h"
#include "spooler/CupsSpooler.h"
#include "spooler/MediaNames.h"
#include "spooler/PdfPrinter.h"
#include "support/TempDir.h"

namespace {

// A composite over a fake server with two printers; the fake is owned by the composite.
struct ViewRig {
    FakeSpooler* server = new FakeSpooler();
    CompositeSpooler view{std::unique_ptr<Spooler>(server)};

    ViewRig()
    {
        auto& laser = server->AddPrinter("Laser", {{"A4", 210, 297}, {"Letter", 215.9, 279.4}},
                                         {"Tray 1", "Tray 2"}, 1, 1);
        laser.caps.maxCopies = 99;
        server->AddPrinter("Simplex", {{"A4", 210, 297}}, {}, 0, 0);
        server->SetDefault("Laser");
    }
};

TEST(ProcessView, PrintersDefaultAndPdfPrinter)
{
    ViewRig rig;
    EXPECT_EQ(rig.view.EnumeratePrinters(),
              (std::vector<wxString>{"Laser", "Simplex", kPdfPrinterName}));

    wxString name;
    ASSERT_TRUE(rig.view.GetDefaultPrinter(name));
    EXPECT_EQ(name, "Laser");
    EXPECT_FALSE(rig.view.SetDefaultPrinter("Nobody"));
    EXPECT_TRUE(rig.view.SetDefaultPrinter("Simplex"));
    ASSERT_TRUE(rig.view.GetDefaultPrinter(name));
    EXPECT_EQ(name, "Simplex");
    EXPECT_TRUE(rig.view.SetDefaultPrinter(kPdfPrinterName));
    ASSERT_TRUE(rig.view.GetDefaultPrinter(name));
    EXPECT_EQ(name, kPdfPrinterName);
    // An empty name hands the choice back to the server.
    EXPECT_TRUE(rig.view.SetDefaultPrinter(""));
    ASSERT_TRUE(rig.view.GetDefaultPrinter(name));
    EXPECT_EQ(name, "Laser");
    // Nothing of it reached the server.
    EXPECT_TRUE(rig.server->setDefaultCalls.empty());
    EXPECT_EQ(rig.server->defaultPrinter, "Laser");

    // Without a server default there is no default: the PDF printer does not step in.
    rig.server->SetDefault("");
    EXPECT_FALSE(rig.view.GetDefaultPrinter(name));
}

TEST(ProcessView, DeviceSettingsOverlayTheServerDefaults)
{
    ViewRig rig;
    DeviceSettings s;
    ASSERT_EQ(rig.view.GetDeviceSettings("Laser", s), QueryResult::Ok);
    s.paperSize = 2;
    s.copies = 7;
    ASSERT_TRUE(rig.view.SetDeviceSettings("Laser", s));
    DeviceSettings got;
    ASSERT_EQ(rig.view.GetDeviceSettings("Laser", got), QueryResult::Ok);
    EXPECT_EQ(got.paperSize, 2);
    EXPECT_EQ(got.copies, 7);
    EXPECT_TRUE(rig.server->setDeviceCalls.empty());
    EXPECT_EQ(rig.server->At("Laser").settings.paperSize, 1);

    // Fields the process did not set follow the server.
    rig.server->At("Laser").settings.defaultSource = 2;
    ASSERT_EQ(rig.view.GetDeviceSettings("Laser", got), QueryResult::Ok);
    EXPECT_EQ(got.defaultSource, 2);

    // Setting the server's values again leaves nothing of the process's own.
    s = got;
    s.paperSize = 1;
    s.copies = 1;
    ASSERT_TRUE(rig.view.SetDeviceSettings("Laser", s));
    rig.server->At("Laser").settings.paperSize = 2;
    ASSERT_EQ(rig.view.GetDeviceSettings("Laser", got), QueryResult::Ok);
    EXPECT_EQ(got.paperSize, 2);

    EXPECT_EQ(rig.view.GetDeviceSettings("Nobody", got), QueryResult::NoSuchPrinter);
}

TEST(ProcessView, RefusesValuesThePrinterCannotTake)
{
    ViewRig rig;
    DeviceSettings base;
    ASSERT_EQ(rig.view.GetDeviceSettings("Laser", base), QueryResult::Ok);
    struct Case {
        const char* printer;
        int DeviceSettings::*member;
        int value;
        bool accepted;
    } cases[] = {
        {"Laser", &DeviceSettings::paperSize, 2, true},
        {"Laser", &DeviceSettings::paperSize, 3, false},
        {"Laser", &DeviceSettings::paperSize, -2, false},
        {"Laser", &DeviceSettings::defaultSource, 2, true},
        {"Laser", &DeviceSettings::defaultSource, 3, false},
        {"Laser", &DeviceSettings::duplex, DMDUP_HORIZONTAL, true},
        {"Laser", &DeviceSettings::duplex, 4, false},
        {"Laser", &DeviceSettings::copies, 99, true},
        {"Laser", &DeviceSettings::copies, 100, false},
        {"Laser", &DeviceSettings::copies, 0, false},
        {"Laser", &DeviceSettings::collate, 1, true},
        {"Laser", &DeviceSettings::collate, 2, false},
        {"Simplex", &DeviceSettings::duplex, DMDUP_VERTICAL, false},
        {"Simplex", &DeviceSettings::collate, 1, false},
        {"Simplex", &DeviceSettings::defaultSource, 1, false},
        {kPdfPrinterName, &DeviceSettings::paperSize, 7, true},
        {kPdfPrinterName, &DeviceSettings::copies, 2, false},
        {kPdfPrinterName, &DeviceSettings::duplex, DMDUP_VERTICAL, false},
        {"Nobody", &DeviceSettings::copies, 2, false},
    };
    for (const Case& c : cases) {
        DeviceSettings s;
        if (rig.view.GetDeviceSettings(c.printer, s) != QueryResult::Ok)
            s = base;
        s.*c.member = c.value;
        EXPECT_EQ(rig.view.SetDeviceSettings(c.printer, s), c.accepted) << c.printer << " " << c.value;
        rig.view.ResetProcessView();
    }
}

TEST(MediaNamesTest, DisplayNames)
{
    struct Case {
        const char* keyword;
        const char* name;
    } cases[] = {
        {"iso_a4_210x297mm", "A4"},
        {"iso_a3_297x420mm", "A3"},
        {"iso_b5_176x250mm", "B5"},
        {"jis_b5_182x257mm", "JIS B5"},
        {"na_letter_8.5x11in", "Letter"},
        {"na_legal_8.5x14in", "Legal"},
        {"na_executive_7.25x10.5in", "Executive"},
        {"na_number-10_4.125x9.5in", "Envelope #10"},
        {"iso_dl_110x220mm", "Envelope DL"},
        {"om_small-photo_100x150mm", "Small Photo"},
        {"iso_ra3_305x430mm", "RA3"},
        {"custom_my-size_100x200mm", "Custom 100 x 200 mm"},
        {"A4", "A4"},
        {"weird", "weird"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MediaDisplayName(c.keyword), c.name) << c.keyword;

    EXPECT_EQ(MediaSourceDisplayName("tray-2"), "Tray 2");
    EXPECT_EQ(MediaSourceDisplayName("auto"), "Auto");
    EXPECT_EQ(MediaSourceDisplayName("by-pass-tray"), "By Pass Tray");
    EXPECT_EQ(MediaSourceDisplayName("large-capacity-envelope-feeder").length(), 24u);
}

TEST(CupsQueueNames, Validity)
{
    EXPECT_TRUE(CupsSpooler::IsValidQueueName("vellox-virtual"));
    EXPECT_TRUE(CupsSpooler::IsValidQueueName(wxString::FromUTF8("Drucker-\xc3\xbc")));
    EXPECT_TRUE(CupsSpooler::IsValidQueueName(wxString('a', 127)));
    for (const wxString& bad : {wxString(), wxString('a', 128), wxString("two words"), wxString("a/b"),
                                wxString("a\\b"), wxString("it's"), wxString("say\"x\""), wxString("a#b"),
                                wxString("a?b"), wxString("tab\there")})
        EXPECT_FALSE(CupsSpooler::IsValidQueueName(bad)) << bad;
}

// A failed exchange is the scheduler's refusal when it answered, whatever it said; no answer at
// all (or "come back later") is an unreachable scheduler.
TEST(CupsFailures, RefusalOrNoAnswer)
{
    struct Case { bool timedOut; http_status_t http; bool ipp; ExchangeFailure expected; } cases[] = {
        {false, HTTP_STATUS_OK, true, ExchangeFailure::Refused},                  // an IPP error status
        {false, HTTP_STATUS_FORBIDDEN, false, ExchangeFailure::Refused},
        {false, HTTP_STATUS_REQUEST_TOO_LARGE, false, ExchangeFailure::Refused},
        {false, HTTP_STATUS_UNAUTHORIZED, false, ExchangeFailure::Refused},
        {false, HTTP_STATUS_NOT_FOUND, false, ExchangeFailure::Refused},
        {false, HTTP_STATUS_SERVER_ERROR, false, ExchangeFailure::Refused},
        {false, HTTP_STATUS_SERVICE_UNAVAILABLE, false, ExchangeFailure::NoAnswer},
        {false, HTTP_STATUS_ERROR, false, ExchangeFailure::NoAnswer},             // connection lost
        {false, HTTP_STATUS_NONE, false, ExchangeFailure::NoAnswer},
        {false, HTTP_STATUS_CONTINUE, false, ExchangeFailure::NoAnswer},          // no response came
        {true, HTTP_STATUS_FORBIDDEN, true, ExchangeFailure::NoAnswer},           // our time-out
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyFailure(c.timedOut, c.http, c.ipp), c.expected)
            << "timed out " << c.timedOut << ", HTTP " << int(c.http) << ", IPP response " << c.ipp;
}

// The CUPS spooler with no scheduler: clear answers at once.
TEST(CupsWithoutScheduler, EveryOperationFailsClearly)
{
    TempDir dir;
    const std::string socket = dir / "no-cupsd.sock";
    cupsSetServer(socket.c_str());
    CupsSpooler cups;
    EXPECT_FALSE(cups.SchedulerReachable());
    EXPECT_TRUE(cups.EnumeratePrinters().empty());
    wxString name;
    EXPECT_FALSE(cups.GetDefaultPrinter(name));
    PrinterCapabilities caps;
    EXPECT_EQ(cups.GetCapabilities("vellox-virtual", caps), QueryResult::NoSuchPrinter);
    std::vector<QueuedJob> jobs;
    EXPECT_FALSE(cups.GetJobs("vellox-virtual", jobs));

    const std::string pdf = dir / "doc.pdf";
    WriteBytes(pdf, "%PDF-1.4\n%%EOF\n");
    JobTicket ticket;
    ticket.printer = "vellox-virtual";
    int code = 0;
    wxString reason;
    EXPECT_EQ(cups.Submit(ticket, pdf, code, reason), 0);
    EXPECT_EQ(code, ErrSpoolerUnreachable);
    EXPECT_FALSE(reason.empty());

    ticket.printer = "bad/name";
    EXPECT_EQ(cups.Submit(ticket, pdf, code, reason), 0);
    EXPECT_EQ(code, ErrCannotOpenPrinter);
    cupsSetServer(nullptr);
}

class PdfPrinterTest : public ::testing::Test {
protected:
    TempDir out;
    TempDir src;
    PdfPrinter pdf;
    std::string input;

    void SetUp() override
    {
        pdf.SetPdfOutputDir(wxString::FromUTF8(out.path()));
        input = src / "render.pdf";
        WriteBytes(input, "%PDF-1.4\nbody\n%%EOF\n");
    }
    int Submit(const wxString& document, const wxString& title, int& code, wxString& reason)
    {
        JobTicket t;
        t.printer = kPdfPrinterName;
        t.documentName = document;
        t.title = title;
        return pdf.Submit(t, wxString::FromUTF8(input), code, reason);
    }
};

TEST_F(PdfPrinterTest, OneNewFilePerJobNamedAfterTheDocument)
{
    int code = -1;
    wxString reason;
    EXPECT_GT(Submit("/home/u/report.html", "Title", code, reason), 0);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadBytes(out / "report.pdf"), "%PDF-1.4\nbody\n%%EOF\n");
    EXPECT_GT(Submit("other/dir/report.txt", "", code, reason), 0);
    EXPECT_GT(Submit("report", "", code, reason), 0);
    EXPECT_EQ(ReadBytes(out / "report (2).pdf"), ReadBytes(out / "report.pdf"));
    EXPECT_TRUE(::access((out / "report (3).pdf").c_str(), F_OK) == 0);
    EXPECT_EQ(pdf.LastWrittenPath(), wxString::FromUTF8(out / "report (3).pdf"));
}

TEST_F(PdfPrinterTest, FileNames)
{
    struct Case {
        const char* document;
        const char* title;
        const char* file;
    } cases[] = {
        {"http://example.com/docs/My%20Report.html?x=1#top", "", "My Report.pdf"},
        {"", "Quarterly: Q3/Q4", "Quarterly: Q3_Q4.pdf"},
        {"", "", "document.pdf"},
        {"/tmp/..", "", "document.pdf"},
        {"C:\\docs\\win.htm", "", "win.pdf"},
        {".hidden", "", "hidden.pdf"},
        {"file:///srv/a.b.c.html", "", "a.b.c.pdf"},
    };
    for (const Case& c : cases) {
        int code = -1;
        wxString reason;
        ASSERT_GT(Submit(wxString::FromUTF8(c.document), wxString::FromUTF8(c.title), code, reason), 0) << reason;
        EXPECT_EQ(::access((out / c.file).c_str(), F_OK), 0) << c.file;
    }
    EXPECT_LE(PdfPrinter::BaseFileName([] {
                  JobTicket t;
                  t.documentName = wxString('n', 400);
                  return t;
              }()).length(), 200u);
}

TEST_F(PdfPrinterTest, NeverFollowsOrReplacesWhatIsThere)
{
    const std::string victim = src / "victim.txt";
    WriteBytes(victim, "keep me");
    ASSERT_EQ(::symlink(victim.c_str(), (out / "report.pdf").c_str()), 0);
    WriteBytes(out / "report (2).pdf", "older");
    int code = -1;
    wxString reason;
    EXPECT_GT(Submit("report.html", "", code, reason), 0);
    EXPECT_EQ(ReadBytes(victim), "keep me");
    EXPECT_EQ(ReadBytes(out / "report (2).pdf"), "older");
    EXPECT_EQ(ReadBytes(out / "report (3).pdf"), "%PDF-1.4\nbody\n%%EOF\n");
    // No temporary file is left behind.
    int entries = 0;
    if (DIR* d = ::opendir(out.path().c_str())) {
        while (dirent* e = ::readdir(d))
            if (e->d_name[0] != '.' || std::string(e->d_name).find("vellox") != std::string::npos)
                ++entries;
        ::closedir(d);
    }
    EXPECT_EQ(entries, 3);
}

TEST_F(PdfPrinterTest, FailuresAreReported)
{
    int code = 0;
    wxString reason;
    pdf.SetPdfOutputDir(wxString::FromUTF8(out / "missing"));
    EXPECT_EQ(Submit("a.html", "", code, reason), 0);
    EXPECT_EQ(code, ErrPdfWrite);
    EXPECT_NE(reason.Find("missing"), wxNOT_FOUND);

    pdf.SetPdfOutputDir(wxString::FromUTF8(out.path()));
    input = src / "absent.pdf";
    EXPECT_EQ(Submit("a.html", "", code, reason), 0);
    EXPECT_EQ(code, ErrPrintFailed);

    if (::geteuid() != 0) {  // root writes anywhere
        input = src / "render.pdf";
        WriteBytes(input, "%PDF");
        ::chmod(out.path().c_str(), 0500);
        EXPECT_EQ(Submit("a.html", "", code, reason), 0);
        EXPECT_EQ(code, ErrPdfWrite);
        ::chmod(out.path().c_str(), 0700);
    }
}

TEST_F(PdfPrinterTest, EmptyFolderMeansTheWorkingDirectory)
{
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(::chdir(out.path().c_str()), 0);
    pdf.SetPdfOutputDir("");
    int code = 0;
    wxString reason;
    EXPECT_GT(Submit("here.html", "", code, reason), 0);
    EXPECT_EQ(::chdir(cwd), 0);
    EXPECT_EQ(::access((out / "here.pdf").c_str(), F_OK), 0);
}

TEST(CompositeSubmit, RoutesByPrinterAndResolvesDefault)
{
    TempDir out;
    ViewRig rig;
    rig.view.SetPdfOutputDir(wxString::FromUTF8(out.path()));
    const std::string input = out / "in.tmp";
    WriteBytes(input, "%PDF");
    JobTicket t;
    t.printer = kPdfPrinterName;
    t.documentName = "doc.html";
    int code = 0;
    wxString reason;
    EXPECT_GT(rig.view.Submit(t, wxString::FromUTF8(input), code, reason), 0);
    EXPECT_EQ(::access((out / "doc.pdf").c_str(), F_OK), 0);
    EXPECT_TRUE(rig.server->submits.empty());

    t.printer = "Default";
    EXPECT_GT(rig.view.Submit(t, wxString::FromUTF8(input), code, reason), 0);
    ASSERT_EQ(rig.server->submits.size(), 1u);
    EXPECT_EQ(rig.server->submits[0].ticket.printer, "Laser");

    rig.server->SetDefault("");
    EXPECT_EQ(rig.view.Submit(t, wxString::FromUTF8(input), code, reason), 0);
    EXPECT_EQ(code, ErrDefaultPrinter);
}

class IdleTest : public ::testing::Test {
protected:
    FakeSpooler spooler;
    PrinterCatalogue catalogue{spooler};
    PrinterIdle idle{spooler, catalogue};
    PrintSetup setup;
    void SetUp() override
    {
        setup.SetDefaults();
        spooler.AddPrinter("Laser");
        spooler.AddPrinter("Other");
        spooler.SetDefault("Laser");
    }
};

TEST_F(IdleTest, FirstCallResolvesAndMaySkipThePoll)
{
    spooler.At("Laser").jobs.push_back({5, true});
    EXPECT_TRUE(idle.IsIdle(setup, true));
    EXPECT_EQ(spooler.getJobsCalls, 0);
    EXPECT_EQ(setup.ResolvedPrinterName, "Laser");
    EXPECT_FALSE(idle.IsIdle(setup, true));  // only the first call skips
    EXPECT_EQ(spooler.getJobsCalls, 1);
}

TEST_F(IdleTest, LaterCallsKeepTheFirstResolvedPrinter)
{
    EXPECT_TRUE(idle.IsIdle(setup, false));
    EXPECT_EQ(spooler.getJobsCalls, 1);
    setup.SelectedPrinter = "Other";
    spooler.At("Laser").jobs.push_back({6, true});
    EXPECT_FALSE(idle.IsIdle(setup, false));
    EXPECT_EQ(setup.ResolvedPrinterName, "Laser");
}

TEST_F(IdleTest, SpoolingJobsLocalJobsAndFailures)
{
    auto& laser = spooler.At("Laser");
    EXPECT_TRUE(idle.IsIdle(setup, false));       // no jobs
    laser.jobs = {{1, false}, {2, false}};
    EXPECT_TRUE(idle.IsIdle(setup, false));       // jobs printing, none spooling
    laser.jobs = {{1, false}, {2, true}};
    EXPECT_FALSE(idle.IsIdle(setup, false));
    laser.jobs.clear();
    spooler.BeginLocalJob();                        // our own print still on its way
    EXPECT_FALSE(idle.IsIdle(setup, false));
    spooler.EndLocalJob();
    EXPECT_TRUE(idle.IsIdle(setup, false));
    laser.jobsOk = false;                           // spooler unreachable
    EXPECT_FALSE(idle.IsIdle(setup, false));
}

TEST_F(IdleTest, NoPrinterToPollIsNotIdle)
{
    spooler.SetDefault("");
    EXPECT_FALSE(idle.IsIdle(setup, false));
    EXPECT_EQ(setup.ResolvedPrinterName, "");
}

}  // namespace
