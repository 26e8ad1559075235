#pragma once
#include <wx/string.h>

// The number of pages of a PDF file (read with qpdf), or -1 when it cannot be read.
int PdfPageCount(const wxString& pdf);

// Scales every page of a PDF by `scale` about its lower left corner and gives each the page box
// width x height (points), replacing the file; the pages' own content is kept byte for byte,
// wrapped in one transformation. False with a reason when the file cannot be read or written.
bool ScalePdfPages(const wxString& pdf, double scale, double width, double height, wxString& error);
