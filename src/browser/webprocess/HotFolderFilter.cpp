// A WebKit web-process extension: the request filter of documents taken from hot folders.
//
// The program hands every web process the monitored folders (resolved) at its start, and again
// in a "vellox-hot-folders" message when they change. A page whose document is a file inside one
// of them is a hot-folder document: every request it makes (images, style sheets, frames,
// scripts, redirects, navigations) goes through LocalAccessRule with that folder, and a request
// the rule blocks is cancelled, so that it fails like any sub-resource that cannot be had. The
// view is told the blocked address in a "vellox-blocked" message, for the error log.
//
// User data of the initialization and of "vellox-hot-folders": a tuple (as), the folders; an
// empty list turns the filter off ("LocalFileAccess" "any", or not a monitor run).
#include <memory>
#include <string>
#include <vector>

#include <webkit2/webkit-web-extension.h>

#include "printing/HotFile.h"
#include "printing/LocalAccessRule.h"

namespace {

std::vector<std::string> g_folders;

void TakeFolders(GVariant* data)
{
    g_folders.clear();
    if (!data || !g_variant_is_of_type(data, G_VARIANT_TYPE("(as)")))
        return;
    GVariantIter* iter = nullptr;
    g_variant_get(data, "(as)", &iter);
    const gchar* folder = nullptr;
    while (g_variant_iter_next(iter, "&s", &folder))
        g_folders.emplace_back(folder);
    g_variant_iter_free(iter);
}

// The hot folder a document belongs to, empty when it is no hot-folder document.
std::string HotFolderOf(const char* documentUri)
{
    if (!documentUri || g_ascii_strncasecmp(documentUri, "file:", 5) != 0)
        return std::string();
    gchar* path = g_filename_from_uri(documentUri, nullptr, nullptr);
    if (!path)
        return std::string();
    const std::string file(path);
    g_free(path);
    for (const std::string& folder : g_folders)
        if (IsInsideFolder(folder, file))
            return folder;
    return std::string();
}

gboolean OnSendRequest(WebKitWebPage* page, WebKitURIRequest* request, WebKitURIResponse*, gpointer)
{
    if (g_folders.empty())
        return FALSE;
    const std::string folder = HotFolderOf(webkit_web_page_get_uri(page));
    if (folder.empty())
        return FALSE;
    const char* uri = webkit_uri_request_get_uri(request);
    if (!uri)
        return FALSE;
    const std::string blocked = LocalAccessRule(folder).Blocked(uri);
    if (blocked.empty())
        return FALSE;
    WebKitUserMessage* message = webkit_user_message_new(
        "vellox-blocked", g_variant_new("(sss)", blocked.c_str(), uri, webkit_web_page_get_uri(page)));
    webkit_web_page_send_message_to_view(page, message, nullptr, nullptr, nullptr);
    return TRUE;  // cancelled: the load fails
}

gboolean OnPageMessage(WebKitWebPage*, WebKitUserMessage* message, gpointer)
{
    if (g_strcmp0(webkit_user_message_get_name(message), "vellox-hot-folders") != 0)
        return FALSE;
    TakeFolders(webkit_user_message_get_parameters(message));
    return TRUE;
}

void OnPageCreated(WebKitWebExtension*, WebKitWebPage* page, gpointer)
{
    g_signal_connect(page, "send-request", G_CALLBACK(OnSendRequest), nullptr);
    g_signal_connect(page, "user-message-received", G_CALLBACK(OnPageMessage), nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void
webkit_web_extension_initialize_with_user_data(WebKitWebExtension* extension, const GVariant* data)
{
    TakeFolders(const_cast<GVariant*>(data));
    g_signal_connect(extension, "page-created", G_CALLBACK(OnPageCreated), nullptr);
}
