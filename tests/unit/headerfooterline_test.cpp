// How the cells of a header or footer line share its width.
#include <gtest/gtest.h>

#include "printing/HeaderFooterLine.h"

TEST(HeaderFooterLine, CellsShareTheLineByHowManyHoldText)
{
    struct Case {
        const char* name;
        bool filled[3];
        // Expected share of each cell as {x, width}; width 0 = unused.
        double x[3], width[3];
    } cases[] = {
        {"left alone takes the whole line", {true, false, false}, {10, 0, 0}, {300, 0, 0}},
        {"centre alone", {false, true, false}, {0, 10, 0}, {0, 300, 0}},
        {"right alone", {false, false, true}, {0, 0, 10}, {0, 0, 300}},
        {"left and right, half each", {true, false, true}, {10, 0, 160}, {150, 0, 150}},
        {"centre and right, half each", {false, true, true}, {0, 10, 160}, {0, 150, 150}},
        {"all three, a third each", {true, true, true}, {10, 110, 210}, {100, 100, 100}},
        {"none", {false, false, false}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CellShare out[3];
        // The line runs from 10 to 310, which is 300 wide. Two filled cells get 150 each, the
        // right one starting at 10 + 150 = 160; three get 100 each, starting at 10, 110 and 210.
        ShareHeaderFooterLine(c.filled, 10, 310, out);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(c.filled[i], out[i].used) << i;
            EXPECT_DOUBLE_EQ(c.width[i], out[i].width) << i;
            // The position of an unused cell is left open; its width must be 0.
            if (out[i].used)
                EXPECT_DOUBLE_EQ(c.x[i], out[i].x) << i;
        }
        // Alignment follows from the place of the cell, not from its share: a left cell alone on
        // the line stays left-aligned, and unused cells have theirs set too.
        EXPECT_EQ(CellAlign::Left, out[0].align);
        EXPECT_EQ(CellAlign::Center, out[1].align);
        EXPECT_EQ(CellAlign::Right, out[2].align);
    }
}
