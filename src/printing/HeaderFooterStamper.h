#pragma once
// What the print pipeline asks of the PDF stamper: header and footer lines drawn into the margins
// of every page of a PDF, and the embedded fonts shrunk to the glyphs the pages use.

#include <wx/string.h>

#include "printing/PageSettings.h"

class HeaderFooterStamper {
public:
    // Page margins in points (1/72 inch).
    struct Margins {
        double left = 0, right = 0, top = 0, bottom = 0;
    };

    virtual ~HeaderFooterStamper() = default;

    // texts: header left, centre, right, footer left, centre, right (with the codes of
    // ExpandHeaderFooterCodes); values: title, address and date (page and count are filled in
    // per page). Replaces pdf with the stamped document; false with a reason when it cannot.
    virtual bool StampPdf(const wxString& pdf, const wxString texts[6], const HeaderFooterValues& values,
                          const Margins& margins, wxString& error) = 0;

    // Shrinks the PDF's embedded fonts to the glyphs its pages draw (StampPdf does the same in
    // its own pass). false with a reason when it cannot; pdf is then left as it was and still
    // prints.
    virtual bool SubsetFonts(const wxString& pdf, wxString& error) = 0;
};
