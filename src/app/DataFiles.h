#pragma once
#include <vector>

#include <wx/string.h>

// Where the program's data files (the help book, the message catalogues) are found: beside the
// program in a build tree or a private copy, else where an installation puts them.
struct DataDirectories {
    // The program's directory, ending in "/".
    wxString ProgramDirectory;
    // The installed data directory as seen from the program's directory ("../share" for a
    // program in <prefix>/bin), so that an installation moved as a whole still finds its files.
    wxString RelativeDataDirectory;
    // The data directory the program was built for ("/usr/share").
    wxString InstalledDataDirectory;
};

// The places a data file is looked for, in order: besideProgram under the program's directory,
// then installedPath under the relative and then the absolute data directory. Either name may
// be empty to leave its places out.
std::vector<wxString> DataFileCandidates(const DataDirectories& dirs, const wxString& besideProgram,
                                         const wxString& installedPath);

// The first candidate that exists (a file, or a directory when the name ends in "/"); the first
// candidate when none does, so that a message can still name where the file was expected.
wxString FindDataFile(const DataDirectories& dirs, const wxString& besideProgram, const wxString& installedPath);
