// wxWebControl: the view's making and ending, and the public operations (navigation, editing,
// find, zoom, source, preferences, scripts). Load tracking, rendering, downloads and the engine's
// signals have their own files (see WebControlImpl.h).
#include "browser/WebControl.h"

#include <algorithm>
#include <memory>
#include <string>

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <wx/clipbrd.h>
#include <wx/strconv.h>
#include <wx/utils.h>

#include "browser/BrowserEngine.h"
#include "browser/EngineFonts.h"
#include "browser/LoadErrors.h"
#include "browser/WebControlImpl.h"
#include "core/DocumentEncoding.h"
#include "core/ErrorCodes.h"
#include "core/FileNameBytes.h"
#include "core/FileNames.h"
#include "core/PlainTextLayout.h"
#include "core/TextFile.h"

using namespace webcontrol;

wxDEFINE_EVENT(wxEVT_WEB_STATUSTEXT, wxWebEvent);
wxDEFINE_EVENT(wxEVT_WEB_PRINTREQUESTED, wxWebEvent);
wxDEFINE_EVENT(wxEVT_WEB_STATUSCHANGE, wxWebEvent);
wxDEFINE_EVENT(wxEVT_WEB_STATECHANGE, wxWebEvent);
wxDEFINE_EVENT(wxEVT_WEB_LOCATIONCHANGE, wxWebEvent);
wxDEFINE_EVENT(wxEVT_WEB_TITLECHANGE, wxWebEvent);
wxDEFINE_EVENT(wxEVT_WEB_SHOWCONTEXTMENU, wxWebEvent);
wxDEFINE_EVENT(wxEVT_WEB_INITDOWNLOAD, wxWebEvent);
wxDEFINE_EVENT(wxEVT_WEB_SHOULDHANDLECONTENT, wxWebEvent);
wxDEFINE_EVENT(wxEVT_WEB_DOMCONTENTLOADED, wxWebEvent);

namespace {

// Tells the control of each document's DOMContentLoaded (with its title) and of each change of
// the page selection.
const char kPageScript[] =
    "(function(){"
    "  var h = window.webkit && window.webkit.messageHandlers;"
    "  if (!h) return;"
    "  document.addEventListener('DOMContentLoaded', function(){"
    "    h.velloxDom.postMessage(String(document.title || ''));"
    "  }, {once: true});"
    "  document.addEventListener('selectionchange', function(){"
    "    var s = document.getSelection();"
    "    var e = document.activeElement;"
    "    var editable = !!e && (e.isContentEditable || /^(INPUT|TEXTAREA)$/.test(e.tagName));"
    "    var text = !!s && !s.isCollapsed && String(s).length > 0;"
    "    if (e && (e.tagName == 'INPUT' || e.tagName == 'TEXTAREA'))"
    "      text = e.selectionStart !== e.selectionEnd;"
    "    h.velloxSelection.postMessage((text ? 1 : 0) | (editable ? 2 : 0));"
    "  });"
    "})();";

}  // namespace

wxWebControl::wxWebControl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : m_impl(new Impl(this))
{
    GtkWidget* widget = nullptr;
    if (BrowserEngine::StartEngine() && BrowserEngine::GetContext()) {
        WebKitUserContentManager* content = webkit_user_content_manager_new();
        m_impl->content = content;
        WebKitSettings* settings = webkit_settings_new_with_settings(
            "enable-javascript", TRUE, "javascript-can-open-windows-automatically", FALSE,
            "enable-developer-extras", FALSE, "hardware-acceleration-policy",
            WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER,
            "print-backgrounds", TRUE, NULL);
        UseBrowserDefaultFonts(settings);
        m_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context",
                                              BrowserEngine::GetContext(), "user-content-manager",
                                              content, "settings", settings, NULL));
        g_object_unref(settings);
        m_impl->view = m_view;
        g_object_set_data(G_OBJECT(m_view), "vellox-alive", this);
        widget = GTK_WIDGET(m_view);

        WebKitUserScript* script = webkit_user_script_new_for_world(
            kPageScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
            kWorld, nullptr, nullptr);
        webkit_user_content_manager_add_script(content, script);
        webkit_user_script_unref(script);
        webkit_user_content_manager_register_script_message_handler_in_world(content, "velloxDom", kWorld);
        webkit_user_content_manager_register_script_message_handler_in_world(content, "velloxSelection",
                                                                             kWorld);
        m_impl->ConnectSignals();
    } else {
        // An inert window: the engine could not start.
        widget = gtk_drawing_area_new();
    }
    Create(parent, id, widget);
    SetSize(wxRect(pos, size));
    if (m_view)
        LoadUri("about:blank");
}

wxWebControl::~wxWebControl()
{
    if (m_impl->stopGuard)
        g_source_remove(m_impl->stopGuard);
    if (m_view) {
        g_object_set_data(G_OBJECT(m_view), "vellox-alive", nullptr);
        g_signal_handlers_disconnect_by_data(m_view, m_impl.get());
        if (m_impl->content)
            g_signal_handlers_disconnect_by_data(m_impl->content, m_impl.get());
        if (m_impl->downloadHandler)
            g_signal_handler_disconnect(BrowserEngine::GetContext(), m_impl->downloadHandler);
    }
    // Renders not finished yet end here; their engine operations no longer reach us.
    while (!m_impl->jobs.empty()) {
        auto job = m_impl->jobs.front();
        job->cancelled = true;
        m_impl->FailJob(job, ErrPrintFailed, "the browser window was closed");
    }
    if (m_impl->content)
        g_object_unref(m_impl->content);
    m_impl->view = nullptr;
}

bool wxWebControl::LastLoadFailed() const { return m_impl->loadFailed || m_impl->stopped; }

int wxWebControl::LastLoadPartFailureCode() const { return m_impl->partFailCode; }

int wxWebControl::LastLoadFailureCode() const
{
    if (!m_impl->loadFailed)
        return 0;
    return m_impl->loadFailCode ? m_impl->loadFailCode : int(ErrLoadFailed);
}

void wxWebControl::LoadUri(const wxString& uri) { LoadTarget(uri, false); }

void wxWebControl::LoadUriForPrint(const wxString& uri) { LoadTarget(uri, true); }

void wxWebControl::LoadTarget(const wxString& uri, bool forPrint)
{
    if (!m_view)
        return;
    const wxString target = LoadTargetToUri(uri, wxGetCwd());
    const wxString path = FileUrlToPath(target);
    std::string bytes;
    if (!path.empty() && ReadFileBytes(path, bytes)) {
        LoadLocalFile(target, path, bytes, forPrint);
        return;
    }
    // A network document keeps its server's type; a file that cannot be read is the engine's to
    // report (missing, unreadable, a folder).
    webkit_settings_set_default_charset(webkit_web_view_get_settings(m_view), "windows-1252");
    m_impl->BeginRequest(target);
    m_impl->loading = true;
    webkit_web_view_load_uri(m_view, target.utf8_str());
}

namespace {

// Whether the engine, which types a local file from its name and first bytes as GIO does, takes
// the file for mime.
bool EngineTypesAs(const wxString& path, const std::string& bytes, const char* mime)
{
    gboolean uncertain = FALSE;
    gchar* type = g_content_type_guess(path.fn_str(), reinterpret_cast<const guchar*>(bytes.data()),
                                       std::min<size_t>(bytes.size(), 4096), &uncertain);
    gchar* guessed = type ? g_content_type_get_mime_type(type) : nullptr;
    const bool same = guessed && g_strcmp0(guessed, mime) == 0;
    g_free(guessed);
    g_free(type);
    return same;
}

}  // namespace

void wxWebControl::LoadLocalFile(const wxString& target, const wxString& path, const std::string& bytes,
                                 bool forPrint)
{
    // Parsed by its name as browsers do, read in the character set browsers would settle on.
    const LocalSyntax syntax = LocalSyntaxOf(path);
    // The engine refuses a file address whose name is not UTF-8 (it loads nothing at all, even
    // for bytes handed over with such an address as their base). Such a file's bytes are handed
    // over with the address of a stand-in name in the same folder, the raw bytes replaced by
    // U+FFFD: the document's relative parts resolve in its own folder as they would from the
    // file itself, and the control reports the file's own address. A folder whose own name is
    // not UTF-8 cannot be named to the engine: parts relative to such a folder are missing.
    const bool rawName = HasRawBytes(path);
    const wxString address = rawName ? LoadTargetToUri(WithReplacementCharacters(path), wxGetCwd()) : target;
    m_impl->BeginRequest(target);
    m_impl->loading = true;
    if (rawName) {
        m_impl->standInUri = address;
        m_impl->standInFor = target;
    }
    if (forPrint && syntax == LocalSyntax::EngineDecides && EngineTypesAs(path, bytes, "text/plain") &&
        LoadPlainTextFile(address, bytes))
        return;
    if (rawName) {
        LoadFileWithRawName(address, bytes, syntax);
        return;
    }
    if (syntax == LocalSyntax::EngineDecides || EngineTypesAs(path, bytes, MimeTypeOf(syntax))) {
        // The engine's own load (it keeps the back and forward list): it types the file by its
        // name and content, and what it reads without a declaration of its own is UTF-8 when
        // the bytes are that, else windows-1252.
        webkit_settings_set_default_charset(webkit_web_view_get_settings(m_view),
                                            IsValidUtf8(bytes) ? "UTF-8" : "windows-1252");
        webkit_web_view_load_uri(m_view, target.utf8_str());
        return;
    }
    // The engine would take the file for something else (an ".html" file starting with an XML
    // declaration and an XHTML doctype passes for XML): it gets the bytes with their type. Such
    // a load makes no entry of its own in the back and forward list.
    const std::string charset =
        SettleCharset(bytes, syntax == LocalSyntax::Html ? TextKind::Html : TextKind::Xml);
    GBytes* data = g_bytes_new(bytes.data(), bytes.size());
    webkit_web_view_load_bytes(m_view, data, MimeTypeOf(syntax), charset.c_str(), target.utf8_str());
    g_bytes_unref(data);
}

void wxWebControl::LoadFileWithRawName(const wxString& address, const std::string& bytes, LocalSyntax syntax)
{
    const char* mime = MimeTypeOf(syntax);
    gchar* guessedType = nullptr;
    gchar* guessedMime = nullptr;
    if (!*mime) {
        // Typed by its content and its name's suffix, as the engine types a file.
        gboolean uncertain = FALSE;
        guessedType = g_content_type_guess(address.utf8_str(), reinterpret_cast<const guchar*>(bytes.data()),
                                           std::min<size_t>(bytes.size(), 4096), &uncertain);
        guessedMime = guessedType ? g_content_type_get_mime_type(guessedType) : nullptr;
        mime = guessedMime ? guessedMime : "text/plain";
    }
    const std::string type = mime;
    const TextKind kind = syntax == LocalSyntax::Xhtml || type.find("xml") != std::string::npos ? TextKind::Xml
                          : type.find("html") != std::string::npos                             ? TextKind::Html
                                                                                               : TextKind::Plain;
    const std::string charset = SettleCharset(bytes, kind);
    GBytes* data = g_bytes_new(bytes.data(), bytes.size());
    webkit_web_view_load_bytes(m_view, data, mime, charset.c_str(), address.utf8_str());
    g_bytes_unref(data);
    g_free(guessedMime);
    g_free(guessedType);
}

bool wxWebControl::LoadPlainTextFile(const wxString& target, const std::string& bytes)
{
    std::string text;
    if (!DecodePlainText(bytes, SettleCharset(bytes, TextKind::Plain), text))
        return false;
    Impl& impl = *m_impl;
    impl.plainText = std::move(text);
    impl.plainGeneration = impl.generation;
    impl.plainLineWidth = impl.lastPlainLineWidth;
    const std::string html =
        PlainTextDocument(impl.plainLineWidth > 0
                              ? WrapPlainText(impl.plainText, MonospaceTextMetrics(impl.plainLineWidth))
                              : impl.plainText);
    GBytes* data = g_bytes_new(html.data(), html.size());
    webkit_web_view_load_bytes(m_view, data, "text/html", "UTF-8", target.utf8_str());
    g_bytes_unref(data);
    return true;
}

void wxWebControl::LoadHtmlFile(const wxString& path)
{
    if (!m_view)
        return;
    std::string bytes;
    if (!ReadFileBytes(path, bytes)) {
        LoadUri(path);  // the engine reports the failure
        return;
    }
    const wxString target = LoadTargetToUri(path, wxGetCwd());
    m_impl->BeginRequest(target);
    m_impl->loading = true;
    GBytes* data = g_bytes_new(bytes.data(), bytes.size());
    webkit_web_view_load_bytes(m_view, data, "text/html", "UTF-8", target.utf8_str());
    g_bytes_unref(data);
}

bool wxWebControl::GoBack()
{
    if (!m_view || !webkit_web_view_can_go_back(m_view))
        return false;
    m_impl->loading = false;
    webkit_web_view_go_back(m_view);
    return true;
}

bool wxWebControl::GoForward()
{
    if (!m_view || !webkit_web_view_can_go_forward(m_view))
        return false;
    m_impl->loading = false;
    webkit_web_view_go_forward(m_view);
    return true;
}

bool wxWebControl::CanGoBack() const
{
    return m_view && webkit_web_view_can_go_back(m_view);
}

bool wxWebControl::CanGoForward() const
{
    return m_view && webkit_web_view_can_go_forward(m_view);
}

bool wxWebControl::Reload()
{
    if (!m_view)
        return false;
    m_impl->loading = false;
    webkit_web_view_reload(m_view);
    return true;
}

void wxWebControl::StopLoading()
{
    if (!m_view)
        return;
    webkit_web_view_stop_loading(m_view);
    if (m_impl->loading && !m_impl->stopGuard) {
        // A page whose scripts never return does not stop; its process is ended instead.
        m_impl->stopGuard = g_timeout_add(1500, &Impl::StopGuardFired, m_impl.get());
    }
}

void wxWebControl::EndEngineProcess()
{
    if (!m_view)
        return;
    m_impl->stopped = m_impl->stopped || m_impl->loading;
    webkit_web_view_terminate_web_process(m_view);
}

bool wxWebControl::IsLoading() const
{
    return m_view && m_impl->loading;
}

wxString wxWebControl::GetCurrentURI() const
{
    return m_view ? m_impl->ViewUri() : wxString();
}

void wxWebControl::Cut()
{
    if (m_view)
        webkit_web_view_execute_editing_command(m_view, WEBKIT_EDITING_COMMAND_CUT);
}

void wxWebControl::Copy()
{
    if (m_view)
        webkit_web_view_execute_editing_command(m_view, WEBKIT_EDITING_COMMAND_COPY);
}

void wxWebControl::CopyLink()
{
    const wxString link = !m_impl->contextLink.empty() ? m_impl->contextLink : m_impl->hoverLink;
    if (!m_view || link.empty())
        return;
    if (wxTheClipboard->Open()) {
        wxTheClipboard->SetData(new wxTextDataObject(link));
        wxTheClipboard->Close();
    }
}

void wxWebControl::Paste()
{
    if (m_view)
        webkit_web_view_execute_editing_command(m_view, WEBKIT_EDITING_COMMAND_PASTE);
}

void wxWebControl::SelectAll()
{
    if (m_view)
        webkit_web_view_execute_editing_command(m_view, WEBKIT_EDITING_COMMAND_SELECT_ALL);
}

bool wxWebControl::CanCut() const
{
    return m_view && m_impl->canCut;
}

bool wxWebControl::CanCopy() const
{
    return m_view && m_impl->canCopy;
}

bool wxWebControl::CanCopyLink() const
{
    return m_view && !(m_impl->contextLink.empty() && m_impl->hoverLink.empty());
}

bool wxWebControl::CanPaste() const
{
    return m_view && m_impl->canPaste;
}

bool wxWebControl::FindText(const wxString& text, int flags)
{
    if (!m_view || text.empty())
        return false;
    WebKitFindController* fc = webkit_web_view_get_find_controller(m_view);
    guint32 options = WEBKIT_FIND_OPTIONS_NONE;
    if (!(flags & wxWEB_FIND_MATCH_CASE))
        options |= WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE;
    if (flags & wxWEB_FIND_BACKWARDS)
        options |= WEBKIT_FIND_OPTIONS_BACKWARDS;
    if (flags & wxWEB_FIND_WRAP)
        options |= WEBKIT_FIND_OPTIONS_WRAP_AROUND;
    if (flags & wxWEB_FIND_ENTIRE_WORD)
        options |= WEBKIT_FIND_OPTIONS_AT_WORD_STARTS;
    const char* current = webkit_find_controller_get_search_text(fc);
    if (current && FromUtf8(current) == text && webkit_find_controller_get_options(fc) == options) {
        if (flags & wxWEB_FIND_BACKWARDS)
            webkit_find_controller_search_previous(fc);
        else
            webkit_find_controller_search_next(fc);
    } else {
        webkit_find_controller_search(fc, text.utf8_str(), options, G_MAXUINT);
    }
    return true;
}

float wxWebControl::GetTextZoom() const
{
    return m_view ? float(webkit_web_view_get_zoom_level(m_view)) : 1.0f;
}

void wxWebControl::SetTextZoom(float factor)
{
    if (!m_view || !(factor > 0))
        return;
    webkit_settings_set_zoom_text_only(webkit_web_view_get_settings(m_view), TRUE);
    webkit_web_view_set_zoom_level(m_view, factor);
}

namespace {

// What a source fetch waits with: the view (referenced) and the caller's callback.
struct SourceFetch {
    WebKitWebView* view = nullptr;
    wxWebControl::SourceDone done;
    std::string transportCharset;
    TextKind kind = TextKind::Plain;
};

// The bytes of a document decoded as a browser reads them; Latin-1 when the charset is unknown
// to the converter.
wxString DecodeSource(const std::string& bytes, TextKind kind, const std::string& transportCharset)
{
    const std::string charset = SettleCharset(bytes, kind, transportCharset);
    wxString text;
    if (charset == "UTF-8" || charset.empty())
        text = wxString::FromUTF8(bytes.data(), bytes.size());
    else {
        wxCSConv conv(charset);
        if (conv.IsOk())
            text = wxString(bytes.data(), conv, bytes.size());
    }
    if (text.empty() && !bytes.empty())
        text = wxString(bytes.data(), wxConvISO8859_1, bytes.size());
    return text;
}

}  // namespace

bool wxWebControl::FetchSource(SourceDone done)
{
    if (!m_view)
        return false;
    WebKitWebResource* res = webkit_web_view_get_main_resource(m_view);
    if (!res)
        return false;
    auto* fetch = new SourceFetch;
    fetch->view = WEBKIT_WEB_VIEW(g_object_ref(m_view));
    fetch->done = std::move(done);
    if (WebKitURIResponse* response = webkit_web_resource_get_response(res)) {
        const char* mime = webkit_uri_response_get_mime_type(response);
        const std::string type = mime ? mime : "";
        fetch->kind = type == "text/html"                                      ? TextKind::Html
                      : type.find("xml") != std::string::npos                  ? TextKind::Xml
                                                                               : TextKind::Plain;
        if (SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response))
            if (const char* value = soup_message_headers_get_one(headers, "Content-Type"))
                fetch->transportCharset = CharsetParameter(value);
    }
    webkit_web_resource_get_data(
        res, nullptr,
        [](GObject* src, GAsyncResult* result, gpointer data) {
            std::unique_ptr<SourceFetch> fetch(static_cast<SourceFetch*>(data));
            gsize length = 0;
            guchar* bytes = webkit_web_resource_get_data_finish(WEBKIT_WEB_RESOURCE(src), result, &length, nullptr);
            if (g_object_get_data(G_OBJECT(fetch->view), "vellox-alive") && fetch->done) {
                if (bytes)
                    fetch->done(true, DecodeSource(std::string(reinterpret_cast<const char*>(bytes), length),
                                                   fetch->kind, fetch->transportCharset));
                else
                    fetch->done(false, wxEmptyString);
            }
            g_free(bytes);
            g_object_unref(fetch->view);
        },
        fetch);
    return true;
}

bool wxWebControl::SetIntPreference(const wxString& name, int value)
{
    if (!m_view)
        return false;
    if (name == "network.cookie.cookieBehavior") {
        WebKitCookieAcceptPolicy policy = value == 0   ? WEBKIT_COOKIE_POLICY_ACCEPT_ALWAYS
                                          : value == 1 ? WEBKIT_COOKIE_POLICY_ACCEPT_NO_THIRD_PARTY
                                                       : WEBKIT_COOKIE_POLICY_ACCEPT_NEVER;
        WebKitWebsiteDataManager* data =
            webkit_web_context_get_website_data_manager(webkit_web_view_get_context(m_view));
        webkit_cookie_manager_set_accept_policy(webkit_website_data_manager_get_cookie_manager(data), policy);
        return true;
    }
    if (name == "privacy.popups.policy") {
        m_impl->popupsBlocked = value != 1;
        webkit_settings_set_javascript_can_open_windows_automatically(webkit_web_view_get_settings(m_view),
                                                                      !m_impl->popupsBlocked);
        return true;
    }
    return false;
}

void wxWebControl::RunScript(const wxString& script, std::function<void(bool, const wxString&)> done)
{
    if (!m_view) {
        if (done)
            done(false, wxString());
        return;
    }
    auto* cb = new std::function<void(bool, const wxString&)>(std::move(done));
    webkit_web_view_evaluate_javascript(
        m_view, script.utf8_str(), -1, kWorld, nullptr, nullptr,
        [](GObject* src, GAsyncResult* res, gpointer data) {
            auto* cb = static_cast<std::function<void(bool, const wxString&)>*>(data);
            GError* err = nullptr;
            JSCValue* v = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(src), res, &err);
            wxString text;
            if (v) {
                char* s = jsc_value_to_string(v);
                text = FromUtf8(s);
                g_free(s);
                g_object_unref(v);
            }
            const bool alive = g_object_get_data(src, "vellox-alive") != nullptr;
            if (*cb && alive)
                (*cb)(err == nullptr, err ? FromUtf8(err->message) : text);
            if (err)
                g_error_free(err);
            delete cb;
        },
        cb);
}

bool wxWebControl::SetHotFolderFilter(const std::vector<wxString>& folders)
{
    const bool kept = BrowserEngine::SetHotFolders(folders);
    // The view's web process has its list from its start: it gets the new one now, before any
    // load asked for after this call.
    if (kept && m_view)
        webkit_web_view_send_message_to_page(
            m_view, webkit_user_message_new("vellox-hot-folders", BrowserEngine::HotFolderMessage(folders)),
            nullptr, nullptr, nullptr);
    return kept || folders.empty();
}

void wxWebControl::ReplaceTitleWithFileName(const wxString& fileName)
{
    if (!m_view)
        return;
    GVariantDict dict;
    g_variant_dict_init(&dict, nullptr);
    g_variant_dict_insert(&dict, "name", "s", (const char*)fileName.utf8_str());
    // Depth first through each child list; after a TITLE element the rest of its list is skipped.
    const char body[] =
        "function walk(node) {"
        "  var kids = node.childNodes;"
        "  for (var i = 0; i < kids.length; i++) {"
        "    var c = kids[i];"
        "    if (c.nodeType === 1 && c.namespaceURI === 'http://www.w3.org/1999/xhtml' &&"
        "        String(c.tagName).toUpperCase() === 'TITLE') {"
        "      if (c.hasChildNodes()) c.firstChild.nodeValue = name;"
        "      return;"
        "    }"
        "    walk(c);"
        "  }"
        "}"
        "walk(document);";
    webkit_web_view_call_async_javascript_function(m_view, body, -1, g_variant_dict_end(&dict), kWorld,
                                                   nullptr, nullptr, nullptr, nullptr);
}
