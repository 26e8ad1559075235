#pragma once
#include <wx/string.h>

class Spooler;

// The text of --list-printers: every printer (or only `only`) with what the Printing Setup
// dialog offers for it, in a format that stays the same from release to release:
//
//   printer<TAB>NAME[<TAB>default]
//   state<TAB>idle|processing|stopped|rejecting|unavailable
//   two-sided<TAB>yes|no
//   collation<TAB>yes|no
//   paper<TAB>PAPERSIZE[<TAB>default]     one line per paper, the exact PaperSize text
//   tray<TAB>PAPERTRAY[<TAB>default]      one line per tray, "Default" first, the exact PaperTray text
//   (an empty line between printers)
//
// "default" marks the server's default printer and each printer's own default paper and tray.
// Returns the exit status: 0; 17 when `only` names no printer; 29 when the print server cannot be
// reached (the built-in PDF printer is still listed). Problems go to `errors`, one line each.
int ListPrinters(Spooler& spooler, const wxString& only, wxString& out, wxString& errors);
