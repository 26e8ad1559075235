#pragma once
// Shrinks the TrueType font programs embedded in a PDF to the glyphs its pages draw.
//
// The web engine embeds nearly whole fonts (about 700 KB for one face) while tagging them as
// subsets. This pass walks every page's content (and the forms and annotation appearances it
// draws), collects the glyph ids shown with each composite TrueType font, and replaces each font
// program by a subset that keeps those glyphs at their original ids. Nothing else in the file
// changes: text, ToUnicode maps, links and widths stay as they were, so the text can still be
// searched and copied. Fonts it cannot trace safely (other encodings, Type 3, simple fonts) are
// left untouched.

#include <cstddef>
#include <string>

class QPDF;

struct FontSubsetStats {
    int fontsSubset = 0;          // font programs replaced by a subset
    int fontsSkipped = 0;         // embedded font programs left as they were
    std::size_t bytesBefore = 0;  // uncompressed size of the replaced programs, before
    std::size_t bytesAfter = 0;   // and after
};

// Subsets the fonts of an opened document in place. false with a reason when a font program
// cannot be read or subset; the document is then unchanged for that font.
bool SubsetEmbeddedFonts(QPDF& pdf, std::string& error, FontSubsetStats* stats = nullptr);

// Reads inPdf, subsets its fonts and writes outPdf (which may be the same path: it is replaced
// only once the new file is complete).
bool SubsetEmbeddedFontsInFile(const std::string& inPdf, const std::string& outPdf, std::string& error,
                               FontSubsetStats* stats = nullptr);
