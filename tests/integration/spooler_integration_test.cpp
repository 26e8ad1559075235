// The spooler layer, the printer catalogue and printer preparation against a real CUPS scheduler
// and virtual IPP printers (scripts/print-env).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "PrintEnv.h"
#include <cups/pwg.h>
#include "config/PrinterCatalogue.h"
#include "core/ErrorCodes.h"
#include "spooler/CupsSpooler.h"

using namespace printenv;

namespace {

// Drives the spooler layer, the catalogue, printer preparation and the idle check against a
// running CUPS scheduler, then looks at what the virtual printers recorded. A typical job goes
// from PrintSetup through Prepare to a JobTicket, is submitted as a PDF, and is found again by its
// unique title. Restore follows each Prepare, since prepared settings live in the process-wide
// System() that the tests share. A temporary HOME serves the whole run, while each test gets a log
// directory of its own. The last tests swap the scheduler for a dead socket and for a listener
// that stays silent, to check that failures come back as clear codes.
const std::string kFixture = std::string(VELLOX_FIXTURES) + "/one-page-a4.pdf";
const std::string kLandscapeFixture = std::string(VELLOX_FIXTURES) + "/one-page-a4-landscape.pdf";
// The saved option concerns vellox-unreachable alone, so it does not alter the jobs sent to the
// other queues. The file's text is compared before and after printing.
const char* const kLpoptions = "Dest vellox-unreachable job-priority=42\n";

// A temporary HOME with a known lpoptions file, for the whole run: libcups reads it, and nothing
// of ours may write it.
class HomeEnvironment : public ::testing::Environment {
public:
    std::string home;
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/vellox-it-home-XXXXXX";
        home = ::mkdtemp(tmpl);
        ::mkdir((home + "/.cups").c_str(), 0700);
        // The stream is a temporary, so the file is written and closed by the end of this
        // statement, before HOME points to it.
        std::ofstream(home + "/.cups/lpoptions") << kLpoptions;
        ::setenv("HOME", home.c_str(), 1);
        ::unsetenv("PRINTER");
        ::unsetenv("LPDEST");
    }
    void TearDown() override
    {
        std::system(("rm -rf '" + home + "'").c_str());
    }
};
// Registered while globals are initialised, so its SetUp runs before the first test. GoogleTest
// owns and deletes the object; the pointer is kept just to reach the path of the temporary home.
HomeEnvironment* g_home = static_cast<HomeEnvironment*>(::testing::AddGlobalTestEnvironment(new HomeEnvironment));

class SpoolerIntegration : public ::testing::Test {
protected:
    std::string logDir;
    PrintSetup setup;
    // Must stay declared before preparation and idle: members are built in order of declaration,
    // and both are given this catalogue.
    PrinterCatalogue catalogue{System()};
    PrinterPreparation preparation{System(), catalogue};
    PrinterIdle idle{System(), catalogue};

    void SetUp() override
    {
        ASSERT_NE(std::getenv("CUPS_SERVER"), nullptr) << "CUPS_SERVER is not set (run through ctest)";
        cupsSetServer(nullptr);  // CUPS_SERVER from the environment
        char tmpl[] = "/tmp/vellox-it-log-XXXXXX";
        // A fresh directory for each test, so Log() shows what this test caused and an expected
        // empty log means something.
        logDir = ::mkdtemp(tmpl);
        ErrorLog::SetProgramDirectory(wxString::FromUTF8(logDir) + "/");
        System().ResetProcessView();
        // The cast is unchecked and relies on Server() really being a CupsSpooler.
        static_cast<CupsSpooler&>(System().Server()).ForgetCachedAnswers();
        setup.SetDefaults();
    }
    void TearDown() override
    {
        // Some tests redirect libcups to another address. The setting is process-wide, so it has
        // to be undone here even when the test failed half way.
        cupsSetServer(nullptr);
        std::system(("rm -rf '" + logDir + "'").c_str());
    }
    std::string Log() { return ReadFile(logDir + "/errorlog.txt"); }

    int SubmitFixture(const JobTicket& ticket, int& code, wxString& reason, const std::string& pdf = kFixture)
    {
        return System().Submit(ticket, wxString::FromUTF8(pdf), code, reason);
    }
};

TEST_F(SpoolerIntegration, VirtualPrintersWithTheirPapersTraysAndAbilities)
{
    wxArrayString printers;
    const int count = catalogue.EnumeratePrinters(printers);
    // The returned count equals the list's size because the list started empty; the built-in PDF
    // printer is included in both.
    EXPECT_EQ(count, int(printers.size()));
    // Looks for these queues without fixing the total, so the environment may offer further ones.
    for (const char* queue : {"vellox-virtual", "vellox-simplex", "vellox-unreachable", "vellox-stopped",
                              "vellox-rejecting"})
        EXPECT_NE(printers.Index(queue), wxNOT_FOUND) << queue;
    ASSERT_FALSE(printers.empty());
    EXPECT_EQ(printers.Last(), kPdfPrinterName);
    EXPECT_EQ(catalogue.DefaultPrinterName(), "vellox-virtual");

    wxArrayString papers, trays;
    trays.Add("Default");
    ASSERT_EQ(catalogue.Load("vellox-virtual", papers, trays), 0);
    for (const char* paper : {" 210.00x 297.00 mm  A4", " 215.90x 279.40 mm  Letter", " 148.00x 210.00 mm  A5",
                              " 297.00x 420.00 mm  A3", " 215.90x 355.60 mm  Legal", " 184.15x 266.70 mm  Executive"})
        EXPECT_NE(papers.Index(paper), wxNOT_FOUND) << paper;
    EXPECT_EQ(papers.size(), 6u);
    // Seven entries: the caller's "Default" and the printer's six trays. That is why binNumbers
    // below has six elements, with no number for "Default".
    const std::vector<wxString> expectedTrays = {"Default", "Auto", "Main", "Tray 2", "Manual", "By Pass Tray",
                                                 "Large Capacity"};
    EXPECT_EQ(std::vector<wxString>(trays.begin(), trays.end()), expectedTrays);
    EXPECT_EQ(catalogue.State().DuplexCapable, 1);
    EXPECT_EQ(catalogue.State().CollateCapable, 1);
    EXPECT_EQ(catalogue.State().binNumbers.size(), 6u);

    papers.clear();
    trays.clear();
    trays.Add("Default");
    ASSERT_EQ(catalogue.Load("vellox-simplex", papers, trays), 0);
    EXPECT_EQ(std::vector<wxString>(papers.begin(), papers.end()),
              (std::vector<wxString>{" 210.00x 297.00 mm  A4", " 215.90x 279.40 mm  Letter"}));
    // "Default" plus two trays of the queue.
    EXPECT_EQ(trays.size(), 3u);
    EXPECT_EQ(catalogue.State().DuplexCapable, 0);

    // "Default" is the server's default printer.
    papers.clear();
    ASSERT_EQ(catalogue.Load("Default", papers, trays), 0);
    // The state holds the resolved queue name, not the word "Default" that was asked for.
    EXPECT_EQ(catalogue.State().deviceName, "vellox-virtual");
    EXPECT_EQ(Log(), "");
}

// One row of the preparation test: first the texts as the setup stores them, then what the printer
// should record. In the first row the paper text " 215.90x 279.40 mm  Letter" has to arrive as
// 21590 by 27940 hundredths of a millimetre, and "Yes, Flip Over" as "two-sided-long-edge".
struct JobCase {
    const char* printer;     // SelectedPrinter
    const char* paper;       // PaperSize
    const char* tray;        // PaperTray
    const char* duplex;      // Duplex
    const char* copies;      // NumCopies
    bool collate;
    bool landscape;
    // What the virtual printer must receive.
    int width, height;       // hundredths of mm
    // An empty string means the source is not checked, as with the "Default" tray, where the
    // choice is left to the queue.
    const char* source;
    const char* sides;
    const char* receivedCopies;
};

// The media size and source a recorded job received, from "media-col" or from "media" and
// "media-source" (the queue may pass either form on).
void ReceivedMedia(const Attributes& a, int& width, int& height, std::string& source)
{
    // Zero and the empty string stand for "not found" and steer the fallbacks below.
    width = height = 0;
    source.clear();
    auto it = a.find("IPP_MEDIA_COL");
    if (it != a.end()) {
        const std::string& col = it->second;
        // The offsets used below are the lengths of these keys: 12 characters for each dimension
        // and 13 for the source. From "media-source=tray-2}" the text after the key up to the
        // blank or brace is taken, giving "tray-2". With no such end character, substr runs to the
        // end of the string.
        size_t x = col.find("x-dimension="), y = col.find("y-dimension="), s = col.find("media-source=");
        if (x != std::string::npos)
            width = std::atoi(col.c_str() + x + 12);
        if (y != std::string::npos)
            height = std::atoi(col.c_str() + y + 12);
        if (s != std::string::npos)
            source = col.substr(s + 13, col.find_first_of(" }", s + 13) - (s + 13));
    }
    // Without a usable width, the size is looked up by its standard PWG name. For example,
    // "iso_a4_210x297mm" gives 21000 by 29700, already in hundredths of a millimetre. An unknown
    // name leaves both at zero, so the caller's size check fails.
    if (width == 0) {
        auto m = a.find("IPP_MEDIA");
        if (m != a.end()) {
            if (pwg_media_t* pwg = pwgMediaForPWG(m->second.c_str())) {
                width = pwg->width;
                height = pwg->length;
            }
        }
    }
    // Tested apart from the size, because a collection may carry the dimensions without the
    // source.
    if (source.empty()) {
        auto s = a.find("IPP_MEDIA_SOURCE");
        if (s != a.end())
            source = s->second;
    }
}

// The "Page rot" pdfinfo reports for the first page; -1 when it cannot be read.
int PageRotation(const std::string& pdf)
{
    // The path stands in single quotes for the shell, so it must not contain one itself. If
    // pdfinfo is missing or fails, there is no matching line and the result stays -1.
    FILE* p = ::popen(("pdfinfo '" + pdf + "' 2>/dev/null").c_str(), "r");
    if (!p)
        return -1;
    char line[512];
    int rotation = -1;
    // The prefix is nine characters long, and atoi skips the blanks after it. Reading goes on to
    // the end of the output, so pdfinfo is not cut off while still writing.
    while (std::fgets(line, sizeof line, p))
        if (std::strncmp(line, "Page rot:", 9) == 0)
            rotation = std::atoi(line + 9);
    ::pclose(p);
    return rotation;
}

TEST_F(SpoolerIntegration, PreparedJobArrivesWithTheConfiguredSettings)
{
    // Both snapshots are taken before the first job and compared after the last one, to show that
    // preparing a printer changes neither the user's options file nor the server's defaults.
    const std::string lpoptionsBefore = ReadFile(g_home->home + "/.cups/lpoptions");
    const std::string serverBefore = ServerDefaults("vellox-virtual");
    // The second case prints to "Default" and depends on this queue being the server's default, so
    // a wrong environment stops the test here.
    ASSERT_NE(serverBefore.find("default=vellox-virtual"), std::string::npos) << serverBefore;

    // Between them the rows cover both ways of flipping and none, collated and uncollated copies,
    // a named tray and the default one, and both orientations.
    const JobCase cases[] = {
        {"vellox-virtual", " 215.90x 279.40 mm  Letter", "Tray 2", "Yes, Flip Over", "2", true, false,
         21590, 27940, "tray-2", "two-sided-long-edge", "2"},
        {"Default", " 148.00x 210.00 mm  A5", "Manual", "Yes, Flip Up", "3", false, true,
         14800, 21000, "manual", "two-sided-short-edge", "3"},
        {"vellox-virtual", " 210.00x 297.00 mm  A4", "Default", "No", "1", false, false,
         21000, 29700, "", "one-sided", "1"},
    };
    for (const JobCase& c : cases) {
        SCOPED_TRACE(std::string(c.printer) + " " + c.paper);
        setup.SelectedPrinter = c.printer;
        setup.PaperSize = c.paper;
        setup.PaperTray = c.tray;
        setup.Duplex = c.duplex;
        setup.NumCopies = c.copies;
        setup.Collate = c.collate;
        setup.Orientation = c.landscape ? "Landscape" : "Portrait";
        PageSettings page;
        ASSERT_TRUE(preparation.Prepare(setup, page));
        // The page size is in inches, and one inch is 2540 hundredths of a millimetre. Letter
        // gives 8.5 * 2540 = 21590. For the landscape A5 row the page is turned, so its width is
        // the paper's height, 21000.
        EXPECT_NEAR(page.width * 2540, c.landscape ? c.height : c.width, 2);

        // Built between Prepare and Restore, while the process still sees the prepared settings;
        // after Restore the ticket would be built from the server's defaults.
        JobTicket ticket = CurrentJobTicket(setup, System());
        // Holds for the row that selects "Default" too, so the ticket carries a real queue name.
        EXPECT_EQ(ticket.printer, "vellox-virtual");
        // The recordings are searched by title, so it must not match a job from another case or an
        // earlier run.
        const std::string name = UniqueName("prepared");
        ticket.title = wxString::FromUTF8(name);
        ticket.documentName = "report.html";
        // Starts at a value that is not success, so the zero expected below must have been written
        // by the call.
        int code = -1;
        wxString reason;
        const int id = SubmitFixture(ticket, code, reason, c.landscape ? kLandscapeFixture : kFixture);
        EXPECT_GT(id, 0) << reason;
        EXPECT_EQ(code, 0);
        // Restored before the job has reached the printer: a submitted job must carry its own
        // settings and not depend on the process view any longer.
        preparation.Restore(setup);

        Attributes got = WaitForRecordedJob(name);
        ASSERT_FALSE(got.empty()) << "the virtual printer never received " << name;
        int width = 0, height = 0;
        std::string source;
        ReceivedMedia(got, width, height, source);
        // The tolerance of 2 is 0.02 mm and allows for rounding when sizes are converted between
        // units.
        EXPECT_NEAR(width, c.width, 2) << got["_file"];
        EXPECT_NEAR(height, c.height, 2) << got["_file"];
        if (*c.source) {
            EXPECT_EQ(source, c.source) << got["_file"];
        }
        EXPECT_EQ(got["IPP_SIDES"], c.sides) << got["_file"];
        // A recording without a copies attribute counts as one copy.
        EXPECT_EQ(got["IPP_COPIES"].empty() ? "1" : got["IPP_COPIES"], c.receivedCopies) << got["_file"];
        // Collation makes a difference from two copies on, so the single-copy row is not checked.
        // The queue may express it through either of two attributes, and one with the right value
        // is enough.
        if (std::atoi(c.copies) > 1) {
            const std::string mdh = got["IPP_MULTIPLE_DOCUMENT_HANDLING"];
            const std::string collate = got["IPP_COLLATE"];
            if (c.collate)
                EXPECT_TRUE(mdh == "separate-documents-collated-copies" || collate == "true")
                    << mdh << " / " << collate << " in " << got["_file"];
            else
                EXPECT_TRUE(mdh == "separate-documents-uncollated-copies" || collate == "false")
                    << mdh << " / " << collate << " in " << got["_file"];
        }
        // The queue turns a landscape job's pages itself (orientation-requested): the printer
        // receives the portrait paper with the page rotated by 270 degrees.
        std::string pdf = got["_file"];
        // The recorded page data lies beside the attribute file under the same name; the last four
        // characters, the extension, are exchanged.
        pdf.replace(pdf.size() - 4, 4, ".pdf");
        EXPECT_EQ(PageRotation(pdf), c.landscape ? 270 : 0) << pdf;
        // rfind with position 0 can match just at the start, so this is a test for the prefix.
        EXPECT_EQ(got["CONTENT_TYPE"].rfind("application/", 0), 0u);
    }

    // After the restore the process sees the server's defaults again, and nothing outside the
    // process changed.
    DeviceSettings now;
    // System() answers through the process view, while Server() below asks the scheduler's side
    // directly. After Restore the two must agree.
    ASSERT_EQ(System().GetDeviceSettings("vellox-virtual", now), QueryResult::Ok);
    DeviceSettings server;
    ASSERT_EQ(System().Server().GetDeviceSettings("vellox-virtual", server), QueryResult::Ok);
    EXPECT_EQ(now.paperSize, server.paperSize);
    EXPECT_EQ(now.duplex, server.duplex);
    EXPECT_EQ(now.copies, server.copies);
    EXPECT_EQ(now.defaultSource, server.defaultSource);
    EXPECT_EQ(now.collate, server.collate);
    EXPECT_EQ(ServerDefaults("vellox-virtual"), serverBefore);
    EXPECT_EQ(ReadFile(g_home->home + "/.cups/lpoptions"), lpoptionsBefore);
    struct stat st {};
    EXPECT_NE(::stat((g_home->home + "/.cups/lpoptions.new").c_str(), &st), 0);
}

TEST_F(SpoolerIntegration, PrinterWithoutTwoSidedGetsNoSides)
{
    setup.SelectedPrinter = "vellox-simplex";
    setup.PaperSize = " 215.90x 279.40 mm  Letter";
    // Asks for something this printer lacks: Prepare must still succeed and leave the setting out.
    setup.Duplex = "Yes, Flip Over";
    setup.NumCopies = "2";
    PageSettings page;
    ASSERT_TRUE(preparation.Prepare(setup, page));
    EXPECT_EQ(preparation.Saved().duplex, -1);  // nothing to write, nothing to restore
    JobTicket ticket = CurrentJobTicket(setup, System());
    const std::string name = UniqueName("simplex");
    ticket.title = wxString::FromUTF8(name);
    int code = -1;
    wxString reason;
    EXPECT_GT(SubmitFixture(ticket, code, reason), 0) << reason;
    preparation.Restore(setup);
    // This queue's recordings go to a directory of their own.
    Attributes got = WaitForRecordedJob(name, "jobs-simplex");
    ASSERT_FALSE(got.empty());
    int width = 0, height = 0;
    std::string source;
    ReceivedMedia(got, width, height, source);
    EXPECT_NEAR(width, 21590, 2);
    // The attribute may be missing or say one-sided; what counts is that the request for two sides
    // did not get through.
    EXPECT_NE(got["IPP_SIDES"], "two-sided-long-edge");
    // Dropping the two-sided setting must not drop the other settings with it.
    EXPECT_EQ(got["IPP_COPIES"], "2");
}

// Streams a document slowly into a job of its own, so the job stays "job-incoming" meanwhile.
TEST_F(SpoolerIntegration, IdleOnlyOnceTheDocumentHasBeenReceived)
{
    // Other tests may print on the same queue meanwhile: only our own job's state is asserted.
    setup.SelectedPrinter = "vellox-virtual";
    // Called for its effect on setup, the resolved name checked next. The result is ignored, since
    // another test's job may be on the queue.
    idle.IsIdle(setup, true);
    EXPECT_EQ(setup.ResolvedPrinterName, "vellox-virtual");

    // A separate connection, because it stays in the middle of an unfinished request while
    // System() asks the scheduler about the queue.
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1,
                                5000, nullptr);
    ASSERT_NE(http, nullptr);
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                     "/printers/vellox-virtual");
    const std::string name = UniqueName("streamed");
    // Create-Job followed by Send-Document, instead of a single Print-Job, gives the test the
    // job's id before any of the document is sent.
    ipp_t* create = ippNewRequest(IPP_OP_CREATE_JOB);
    ippAddString(create, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(create, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(create, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, name.c_str());
    // cupsDoRequest frees the request it is given, so only the response is deleted here.
    ipp_t* created = cupsDoRequest(http, create, "/");
    ASSERT_NE(created, nullptr);
    ipp_attribute_t* idAttr = ippFindAttribute(created, "job-id", IPP_TAG_INTEGER);
    ASSERT_NE(idAttr, nullptr);
    // The id must be read before the response is deleted, because the attribute belongs to it.
    const int jobId = ippGetInteger(idAttr, 0);
    ippDelete(created);

    ipp_t* send = ippNewRequest(IPP_OP_SEND_DOCUMENT);
    ippAddString(send, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddInteger(send, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobId);
    ippAddString(send, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(send, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, "application/pdf");
    // Tells the scheduler that no further document follows, so the job can be printed once this
    // one is complete.
    ippAddBoolean(send, IPP_TAG_OPERATION, "last-document", 1);
    const std::string pdf = ReadFile(kFixture);
    // The variable length selects chunked transfer, so the total need not be announced.
    // HTTP_STATUS_CONTINUE means that the server is waiting for the data.
    ASSERT_EQ(cupsSendRequest(http, send, "/", CUPS_LENGTH_VARIABLE), HTTP_STATUS_CONTINUE);
    ASSERT_EQ(cupsWriteRequestData(http, pdf.data(), pdf.size() / 2), HTTP_STATUS_CONTINUE);

    // Half of the document is on its way: the job is still spooling.
    bool sawSpooling = false;
    // Up to 250 tries with 20 ms between them, about 5 seconds plus the time of the queries, as
    // the scheduler may need a moment to show the job.
    for (int i = 0; i < 250 && !sawSpooling; ++i) {
        if (!idle.IsIdle(setup, false))
            sawSpooling = true;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(sawSpooling);
    // A busy queue could also be due to another test's job, so our own is looked up by its id.
    std::vector<QueuedJob> jobs;
    ASSERT_TRUE(System().GetJobs("vellox-virtual", jobs));
    bool listed = false;
    for (const QueuedJob& j : jobs)
        if (j.id == jobId) {
            listed = true;
            EXPECT_TRUE(j.spooling);
        }
    EXPECT_TRUE(listed);

    // The length is the size minus the first half, not another half: 1001 bytes go out as 500 and
    // 501, and none is lost.
    ASSERT_EQ(cupsWriteRequestData(http, pdf.data() + pdf.size() / 2, pdf.size() - pdf.size() / 2),
              HTTP_STATUS_CONTINUE);
    ipp_t* response = cupsGetResponse(http, "/");
    // Success codes come first in the IPP status numbering, so success with remarks, such as
    // ignored attributes, passes as well.
    EXPECT_LE(cupsLastError(), IPP_STATUS_OK_EVENTS_COMPLETE) << cupsLastErrorString();
    ippDelete(response);
    // Unlike cupsDoRequest, cupsSendRequest leaves the request with the caller.
    ippDelete(send);
    httpClose(http);

    bool isIdle = false;
    // Waits about 10 seconds at most, longer than above, since other jobs on the queue may have to
    // finish arriving too.
    for (int i = 0; i < 500 && !isIdle; ++i) {
        isIdle = idle.IsIdle(setup, false);
        if (!isIdle)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(isIdle);
    EXPECT_FALSE(WaitForRecordedJob(name).empty());

    // Our own print on its way counts as spooling too.
    System().BeginLocalJob();
    EXPECT_FALSE(idle.IsIdle(setup, false));
    // Must pair with BeginLocalJob: System() is shared, and a job left open would keep the queue
    // busy for later tests.
    System().EndLocalJob();
}

TEST_F(SpoolerIntegration, QueuesThatDoNotPrint)
{
    // One ticket serves all the cases; just the printer changes, so a different outcome comes from
    // the queue.
    JobTicket ticket;
    ticket.title = "fault";
    int code = -1;
    wxString reason;

    // Stopped: the job is taken and waits, it is not spooling.
    ticket.printer = "vellox-stopped";
    const int stopped = SubmitFixture(ticket, code, reason);
    EXPECT_GT(stopped, 0) << reason;
    std::vector<QueuedJob> jobs;
    ASSERT_TRUE(System().GetJobs("vellox-stopped", jobs));
    bool found = false;
    for (const QueuedJob& j : jobs)
        if (j.id == stopped) {
            found = true;
            // A job waiting at a stopped queue has been received in full and must not hold back a
            // caller that waits for spooling to end.
            EXPECT_FALSE(j.spooling);
        }
    EXPECT_TRUE(found);
    // The stopped queue would otherwise keep the job and show it to later tests.
    CancelJob("vellox-stopped", stopped);

    // Rejecting: refused with the server's reason.
    ticket.printer = "vellox-rejecting";
    // A return of 0 means no job was made; the reason for it is in code and reason.
    EXPECT_EQ(SubmitFixture(ticket, code, reason), 0);
    EXPECT_EQ(code, ErrJobRefused);
    EXPECT_FALSE(reason.empty());

    // Unreachable device: taken by the server, which keeps trying.
    ticket.printer = "vellox-unreachable";
    const int unreachable = SubmitFixture(ticket, code, reason);
    EXPECT_GT(unreachable, 0) << reason;
    // Just the query's success is checked, since how the job stands depends on how far the server
    // has got with the device.
    EXPECT_TRUE(System().GetJobs("vellox-unreachable", jobs));
    CancelJob("vellox-unreachable", unreachable);

    // A PDF that is not there.
    ticket.printer = "vellox-virtual";
    // The queue is a working one, so the failure comes from the file and has a code different from
    // a refusal.
    EXPECT_EQ(System().Submit(ticket, "/nonexistent/x.pdf", code, reason), 0);
    EXPECT_EQ(code, ErrPrintFailed);
}

TEST_F(SpoolerIntegration, BadPrinterNames)
{
    // Covers an empty name, over-long and long ones, quotes, a path, a backslash, a non-ASCII
    // letter, blanks and a "#". Two of them begin with the name of a real queue and must not be
    // taken for it.
    const wxString names[] = {
        wxString(), wxString('a', 256), wxString('b', 200), "say\"cheese\"", "it's", "vellox-virtual/../x",
        "a\\b", wxString::FromUTF8("Drucker-\xc3\xbc"), "no such printer", "vellox-virtual#1",
    };
    for (const wxString& name : names) {
        SCOPED_TRACE(name.utf8_string());
        wxArrayString papers, trays;
        EXPECT_EQ(catalogue.Load(name, papers, trays), -1);
        PrinterCapabilities caps;
        // The answer has to be "no such printer" rather than a general failure, as callers treat
        // the two differently.
        EXPECT_EQ(System().GetCapabilities(name, caps), QueryResult::NoSuchPrinter);
        std::vector<QueuedJob> jobs;
        EXPECT_FALSE(System().GetJobs(name, jobs));
        // For these two calls the empty name is replaced by "x/y", so they are tried with a bad
        // name that is not empty.
        EXPECT_FALSE(System().SetDefaultPrinter(name.empty() ? wxString("x/y") : name));
        JobTicket ticket;
        ticket.printer = name.empty() ? wxString("x/y") : name;
        int code = 0;
        wxString reason;
        EXPECT_EQ(SubmitFixture(ticket, code, reason), 0);
        EXPECT_EQ(code, ErrCannotOpenPrinter);

        setup.SelectedPrinter = name;
        PageSettings page;
        EXPECT_FALSE(preparation.Prepare(setup, page));
        // Restore must also be harmless after a Prepare that failed and saved nothing for this
        // name.
        preparation.Restore(setup);
    }
    // After ten refused attempts to set a default, the server's own default is still the same.
    EXPECT_EQ(ServerDefaults("vellox-virtual").find("default=vellox-virtual") != std::string::npos, true);
    // Error 22 is for a printer that exists but gives no information; an unknown name must not be
    // logged as that.
    EXPECT_EQ(Log().find("#22"), std::string::npos);
}

TEST_F(SpoolerIntegration, NoScheduler)
{
    const std::string socket = Dir() + "/run/nobody.sock";
    cupsSetServer(socket.c_str());
    wxArrayString printers;
    // The one entry is the built-in PDF printer, which does not come from the scheduler.
    EXPECT_EQ(catalogue.EnumeratePrinters(printers), 1);
    EXPECT_EQ(printers[0], kPdfPrinterName);
    EXPECT_EQ(catalogue.DefaultPrinterName(), "");
    // Asking for the default printer's name is what logs error 18 when there is none.
    EXPECT_NE(Log().find("#18"), std::string::npos);
    wxArrayString papers, trays;
    EXPECT_EQ(catalogue.Load("vellox-virtual", papers, trays), -1);

    JobTicket ticket;
    ticket.printer = "vellox-virtual";
    int code = 0;
    wxString reason;
    EXPECT_EQ(SubmitFixture(ticket, code, reason), 0);
    // The name is a valid one, so the code has to point to the scheduler and not to a printer that
    // cannot be opened.
    EXPECT_EQ(code, ErrSpoolerUnreachable);

    setup.SelectedPrinter = "vellox-virtual";
    // A queue that cannot be asked counts as not idle.
    EXPECT_FALSE(idle.IsIdle(setup, false));
    PageSettings page;
    EXPECT_FALSE(preparation.Prepare(setup, page));
    preparation.Restore(setup);

    // The built-in printer still works.
    ASSERT_EQ(catalogue.Load(kPdfPrinterName, papers, trays), 0);
}

// A scheduler that accepts connections and never answers.
TEST_F(SpoolerIntegration, HangingScheduler)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still zero here, so the system picks a free one; getsockname then reads it back
    // for the server address below.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener, 16), 0);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    std::atomic<bool> stop{false};
    std::vector<int> held;
    // From here to the join, use EXPECT and not ASSERT: an early return would destroy a thread
    // that is still joinable, which ends the process. The poll wakes every 50 ms to look at stop,
    // so the join does not hang when no connection comes.
    std::thread acceptor([&] {
        while (!stop) {
            pollfd p{listener, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0) {
                // The connection is kept open on purpose. Closing it would give the client an
                // immediate error, and the time-out would not be tested.
                const int fd = ::accept(listener, nullptr, nullptr);
                if (fd >= 0)
                    held.push_back(fd);  // never answered
            }
        }
    });

    const std::string server = "127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
    cupsSetServer(server.c_str());

    // Each gives a clear result after the connection's time-out, not minutes later.
    EXPECT_EQ(catalogue.DefaultPrinterName(), "");
    wxArrayString papers, trays;
    EXPECT_EQ(catalogue.Load("vellox-virtual", papers, trays), -1);
    setup.SelectedPrinter = "vellox-virtual";
    EXPECT_FALSE(idle.IsIdle(setup, false));
    JobTicket ticket;
    ticket.printer = "vellox-virtual";
    int code = 0;
    wxString reason;
    EXPECT_EQ(SubmitFixture(ticket, code, reason), 0);
    EXPECT_EQ(code, ErrSpoolerUnreachable);
    PageSettings page;
    EXPECT_FALSE(preparation.Prepare(setup, page));
    preparation.Restore(setup);
    wxArrayString printers;
    catalogue.EnumeratePrinters(printers);
    EXPECT_EQ(printers.Last(), kPdfPrinterName);

    // The order matters: the thread fills held without a lock, so the list may be read only after
    // the join, and the listener must stay open until the thread has stopped polling it.
    stop = true;
    acceptor.join();
    for (int fd : held)
        ::close(fd);
    ::close(listener);
}

}  // namespace
