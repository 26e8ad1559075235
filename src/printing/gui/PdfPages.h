#pragma once
#include <wx/string.h>

// The number of pages of a PDF file (read with qpdf), or -1 when it cannot be read.
int PdfPageCount(const wxString& pdf);
