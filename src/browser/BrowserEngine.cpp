#include "browser/BrowserEngine.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "browser/EngineFonts.h"
#include "core/FileNameBytes.h"
#include "core/FileNames.h"
#include "core/PrivateFolders.h"
#include "printing/PrintPipeline.h"

namespace {

struct EngineState {
    wxString engineDirectory;
    wxString profileDirectory;
    std::vector<wxString> pluginDirectories;
    bool ok = false;
    WebKitWebContext* context = nullptr;
    bool hotFolderFilter = false;  // the web-process filter of hot-folder documents is loaded
};

EngineState& State()
{
    static EngineState state;
    return state;
}

bool IsOwnPrivateDirectory(const wxString& path)
{
    struct stat st;
    const std::string bytes = FileNameBytes(path);
    if (lstat(bytes.c_str(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return false;
    if ((st.st_mode & 077) != 0 && chmod(bytes.c_str(), 0700) != 0)
        return false;
    return true;
}

// The folder of the web-process filter of hot-folder documents: beside the program as built,
// under lib/vellox/ when installed, or in the build tree the program was built in.
std::string HotFolderFilterDirectory()
{
    const char* const module = "/vellox-hot-folder-filter.so";
    std::vector<std::string> candidates;
    char exe[4096];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        exe[n] = '\0';
        std::string dir(exe);
        dir = dir.substr(0, dir.find_last_of('/'));
        candidates.push_back(dir + "/webprocess");
        candidates.push_back(dir + "/../lib/vellox/webprocess");
    }
#ifdef VELLOX_WEBPROCESS_BUILD_DIR
    candidates.push_back(VELLOX_WEBPROCESS_BUILD_DIR);
#endif
    for (const std::string& dir : candidates) {
        struct stat st;
        if (::stat((dir + module).c_str(), &st) == 0 && S_ISREG(st.st_mode))
            return dir;
    }
    return std::string();
}

GVariant* FolderList(const std::vector<wxString>& folders)
{
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("as"));
    for (const wxString& folder : folders)
        g_variant_builder_add(&builder, "s", folder.utf8_str().data());
    return g_variant_new("(as)", &builder);
}

}  // namespace

bool BrowserEngine::SetHotFolders(const std::vector<wxString>& folders)
{
    EngineState& s = State();
    if (!s.context || !s.hotFolderFilter)
        return false;
    // Web processes started from now on get the list at their start.
    webkit_web_context_set_web_extensions_initialization_user_data(s.context, FolderList(folders));
    return true;
}

GVariant* BrowserEngine::HotFolderMessage(const std::vector<wxString>& folders) { return FolderList(folders); }

bool BrowserEngine::AddPluginDirectory(const wxString& path)
{
    if (path.empty() || !wxFileName::DirExists(path))
        return false;
    State().pluginDirectories.push_back(path);
    return true;
}

const std::vector<wxString>& BrowserEngine::PluginDirectories()
{
    return State().pluginDirectories;
}

wxString BrowserEngine::TemporaryDirectory()
{
    return ::TemporaryDirectory();
}

wxString BrowserEngine::ChooseProfileDirectory(const wxString& tmpDir)
{
    wxString base = tmpDir.empty() ? wxString(".") : tmpDir;
    if (base.Last() != '/')
        base += '/';
    // mkdir creates with 0700 (umask can only narrow it); an existing name must be our own real
    // directory, never a link or someone else's folder. When the documented name is taken, the
    // user's own name beside it serves this and every later run of the same user.
    const wxString names[] = {base + "kwkh01.tmp", base + wxString::Format("kwkh01-%lu.tmp", (unsigned long)geteuid())};
    for (const wxString& name : names) {
        if (mkdir(FileNameBytes(name).c_str(), 0700) == 0 || errno == EEXIST) {
            if (IsOwnPrivateDirectory(name))
                return name;
        }
    }
    // Both taken: a folder of this run alone, removed when the run ends.
    std::string templ = FileNameBytes(base + "kwkh01.XXXXXX");
    if (!mkdtemp(templ.data()))
        return wxString();
    PrivateFolders::Add(templ);
    return FileNameFromBytes(templ);
}

void BrowserEngine::SetProfileDirectory(const wxString& path)
{
    EngineState& s = State();
    s.profileDirectory = path;
}

wxString BrowserEngine::GetProfileDirectory()
{
    return State().profileDirectory;
}

bool BrowserEngine::IsOk()
{
    return State().ok;
}

WebKitWebContext* BrowserEngine::GetContext()
{
    return State().context;
}

namespace {

void ForgetPrintFiles(GtkRecentManager* manager, gpointer prefixData)
{
    const char* prefix = static_cast<const char*>(prefixData);
    GList* items = gtk_recent_manager_get_items(manager);
    for (GList* l = items; l; l = l->next) {
        GtkRecentInfo* info = static_cast<GtkRecentInfo*>(l->data);
        const char* uri = gtk_recent_info_get_uri(info);
        if (uri && g_str_has_prefix(uri, prefix))
            gtk_recent_manager_remove_item(manager, uri, nullptr);
        gtk_recent_info_unref(info);
    }
    g_list_free(items);
}

}  // namespace

namespace {
gchar* g_printFilePrefix = nullptr;
}  // namespace

void BrowserEngine::ForgetPrintFilesNow()
{
    if (!g_printFilePrefix)
        return;
    GtkRecentManager* manager = gtk_recent_manager_get_default();
    ForgetPrintFiles(manager, g_printFilePrefix);
    // "changed" makes the manager write its list if anything changed since its last save.
    g_signal_emit_by_name(manager, "changed");
}

void BrowserEngine::KeepPrintFilesOutOfRecentFiles()
{
    if (g_printFilePrefix)
        return;
    wxString base = TemporaryDirectory();
    if (base.empty() || base[0] != '/')
        return;
    if (base.Last() != '/')
        base += '/';
    // The print pipeline's private folders.
    gchar* prefix = g_filename_to_uri((base + kPrintFolderPrefix).fn_str().data(), nullptr, nullptr);
    if (!prefix)
        return;
    g_printFilePrefix = prefix;
    // The manager saves its list a moment after each change; the end of the run saves it once
    // more (ForgetPrintFilesNow).
    g_signal_connect(gtk_recent_manager_get_default(), "changed", G_CALLBACK(ForgetPrintFiles), prefix);
}

bool BrowserEngine::StartEngine(const wxString& engineDirectory)
{
    EngineState& s = State();
    if (s.ok)
        return true;
    s.engineDirectory = engineDirectory;

    GtkSettings* gtk = gtk_settings_get_default();
    if (!gtk)
        return false;  // no display: GTK is not initialised
    // Only the file printer: a CUPS server that never answers would hang printer enumeration
    // inside every print. (Recent files stay on: switched off, GTK empties the user's whole
    // list at its next save; our print files are taken out of it instead.)
    g_object_set(gtk, "gtk-print-backends", "file", NULL);
    UseExactGlyphAdvances();

    if (s.profileDirectory.empty()) {
        wxLogNull quiet;
        SetProfileDirectory(ChooseProfileDirectory(TemporaryDirectory()));
    }

    WebKitWebsiteDataManager* data = nullptr;
    if (!s.profileDirectory.empty()) {
        // Owned copies: a buffer taken from a temporary wxString dies with it.
        const std::string dataDir((s.profileDirectory + "/data").fn_str().data());
        const std::string cacheDir((s.profileDirectory + "/cache").fn_str().data());
        data = WEBKIT_WEBSITE_DATA_MANAGER(g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER,
                                                        "base-data-directory", dataDir.c_str(),
                                                        "base-cache-directory", cacheDir.c_str(),
                                                        NULL));
    } else {
        // No private folder could be made: keep nothing on disk.
        data = webkit_website_data_manager_new_ephemeral();
    }
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
    if (!context) {
        g_object_unref(data);
        return false;
    }
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    // The request filter of hot-folder documents, off until the directory monitor names its
    // folders (SetHotFolders).
    const std::string filter = HotFolderFilterDirectory();
    if (!filter.empty()) {
        webkit_web_context_set_web_extensions_directory(context, filter.c_str());
        webkit_web_context_set_web_extensions_initialization_user_data(context, FolderList({}));
        s.hotFolderFilter = true;
    }
    webkit_cookie_manager_set_accept_policy(webkit_website_data_manager_get_cookie_manager(data),
                                            WEBKIT_COOKIE_POLICY_ACCEPT_NEVER);
    g_object_unref(data);
    s.context = context;
    s.ok = true;
    return true;
}

