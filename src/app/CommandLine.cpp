/*
 * Turns the split command line into launch state and print setup, finds the program's directory
 * and default configuration file, and picks the run mode. ApplyCommandLine lets the positional
 * parser write first and then lays the long options over its results, so the order of those two
 * steps is what gives the long options precedence. DecideRunMode works from the fields both have
 * filled, and therefore has to come after the command line and the configuration are in place.
 */
#include "app/CommandLine.h"

#include <climits>
#include <unistd.h>

#include <wx/utils.h>

#include "core/FileNameBytes.h"
#include "core/FileNames.h"

namespace {

// "/opt/vellox" gives "/opt" and "/vellox" gives "/". A bare "vellox" gives an empty string, which
// FindProgramDirectory takes as "no directory named".
wxString DirectoryPart(const wxString& path)
{
    size_t slash = path.find_last_of('/');
    if (slash == wxString::npos)
        return wxString();
    return slash == 0 ? wxString("/") : path.Left(slash);
}

bool IsOptionWord(const wxString& word) { return word.StartsWith("/"); }

bool IsConfigWord(const wxString& word)
{
    if (!IsOptionWord(word))
        return true;
    // The search starts at 1 to skip the leading slash: "/etc/a.ini" has a second one and is a
    // path, while "/P:Office" has none and stays an option unless a file of that name exists.
    return word.find('/', 1) != wxString::npos || RegularFileExists(word);
}

}  // namespace

void ParseCommandLine(const std::vector<wxString>& words, LaunchState& launch, PrintSetup& setup)
{
    if (words.size() < 2) {
        launch.FileArgument.clear();
        return;
    }
    launch.FileArgument = words[1];
    launch.CurrentDocumentName = words[1];
    size_t first = 2;
    if (words.size() > 2 && IsConfigWord(words[2])) {
        setup.ConfigFilePath = words[2];
        first = 3;
    }
    for (size_t i = first; i < words.size(); ++i) {
        const wxString& w = words[i];
        if (!IsOptionWord(w) || w.length() < 2)
            continue;
        if (w[1] == 'P') {
            // Position 3 skips the slash, the letter and one separator of whatever kind:
            // "/P:Office" gives "Office".
            setup.SelectedPrinter = RawBytesAsLatin1(w.Mid(3, 999));
            launch.PrinterGiven = true;
            launch.PrinterArgument = setup.SelectedPrinter;
        }
    }
}

void ApplyCommandLine(const CommandOptions& options, LaunchState& launch, PrintSetup& setup)
{
    ParseCommandLine(options.words, launch, setup);
    if (options.hasConfig)
        setup.ConfigFilePath = options.config;
    if (options.hasPrinter) {
        setup.SelectedPrinter = RawBytesAsLatin1(options.printer);
        launch.PrinterGiven = true;
        launch.PrinterArgument = setup.SelectedPrinter;
    }
    // Assigned without a condition, unlike the printer and the configuration file, so a repeated
    // call with the same options leaves the same values.
    launch.Quiet = options.quiet;
    launch.Standalone = options.standalone;
    launch.Unattended = options.command == Command::Monitor;
}

wxString ExecutablePath()
{
    char buf[PATH_MAX + 1];
    ssize_t n = ::readlink("/proc/self/exe", buf, PATH_MAX);
    if (n <= 0)
        return wxString();
    // readlink writes no terminating zero, so the length it returned has to go along with the
    // buffer.
    return FileNameFromBytes(buf, size_t(n));
}

wxString FindProgramDirectory(const wxString& firstWord, const wxString& workingDirectory)
{
    if (firstWord.StartsWith("/"))
        return WithSlash(DirectoryPart(firstWord));
    const wxString dir = DirectoryPart(firstWord);
    if (!dir.empty() && dir != ".") {
        // A first word such as "bin/vellox" is relative to the working directory. If no file is
        // there, the search falls through to the running executable, as it does for a bare name
        // found through PATH.
        const wxString candidate = WithSlash(workingDirectory) + firstWord;
        if (RegularFileExists(candidate))
            return WithSlash(DirectoryPart(candidate));
    }
    if (dir == ".")
        return WithSlash(workingDirectory);
    const wxString exe = ExecutablePath();
    if (!exe.empty())
        return WithSlash(DirectoryPart(exe));
    return WithSlash(workingDirectory);
}

wxString ProgramDirectoryFor(const std::vector<wxString>& words)
{
    return WithSlash(FindProgramDirectory(words.empty() ? wxString() : words[0], wxGetCwd()));
}

wxString DefaultConfigFilePath(const wxString& executablePath)
{
    // Cutting three characters keeps the dot: "vellox.exe" becomes "vellox." and then
    // "vellox.ini".
    if (HasSuffixNoCase(executablePath, ".exe"))
        return executablePath.Left(executablePath.length() - 3) + "ini";
    return executablePath + ".ini";
}

void DecideRunMode(LaunchState& launch, const PrintSetup& setup)
{
    if (launch.Unattended) {
        launch.Mode = RunMode::DirectoryMonitor;
        launch.Silent = false;  // failures do not end the run
        launch.FileArgument.clear();
    } else if (setup.PrintIncoming) {
        launch.Mode = RunMode::DirectoryMonitor;
        launch.Silent = false;
        launch.FileArgument.clear();
    } else if (HasSuffixNoCase(launch.FileArgument, ".lis")) {
        // Has to precede the test for a non-empty argument, which a list's name would pass as
        // well.
        launch.Mode = RunMode::FileList;
        launch.Silent = !setup.VisiblePList;
    } else if (!launch.FileArgument.empty()) {
        launch.Mode = RunMode::SingleFile;
        launch.Silent = true;
    } else {
        launch.Mode = RunMode::Browse;
        launch.Silent = false;
    }
}
