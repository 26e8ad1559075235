// Printing through the real engine: page size, margins and orientation, the CSS pixel scale,
// headers and footers, and what a print hands to the spooler.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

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

// A spooler that keeps a copy of every submitted PDF (the control removes its own).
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

class Outcomes : public PrintListener {
public:
    void OnPrintFinished(const PrintOutcome& o) override { list.push_back(o); }
    std::vector<PrintOutcome> list;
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
        rig.web->SetPageSettings(Page(c.wMm, c.hMm, c.l, c.r, c.t, c.b, c.unitMm));
        const std::string pdf = tmp / "fill.pdf";
        ASSERT_EQ(0, rig.Render(pdf));
        const PdfInfo info = ReadPdfInfo(pdf);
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
        rig.web->SetPageSettings(p);
        const std::string pdf = tmp / "ruler.pdf";
        ASSERT_EQ(0, rig.Render(pdf));
        const InkBox ink = ReadInkBox(pdf, 1, 300);
        ASSERT_TRUE(ink.any);
        EXPECT_NEAR(480 / 96.0 * kMm, ink.right - ink.left, 0.5);  // 127 mm
        EXPECT_NEAR(96 / 96.0 * kMm, ink.bottom - ink.top, 0.5);   // 25.4 mm
        EXPECT_NEAR(p.left * kMm, ink.left, 0.5);
    }
}
