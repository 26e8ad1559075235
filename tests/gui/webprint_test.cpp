// Printing through the real engine: page size, margins and orientation, the CSS pixel scale,
// headers and footers, and what a print hands to the spooler.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include <wx/app.h>
#include <wx/datetime.h>

#include "../unit/fakes/FakeSpooler.h"
#include "../unit/support/TempDir.h"
#include "WebRig.h"
#include "config/PrintSetup.h"
#include "core/ErrorCodes.h"

namespace {

constexpr double kMm = 25.4;

PageSettings Page(double wMm, double hMm, double l, double r, double t, double b, double unitMm)
{
    PageSettings p;
    p.width = wMm / kMm;
    p.height = hMm / kMm;
    p.left = l * unitMm / kMm;
    p.right = r * unitMm / kMm;
    p.top = t * unitMm / kMm;
    p.bottom = b * unitMm / kMm;
    return p;
}

// A spooler that keeps a copy of every submitted PDF (the pipeline removes its own).
class CopyingSpooler : public FakeSpooler {
public:
    explicit CopyingSpooler(const std::string& dir) : dir_(dir) {}
    int Submit(const JobTicket& ticket, const wxString& pdfPath, int& errorCode, wxString& reason) override
    {
        const std::string copy = dir_ + "/submitted-" + std::to_string(submits.size() + 1) + ".pdf";
        std::ifstream in(pdfPath.utf8_string(), std::ios::binary);
        std::ofstream out(copy, std::ios::binary);
        out << in.rdbuf();
        copies.push_back(copy);
        return FakeSpooler::Submit(ticket, pdfPath, errorCode, reason);
    }
    std::vector<std::string> copies;

private:
    std::string dir_;
};

}  // namespace

TEST(WebPrint, PaperOrientationAndMarginsAreExact)
{
    struct Case {
        const char* name;
        double wMm, hMm;        // paper as handed over (wider than high = landscape)
        double l, r, t, b;      // margins in the unit below
        double unitMm;
    } cases[] = {
        {"A4 portrait, 10 mm all round", 210, 297, 10, 10, 10, 10, 1},
        {"A4 landscape, unequal mm", 297, 210, 10, 25, 5, 30, 1},
        {"Letter portrait, unequal inches", 215.9, 279.4, 0.5, 1.0, 0.75, 0.25, kMm},
        {"Letter landscape, 1 inch", 279.4, 215.9, 1, 1, 1, 1, kMm},
    };
    TempDir tmp;
    WebRig rig;
    ASSERT_TRUE(rig.web->IsOk());
    ASSERT_TRUE(rig.Load(PrintFixture("fill.html")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string pdf = tmp / "fill.pdf";
        ASSERT_EQ(0, rig.Render(pdf, Page(c.wMm, c.hMm, c.l, c.r, c.t, c.b, c.unitMm)));
        const PdfInfo info = ReadPdfInfo(pdf);
        EXPECT_EQ(info.pages, rig.pageCount) << "the render counts the pages it wrote";
        EXPECT_NEAR(c.wMm, info.widthPt / 72 * kMm, 0.5);
        EXPECT_NEAR(c.hMm, info.heightPt / 72 * kMm, 0.5);
        const InkBox ink = ReadInkBox(pdf, 1);
        ASSERT_TRUE(ink.any);
        EXPECT_NEAR(c.l * c.unitMm, ink.left, 0.5);
        EXPECT_NEAR(c.t * c.unitMm, ink.top, 0.5);
        EXPECT_NEAR(c.wMm - c.r * c.unitMm, ink.right, 0.5);
        EXPECT_NEAR(c.hMm - c.b * c.unitMm, ink.bottom, 0.5);
    }
}

TEST(WebPrint, OneCssPixelPrintsAsOneNinetySixthOfAnInch)
{
    TempDir tmp;
    WebRig rig;
    ASSERT_TRUE(rig.Load(PrintFixture("ruler.html")));
    // Two content widths, so that the compensation is not right by chance for one of them.
    const PageSettings pages[] = {Page(210, 297, 10, 10, 10, 10, 1), Page(215.9, 279.4, 0.5, 0.5, 0.5, 0.5, kMm)};
    for (const auto& p : pages) {
        const std::string pdf = tmp / "ruler.pdf";
        ASSERT_EQ(0, rig.Render(pdf, p));
        const InkBox ink = ReadInkBox(pdf, 1, 300);
        ASSERT_TRUE(ink.any);
        EXPECT_NEAR(480 / 96.0 * kMm, ink.right - ink.left, 0.5);  // 127 mm
        EXPECT_NEAR(96 / 96.0 * kMm, ink.bottom - ink.top, 0.5);   // 25.4 mm
        EXPECT_NEAR(p.left * kMm, ink.left, 0.5);
    }
}

namespace {

// Prints the loaded document through PrintPage and waits for its outcome.
PrintOutcome PrintAndWait(WebRig& rig, Outcomes& outcomes, int timeoutMs = 15000)
{
    const size_t before = outcomes.list.size();
    rig.printer->PrintPage(true);
    PumpUntil([&] { return outcomes.list.size() > before; }, timeoutMs);
    if (outcomes.list.size() <= before) {
        PrintOutcome none;
        none.errorCode = -1;
        return none;
    }
    return outcomes.list.back();
}

}  // namespace

TEST(WebPrint, HeadersAndFootersGoIntoTheMarginsOfEachPage)
{
    TempDir tmp;
    CopyingSpooler spooler(tmp.path());
    Outcomes outcomes;
    PrintSetup setup;
    setup.SetDefaults();
    setup.SelectedPrinter = "Print to PDF";
    setup.PrintHeaders = setup.PrintFooters = true;
    setup.LeftHeader = "Title";
    setup.CenterHeader = "Date/Time";
    setup.RightHeader = "URL";
    setup.LeftFooter = "Page #";
    setup.CenterFooter = "Page # of #";
    setup.RightFooter = "Printed &D [&P/&PT]";

    WebRig rig;
    rig.StartPrinting(setup, outcomes, spooler);
    ASSERT_TRUE(rig.Load(PrintFixture("three-pages.html")));
    rig.printer->SetPageSettings(Page(210, 297, 15, 15, 12, 12, 1));
    const PrintOutcome o = PrintAndWait(rig, outcomes);
    ASSERT_TRUE(o.ok) << o.errorCode << " " << o.message;
    EXPECT_EQ(1, o.jobId);
    ASSERT_EQ(1u, spooler.copies.size());
    EXPECT_FALSE(spooler.submits[0].ticket.landscape);
    EXPECT_FALSE(wxFileExists(spooler.submits[0].pdfPath)) << "the printed PDF is removed";

    const std::string pdf = spooler.copies[0];
    const PdfInfo info = ReadPdfInfo(pdf);
    ASSERT_EQ(3, info.pages);
    const double top = 12 / kMm * 72, bottom = info.heightPt - 12 / kMm * 72;
    const double left = 15 / kMm * 72, right = info.widthPt - 15 / kMm * 72;
    const double third = (right - left) / 3;
    const std::vector<PdfWord> words = ReadPdfWords(pdf);
    const char* const bodies[] = {"Alpha one", "Bravo two", "Charlie three"};
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        // A body word's box reaches above its line by the font's ascent (Liberation Sans: about
        // a tenth of its size), so the body is looked for from a little above the margin.
        const double bodyTop = top - 3;
        EXPECT_EQ(bodies[page - 1], WordsBetween(words, page, bodyTop, bottom));
        const std::string header = WordsBetween(words, page, 0, top);
        const std::string footer = WordsBetween(words, page, bottom, info.heightPt);
        EXPECT_EQ(0u, header.find("Three Pages " + wxDateTime::Now().Format("%x").utf8_string() + " ")) << header;
        EXPECT_NE(std::string::npos, header.find("file:///")) << header;
        const std::string n = std::to_string(page);
        EXPECT_EQ(0u, footer.find("Page " + n + " Page " + n + " of 3 Printed ")) << footer;
        EXPECT_NE(std::string::npos, footer.find("[" + n + "/" + n + " of 3]")) << footer;
        for (const auto& w : words) {
            if (w.page != page || (w.yMin >= bodyTop && w.yMax <= bottom))
                continue;
            // Every header and footer word stays inside the margin and inside the text's third.
            EXPECT_TRUE(w.yMax <= top || w.yMin >= bottom) << w.text;
            EXPECT_GE(w.xMin, left - 0.5) << w.text;
            EXPECT_LE(w.xMax, right + 0.5) << w.text;
            if (w.text.find("file:") == 0) {
                // The address is far longer than its third: cut short with an ellipsis (the
                // PDF's text still carries the whole address), ending at the right margin
                // short by less than the one character that no longer fitted (10 pt text: at
                // most an em), however long the address is.
                EXPECT_GE(w.xMin, left + 2 * third - 0.5);
                EXPECT_LE(w.xMax, right + 0.5);
                EXPECT_GT(w.xMax, right - 10.0);
            }
        }
    }
}

TEST(WebPrint, WithoutAPaperOfItsOwnTheDocumentIsLaidOutOnThePrintersPaper)
{
    // An A4 printer and a Letter printer, with no paper chosen in the settings: each job's PDF has
    // the size of the paper its printer keeps, turned as the settings say.
    TempDir tmp;
    CopyingSpooler spooler(tmp.path());
    spooler.AddPrinter("A4 printer", {{"A4", 210, 297}, {"Letter", 215.9, 279.4}});
    spooler.AddPrinter("Letter printer", {{"A4", 210, 297}, {"Letter", 215.9, 279.4}}).settings.paperSize = 2;
    Outcomes outcomes;
    PrintSetup setup;
    setup.SetDefaults();
    WebRig rig;
    rig.StartPrinting(setup, outcomes, spooler);
    ASSERT_TRUE(rig.Load(PrintFixture("ruler.html")));
    struct Case { const char* printer; const char* orientation; double wMm, hMm; } cases[] = {
        {"A4 printer", "Portrait", 210, 297},
        {"Letter printer", "Portrait", 215.9, 279.4},
        {"Letter printer", "Landscape", 279.4, 215.9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.printer) + " " + c.orientation);
        setup.SelectedPrinter = c.printer;
        setup.Orientation = c.orientation;
        rig.printer->SetPageSettings(Page(0, 0, 10, 10, 10, 10, 1));
        const PrintOutcome o = PrintAndWait(rig, outcomes);
        ASSERT_TRUE(o.ok) << o.message;
        const PdfInfo info = ReadPdfInfo(spooler.copies.back());
        EXPECT_NEAR(c.wMm, info.widthPt / 72 * kMm, 0.5);
        EXPECT_NEAR(c.hMm, info.heightPt / 72 * kMm, 0.5);
        EXPECT_EQ(c.wMm > c.hMm, spooler.submits.back().ticket.landscape);
    }
}

TEST(WebPrint, NothingIsDrawnWithBothFlagsOffOrWithoutRoomInTheMargin)
{
    TempDir tmp;
    CopyingSpooler spooler(tmp.path());
    Outcomes outcomes;
    PrintSetup setup;
    setup.SetDefaults();
    setup.LeftHeader = setup.CenterHeader = setup.RightHeader = "Title";
    setup.LeftFooter = setup.CenterFooter = setup.RightFooter = "Page # of #";
    WebRig rig;
    rig.StartPrinting(setup, outcomes, spooler);
    ASSERT_TRUE(rig.Load(PrintFixture("three-pages.html")));

    struct Case { bool headers, footers; double topMm, bottomMm; } cases[] = {
        {false, false, 15, 15},
        {true, true, 2, 2},  // 2 mm leave no room for a legible line
    };
    for (const auto& c : cases) {
        setup.PrintHeaders = c.headers;
        setup.PrintFooters = c.footers;
        rig.printer->SetPageSettings(Page(210, 297, 15, 15, c.topMm, c.bottomMm, 1));
        const PrintOutcome o = PrintAndWait(rig, outcomes);
        ASSERT_TRUE(o.ok) << o.message;
        const std::vector<PdfWord> words = ReadPdfWords(spooler.copies.back());
        std::string all;
        for (const auto& w : words)
            all += w.text + " ";
        EXPECT_EQ("Alpha one Bravo two Charlie three ", all);
    }
}

TEST(WebPrint, LandscapeTicketAndTheFailuresOfAPrint)
{
    TempDir tmp;
    CopyingSpooler spooler(tmp.path());
    Outcomes outcomes;
    PrintSetup setup;
    setup.SetDefaults();
    WebRig rig;
    rig.StartPrinting(setup, outcomes, spooler);
    ASSERT_TRUE(rig.Load(PrintFixture("ruler.html")));

    // Before any page settings a print does nothing and reports nothing.
    rig.printer->PrintPage(true);
    PumpFor(300);
    EXPECT_TRUE(outcomes.list.empty());
    EXPECT_TRUE(spooler.submits.empty());
    EXPECT_FALSE(spooler.HasLocalJobs());

    rig.printer->SetPageSettings(Page(297, 210, 10, 10, 10, 10, 1));
    PrintOutcome o = PrintAndWait(rig, outcomes);
    ASSERT_TRUE(o.ok) << o.message;
    ASSERT_EQ(1u, spooler.submits.size());
    EXPECT_TRUE(spooler.submits[0].ticket.landscape);
    EXPECT_EQ("Ruler", spooler.submits[0].ticket.title.utf8_string());
    EXPECT_EQ("ruler.html", spooler.submits[0].ticket.documentName.utf8_string());
    const PdfInfo info = ReadPdfInfo(spooler.copies[0]);
    EXPECT_NEAR(842, info.widthPt, 1.5);
    EXPECT_NEAR(595, info.heightPt, 1.5);

    // The spooler refuses the job.
    spooler.submitError = ErrJobRefused;
    spooler.submitReason = "queue stopped";
    o = PrintAndWait(rig, outcomes);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(ErrJobRefused, o.errorCode);
    EXPECT_EQ("queue stopped", o.message.utf8_string());
    spooler.submitError = 0;

    // Cancelled before it reached the spooler.
    const size_t submitted = spooler.submits.size();
    rig.printer->PrintPage(true);
    rig.printer->CancelPrinting();
    PumpFor(500);
    ASSERT_FALSE(outcomes.list.empty());
    EXPECT_FALSE(outcomes.list.back().ok);
    EXPECT_EQ(ErrPrintFailed, outcomes.list.back().errorCode);
    EXPECT_EQ(submitted, spooler.submits.size());

    // Cancelled after the print's zoom script was sent but before it ran (the page is busy):
    // once it has run, the page gets its own zoom back.
    rig.Eval("document.documentElement.style.setProperty('zoom', '1.5')");
    rig.Eval("setTimeout(function () { var end = Date.now() + 1500; while (Date.now() < end) {} }, 0)");
    PumpFor(200);
    const size_t outcomesBefore = outcomes.list.size();
    rig.printer->PrintPage(true);
    wxTheApp->ProcessPendingEvents();  // the job starts: its script waits for the busy page
    rig.printer->CancelPrinting();
    PumpUntil([&] { return outcomes.list.size() > outcomesBefore; }, 5000);
    PumpFor(2500);
    EXPECT_EQ("1.5", rig.Eval("document.documentElement.style.zoom"));
    EXPECT_EQ("", rig.Eval("document.documentElement.style.getPropertyPriority('zoom')"));
    rig.Eval("document.documentElement.style.removeProperty('zoom')");
    EXPECT_EQ(submitted, spooler.submits.size());

    // No temporary space for the PDF: a failure with its code, never a success.
    const char* old = getenv("TMPDIR");
    const std::string saved = old ? old : "";
    setenv("TMPDIR", (tmp / "missing/dir").c_str(), 1);
    o = PrintAndWait(rig, outcomes);
    if (old)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(ErrPdfWrite, o.errorCode);
    EXPECT_EQ(submitted, spooler.submits.size());
    EXPECT_FALSE(spooler.HasLocalJobs());
}
