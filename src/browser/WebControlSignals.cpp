// The engine's signals of wxWebControl: one named handler per signal, all connected in
// ConnectSignals when the control is made. Each handler forwards to the control's inside
// (WebControlImpl.h) or answers the engine itself.
#include "browser/WebControlImpl.h"

#include <libsoup/soup.h>

#include "browser/BrowserEngine.h"
#include "core/DocumentEncoding.h"
#include "core/FileNames.h"

using namespace webcontrol;

namespace {

using Impl = wxWebControl::Impl;

// Turns engine callbacks into control state and wxWebEvents. The Impl pointer given at connection
// comes back as the untyped data argument, and ImplOf restores its type. Load, failure, message
// and download callbacks pass on to Impl's tracking methods, while address, title, hover and menu
// changes are sent as events from here. Where a callback returns gboolean, TRUE ends the engine's
// own handling and FALSE leaves it in place. ConnectSignals needs content and view already set,
// and Impl has to outlive the connections because they hold its bare address.
Impl* ImplOf(gpointer data)
{
    return static_cast<Impl*>(data);
}

G_GNUC_BEGIN_IGNORE_DEPRECATIONS
void dom_content_message_cb(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data)
{
    ImplOf(data)->OnDomContentMessage(result);
}

void selection_message_cb(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data)
{
    JSCValue* v = webkit_javascript_result_get_js_value(result);
    // A missing value counts as 0, which turns both cut and copy off. Bits 3 (text selected in an
    // editable field) allow both, 1 allows copy only, and 2 allows neither. The value belongs to
    // result, so it is not released here.
    ImplOf(data)->UpdateEditState(v ? jsc_value_to_int32(v) : 0);
}
G_GNUC_END_IGNORE_DEPRECATIONS

void load_changed_cb(WebKitWebView*, WebKitLoadEvent event, gpointer data)
{
    ImplOf(data)->OnLoadChanged(event);
}

gboolean load_failed_cb(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data)
{
    // The answer goes back to the engine unchanged: TRUE keeps it from showing its own error page.
    return ImplOf(data)->OnLoadFailed(uri, error);
}

void web_process_terminated_cb(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data)
{
    // The reason is dropped, so a crash, an exceeded memory limit and a requested termination all
    // take the same path.
    ImplOf(data)->OnWebProcessTerminated();
}

void resource_failed_cb(WebKitWebResource* resource, GError* error, gpointer data)
{
    ImplOf(data)->OnSubresourceFailed(resource, error);
}

gboolean user_message_received_cb(WebKitWebView*, WebKitUserMessage* message, gpointer data)
{
    if (g_strcmp0(webkit_user_message_get_name(message), "vellox-blocked") != 0)
        return FALSE;
    GVariant* p = webkit_user_message_get_parameters(message);
    // The type is checked first because g_variant_get requires a matching format. A message of
    // this name with another payload is still claimed, but nothing is recorded for it.
    if (!p || !g_variant_is_of_type(p, G_VARIANT_TYPE("(sss)")))
        return TRUE;
    const char *address = nullptr, *uri = nullptr, *document = nullptr;
    // "&s" borrows the strings from the message's parameters: they are not freed, and are
    // converted before the message can go away.
    g_variant_get(p, "(&s&s&s)", &address, &uri, &document);
    ImplOf(data)->OnLoadBlocked(FromUtf8(address), FromUtf8(uri), FileUrlToPath(FromUtf8(document)));
    return TRUE;
}

void resource_load_started_cb(WebKitWebView*, WebKitWebResource* resource, WebKitURIRequest*, gpointer data)
{
    // The engine reports a failed part on the resource itself, not on the view, so each resource
    // gets its own connection, carrying the same Impl.
    g_signal_connect(resource, "failed", G_CALLBACK(resource_failed_cb), data);
}

void uri_changed_cb(WebKitWebView*, GParamSpec*, gpointer data)
{
    const wxString uri = ImplOf(data)->ViewUri();
    ImplOf(data)->Send(wxEVT_WEB_LOCATIONCHANGE, [&](wxWebEvent& e) { e.SetString(uri); });
}

void title_changed_cb(WebKitWebView* view, GParamSpec*, gpointer data)
{
    const wxString title = FromUtf8(webkit_web_view_get_title(view));
    ImplOf(data)->Send(wxEVT_WEB_TITLECHANGE, [&](wxWebEvent& e) { e.SetString(title); });
}

wxString LinkOf(WebKitHitTestResult* hit)
{
    return webkit_hit_test_result_context_is_link(hit) ? FromUtf8(webkit_hit_test_result_get_link_uri(hit))
                                                       : wxString();
}

void mouse_target_changed_cb(WebKitWebView*, WebKitHitTestResult* hit, guint, gpointer data)
{
    Impl* impl = ImplOf(data);
    const wxString link = LinkOf(hit);
    // The signal can repeat for the same link, so only a change is sent. Moving from a link to
    // plain page sends one event with empty text, which clears the status.
    if (link == impl->hoverLink)
        return;
    impl->hoverLink = link;
    impl->Send(wxEVT_WEB_STATUSTEXT, [&](wxWebEvent& e) { e.SetString(link); });
}

gboolean context_menu_cb(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult* hit, gpointer data)
{
    Impl* impl = ImplOf(data);
    const wxString link = LinkOf(hit);
    // A menu opened away from any link keeps the earlier contextLink, although its event carries
    // an empty href.
    if (!link.empty())
        impl->contextLink = link;
    // The frame shows its own menu; without a handler the engine's stands.
    return impl->Send(wxEVT_WEB_SHOWCONTEXTMENU, [&](wxWebEvent& e) { e.SetHref(link); });
}

// A server's answer without a charset of its own: plain text is read as UTF-8, as browsers read
// it when it is valid UTF-8 (browsers fall back to windows-1252 when it is not; the engine shows
// replacement characters there), everything else as windows-1252. Local files are settled when
// they are loaded.
void UseDefaultCharsetFor(WebKitWebView* view, WebKitURIResponse* resp)
{
    const char* uri = webkit_uri_response_get_uri(resp);
    // The colon is part of the comparison and case is ignored. Any other scheme leaves the charset
    // set at load time untouched.
    if (!uri || (g_ascii_strncasecmp(uri, "http:", 5) != 0 && g_ascii_strncasecmp(uri, "https:", 6) != 0))
        return;
    SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(resp);
    const char* type = headers ? soup_message_headers_get_one(headers, "Content-Type") : nullptr;
    const bool plain = g_strcmp0(webkit_uri_response_get_mime_type(resp), "text/plain") == 0;
    // The raw header is needed here, since the MIME type comes without its parameters. With
    // "text/plain; charset=iso-8859-1" declared is true, and the default becomes windows-1252,
    // which the declared charset overrides.
    const bool declared = type && !CharsetParameter(type).empty();
    // The setting stays with the view between loads, so both cases set it. Otherwise the UTF-8
    // chosen for a text file would carry over to the next HTML page.
    webkit_settings_set_default_charset(webkit_web_view_get_settings(view),
                                        plain && !declared ? "UTF-8" : "windows-1252");
}

gboolean decide_policy_cb(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data)
{
    Impl* impl = ImplOf(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION && impl->popupsBlocked) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    // An allowed new window also leaves here with FALSE, and the engine then goes on to the
    // "create" signal.
    if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
        return FALSE;
    auto* rd = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (!webkit_response_policy_decision_is_main_frame_main_resource(rd))
        return FALSE;
    WebKitURIResponse* resp = webkit_response_policy_decision_get_response(rd);
    const wxString mime = FromUtf8(webkit_uri_response_get_mime_type(resp));
    UseDefaultCharsetFor(impl->view, resp);
    // Built here rather than through Send because the answer is read back from the event.
    // Unhandled or skipped, or handled with true, the engine decides; only handled with false
    // makes it a download.
    wxWebEvent ev(wxEVT_WEB_SHOULDHANDLECONTENT, impl->self->GetId());
    ev.SetEventObject(impl->self);
    ev.SetContentType(mime);
    if (!impl->self->GetEventHandler()->ProcessEvent(ev))
        return FALSE;  // the engine's own decision
    if (ev.GetShouldHandle())
        return FALSE;
    // The response comes back through "download-started", and TRUE tells the engine that the
    // decision has been made.
    webkit_policy_decision_download(decision);
    return TRUE;
}

GtkWidget* create_cb(WebKitWebView*, WebKitNavigationAction* action, gpointer data)
{
    Impl* impl = ImplOf(data);
    if (!impl->popupsBlocked) {
        WebKitURIRequest* req = webkit_navigation_action_get_request(action);
        const char* uri = req ? webkit_uri_request_get_uri(req) : nullptr;
        // No second view is ever made: the address replaces the document in this control, and a
        // window opened without an address loads nothing.
        if (uri && *uri)
            impl->self->LoadUri(FromUtf8(uri));
    }
    return nullptr;
}

// Unattended: never wait for an answer. Leaving a page is allowed, questions are answered no,
// prompts get no text.
gboolean script_dialog_cb(WebKitWebView*, WebKitScriptDialog* dialog, gpointer)
{
    switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
        webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
        break;
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
        webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
        break;
    default:
        break;
    }
    // TRUE keeps the engine's own dialog from appearing; alerts and prompts need nothing more to
    // be dismissed.
    return TRUE;
}

// window.print(): never the toolkit's print dialog (on a display nobody may see). The frame hears
// of the request and decides: the window's own Print command, or nothing in a run that prints
// the document anyway.
gboolean print_requested_cb(WebKitWebView*, WebKitPrintOperation*, gpointer data)
{
    wxWebControl* self = ImplOf(data)->self;
    // After the signal, not inside the engine's handler.
    auto* ev = new wxWebEvent(wxEVT_WEB_PRINTREQUESTED, self->GetId());
    ev->SetEventObject(self);
    // The queue takes ownership of the event, hence the heap allocation. Unlike the events sent
    // directly, this one arrives from a later turn of the event loop.
    self->GetEventHandler()->QueueEvent(ev);
    return TRUE;
}

gboolean permission_request_cb(WebKitWebView*, WebKitPermissionRequest* request, gpointer)
{
    webkit_permission_request_deny(request);
    return TRUE;
}

void download_started_cb(WebKitWebContext*, WebKitDownload* download, gpointer data)
{
    // The signal comes from the context, not from a view, so a download begun by another view of
    // that context arrives here too.
    ImplOf(data)->OnDownloadStarted(download);
}

}  // namespace

void wxWebControl::Impl::ConnectSignals()
{
    // The part after "::" is the script message handler's name, so each callback receives only its
    // own messages.
    g_signal_connect(content, "script-message-received::velloxDom", G_CALLBACK(dom_content_message_cb), this);
    g_signal_connect(content, "script-message-received::velloxSelection", G_CALLBACK(selection_message_cb),
                     this);

    g_signal_connect(view, "load-changed", G_CALLBACK(load_changed_cb), this);
    g_signal_connect(view, "load-failed", G_CALLBACK(load_failed_cb), this);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(web_process_terminated_cb), this);
    g_signal_connect(view, "resource-load-started", G_CALLBACK(resource_load_started_cb), this);
    g_signal_connect(view, "user-message-received", G_CALLBACK(user_message_received_cb), this);
    g_signal_connect(view, "notify::uri", G_CALLBACK(uri_changed_cb), this);
    g_signal_connect(view, "notify::title", G_CALLBACK(title_changed_cb), this);
    g_signal_connect(view, "mouse-target-changed", G_CALLBACK(mouse_target_changed_cb), this);
    g_signal_connect(view, "context-menu", G_CALLBACK(context_menu_cb), this);
    g_signal_connect(view, "decide-policy", G_CALLBACK(decide_policy_cb), this);
    g_signal_connect(view, "create", G_CALLBACK(create_cb), this);
    // No Impl is passed here or for permission requests, as those handlers answer without reading
    // data.
    g_signal_connect(view, "script-dialog", G_CALLBACK(script_dialog_cb), nullptr);
    g_signal_connect(view, "print", G_CALLBACK(print_requested_cb), this);
    g_signal_connect(view, "permission-request", G_CALLBACK(permission_request_cb), nullptr);

    // The context is not owned by the control and can outlive it, so the id is kept to allow this
    // handler to be disconnected before Impl is destroyed.
    downloadHandler =
        g_signal_connect(BrowserEngine::GetContext(), "download-started", G_CALLBACK(download_started_cb), this);
}
