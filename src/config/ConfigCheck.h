#pragma once
#include <vector>

#include <wx/string.h>

class Spooler;

// Checks of a configuration file as a run reads it, without printing or changing anything.

// How many lines of the file are keys of known settings; -1 when the file cannot be read.
int KnownKeyCount(const wxString& path);

// The warning for a configuration file named on the command line that does not exist or holds
// none of the known keys (the run then goes on with the defaults); empty when there is none.
wxString NamedConfigurationWarning(const wxString& path);

struct ConfigProblem {
    wxString key;   // the setting concerned ("PaperSize"); empty for the file itself
    wxString text;  // what is wrong, for a person
};

struct ConfigCheckResult {
    std::vector<ConfigProblem> problems;
    bool spoolerUnreachable = false;  // the printer-dependent checks could not be made
};

// Every problem a run with this file would meet: unknown keys, values that are not numbers or
// flags where they must be, a printer that does not exist, a paper or tray the printer does not
// offer (with the closest offered text), margins that do not fit the paper, monitored and other
// folders that do not exist.
ConfigCheckResult CheckConfiguration(const wxString& path, Spooler& spooler);

// The file's path made absolute against the working directory.
wxString FullPath(const wxString& path);
