#pragma once
// Header and footer texts of a print: the stored choices mapped to their texts with codes, and the
// expansion of those codes on one page.

#include <wx/string.h>

struct PrintSetup;

// Replaces a stored header/footer choice by its text: "--blank--" -> "", "Title" -> "&T",
// "URL" -> "&U", "Date/Time" -> "&D", "Page #" -> "Page &P", "Page # of #" -> "Page &PT".
// Exact, case-sensitive comparison; any other value is left unchanged.
void MapHeaderFooterChoice(wxString& choice);

// The six texts in the order header left, centre, right, footer left, centre, right, read from
// the settings now. A row whose flag (PrintHeaders, PrintFooters) is off gives empty texts.
void GetHeaderFooterTexts(const PrintSetup& setup, wxString& headerLeft, wxString& headerCenter,
                          wxString& headerRight, wxString& footerLeft, wxString& footerCenter,
                          wxString& footerRight);

// What the codes of a header or footer text stand for on one page.
struct HeaderFooterValues {
    wxString title;     // &T
    wxString url;       // &U
    wxString dateTime;  // &D
    int page = 1;       // &P
    int pageCount = 1;  // &PT gives "<page> of <pageCount>"
};

// Expands &PT, &P, &T, &U, &D and "&&" (a literal "&") in one pass, so text taken from a value
// (a title containing "&P") is never expanded again. Any other "&" stays as it is.
wxString ExpandHeaderFooterCodes(const wxString& text, const HeaderFooterValues& values);
