/*
 * Produces the header and footer texts of a print in two stages. GetHeaderFooterTexts copies the
 * six stored choices and maps them to texts with codes; ExpandHeaderFooterCodes then fills in the
 * codes with the values of one page, so it can run again for each page on the same texts.
 */
#include "printing/PageSettings.h"

#include "config/PrintSetup.h"

void MapHeaderFooterChoice(wxString& choice)
{
    static const struct { const char* stored; const char* text; } table[] = {
        {"--blank--", ""},        {"Title", "&T"},          {"URL", "&U"},
        {"Date/Time", "&D"},      {"Page #", "Page &P"},    {"Page # of #", "Page &PT"},
    };
    for (const auto& row : table) {
        if (choice == row.stored) {
            choice = row.text;
            return;
        }
    }
}

void GetHeaderFooterTexts(const PrintSetup& setup, wxString& headerLeft, wxString& headerCenter,
                          wxString& headerRight, wxString& footerLeft, wxString& footerCenter,
                          wxString& footerRight)
{
    auto row = [](bool on, const wxString& l, const wxString& c, const wxString& r, wxString& ol,
                  wxString& oc, wxString& orr) {
        if (!on) {
            ol.clear();
            oc.clear();
            orr.clear();
            return;
        }
        // The choices are copied first and mapped in the copies, which leaves the settings
        // unchanged.
        ol = l;
        oc = c;
        orr = r;
        MapHeaderFooterChoice(ol);
        MapHeaderFooterChoice(oc);
        MapHeaderFooterChoice(orr);
    };
    row(setup.PrintHeaders, setup.LeftHeader, setup.CenterHeader, setup.RightHeader, headerLeft,
        headerCenter, headerRight);
    row(setup.PrintFooters, setup.LeftFooter, setup.CenterFooter, setup.RightFooter, footerLeft,
        footerCenter, footerRight);
}

wxString ExpandHeaderFooterCodes(const wxString& text, const HeaderFooterValues& values)
{
    wxString out;
    const size_t n = text.length();
    for (size_t i = 0; i < n; ++i) {
        const wxUniChar c = text[i];
        // An "&" at the very end has no code letter after it and is copied like ordinary text.
        if (c != '&' || i + 1 >= n) {
            out += c;
            continue;
        }
        const wxUniChar next = text[i + 1];
        // "&PT" must be tested before "&P", or page 2 of 5 would print as "2T" instead of "2 of
        // 5". Adding 2 here and 1 in the loop skips all three characters.
        if (next == 'P' && i + 2 < n && text[i + 2] == 'T') {
            out << values.page << " of " << values.pageCount;
            i += 2;
        } else if (next == 'P') {
            out << values.page;
            ++i;
        } else if (next == 'T') {
            out += values.title;
            ++i;
        } else if (next == 'U') {
            out += values.url;
            ++i;
        } else if (next == 'D') {
            out += values.dateTime;
            ++i;
        } else if (next == '&') {
            out += '&';
            ++i;
        } else {
            // Only the "&" is consumed; the next character gets its own turn.
            out += c;
        }
    }
    return out;
}
