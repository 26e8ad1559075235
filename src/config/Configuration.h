#pragma once
#include <wx/string.h>

#include "config/PrintSetup.h"

class UserInterface;

// Fills every stored field of setup from the file (defaults for missing keys), then checks the
// directory-monitor settings, whose problems ui shows. Writes nothing. Always true.
bool LoadConfiguration(PrintSetup& setup, const wxString& path, UserInterface& ui);

// Writes every stored field; false when the first write fails (later failures are shown but do
// not stop the save); ui shows the failures.
bool SaveConfiguration(const PrintSetup& setup, const wxString& path, UserInterface& ui);

// The copies check of the load: a whole base-10 number (leading white space and a sign allowed,
// nothing after the digits, within 32 bits), else "1".
wxString CheckedCopies(const wxString& text);
