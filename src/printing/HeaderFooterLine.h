#pragma once
// How the three cells of a header or footer line (left, centre, right) share its width: by how
// many of them hold text. One cell with text may use the whole line, two take half each (the
// first of them the left half), three a third each. Each keeps its own alignment inside its share.

enum class CellAlign { Left, Center, Right };

struct CellShare {
    bool used = false;  // the cell holds text
    double x = 0;       // left edge of its share, in the line's unit
    double width = 0;
    CellAlign align = CellAlign::Left;
};

// filled: whether the left, centre and right cells hold text; x0 and x1: the line's ends.
void ShareHeaderFooterLine(const bool filled[3], double x0, double x1, CellShare out[3]);
