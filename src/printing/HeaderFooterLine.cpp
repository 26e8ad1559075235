/*
 * Divides a line evenly among its filled cells, packing their shares from left to right.
 */
#include "printing/HeaderFooterLine.h"

void ShareHeaderFooterLine(const bool filled[3], double x0, double x1, CellShare out[3])
{
    static const CellAlign kAlign[3] = {CellAlign::Left, CellAlign::Center, CellAlign::Right};
    int count = 0;
    for (int i = 0; i < 3; ++i)
        count += filled[i] ? 1 : 0;
    const double share = count > 0 && x1 > x0 ? (x1 - x0) / count : 0.0;
    // Counts filled cells only: with left and right filled from 0 to 600, they start at 0 and 300,
    // each 300 wide.
    int slot = 0;
    for (int i = 0; i < 3; ++i) {
        out[i] = CellShare();
        out[i].align = kAlign[i];
        if (!filled[i])
            continue;
        out[i].used = true;
        out[i].x = x0 + slot * share;
        out[i].width = share;
        ++slot;
    }
}
