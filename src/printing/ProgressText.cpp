/*
 * Turns a ProgressInfo into the texts above and below the progress bar. Documents are first
 * shortened to their file names and joined with commas; when directories are given, they take the
 * first line and the documents move to a second one.
 */
#include "printing/ProgressText.h"

#include <wx/translation.h>

#include "core/FileNames.h"

namespace {

wxString Joined(const std::vector<wxString>& parts, const wxString& separator)
{
    wxString out;
    for (const wxString& part : parts) {
        if (!out.empty())
            out += separator;
        out += part;
    }
    return out;
}

}  // namespace

wxString ProgressDocumentName(const wxString& name)
{
    wxString path;
    if (name.Lower().StartsWith("file:"))
        path = FileUrlToPath(name);
    else if (name.Find("://") == wxNOT_FOUND)
        path = name;
    // A URL of another scheme has left path empty and is shown whole.
    if (path.empty())
        return name;
    const size_t cut = path.find_last_of('/');
    const wxString last = cut == wxString::npos ? path : path.Mid(cut + 1);
    // "/tmp/a.pdf" gives "a.pdf"; "/tmp/" has nothing after its last slash and stays as it is.
    return last.empty() ? path : last;
}

ProgressLines ProgressText(const ProgressInfo& info)
{
    std::vector<wxString> names;
    for (const wxString& d : info.documents)
        names.push_back(ProgressDocumentName(d));
    const wxString documents = Joined(names, ", ");

    ProgressLines lines;
    if (!info.directories.empty()) {
        lines.above = wxString::Format(_("Watching: %s"), Joined(info.directories, ", "));
        if (!documents.empty())
            lines.above += "\n" + wxString::Format(_("Printing: %s"), documents);
    } else {
        lines.above = documents;
    }
    // A positive entry count wins over the printed total; with neither, below stays empty.
    if (info.entries > 0)
        lines.below = wxString::Format(_("%d of %d"), info.entry, info.entries);
    else if (info.printed >= 0)
        lines.below = wxString::Format(_("Files printed: %d"), info.printed);
    return lines;
}
