// Load tracking of wxWebControl: what the engine reports of each load, turned into the control's
// state-change, status and DOMContentLoaded events and into the failure code of the load.
#include "browser/WebControlImpl.h"

#include "browser/BrowserEngine.h"
#include "browser/LoadErrors.h"
#include "core/ErrorCodes.h"
#include "core/ErrorLog.h"

using namespace webcontrol;

namespace {

const int kDocumentBits = wxWEB_STATE_IS_REQUEST | wxWEB_STATE_IS_DOCUMENT |
                          wxWEB_STATE_IS_NETWORK | wxWEB_STATE_IS_WINDOW;

}  // namespace

wxString webcontrol::HostOf(const wxString& uri)
{
    GUri* u = g_uri_parse(uri.utf8_str(), G_URI_FLAGS_NONE, nullptr);
    if (!u)
        return uri;
    wxString host = FromUtf8(g_uri_get_host(u));
    g_uri_unref(u);
    return host.empty() ? uri : host;
}

bool wxWebControl::Impl::Send(wxEventType type, const std::function<void(wxWebEvent&)>& fill)
{
    wxWebEvent ev(type, self->GetId());
    ev.SetEventObject(self);
    if (fill)
        fill(ev);
    return self->GetEventHandler()->ProcessEvent(ev);
}

void wxWebControl::Impl::SendState(int bits, int freshFailure)
{
    if (freshFailure != ErrNone && self->m_recordsLastError)
        LastErrorCode = freshFailure;
    if (self->m_loadStateListener)
        self->m_loadStateListener(freshFailure);
    Send(wxEVT_WEB_STATECHANGE, [bits](wxWebEvent& e) { e.SetState(bits); });
}

void wxWebControl::Impl::SendStatus(const wxString& text)
{
    Send(wxEVT_WEB_STATUSCHANGE, [&](wxWebEvent& e) { e.SetString(text); });
}

// --- loading ------------------------------------------------------------------------------

wxString wxWebControl::Impl::ViewUri() const
{
    const wxString uri = view ? FromUtf8(webkit_web_view_get_uri(view)) : wxString();
    return !standInUri.empty() && uri == standInUri ? standInFor : uri;
}

void wxWebControl::Impl::BeginRequest(const wxString& uri)
{
    ++generation;
    awaitingStart = loading;
    std::string().swap(plainText);
    requestedUri = uri;
    redirects = 0;
    freshCode = 0;
    failureSeen = false;
    loadFailed = false;
    loadFailCode = 0;
    partFailCode = 0;
    stopped = false;
    domSeen = false;
}

void wxWebControl::Impl::OnLoadChanged(WebKitLoadEvent event)
{
    switch (event) {
    case WEBKIT_LOAD_STARTED: {
        const wxString uri = ViewUri();
        if (!loading) {
            // A load the page or the user started (a link, a form, a script).
            BeginRequest(uri);
        }
        awaitingStart = false;
        loading = true;
        domSeen = false;
        SendStatus(wxString::Format("Connecting to %s...", HostOf(uri)));
        SendState(wxWEB_STATE_START | kDocumentBits, 0);
        break;
    }
    case WEBKIT_LOAD_REDIRECTED:
        ++redirects;
        SendState(wxWEB_STATE_REDIRECTING | wxWEB_STATE_IS_REQUEST | wxWEB_STATE_IS_DOCUMENT, 0);
        break;
    case WEBKIT_LOAD_COMMITTED:
        committedGeneration = generation;
        // The engine shows a blank page instead of an address on a port it refuses: that is
        // the load's failure already, so the blank page never becomes the shown location.
        if (!failureSeen && !stopped) {
            const int code = MapFinishedLoad(requestedUri, ViewUri());
            if (code != ErrNone) {
                failureSeen = true;
                loadFailed = true;
                loadFailCode = code;
                freshCode = code;
            }
        }
        SendStatus(wxString::Format("Transferring data from %s...",
                                    HostOf(ViewUri())));
        SendState(wxWEB_STATE_TRANSFERRING | wxWEB_STATE_IS_REQUEST | wxWEB_STATE_IS_DOCUMENT, 0);
        break;
    case WEBKIT_LOAD_FINISHED:
        if (awaitingStart)
            break;  // the end of the load that was replaced; the new one ends by itself
        FinishLoad();
        break;
    }
}

void wxWebControl::Impl::FinishLoad()
{
    if (!loading)
        return;
    loading = false;
    if (stopGuard) {
        g_source_remove(stopGuard);
        stopGuard = 0;
    }
    int fresh = freshCode;
    freshCode = 0;
    if (!failureSeen && !stopped) {
        fresh = MapFinishedLoad(requestedUri, ViewUri());
        if (fresh != ErrNone) {
            loadFailed = true;
            loadFailCode = fresh;
        }
    }
    // Documents without a DOMContentLoaded of their own still get one, before the end.
    if (!loadFailed && !stopped && !domSeen && requestedUri.CmpNoCase("about:blank") != 0) {
        domSeen = true;
        Send(wxEVT_WEB_DOMCONTENTLOADED);
    }
    SendStatus("Done");
    SendState(wxWEB_STATE_STOP | kDocumentBits, fresh);
    ScheduleJobs();
}

bool wxWebControl::Impl::OnLoadFailed(const char* failingUri, GError* error)
{
    LoadFailure f;
    f.domain = error ? FromUtf8(g_quark_to_string(error->domain)) : wxString();
    f.code = error ? error->code : 0;
    f.uri = FromUtf8(failingUri);
    if (!standInUri.empty() && f.uri == standInUri)
        f.uri = standInFor;
    f.redirectCount = redirects;
    const int code = MapLoadFailure(f);
    if (code == ErrNone && f.uri != requestedUri && loading)
        return FALSE;  // an earlier load, replaced by the one in progress
    awaitingStart = false;
    failureSeen = true;
    if (code == ErrNone) {
        stopped = true;
    } else {
        freshCode = code;
        loadFailed = true;
        loadFailCode = code;
    }
    // The engine's error page is never loaded: it would arrive after the failure has been
    // reported, could be taken for the document, and would cancel a load started meanwhile.
    return TRUE;
}

void wxWebControl::Impl::OnSubresourceFailed(WebKitWebResource* resource, GError* error)
{
    if (resource == webkit_web_view_get_main_resource(view))
        return;
    LoadFailure f;
    f.domain = error ? FromUtf8(g_quark_to_string(error->domain)) : wxString();
    f.code = error ? error->code : 0;
    f.uri = FromUtf8(webkit_web_resource_get_uri(resource));
    const int code = MapLoadFailure(f);
    // Only the failures of the numbered table count for a part of the document.
    if (code >= ErrConnectionRefused && code <= ErrProxyConnectionRefused)
        SubresourceFailed(code);
}

void wxWebControl::Impl::SubresourceFailed(int code)
{
    // A part left out by the settings (a failed or a blocked one) is no failure of the document.
    if (self->m_resourceErrorsIgnored && self->m_resourceErrorsIgnored())
        return;
    if (partFailCode == ErrNone)
        partFailCode = code;
    SendState(wxWEB_STATE_STOP | wxWEB_STATE_IS_REQUEST, code);
}

void wxWebControl::Impl::OnLoadBlocked(const wxString& address, const wxString& uri, const wxString& document)
{
    // The request was cancelled in the web process: the part is missing from the document, and
    // the log says what was asked for.
    const bool file = uri.Lower().StartsWith("file:");
    ErrorLog::Append(ErrorText(ErrOnlineFileNotFound) + ": " + address +
                         (file ? " (outside the folder of " : " (a local address, asked for by ") + document + ")",
                     ErrOnlineFileNotFound);
    SubresourceFailed(ErrOnlineFileNotFound);
}

void wxWebControl::Impl::OnWebProcessTerminated()
{
    if (loading) {
        if (!failureSeen && !stopped) {
            failureSeen = true;
            loadFailed = true;
            loadFailCode = ErrLoadFailed;
            freshCode = ErrLoadFailed;
        }
        FinishLoad();
    }
    FailActiveJob(ErrPrintFailed, "the page's engine process ended while printing");
}

void wxWebControl::Impl::OnDomContentMessage(WebKitJavascriptResult* result)
{
    // Only for the document of the request in progress, never for the blank start page or a
    // document already replaced.
    if (loadFailed || domSeen || committedGeneration != generation ||
        requestedUri.CmpNoCase("about:blank") == 0)
        return;
    domSeen = true;
    // The view's own title notification may come only after the load has finished; the
    // document's title is known now, so the frame and the driver hear of it before
    // DOMContentLoaded.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    G_GNUC_END_IGNORE_DEPRECATIONS
    if (value && jsc_value_is_string(value)) {
        gchar* text = jsc_value_to_string(value);
        const wxString title = FromUtf8(text);
        g_free(text);
        if (!title.empty())
            Send(wxEVT_WEB_TITLECHANGE, [&](wxWebEvent& e) { e.SetString(title); });
    }
    Send(wxEVT_WEB_DOMCONTENTLOADED);
}

gboolean wxWebControl::Impl::StopGuardFired(gpointer data)
{
    Impl* impl = static_cast<Impl*>(data);
    impl->stopGuard = 0;
    if (impl->loading) {
        // The page no longer answers (a script that never returns): end its process.
        impl->stopped = true;
        webkit_web_view_terminate_web_process(impl->view);
        if (impl->loading)
            impl->FinishLoad();
    }
    return G_SOURCE_REMOVE;
}
