#pragma once
// The page the engine is asked to print on so that the finished PDF comes out at the browsers'
// scale, 1 CSS px = 1/96 inch = 0.75 pt, for boxes, glyphs and images alike.
//
// WebKit lays a printed page out at 1 CSS px = 0.8 pt, with the content width rounded down to
// whole pixels. Zooming the document instead shrinks boxes right but snaps images and glyph runs
// to whole zoomed pixels. So the engine prints on a larger page with larger margins, made so
// that its content width holds the browsers' number of pixels, and every page of its PDF is then
// scaled down by `scale` onto the real paper: everything keeps its exact CSS size.
//
// Plain arithmetic in points, tested without an engine.

struct EnginePage {
    double paperWidth = 0, paperHeight = 0;          // points, as the engine is given them
    double left = 0, right = 0, top = 0, bottom = 0; // margins in points, as the engine is given them
    double scale = 1;                                // engine PDF -> real page
    int contentPixels = 0;                           // CSS px across the content width
};

// paper and margins of the real page in points; margins below 0 count as 0. A content width of
// 0 or less gives scale 1 and the page unchanged (the caller refuses such a page).
EnginePage EnginePageFor(double paperWidth, double paperHeight, double left, double right, double top,
                         double bottom);
