#pragma once
// Process-wide start-up of the web engine: the profile folder under the temporary directory, the
// plug-in directory list, the shared WebKitWebContext and the ok flag. GUI thread only.

#include <functional>
#include <vector>

#include <wx/string.h>

typedef struct _WebKitWebContext WebKitWebContext;

typedef struct _GVariant GVariant;

class BrowserEngine {
public:
    // Appends an existing directory to the plug-in directory list (kept in order, never handed to
    // the engine: WebKitGTK has no plug-ins). false when the path is not a directory.
    static bool AddPluginDirectory(const wxString& path);
    static const std::vector<wxString>& PluginDirectories();

    // Runs the start-up once; later calls return the ok flag's result at once. The engine
    // directory is kept for reference only (the engine is a system library).
    static bool StartEngine(const wxString& engineDirectory = wxString());
    static bool IsOk();

    // The profile folder: "<tmp>/kwkh01.tmp", owned by the user and mode 0700; when that name is
    // taken by someone else or by a link, a private uniquely named folder instead.
    static wxString GetProfileDirectory();
    static void SetProfileDirectory(const wxString& path);

    // The shared context of every view (cookies refused, website data in the profile folder);
    // nullptr before a successful start-up.
    static WebKitWebContext* GetContext();
    // The folders whose documents load only from their own folder and below and nothing from
    // loopback or link-local addresses (the web-process filter); empty: the filter is off.
    // Applies to web processes started afterwards; a view tells its running one itself
    // (HotFolderMessage). False when the filter is not installed.
    static bool SetHotFolders(const std::vector<wxString>& folders);
    // The parameters of the "vellox-hot-folders" message for a view's web process (floating).
    static GVariant* HotFolderMessage(const std::vector<wxString>& folders);

    // The temporary directory (TemporaryDirectory of core/FileNames.h).
    static wxString TemporaryDirectory();
    // GTK's file printer adds every PDF it writes to the user's recently used files; from the
    // first call on, files in our private print folders are taken out again as they appear.
    static void KeepPrintFilesOutOfRecentFiles();
    // Takes our print files out of the recent files now and saves the list. For the end of the
    // run: GTK saves the list once more when its main loop ends, without telling anyone.
    static void ForgetPrintFilesNow();
    // Chooses the profile folder under tmpDir (see GetProfileDirectory); creates it. Exposed for
    // tests.
    static wxString ChooseProfileDirectory(const wxString& tmpDir);
};
