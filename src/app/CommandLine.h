#pragma once
#include <vector>

#include <wx/string.h>

#include "app/CommandOptions.h"
#include "config/PrintSetup.h"
#include "core/LaunchState.h"

// Applies the command line: word 1 is the document (or list); word 2, unless it is an option, the
// configuration file; then options "/P<sep><printer>" (the last one wins, other letters ignored).
// An option is a word that begins with "/"; for word 2 an absolute path (one that holds a further
// "/" or names an existing file) is the configuration file rather than an option.
void ParseCommandLine(const std::vector<wxString>& words, LaunchState& launch, PrintSetup& setup);

// ParseCommandLine over the positional words, then the long options over what they set:
// --config over the positional configuration file, --printer over "/P", --quiet and --standalone
// into the launch state, and --monitor as LaunchState::Unattended. Called before and again after the configuration file is loaded, so that
// the command line's printer wins over the file's.
void ApplyCommandLine(const CommandOptions& options, LaunchState& launch, PrintSetup& setup);

// The running executable's full path (from /proc/self/exe).
wxString ExecutablePath();

// The program directory, ending in "/": the directory part of the first word when it gives one,
// otherwise the directory of the running executable.
wxString FindProgramDirectory(const wxString& firstWord, const wxString& workingDirectory);

// The program directory for the words of a command line (word 0 the program), ending in "/".
wxString ProgramDirectoryFor(const std::vector<wxString>& words);

// The default configuration file for an executable: "vellox" → "vellox.ini" beside it; a name
// ending in ".exe" has its last three characters replaced by "ini".
wxString DefaultConfigFilePath(const wxString& executablePath);

// Decides RunMode and Silent after the configuration was loaded; empties FileArgument in
// DirectoryMonitor mode.
void DecideRunMode(LaunchState& launch, const PrintSetup& setup);
