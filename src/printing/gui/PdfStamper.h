#pragma once
// Draws header and footer lines into the margins of every page of an existing PDF. The lines are
// drawn with cairo and pango into an overlay PDF, which qpdf lays over each page; the document's
// own objects stay as they are, but for the embedded fonts, which are shrunk to the glyphs the
// pages draw (FontSubsetter). Works on any PDF; needs no display.

#include <wx/string.h>

#include "printing/HeaderFooterStamper.h"

class PdfStamper : public HeaderFooterStamper {
public:
    bool StampPdf(const wxString& pdf, const wxString texts[6], const HeaderFooterValues& values,
                  const Margins& margins, wxString& error) override;
    bool SubsetFonts(const wxString& pdf, wxString& error) override;

    // Stamps inPdf into outPdf (the two may be the same file: it is replaced only after the new one
    // was written completely). The lines go into the margins measured from each page's media box,
    // wherever that box starts. pageCount receives the number of pages. false with a reason when
    // the input cannot be read or the output cannot be written.
    static bool Stamp(const wxString& inPdf, const wxString& outPdf, const wxString texts[6],
                      const HeaderFooterValues& values, const Margins& margins, wxString& error,
                      int* pageCount = nullptr);

    // Font size in points for a line in a margin of the given height; 0 when the margin has no
    // room for a legible line.
    static double FontSizeForMargin(double marginPt);
};
