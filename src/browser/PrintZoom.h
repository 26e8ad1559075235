#pragma once
// The zoom of the document's root element while it prints. WebKit prints 1 CSS px as 0.8 pt,
// where browsers print 1 px = 1/96 inch = 0.75 pt, and it rounds the content width down to
// whole pixels: with this zoom the content width holds exactly contentWidthPt / 0.75 CSS px, so
// pages break where the browsers break them. Plain arithmetic, tested without an engine.

#include <cmath>

inline double PrintZoomFactor(double contentWidthPt)
{
    if (!(contentWidthPt > 0))
        return 1.0;
    return 0.75 * std::floor(contentWidthPt / 0.8) / contentWidthPt;
}
