/*
 * Builds an ordered list of places for a data file and returns the first one that exists. Empty
 * directories and names drop out on the way, so the list can be shorter than three entries or
 * empty.
 */
#include "app/DataFiles.h"

#include <algorithm>

#include <wx/filename.h>

namespace {

wxString Joined(const wxString& dir, const wxString& name)
{
    // An empty result makes the caller's add skip this place; otherwise the name alone would be
    // looked up in the working directory.
    if (dir.empty())
        return wxString();
    return dir.EndsWith("/") ? dir + name : dir + "/" + name;
}

bool Exists(const wxString& path)
{
    if (path.EndsWith("/"))
        return wxFileName::DirExists(path);
    return wxFileName::FileExists(path);
}

}  // namespace

std::vector<wxString> DataFileCandidates(const DataDirectories& dirs, const wxString& besideProgram,
                                         const wxString& installedPath)
{
    std::vector<wxString> out;
    auto add = [&out](const wxString& path) {
        if (!path.empty() && std::find(out.begin(), out.end(), path) == out.end())
            out.push_back(path);
    };
    if (!besideProgram.empty())
        add(Joined(dirs.ProgramDirectory, besideProgram));
    if (!installedPath.empty()) {
        if (!dirs.RelativeDataDirectory.empty() && !dirs.ProgramDirectory.empty()) {
            wxFileName relative(Joined(Joined(dirs.ProgramDirectory, dirs.RelativeDataDirectory), installedPath));
            // Resolves the "..": "/usr/bin/../share/x" becomes "/usr/share/x". For a program in
            // its usual place that equals the absolute candidate, and add then drops the
            // duplicate.
            relative.Normalize(wxPATH_NORM_DOTS);
            wxString path = relative.GetFullPath();
            // The final slash has to survive, because Exists tells a directory from a file by it.
            if (installedPath.EndsWith("/") && !path.EndsWith("/"))
                path += "/";
            add(path);
        }
        add(Joined(dirs.InstalledDataDirectory, installedPath));
    }
    return out;
}

wxString FindDataFile(const DataDirectories& dirs, const wxString& besideProgram, const wxString& installedPath)
{
    const std::vector<wxString> candidates = DataFileCandidates(dirs, besideProgram, installedPath);
    for (const wxString& path : candidates) {
        if (Exists(path))
            return path;
    }
    return candidates.empty() ? wxString() : candidates.front();
}
