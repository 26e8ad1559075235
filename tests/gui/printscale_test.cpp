// The browsers' scale on paper, 1 CSS px = 1/96 inch = 0.75 pt, for boxes, glyph advances and
// images alike, on every paper of the built-in printer in both orientations.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "../unit/support/TempDir.h"
#include "WebRig.h"

namespace {

constexpr double kMm = 25.4;

struct Size {
    double width = 0, height = 0;  // points
};

// The size every image of the first page is drawn at: the transformation in force at each "Do"
// of an image, followed through q / Q / cm.
class ImageSizes : public QPDFObjectHandle::ParserCallbacks {
public:
    explicit ImageSizes(QPDFObjectHandle resources) : resources_(resources) {}
    void handleObject(QPDFObjectHandle obj) override
    {
        if (!obj.isOperator()) {
            operands_.push_back(obj);
            return;
        }
        const std::string op = obj.getOperatorValue();
        if (op == "q") {
            stack_.push_back(ctm_);
        } else if (op == "Q" && !stack_.empty()) {
            ctm_ = stack_.back();
            stack_.pop_back();
        } else if (op == "cm" && operands_.size() == 6) {
            double m[6];
            for (int i = 0; i < 6; ++i)
                m[i] = operands_[i].getNumericValue();
            const Matrix c = ctm_;
            ctm_ = {m[0] * c.a + m[1] * c.c, m[0] * c.b + m[1] * c.d, m[2] * c.a + m[3] * c.c,
                    m[2] * c.b + m[3] * c.d, m[4] * c.a + m[5] * c.c + c.e, m[4] * c.b + m[5] * c.d + c.f};
        } else if (op == "Do" && operands_.size() == 1 && operands_[0].isName()) {
            QPDFObjectHandle xobjects = resources_.getKey("/XObject");
            QPDFObjectHandle x = xobjects.isDictionary() ? xobjects.getKey(operands_[0].getName())
                                                         : QPDFObjectHandle::newNull();
            if (x.isStream() && x.getDict().getKey("/Subtype").isName() &&
                x.getDict().getKey("/Subtype").getName() == "/Image")
                sizes.push_back({std::hypot(ctm_.a, ctm_.b), std::hypot(ctm_.c, ctm_.d)});
        }
        operands_.clear();
    }
    void handleEOF() override {}

    std::vector<Size> sizes;

private:
    struct Matrix {
        double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    };
    QPDFObjectHandle resources_;
    std::vector<QPDFObjectHandle> operands_;
    Matrix ctm_;
    std::vector<Matrix> stack_;
};

std::vector<Size> ReadImageSizes(const std::string& pdf)
{
    QPDF doc;
    doc.setSuppressWarnings(true);
    doc.processFile(pdf.c_str());
    QPDFPageObjectHelper page = QPDFPageDocumentHelper(doc).getAllPages().at(0);
    ImageSizes callbacks(page.getAttribute("/Resources", false));
    page.parseContents(&callbacks);
    return callbacks.sizes;
}

}  // namespace

TEST(PrintScale, BoxesGlyphsAndImagesPrintAtTheBrowsersSizeOnEveryPaper)
{
    // The built-in printer's papers (millimetres), each upright and turned, with the default
    // margins (10, 10, 10, 15 mm).
    struct Paper {
        const char* name;
        double w, h;
    } papers[] = {{"A3", 297, 420},       {"A4", 210, 297},        {"A5", 148, 210},
                  {"B5", 176, 250},       {"Letter", 215.9, 279.4}, {"Legal", 215.9, 355.6},
                  {"Executive", 184.15, 266.7}};
    TempDir tmp;
    WebRig rig;
    ASSERT_TRUE(rig.Load(PrintFixture("sizes.html")));
    for (const auto& paper : papers) {
        for (bool landscape : {false, true}) {
            SCOPED_TRACE(std::string(paper.name) + (landscape ? " landscape" : " portrait"));
            PageSettings p;
            p.width = (landscape ? paper.h : paper.w) / kMm;
            p.height = (landscape ? paper.w : paper.h) / kMm;
            p.left = p.right = p.top = 10 / kMm;
            p.bottom = 15 / kMm;
            const std::string pdf = tmp / "sizes.pdf";
            ASSERT_EQ(0, rig.Render(pdf, p));
            const PdfInfo info = ReadPdfInfo(pdf);
            EXPECT_NEAR(p.width * 72, info.widthPt, 0.5);
            EXPECT_NEAR(p.height * 72, info.heightPt, 0.5);

            // A box of 480 x 96 px: 360 x 72 pt (within 1 % and a pixel of the rendering), at the
            // top left corner of the content.
            const InkBox ink = ReadInkBox(pdf, 1, 200);
            ASSERT_TRUE(ink.any);
            EXPECT_NEAR(360.0 / 72 * kMm, ink.right - ink.left, 0.36 / 72 * kMm + 0.15);
            EXPECT_NEAR(72.0 / 72 * kMm, ink.bottom - ink.top, 0.15);
            // Its edges may snap to the engine's pixel grid (under a third of a millimetre).
            EXPECT_NEAR(10, ink.left, 0.35);
            EXPECT_NEAR(10, ink.top, 0.35);

            // 60 characters of 13 px DejaVu Sans Mono (advance 1233/2048 em): 352.2 pt.
            const double expected = 60 * 13 * 0.75 * 1233.0 / 2048;
            bool seen = false;
            for (const PdfWord& w : ReadPdfWords(pdf)) {
                if (w.text.size() == 60) {
                    seen = true;
                    EXPECT_NEAR(expected, w.xMax - w.xMin, expected * 0.01);
                }
            }
            EXPECT_TRUE(seen) << "the line of 60 characters is missing";

            // An image of 24 x 12 px without a CSS size: 18 x 9 pt (96 ppi).
            const std::vector<Size> images = ReadImageSizes(pdf);
            ASSERT_EQ(1u, images.size());
            EXPECT_NEAR(18.0, images[0].width, 0.18);
            EXPECT_NEAR(9.0, images[0].height, 0.09);
        }
    }
}
