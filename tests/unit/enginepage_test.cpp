// The enlarged page the engine prints on, and the scale that brings its PDF to the real paper.
#include <gtest/gtest.h>

#include <cmath>

#include "printing/EnginePage.h"

namespace {
constexpr double kMm = 72 / 25.4;
}

TEST(EnginePage, TheEnginesPixelsComeOutAtOneNinetySixthOfAnInch)
{
    struct Case {
        const char* name;
        double w, h, l, r, t, b;  // mm
    } cases[] = {
        {"A4, 10 mm", 210, 297, 10, 10, 10, 15},
        {"A4 landscape, unequal", 297, 210, 10, 25, 5, 30},
        {"A5, no margins", 148, 210, 0, 0, 0, 0},
        {"Letter, 1 inch", 215.9, 279.4, 25.4, 25.4, 25.4, 25.4},
        {"content exactly 480 px", 127 + 20, 200, 10, 10, 10, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const EnginePage p = EnginePageFor(c.w * kMm, c.h * kMm, c.l * kMm, c.r * kMm, c.t * kMm, c.b * kMm);
        const double content = (c.w - c.l - c.r) * kMm;
        // The engine's page, scaled back, is the real page with its margins.
        EXPECT_NEAR(c.w * kMm, p.paperWidth * p.scale, 1e-9);
        EXPECT_NEAR(c.h * kMm, p.paperHeight * p.scale, 1e-9);
        EXPECT_NEAR(c.l * kMm, p.left * p.scale, 1e-9);
        EXPECT_NEAR(c.r * kMm, p.right * p.scale, 1e-9);
        EXPECT_NEAR(c.t * kMm, p.top * p.scale, 1e-9);
        EXPECT_NEAR(c.b * kMm, p.bottom * p.scale, 1e-9);
        // The engine lays out floor(width / 0.8 pt) pixels across its content width: that is the
        // browsers' count, and each pixel ends up within a hundredth of 0.75 pt.
        const double engineContent = p.paperWidth - p.left - p.right;
        const int enginePixels = int(std::floor(engineContent / 0.8));
        EXPECT_EQ(p.contentPixels, enginePixels);
        EXPECT_EQ(std::lround(content / 0.75), enginePixels);
        EXPECT_NEAR(0.75, content / enginePixels, 0.75 * 0.01);
    }
    // 127 mm is exactly 480 px: then the pixel is exact.
    const EnginePage exact = EnginePageFor(147 * kMm, 200 * kMm, 10 * kMm, 10 * kMm, 0, 0);
    EXPECT_EQ(480, exact.contentPixels);
}

TEST(EnginePage, NegativeMarginsCountAsNone)
{
    const EnginePage p = EnginePageFor(595, 842, -50, 10, -5, 10);
    EXPECT_DOUBLE_EQ(0, p.left * p.scale);
    EXPECT_DOUBLE_EQ(0, p.top * p.scale);
    EXPECT_NEAR(10, p.right * p.scale, 1e-9);
}

TEST(EnginePage, APageWithoutContentWidthIsLeftAsItIs)
{
    const EnginePage p = EnginePageFor(100, 100, 60, 60, 0, 0);
    EXPECT_DOUBLE_EQ(1, p.scale);
    EXPECT_EQ(0, p.contentPixels);
}
