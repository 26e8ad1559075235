#include "printing/EnginePage.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kEnginePxPt = 0.8;   // WebKit's printed CSS px
constexpr double kBrowserPxPt = 0.75; // 1/96 inch
}  // namespace

EnginePage EnginePageFor(double paperWidth, double paperHeight, double left, double right, double top,
                         double bottom)
{
    left = std::max(0.0, left);
    right = std::max(0.0, right);
    top = std::max(0.0, top);
    bottom = std::max(0.0, bottom);
    EnginePage p{paperWidth, paperHeight, left, right, top, bottom, 1.0, 0};
    const double content = paperWidth - left - right;
    if (!(content > 0) || !(paperHeight > 0))
        return p;
    // The browsers' pixel count across the content; the engine's page is made so that its
    // content width is half a pixel more than that many engine pixels, far from the rounding edge.
    const int pixels = std::max(1, int(std::lround(content / kBrowserPxPt)));
    const double scale = content / (kEnginePxPt * (pixels + 0.5));
    p.scale = scale;
    p.contentPixels = pixels;
    p.paperWidth = paperWidth / scale;
    p.paperHeight = paperHeight / scale;
    p.left = left / scale;
    p.right = right / scale;
    p.top = top / scale;
    p.bottom = bottom / scale;
    return p;
}
