// The print pipeline against a fake renderer, stamper and spooler: what each stage gets, what
// the outcome says, and that nothing of a print is left behind (folder, local job); previews.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

#include <wx/dir.h>
#include <wx/filename.h>

#include "config/PrintSetup.h"
#include "core/ErrorCodes.h"
#include "driver_rig.h"
#include "fakes/FakeRenderer.h"
#include "fakes/FakeSpooler.h"
#include "fakes/FakeStamper.h"
#include "printing/PrintPipeline.h"
#include "support/TempDir.h"

namespace {

// Keeps a copy of each outcome it hears. Recorders that share one order vector also add their
// names to it, which shows who was told first; the hook in then lets a test act from inside the
// notification.
class Recorder : public PrintListener {
public:
    explicit Recorder(std::vector<std::string>* order = nullptr, const char* name = "") : order_(order), name_(name) {}
    void OnPrintFinished(const PrintOutcome& o) override
    {
        list.push_back(o);
        if (order_)
            order_->push_back(name_);
        // The hook runs last, after the outcome and the name are stored, so a hook that removes
        // this very listener does not lose its entry.
        if (then)
            then();
    }
    std::vector<PrintOutcome> list;
    std::function<void()> then;

private:
    // Not owned and may be null, in which case only the outcomes are kept.
    std::vector<std::string>* order_;
    std::string name_;
};

// Gives each test a private temporary directory, so that a folder left behind by a print can be
// counted. PrintPage leaves its request waiting in the fake renderer until the test calls Finish
// or Fail; stamping, submission and the outcome then follow within that call.
class PrintPipelineTest : public ::testing::Test {
protected:
    PrintPipelineTest()
    {
        // The old value is copied before setenv, which may invalidate the pointer from getenv. The
        // separate flag keeps a variable that was not set apart from one that was set to an empty
        // text.
        const char* old = getenv("TMPDIR");
        hadTmp_ = old != nullptr;
        if (old)
            oldTmp_ = old;
        setenv("TMPDIR", tmp.path().c_str(), 1);
        // Paper sizes are in millimetres: 215.9 by 279.4 is Letter, 8.5 by 11 inches. Letter is
        // the second paper, which the orientation test selects by its number 2.
        spooler.AddPrinter("Laser", {{"A4", 210, 297}, {"Letter", 215.9, 279.4}}, {"Tray 1"}, 1, 1);
        spooler.SetDefault("Laser");
        setup.SetDefaults();
        setup.SelectedPrinter = "Laser";
        setup.Orientation = "Portrait";
        setup.PrintHeaders = true;
        setup.PrintFooters = true;
        setup.LeftHeader = "Title";
        setup.CenterHeader = "--blank--";
        setup.RightHeader = "URL";
        setup.LeftFooter = "Date/Time";
        setup.CenterFooter = "--blank--";
        setup.RightFooter = "Page # of #";
        printer.AddPrintListener(&outcomes);
    }
    ~PrintPipelineTest() override
    {
        if (hadTmp_)
            setenv("TMPDIR", oldTmp_.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

    // A page in inches. The four default margins all differ, so a mix-up of two sides shows in the
    // checks.
    static PageSettings A4(double l = 0.5, double r = 0.25, double t = 1, double b = 0.75)
    {
        return PageSettings{8.27, 11.69, l, r, t, b};
    }
    // The print folders still in the temporary directory.
    int PrintFolders() const
    {
        int n = 0;
        wxDir dir(wxString::FromUTF8(tmp.path()));
        wxString name;
        // Only directories whose names start with the print folder prefix count, so other content
        // of the temporary directory does not disturb the result.
        for (bool more = dir.GetFirst(&name, wxString(kPrintFolderPrefix) + "*", wxDIR_DIRS); more;
             more = dir.GetNext(&name))
            ++n;
        return n;
    }

    TempDir tmp;
    FakeSpooler spooler;
    FakeRenderer renderer;
    FakeStamper stamper;
    PrintSetup setup;
    Recorder outcomes;
    // Declared after the objects it refers to, so it is destroyed before them. Its destructor
    // still uses them: it cancels open renders and takes its prints off the spooler's local jobs.
    PrintPipeline printer{setup, renderer, stamper, spooler};

private:
    bool hadTmp_ = false;
    std::string oldTmp_;
};

TEST_F(PrintPipelineTest, RendersStampsAndSubmitsWithTheTicketAndTextsOfTheStart)
{
    // Page settings have to be set before PrintPage; without them the call does nothing at all.
    printer.SetPageSettings(A4());
    printer.PrintPage(true);
    // The render is now held open, which gives the test a moment in the middle of the print to
    // look at the folder and to change the settings.
    ASSERT_EQ(renderer.pending.size(), 1u);
    const RenderRequest& request = renderer.requests[0];
    EXPECT_DOUBLE_EQ(request.paperWidth, 8.27);
    EXPECT_DOUBLE_EQ(request.paperHeight, 11.69);
    EXPECT_FALSE(request.landscape);
    EXPECT_DOUBLE_EQ(request.page.left, 0.5);
    EXPECT_DOUBLE_EQ(request.page.bottom, 0.75);
    // The PDF goes into a folder of its own that only we can enter.
    const wxFileName pdf(request.pdfPath);
    EXPECT_EQ(pdf.GetFullName(), "document.pdf");
    EXPECT_TRUE(pdf.GetPath().StartsWith(wxString::FromUTF8(tmp / kPrintFolderPrefix)));
    struct stat st;
    ASSERT_EQ(0, stat(pdf.GetPath().fn_str(), &st));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(spooler.HasLocalJobs()) << "a print on its way counts as spooling";
    EXPECT_TRUE(outcomes.list.empty());

    // What changes after the start is for the next print.
    setup.LeftHeader = "Page #";
    setup.Orientation = "Landscape";
    spooler.At("Laser").settings.copies = 3;

    // The rest of the print runs inside this call: stamping, submission, the outcome to the
    // listeners and the removal of the folder.
    renderer.Finish();
    ASSERT_EQ(stamper.calls.size(), 1u);
    const FakeStamper::Call& stamp = stamper.calls[0];
    EXPECT_EQ(stamp.pdf, request.pdfPath);
    EXPECT_EQ(stamp.pdfBytes, "%PDF-1.4 rendered\n") << "stamped after the render, not before";
    // The setup's words become codes, headers first and each row from left to right: "Title" is
    // &T, "URL" is &U, "Date/Time" is &D, "--blank--" is empty and "Page # of #" is "Page &PT".
    // The first stays &T although LeftHeader changed during the render.
    const wxString texts[6] = {"&T", "", "&U", "&D", "", "Page &PT"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(stamp.texts[i], texts[i]) << i;
    EXPECT_EQ(stamp.values.title, "A Title");
    EXPECT_EQ(stamp.values.url, "file:///docs/a%20page.html");
    EXPECT_FALSE(stamp.values.dateTime.empty());
    // Margins reach the stamper in points, 72 to the inch: 0.5 gives 36, 0.25 gives 18, 1 gives 72
    // and 0.75 gives 54.
    EXPECT_DOUBLE_EQ(stamp.margins.left, 36);
    EXPECT_DOUBLE_EQ(stamp.margins.right, 18);
    EXPECT_DOUBLE_EQ(stamp.margins.top, 72);
    EXPECT_DOUBLE_EQ(stamp.margins.bottom, 54);

    ASSERT_EQ(spooler.submits.size(), 1u);
    const JobTicket& ticket = spooler.submits[0].ticket;
    EXPECT_EQ(ticket.printer, "Laser");
    // Still the value from the start of the print. The printer was set to 3 copies while the
    // render was open.
    EXPECT_EQ(ticket.device.copies, 1);
    EXPECT_FALSE(ticket.landscape);
    EXPECT_EQ(ticket.title, "A Title");
    // Taken from the last part of the page's URL with its escapes decoded, so "a%20page.html"
    // becomes "a page.html".
    EXPECT_EQ(ticket.documentName, "a page.html");
    EXPECT_EQ(spooler.submits[0].pdfPath, request.pdfPath);

    ASSERT_EQ(outcomes.list.size(), 1u);
    EXPECT_TRUE(outcomes.list[0].ok);
    EXPECT_EQ(outcomes.list[0].jobId, 1);
    EXPECT_FALSE(spooler.HasLocalJobs());
    EXPECT_EQ(PrintFolders(), 0) << "the PDF's folder is removed once the spooler has it";
}

TEST_F(PrintPipelineTest, OrientationPaperAndJobTitle)
{
    // A page with a paper size decides the orientation by its shape, whatever the setup says:
    // 11.69 by 8.27 is landscape even under "Portrait". A page of 0 by 0 takes the setup's
    // orientation and the printer's paper, with the sides swapped for landscape, so Letter becomes
    // 11 by 8.5. An empty document title is replaced by the file name.
    struct Case {
        const char* name;
        PageSettings page;
        const char* orientation;
        int printerPaper;          // the printer's paper number (0: none)
        const char* renderedTitle;
        bool landscape;
        double paperW, paperH;     // inches handed to the renderer
        const char* jobTitle;
    } cases[] = {
        {"portrait paper", A4(), "Landscape", 1, "Doc", false, 8.27, 11.69, "Doc"},
        {"wider than high", PageSettings{11.69, 8.27, 0.5, 0.5, 0.5, 0.5}, "Portrait", 1, "Doc", true, 11.69, 8.27, "Doc"},
        {"no paper: the printer's Letter", PageSettings{0, 0, 0.5, 0.5, 0.5, 0.5}, "Portrait", 2, "", false, 8.5, 11, "a page.html"},
        {"no paper, landscape", PageSettings{0, 0, 0.5, 0.5, 0.5, 0.5}, "Landscape", 2, "", true, 11, 8.5, "a page.html"},
        {"no paper anywhere", PageSettings{0, 0, 0.5, 0.5, 0.5, 0.5}, "Landscape", 0, "T", true, 0, 0, "T"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setup.Orientation = c.orientation;
        DeviceSettings& dev = spooler.At("Laser").settings;
        dev.paperSize = c.printerPaper;
        // The bit tells whether paperSize holds a value. Without clearing it, the last case would
        // still count as having a paper and could not show the size 0 by 0.
        if (c.printerPaper)
            dev.fields |= DM_PAPERSIZE;
        else
            dev.fields &= ~unsigned(DM_PAPERSIZE);
        renderer.title = c.renderedTitle;
        printer.SetPageSettings(c.page);
        printer.PrintPage(true);
        ASSERT_EQ(renderer.pending.size(), 1u);
        const RenderRequest& r = renderer.pending[0].request;
        EXPECT_EQ(r.landscape, c.landscape);
        EXPECT_NEAR(r.paperWidth, c.paperW, 1e-3);
        EXPECT_NEAR(r.paperHeight, c.paperH, 1e-3);
        renderer.Finish();
        // Submissions pile up over the cases, so the last one belongs to the current case.
        ASSERT_FALSE(spooler.submits.empty());
        EXPECT_EQ(spooler.submits.back().ticket.landscape, c.landscape);
        EXPECT_EQ(spooler.submits.back().ticket.title, c.jobTitle);
    }
}

TEST_F(PrintPipelineTest, WithoutHeaderAndFooterTextsNothingIsStamped)
{
    // The six texts are still set in the setup. The two switches alone must be enough to keep the
    // stamper from being called.
    setup.PrintHeaders = false;
    setup.PrintFooters = false;
    printer.SetPageSettings(A4());
    printer.PrintPage(true);
    renderer.Finish();
    EXPECT_TRUE(stamper.calls.empty());
    ASSERT_EQ(outcomes.list.size(), 1u);
    EXPECT_TRUE(outcomes.list[0].ok);
    // The fonts are still shrunk, before the spooler gets the file.
    ASSERT_EQ(stamper.subsets.size(), 1u);
    ASSERT_EQ(spooler.submits.size(), 1u);
    EXPECT_EQ(stamper.subsets[0], spooler.submits[0].pdfPath);
}

TEST_F(PrintPipelineTest, APdfWhoseFontsCannotBeShrunkStillPrints)
{
    setup.PrintHeaders = false;
    setup.PrintFooters = false;
    // Shrinking the fonts only makes the file smaller, so its failure does not end the print. A
    // failed stamp does, with ErrPdfWrite, as the next test shows.
    stamper.subsetFailure = "broken font program";
    printer.SetPageSettings(A4());
    printer.PrintPage(true);
    renderer.Finish();
    ASSERT_EQ(outcomes.list.size(), 1u);
    EXPECT_TRUE(outcomes.list[0].ok);
    EXPECT_EQ(spooler.submits.size(), 1u);
}

TEST_F(PrintPipelineTest, EveryFailingStageGivesItsCodeAndLeavesNothingBehind)
{
    // A stage that fails inside PrintPage has nothing to do in act; the others fail when the
    // render is answered. The refused job still counts one submission, because the spooler was
    // asked and said no.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::function<void()> act;   // after PrintPage
        int code;
        const char* message;
        size_t submits;
    } cases[] = {
        {"the render fails", [] {}, [&] { renderer.Fail(ErrOnlineFileNotFound, "the document did not load"); },
         ErrOnlineFileNotFound, "the document did not load", 0},
        {"stamping fails", [&] { stamper.failure = "disk full"; }, [&] { renderer.Finish(); }, ErrPdfWrite,
         "cannot draw headers and footers: disk full", 0},
        {"the spooler refuses", [&] {
             spooler.submitError = ErrJobRefused;
             spooler.submitReason = "queue stopped";
         },
         [&] { renderer.Finish(); }, ErrJobRefused, "queue stopped", 1},
        {"the engine did not start", [&] {
             renderer.immediateError = ErrPrintFailed;
             renderer.immediateMessage = "the engine did not start";
         },
         [] {}, ErrPrintFailed, "the engine did not start", 0},
        {"no temporary folder", [&] { setenv("TMPDIR", (tmp / "missing/dir").c_str(), 1); }, [] {}, ErrPdfWrite,
         "cannot create a private temporary folder for the PDF", 0},
    };
    printer.SetPageSettings(A4());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share the same fakes, so the failure of the case before is taken back here,
        // before arrange sets up the new one.
        stamper.failure.clear();
        spooler.submitError = 0;
        spooler.submits.clear();
        renderer.immediateError = 0;
        setenv("TMPDIR", tmp.path().c_str(), 1);
        outcomes.list.clear();
        c.arrange();
        printer.PrintPage(true);
        c.act();
        ASSERT_EQ(outcomes.list.size(), 1u);
        EXPECT_FALSE(outcomes.list[0].ok);
        EXPECT_EQ(outcomes.list[0].errorCode, c.code);
        EXPECT_EQ(outcomes.list[0].message, c.message);
        EXPECT_EQ(spooler.submits.size(), c.submits);
        EXPECT_FALSE(spooler.HasLocalJobs());
        // A failure has to clear up just as a success does: no print on its way, no local job and
        // no folder. A local job left over would keep a waiting driver from ever seeing the
        // printer idle.
        EXPECT_EQ(printer.PrintsInFlight(), 0u);
        EXPECT_EQ(PrintFolders(), 0);
    }
    // The count runs over all five cases. An engine that did not start has still been asked; only
    // the print without a folder ends before the renderer is called.
    EXPECT_EQ(renderer.requests.size(), 4u) << "no render without a folder for its PDF";
}

TEST_F(PrintPipelineTest, BeforeAnyPageSettingsAPrintDoesNothing)
{
    // No outcome is sent either, so a caller that waits for a listener would hear nothing.
    // Checking HasPageSettings first tells whether a print can start.
    printer.PrintPage(true);
    EXPECT_TRUE(renderer.requests.empty());
    EXPECT_TRUE(outcomes.list.empty());
    EXPECT_FALSE(spooler.HasLocalJobs());
    EXPECT_EQ(PrintFolders(), 0);
}

TEST_F(PrintPipelineTest, CancelEndsEveryPrintOnItsWayAndLateRendersAreIgnored)
{
    printer.SetPageSettings(A4());
    printer.PrintPage(true);
    printer.PrintPage(true);
    ASSERT_EQ(renderer.pending.size(), 2u);
    // A copy, because the fake drops its waiting renders when they are cancelled, and the late
    // answer below needs one of them.
    std::vector<FakeRenderer::Pending> kept = renderer.pending;
    printer.CancelPrinting();
    EXPECT_EQ(renderer.cancelled, (std::vector<int>{kept[0].id, kept[1].id}));
    // Both prints get an outcome of their own, so a driver that waits for either one is released.
    ASSERT_EQ(outcomes.list.size(), 2u);
    for (const PrintOutcome& o : outcomes.list) {
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.errorCode, ErrPrintFailed);
        EXPECT_EQ(o.message, "printing was cancelled");
    }
    EXPECT_FALSE(spooler.HasLocalJobs());
    EXPECT_EQ(PrintFolders(), 0);
    // An engine that answers anyway changes nothing.
    FakeRenderer::Late(kept[0]);
    EXPECT_EQ(outcomes.list.size(), 2u);
    EXPECT_TRUE(spooler.submits.empty());
    EXPECT_TRUE(stamper.calls.empty());
}

TEST_F(PrintPipelineTest, EveryListenerHearsEachOutcomeInTheOrderAdded)
{
    std::vector<std::string> order;
    Recorder first(&order, "first"), second(&order, "second");
    // The fixture's recorder steps aside, so that only the two listeners of this test are
    // registered.
    printer.RemovePrintListener(&outcomes);
    printer.AddPrintListener(&first);
    printer.AddPrintListener(&second);
    printer.AddPrintListener(&first);  // once is enough
    printer.SetPageSettings(A4());
    printer.PrintPage(true);
    renderer.Finish();
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));

    // A listener that goes away while it hears of an outcome; the others still hear it.
    first.then = [&] { printer.RemovePrintListener(&first); };
    printer.PrintPage(true);
    renderer.Finish();
    printer.PrintPage(true);
    renderer.Finish();
    // Five names from three prints: the first print adds two, the second adds two because the
    // leaving listener still hears it, and the third adds only "second".
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "first", "second", "second"}));
}

TEST_F(PrintPipelineTest, APipelineThatGoesAwayEndsItsPrintsWithoutAnOutcome)
{
    {
        // A second pipeline on the same fakes, with a shorter life than the test, so that its
        // destructor can be watched while a render is open.
        PrintPipeline other(setup, renderer, stamper, spooler);
        other.AddPrintListener(&outcomes);
        other.SetPageSettings(A4());
        other.PrintPage(true);
        ASSERT_EQ(renderer.pending.size(), 1u);
        EXPECT_TRUE(spooler.HasLocalJobs());
    }
    EXPECT_TRUE(renderer.pending.empty()) << "its render was cancelled";
    EXPECT_EQ(renderer.cancelled.size(), 1u);
    // The destructor cleans up like a cancellation but tells no listener, so whoever waits for an
    // outcome must not rely on one once the pipeline is gone.
    EXPECT_TRUE(outcomes.list.empty());
    EXPECT_FALSE(spooler.HasLocalJobs());
    EXPECT_EQ(PrintFolders(), 0);
}

// The driver and the pipeline together: an engine that did not start ends a silent run at once
// with its code, instead of leaving the driver waiting for an outcome that never comes.
class PipelineDriverTest : public ::testing::Test, public DriverRig {};

// Puts a real pipeline in place of the rig's print fake, with a renderer that fails as soon as it
// is asked. The outcome then reaches the driver while it is still inside its own call to start the
// print.
TEST_F(PipelineDriverTest, ASilentRunWhoseEngineDidNotStartEndsAtOnce)
{
    TempDir folders;
    const char* oldTmp = getenv("TMPDIR");
    // Copied into a string before setenv, since the pointer from getenv may not survive the
    // change.
    const std::string savedTmp = oldTmp ? oldTmp : "";
    setenv("TMPDIR", folders.path().c_str(), 1);
    FakeRenderer renderer;
    renderer.immediateError = ErrPrintFailed;
    renderer.immediateMessage = "the engine did not start";
    FakeStamper stamper;
    PrintPipeline printer(setup, renderer, stamper, spooler);
    setup.JobTimeout = "0";  // no bound: only the outcome can end the run
    // The rig's driver goes first. Assigning alone would create the new driver while the old one
    // still exists, with both attached to the same fakes.
    driver.reset();
    driver = std::make_unique<PrintJobDriver>(setup, launch, policy, browser, printer, ui, spooler,
                                              [this] { return now; });
    SilentSingleFile("/docs/report.html");
    driver->LoadForPrint(launch.FileArgument);
    EngineLoads("file:///docs/report.html", "Report");
    if (oldTmp)
        setenv("TMPDIR", savedTmp.c_str(), 1);
    else
        unsetenv("TMPDIR");
    EXPECT_EQ(renderer.requests.size(), 1u);
    // No timer handler was called, so the close can only come from the outcome itself.
    EXPECT_EQ(ui.frameCloses, 1);
    EXPECT_EQ(LastErrorCode, ErrPrintFailed);
    EXPECT_FALSE(spooler.HasLocalJobs());
    EXPECT_EQ(LogMessages(), std::vector<std::string>{"#" + std::to_string(ErrPrintFailed) + " " +
                                                      ErrorText(ErrPrintFailed).utf8_string() +
                                                      ": /docs/report.html"});
    // The driver belongs to the rig and would outlive the pipeline, which is local to this test.
    // It has to go first because it holds a reference to it.
    driver.reset();
}

// A preview: the PDF a print would send, handed back instead of submitted, and nothing of it left
// behind or counted as a print.
TEST_F(PrintPipelineTest, APreviewHandsBackTheStampedPdfAndSubmitsNothing)
{
    std::vector<PreviewResult> results;
    // The page is handed in with the call and does not go through SetPageSettings. Being wider
    // than high, it gives landscape although the setup says "Portrait".
    printer.Preview(PageSettings{11.69, 8.27, 0.5, 0.5, 1, 0.5},
                    [&](const PreviewResult& r) { results.push_back(r); });
    ASSERT_EQ(1u, renderer.pending.size());
    EXPECT_TRUE(renderer.pending[0].request.landscape);
    EXPECT_FALSE(spooler.HasLocalJobs()) << "a preview is no print on its way";
    renderer.Finish();

    // The preview goes through the same text and margin steps as a print: the codes are the same,
    // and a top margin of 1 inch is again 72 points.
    ASSERT_EQ(1u, stamper.calls.size());
    EXPECT_EQ("&T", stamper.calls[0].texts[0]);
    EXPECT_EQ("Page &PT", stamper.calls[0].texts[5]);
    EXPECT_DOUBLE_EQ(72, stamper.calls[0].margins.top);
    ASSERT_EQ(1u, results.size());
    EXPECT_EQ(0, results[0].errorCode);
    // The bytes of the file the stamper worked on, which a print would have sent.
    EXPECT_EQ("%PDF-1.4 rendered\n", results[0].pdf);
    // The result carries the ticket a print would have had, so a caller can show the printer,
    // orientation and title without submitting anything.
    EXPECT_EQ("Laser", results[0].ticket.printer);
    EXPECT_TRUE(results[0].ticket.landscape);
    EXPECT_EQ("A Title", results[0].ticket.title);

    EXPECT_TRUE(spooler.submits.empty());
    EXPECT_TRUE(outcomes.list.empty());
    EXPECT_FALSE(spooler.HasLocalJobs());
    EXPECT_EQ(0, PrintFolders());
    // The pipeline's own page settings are untouched: a later print without them prints nothing.
    EXPECT_FALSE(printer.HasPageSettings());
}

TEST_F(PrintPipelineTest, APreviewsFailuresAndCancellationReachOnlyThePreview)
{
    const PageSettings a4 = A4();
    std::vector<PreviewResult> results;
    // Adds each result to the shared list, so its size tells how often a preview has called back.
    const auto Preview = [&](const PageSettings& page) {
        printer.Preview(page, [&](const PreviewResult& r) { results.push_back(r); });
    };
    struct Case {
        const char* name;
        std::function<void()> act;
        int code;
    } cases[] = {
        {"render failed", [&] { renderer.Fail(ErrLoadFailed, "no engine"); }, ErrLoadFailed},
        {"stamp failed", [&] { stamper.failure = "bad PDF"; renderer.Finish(); stamper.failure.clear(); }, ErrPdfWrite},
        {"cancelled", [&] { printer.CancelPrinting(); }, ErrPrintFailed},
    };
    // Each way of failing must call back exactly once, with the code and without any PDF bytes.
    // The print listeners hear nothing, since they would take it for the end of a print.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        results.clear();
        Preview(a4);
        c.act();
        ASSERT_EQ(1u, results.size());
        EXPECT_EQ(c.code, results[0].errorCode);
        EXPECT_TRUE(results[0].pdf.empty());
        EXPECT_TRUE(outcomes.list.empty());
        EXPECT_EQ(0, PrintFolders());
        EXPECT_FALSE(spooler.HasLocalJobs());
    }
    EXPECT_TRUE(spooler.submits.empty());

    // A preview beside a print: each ends its own way.
    printer.SetPageSettings(a4);
    results.clear();
    Preview(a4);
    printer.PrintPage(true);
    // Two renders are open, one for the preview and one for the print, so two calls are needed.
    // Only one result, one outcome and one submission may come of them.
    renderer.Finish();
    renderer.Finish();
    EXPECT_EQ(1u, results.size());
    EXPECT_EQ(1u, outcomes.list.size());
    EXPECT_EQ(1u, spooler.submits.size());

    // A pipeline that goes first never calls back.
    {
        PrintPipeline gone(setup, renderer, stamper, spooler);
        // The render is still open when the scope ends. The callback must not run then, so the
        // count below stays at the one result from before.
        gone.Preview(a4, [&](const PreviewResult& r) { results.push_back(r); });
    }
    EXPECT_EQ(1u, results.size());
    EXPECT_EQ(0, PrintFolders());
}

}  // namespace
