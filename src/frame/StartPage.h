#pragma once
#include <vector>

#include <wx/string.h>

// The page shown when the frame has no document of its own: it names the product, says what the
// program is for and points to Help > Contents.
namespace StartPage {

// The page's lines in order, without line ends.
std::vector<wxString> Lines();

// Writes the page into a new temporary file (name "web…" ending in ".tmp" in the user's temporary
// directory), every line ended by CR LF, UTF-8 without a byte-order mark. Returns the file's full
// path; an empty text when no file could be created. The file is never removed.
wxString WriteToTemporaryFile();

}  // namespace StartPage
