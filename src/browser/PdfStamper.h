#pragma once
// Draws header and footer lines into the margins of every page of an existing PDF. The lines are
// drawn with cairo and pango into an overlay PDF, which qpdf lays over each page; the document's
// own objects stay as they are. Works on any PDF; needs no display.

#include <wx/string.h>

#include "printing/PageSettings.h"

class PdfStamper {
public:
    // The page margins in points (1/72 inch) of the pages to stamp.
    struct Margins {
        double left = 0, right = 0, top = 0, bottom = 0;
    };

    // texts: header left, centre, right, footer left, centre, right (with the codes of
    // ExpandHeaderFooterCodes); values: title, address and date (page and count are filled in).
    PdfStamper(const wxString texts[6], const HeaderFooterValues& values, const Margins& margins);

    // True when at least one of the six texts is not empty.
    bool HasText() const;

    // Stamps inPdf into outPdf (the two may be the same file: it is replaced only after the new one
    // was written completely). pageCount receives the number of pages. false with a reason when the
    // input cannot be read or the output cannot be written.
    bool Stamp(const wxString& inPdf, const wxString& outPdf, wxString& error, int* pageCount = nullptr);

    // The number of pages of a PDF, or -1 when it cannot be read.
    static int PageCount(const wxString& pdf);

    // Font size in points for a line in a margin of the given height; 0 when the margin has no
    // room for a legible line.
    static double FontSizeForMargin(double marginPt);

private:
    wxString texts_[6];
    HeaderFooterValues values_;
    Margins margins_;
};
