#pragma once
// The fonts the engine lays documents out with, set as browsers set them.

typedef struct _WebKitSettings WebKitSettings;

// Glyph advances at their exact size: with medium or full hinting, WebKit rounds every advance
// to whole pixels (13 px DejaVu Sans Mono then prints 4 % narrower than the font's own advance).
// Slight hinting keeps the outlines' advances. Sets the process's GTK font options; GUI thread,
// before the first view is made.
void UseExactGlyphAdvances();

// The browsers' default families and sizes: serif for text without a font of its own (Liberation
// Serif, else DejaVu Serif), sans-serif Liberation Sans (else DejaVu Sans), monospace DejaVu Sans
// Mono (else Liberation Mono); 16 px, and 13 px for monospace. A family that is not installed is
// left to fontconfig's generic name.
void UseBrowserDefaultFonts(WebKitSettings* settings);

struct PlainTextMetrics;

// The metrics of plain text as the engine shows a text file (the monospace family at 13 px,
// glyph widths measured with fallback fonts), for lines of lineWidth CSS px. GUI thread.
PlainTextMetrics MonospaceTextMetrics(double lineWidth);
