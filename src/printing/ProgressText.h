#pragma once
#include <wx/string.h>

#include "core/ProgressInfo.h"

// The window's texts: the lines above the bar (the documents, or the directories watched and
// then the document being printed) and the line below it ("3 of 10", "Files printed: 4"), in the
// user's language.
struct ProgressLines {
    wxString above;  // one or two lines, separated by "\n"
    wxString below;
};
ProgressLines ProgressText(const ProgressInfo& info);

// How a document is named there: the file name of a path or "file:" URL, any other URL whole.
wxString ProgressDocumentName(const wxString& name);
