#pragma once
#include <wx/string.h>

// The program's texts in the user's language (LC_ALL, LC_MESSAGES or LANG): the toolkit's own
// catalogue for its stock labels and ours, "vellox.mo", looked up under localeDirectory
// (<dir>/<language>/LC_MESSAGES/vellox.mo) before the system's places. A language without a
// catalogue leaves every text in English (the toolkit's own catalogue is then not loaded either). Only the messages category of the C library follows
// the environment (so that GTK's own dialogs speak the same language): numbers are still read
// and written with a '.', as configuration files hold them.
// Needs the application object; call once, before the first window is built.
void SetUpTranslations(const wxString& localeDirectory);

// The language whose catalogue is in use ("de", "fr_FR"), empty when the texts are English.
wxString TranslationLanguage();
