#include "config/gui/DialogFont.h"

#include <wx/gdicmn.h>

const wxFont& DialogFont()
{
    // The font list owns the font and keeps it for the whole run.
    static const wxFont* font = wxTheFontList->FindOrCreateFont(
        8, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false);
    return *font;
}
