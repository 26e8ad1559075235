#pragma once
#include <wx/string.h>

// Display names for IPP media and media-source keywords. They are fixed English names, the same
// under every locale, because the paper description built from them is stored in the
// configuration and compared exactly.

// "iso_a4_210x297mm" -> "A4", "na_letter_8.5x11in" -> "Letter", "jis_b5_182x257mm" -> "JIS B5",
// "na_number-10_4.125x9.5in" -> "Envelope #10". A keyword that is not a PWG self-describing name
// is returned unchanged.
wxString MediaDisplayName(const wxString& keyword);

// "tray-2" -> "Tray 2", "by-pass-tray" -> "By Pass Tray", "auto" -> "Auto". At most 24 characters.
wxString MediaSourceDisplayName(const wxString& keyword);
