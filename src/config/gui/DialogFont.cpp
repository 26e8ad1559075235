#include "config/gui/DialogFont.h"

#include <wx/gdicmn.h>
#include <wx/settings.h>

const wxFont& DialogFont()
{
    // The font list owns the font and keeps it for the whole run. The desktop's own size, so
    // that the paper descriptions read as well as the rest of the dialog.
    static const wxFont* font = wxTheFontList->FindOrCreateFont(
        wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).GetPointSize(), wxFONTFAMILY_TELETYPE,
        wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false);
    return *font;
}
