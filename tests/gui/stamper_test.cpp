// The PDF stamper on PDFs made here: the lines go into the margins measured from each page's
// media box wherever it starts, and a margin without room for a legible line stays empty.
#include <gtest/gtest.h>

#include <cairo-pdf.h>

// Each test draws a small PDF with cairo, runs it through `PdfStamper`, and checks the result by
// reading words and their positions back from the output file. `MakePdf` supplies the input and
// `FindWord` picks single words out of what `ReadPdfWords` returns. Positions are in points from
// the page's top left corner, so one set of expected numbers serves media boxes with different
// origins. Every test works in its own `TempDir`.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "../unit/support/TempDir.h"
#include "WebRig.h"
#include "printing/gui/PdfPages.h"
#include "printing/gui/PdfStamper.h"

namespace {

// A PDF of `pages` pages of w by h points, each with "Body" in its middle; its media boxes then
// start at (x0, y0) instead of the origin (the drawing moves with them).
void MakePdf(const std::string& path, int pages, double w, double h, double x0 = 0, double y0 = 0)
{
    // With a shifted box the cairo output goes to a second file, because qpdf still reads from its
    // source while `QPDFWriter` writes `path`.
    const std::string plain = x0 == 0 && y0 == 0 ? path : path + ".plain.pdf";
    cairo_surface_t* surface = cairo_pdf_surface_create(plain.c_str(), w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_select_font_face(cr, "Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 12);
    for (int i = 0; i < pages; ++i) {
        cairo_move_to(cr, w / 2 - 15, h / 2);
        cairo_show_text(cr, "Body");
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    // Dropping the last reference to the surface finishes the PDF; before this the file may be
    // incomplete and `processFile` could fail.
    cairo_surface_destroy(surface);
    if (plain == path)
        return;
    QPDF doc;
    doc.processFile(plain.c_str());
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(doc).getAllPages()) {
        // Both corners shift by the same amount, so the page size stays w by h: 595 x 842 at (100,
        // 200) gives the box 100 200 695 1042.
        page.getObjectHandle().replaceKey(
            "/MediaBox", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(x0, y0, x0 + w, y0 + h)));
        // The page's content moves with its box.
        page.addPageContents(
            QPDFObjectHandle::newStream(&doc, "1 0 0 1 " + std::to_string(x0) + " " + std::to_string(y0) + " cm\n"),
            true);
    }
    QPDFWriter writer(doc, path.c_str());
    writer.write();
}

// Returns the first exact match, or null. The pointer refers into `words`, so it is valid only
// while that vector lives unchanged.
const PdfWord* FindWord(const std::vector<PdfWord>& words, int page, const std::string& text)
{
    for (const auto& w : words)
        if (w.page == page && w.text == text)
            return &w;
    return nullptr;
}

}  // namespace

TEST(PdfStamper, LinesGoIntoTheMarginsOfPageBoxesWhereverTheyStart)
{
    TempDir tmp;
    const double w = 595, h = 842;
    HeaderFooterStamper::Margins m;
    m.left = 40;
    m.right = 30;
    m.top = 36;
    m.bottom = 28;
    // Header left, centre, right, then footer left, centre, right; the empty entries leave their
    // places blank.
    const wxString texts[6] = {"HL", "", "HR", "FL", "", "P&P/&PT"};
    HeaderFooterValues values;
    struct Case {
        const char* name;
        double x0, y0;
    } cases[] = {{"at the origin", 0, 0}, {"moved up and right", 100, 200}, {"moved below zero", -50, -30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string pdf = tmp / (std::string("in-") + std::to_string(int(c.x0)) + ".pdf");
        MakePdf(pdf, 2, w, h, c.x0, c.y0);
        const std::string out = pdf + ".stamped.pdf";
        wxString error;
        int count = 0;
        ASSERT_TRUE(PdfStamper::Stamp(wxString::FromUTF8(pdf), wxString::FromUTF8(out), texts, values, m, error,
                                      &count))
            << error;
        EXPECT_EQ(count, 2);
        EXPECT_EQ(PdfPageCount(wxString::FromUTF8(out)), 2);
        const PdfInfo info = ReadPdfInfo(out);
        EXPECT_NEAR(info.widthPt, w, 0.01);
        const std::vector<PdfWord> words = ReadPdfWords(out);
        for (int page = 1; page <= 2; ++page) {
            SCOPED_TRACE(page);
            const PdfWord* body = FindWord(words, page, "Body");
            ASSERT_NE(body, nullptr) << "the page's own text stays";
            // The reader's y grows downwards from the top of the box, so "Body" is expected near
            // 421 in all three cases.
            EXPECT_NEAR(body->yMax, h / 2, 4);
            const PdfWord* hl = FindWord(words, page, "HL");
            const PdfWord* hr = FindWord(words, page, "HR");
            const PdfWord* fl = FindWord(words, page, "FL");
            const PdfWord* fr = FindWord(words, page, "P" + std::to_string(page) + "/" + std::to_string(page) + " of 2");
            // The page text contains spaces, and a reader that splits words there yields only
            // "P1/1" instead of "P1/1 of 2"; either form passes.
            if (!fr)
                fr = FindWord(words, page, "P" + std::to_string(page) + "/" + std::to_string(page));
            ASSERT_TRUE(hl && hr && fl && fr);
            for (const PdfWord* word : {hl, hr})
                EXPECT_LE(word->yMax, m.top + 0.5) << word->text;
            for (const PdfWord* word : {fl, fr})
                EXPECT_GE(word->yMin, h - m.bottom - 0.5) << word->text;
            EXPECT_NEAR(hl->xMin, m.left, 1.5);
            EXPECT_NEAR(fl->xMin, m.left, 1.5);
            // Together with the next check this pins right alignment: with w = 595 and a right
            // margin of 30, the text must end above 562 and at most at 565.5.
            EXPECT_LE(hr->xMax, w - m.right + 0.5);
            EXPECT_GT(hr->xMax, w - m.right - 3);
        }
    }
}

TEST(PdfStamper, AMarginWithoutRoomForALegibleLineStaysEmpty)
{
    TempDir tmp;
    const std::string pdf = tmp / "in.pdf";
    MakePdf(pdf, 1, 300, 400);
    const wxString texts[6] = {"Head", "", "", "", "Foot", ""};
    HeaderFooterValues values;
    struct Case {
        const char* name;
        double top, bottom, left, right;
        bool head, foot;
    } cases[] = {
        {"both have room", 30, 30, 20, 20, true, true},
        {"a 7 pt top margin", 7, 30, 20, 20, false, true},
        {"no bottom margin", 30, 0, 20, 20, true, false},
        {"a line narrower than three letters", 30, 30, 140, 140, false, false},
        {"margins wider than the page", 30, 30, 200, 200, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeaderFooterStamper::Margins m;
        m.top = c.top;
        m.bottom = c.bottom;
        m.left = c.left;
        m.right = c.right;
        // All cases write the same output file; the `ASSERT_TRUE` on `Stamp` ends the test on
        // failure, so a previous case's result is never read by mistake.
        const std::string out = tmp / "out.pdf";
        wxString error;
        ASSERT_TRUE(PdfStamper::Stamp(wxString::FromUTF8(pdf), wxString::FromUTF8(out), texts, values, m, error))
            << error;
        const std::vector<PdfWord> words = ReadPdfWords(out);
        EXPECT_NE(FindWord(words, 1, "Body"), nullptr);
        EXPECT_EQ(FindWord(words, 1, "Head") != nullptr, c.head);
        EXPECT_EQ(FindWord(words, 1, "Foot") != nullptr, c.foot);
    }
    EXPECT_EQ(PdfStamper::FontSizeForMargin(7), 0.0);
    EXPECT_DOUBLE_EQ(PdfStamper::FontSizeForMargin(10), 6.4);
    EXPECT_DOUBLE_EQ(PdfStamper::FontSizeForMargin(100), 10.0);
}

TEST(PdfStamper, AFileThatIsNoPdfIsAFailureAndTheInputStays)
{
    TempDir tmp;
    const std::string bad = tmp / "bad.pdf";
    WriteBytes(bad, "not a pdf at all");
    const wxString texts[6] = {"Head", "", "", "", "", ""};
    HeaderFooterValues values;
    HeaderFooterStamper::Margins m;
    m.top = m.bottom = m.left = m.right = 30;
    PdfStamper stamper;
    wxString error;
    // `StampPdf` gets no output path, so the checks below look at the input itself: its bytes must
    // be unchanged and no ".part" file may remain beside it.
    EXPECT_FALSE(stamper.StampPdf(wxString::FromUTF8(bad), texts, values, m, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadBytes(bad), "not a pdf at all");
    EXPECT_FALSE(wxFileExists(wxString::FromUTF8(bad + ".part")));
    EXPECT_EQ(PdfPageCount(wxString::FromUTF8(bad)), -1);
}
