/*
 * Picks the configuration files for a run that names none: a single file beside the program, or a
 * system file with the user's own over it. An empty systemPath tells the caller that the first
 * case applies.
 */
#include "app/ConfigLocation.h"

#include <cstdlib>
#include <unistd.h>

#include "app/CommandLine.h"
#include "core/FileNames.h"

namespace {

wxString Environment(const char* name)
{
    const char* value = std::getenv(name);
    // A variable that is set but empty counts as unset, so the defaults apply.
    return value && *value ? wxString::FromUTF8(value) : wxString();
}

wxString WithoutSlash(wxString dir)
{
    // Stops at one character so that the root "/" survives.
    while (dir.length() > 1 && dir.EndsWith("/"))
        dir.RemoveLast();
    return dir;
}

}  // namespace

ConfigFiles DefaultConfigFiles(const wxString& executablePath)
{
    ConfigFiles files;
    const wxString beside = DefaultConfigFilePath(executablePath);
    const size_t slash = executablePath.find_last_of('/');
    const wxString folder = slash == wxString::npos ? wxString(".") : executablePath.Left(slash + 1);
    const bool installed = executablePath.StartsWith("/usr/");
    // An existing file wins even under /usr. Without one, the folder needs both write and search
    // permission, since creating a file there takes both.
    if (RegularFileExists(beside) ||
        (!installed && ::access(folder.utf8_str().data(), W_OK | X_OK) == 0)) {
        files.path = beside;
        return files;
    }

    wxString sysconf = Environment("VELLOX_SYSCONFDIR");
    if (sysconf.empty())
        sysconf = "/etc/vellox";
    files.systemPath = WithoutSlash(sysconf) + "/vellox.ini";

    wxString config = Environment("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored as if it were unset.
    if (config.empty() || !config.StartsWith("/")) {
        const wxString home = Environment("HOME");
        config = (home.empty() ? wxString() : WithoutSlash(home)) + "/.config";
    }
    files.path = WithoutSlash(config) + "/vellox/vellox.ini";
    return files;
}
