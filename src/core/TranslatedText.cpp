/*
 * Translates a text line by line, keeping its line breaks, and tries the label before a colon when
 * the whole line has no translation.
 */
#include "core/TranslatedText.h"

#include <wx/translation.h>

namespace {

wxString TranslatedLine(const wxString& line)
{
    // In gettext catalogues the empty message id holds the header.
    if (line.empty())
        return line;
    const wxString whole = wxGetTranslation(line);
    if (whole != line)
        return whole;
    const size_t colon = line.find(": ");
    if (colon == wxString::npos || colon == 0)
        return line;
    // "File: a.txt" looks up "File:" and appends " a.txt" unchanged.
    const wxString label = line.substr(0, colon + 1);
    return wxGetTranslation(label) + line.substr(colon + 1);
}

}  // namespace

wxString TranslatedText(const wxString& text)
{
    if (!wxTranslations::Get())
        return text;
    wxString out;
    size_t start = 0;
    while (true) {
        const size_t end = text.find('\n', start);
        out += TranslatedLine(text.substr(start, end == wxString::npos ? wxString::npos : end - start));
        if (end == wxString::npos)
            break;
        out += '\n';
        start = end + 1;
    }
    return out;
}
