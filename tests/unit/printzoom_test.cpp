// The print zoom: with it every CSS pixel of the content width prints as 0.75 pt, whatever the
// content width, although WebKit lays out whole pixels of 0.8 pt.
#include <gtest/gtest.h>

#include <cmath>

#include "browser/PrintZoom.h"

TEST(PrintZoomTest, EveryCssPixelPrintsAsThreeQuartersOfAPoint)
{
    const double mm = 72 / 25.4;
    struct Case {
        const char* name;
        double contentPt;
        double factor;  // 0: not checked
    } cases[] = {
        {"A4 with 10 mm margins", (210 - 20) * mm, 0.93718},
        {"Letter with half-inch margins", 7.5 * 72, 0.9375},  // 540 pt: a whole number of pixels
        {"A4 landscape, 10 and 25 mm", (297 - 35) * mm, 0},
        {"a narrow column", 8.3, 0},
        {"just under a pixel more", 539.99, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double f = PrintZoomFactor(c.contentPt);
        if (c.factor > 0)
            EXPECT_NEAR(f, c.factor, 1e-5);
        // WebKit's whole pixels across the content, each worth f CSS px: the CSS width is the
        // content width at 0.75 pt per px.
        const double cssPx = std::floor(c.contentPt / 0.8) / f;
        EXPECT_NEAR(cssPx * 0.75, c.contentPt, 1e-9);
    }
    // A plain 15/16 is not it: it leaves the A4 width off by a fraction of a point.
    const double a4 = (210 - 20) * mm;
    EXPECT_GT(std::fabs(std::floor(a4 / 0.8) / (15.0 / 16) * 0.75 - a4), 0.1);
    // No content width, no zoom.
    EXPECT_EQ(PrintZoomFactor(0), 1.0);
    EXPECT_EQ(PrintZoomFactor(-5), 1.0);
}
