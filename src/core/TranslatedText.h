#pragma once
#include <wx/string.h>

// A message, question or title made by the program's logic in English, in the user's language
// for a window: each line on its own through the toolkit's translation lookup (the logic marks
// its fixed lines with wxTRANSLATE), a line without a translation of its own as "Label: value"
// with the label translated, and every other line — file names, directories, the error log's
// texts — as it is. Without a catalogue the text comes back unchanged.
wxString TranslatedText(const wxString& text);
