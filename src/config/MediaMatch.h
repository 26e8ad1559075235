#pragma once
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

// Finding the paper or tray a configuration value names among those a printer offers. The value
// is first compared with the offered texts exactly (what PaperSize and PaperTray hold when the
// Printing Setup dialog wrote them); a value that matches none is then taken as a name, an IPP
// keyword or, for a paper, a size, so that a hand-written file can say "A4" or "tray-2".

struct PaperChoice {
    wxString text;      // the exact PaperSize text (" 210.00x 297.00 mm  A4")
    wxString name;      // "A4"
    wxString keyword;   // "iso_a4_210x297mm"
    double widthMm = 0;
    double heightMm = 0;
};

struct TrayChoice {
    wxString text;      // the exact PaperTray text ("Tray 2")
    wxString keyword;   // "tray-2"
};

// The index of the paper `value` names, or -1: the exact text; else the name or keyword with
// letter case ignored; else a size in millimetres "WIDTHxHEIGHT" (blanks, decimals and a trailing
// "mm" allowed; within half a millimetre). The first match in the printer's order wins.
int MatchPaper(const std::vector<PaperChoice>& papers, const wxString& value);

// The index of the tray `value` names, or -1: the exact text; else the text or keyword with
// letter case ignored.
int MatchTray(const std::vector<TrayChoice>& trays, const wxString& value);

// Of the offered texts, the one closest to `value` (fewest single-character edits, blanks and
// letter case ignored); empty when none is offered.
wxString ClosestText(const std::vector<wxString>& offered, const wxString& value);

// The index of the paper to start with when none is configured: the printer's default paper
// (its 0-based index, or -1 when it has none), else the first paper of the locale's size, else 0.
// -1 when there is no paper at all.
int InitialPaper(const std::vector<PaperChoice>& papers, int printerDefault);

struct CatalogueState;

// The papers and trays of the catalogue (the printer queried last) as choices; the trays without
// the "Default" every tray list starts with.
std::vector<PaperChoice> CataloguePaperChoices(const CatalogueState& catalogue);
std::vector<TrayChoice> CatalogueTrayChoices(const CatalogueState& catalogue, const wxArrayString& trayList);
