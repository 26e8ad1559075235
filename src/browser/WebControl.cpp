#include "browser/WebControl.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include <wx/clipbrd.h>
#include <wx/datetime.h>
#include <wx/dir.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include "browser/BrowserEngine.h"
#include "browser/LoadErrors.h"
#include "browser/PdfStamper.h"
#include "config/PrintSetup.h"
#include "core/ErrorCodes.h"
#include "core/TextFile.h"
#include "core/ErrorLog.h"
#include "core/LaunchState.h"
#include "printing/PageSettings.h"
#include "printing/PrinterPreparation.h"
#include "spooler/Spooler.h"

wxDEFINE_EVENT(wxEVT_WEB_STATUSTEXT, wxWebEvent);
wxDEFINE_EVENT(wxEVT_WEB_STATUSCHANGE, wxWebEvent);
wxDEFINE_EVENT(wxEVT_WEB_STATECHANGE, wxWebEvent);
wxDEFINE_EVENT(wxEVT_WEB_LOCATIONCHANGE, wxWebEvent);
wxDEFINE_EVENT(wxEVT_WEB_TITLECHANGE, wxWebEvent);
wxDEFINE_EVENT(wxEVT_WEB_SHOWCONTEXTMENU, wxWebEvent);
wxDEFINE_EVENT(wxEVT_WEB_INITDOWNLOAD, wxWebEvent);
wxDEFINE_EVENT(wxEVT_WEB_SHOULDHANDLECONTENT, wxWebEvent);
wxDEFINE_EVENT(wxEVT_WEB_DOMCONTENTLOADED, wxWebEvent);

namespace {

// Our scripts run in their own world: page scripts cannot see or replace them.
const char kWorld[] = "vellox";

const int kDocumentBits = wxWEB_STATE_IS_REQUEST | wxWEB_STATE_IS_DOCUMENT |
                          wxWEB_STATE_IS_NETWORK | wxWEB_STATE_IS_WINDOW;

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

wxString FromUtf8(const char* s)
{
    return s ? wxString::FromUTF8(s) : wxString();
}

wxString HostOf(const wxString& uri)
{
    GUri* u = g_uri_parse(uri.utf8_str(), G_URI_FLAGS_NONE, nullptr);
    if (!u)
        return uri;
    wxString host = FromUtf8(g_uri_get_host(u));
    g_uri_unref(u);
    return host.empty() ? uri : host;
}

// A folder only we can enter, for one print's PDF; empty when none can be made.
wxString MakePrivateFolder()
{
    wxString base = BrowserEngine::TemporaryDirectory();
    if (base.empty() || base.Last() != '/')
        base += '/';
    wxCharBuffer templ = (base + "vellox-print-XXXXXX").fn_str();
    if (!mkdtemp(templ.data()))
        return wxString();
    return wxString(templ.data(), wxConvFile);
}

void RemoveFolder(const wxString& dir)
{
    if (dir.empty())
        return;
    wxDir::Remove(dir, wxPATH_RMDIR_RECURSIVE);
}

bool LooksLikePdf(const wxString& path, wxString& why)
{
    FILE* f = fopen(path.fn_str(), "rb");
    if (!f) {
        why = "the engine wrote no PDF";
        return false;
    }
    char head[5] = {0};
    const size_t n = fread(head, 1, 5, f);
    fseek(f, 0, SEEK_END);
    const long size = ftell(f);
    fclose(f);
    if (n < 5 || memcmp(head, "%PDF-", 5) != 0 || size < 64) {
        why = "the engine's PDF is empty or incomplete";
        return false;
    }
    return true;
}

// The document's file name for the job: the last segment of its path, unescaped.
wxString DocumentNameOf(const wxString& uri)
{
    wxString path = uri;
    GUri* u = g_uri_parse(uri.utf8_str(), G_URI_FLAGS_NONE, nullptr);
    if (u) {
        path = FromUtf8(g_uri_get_path(u));
        g_uri_unref(u);
        char* unescaped = g_uri_unescape_string(path.utf8_str(), nullptr);
        if (unescaped) {
            path = FromUtf8(unescaped);
            g_free(unescaped);
        }
    }
    const int slash = path.Find('/', true);
    if (slash != wxNOT_FOUND)
        path = path.Mid(slash + 1);
    return path;
}

}  // namespace

// One print or render: everything captured when it was asked for.
struct PrintJob {
    enum class Stage { Queued, Scripting, Rendering, Done };
    Stage stage = Stage::Queued;
    bool cancelled = false;
    bool renderOnly = false;       // RenderToPdf: the caller gets the file
    bool spoolerCounted = false;
    JobTicket ticket;
    wxString texts[6];
    wxString url;
    wxString dateTime;
    PageSettings page;             // as handed to SetPageSettings
    wxString folder;               // private folder of the PDF (print jobs)
    wxString pdfPath;
    wxString title;
    wxString oldZoom, oldZoomPriority;
    bool zoomApplied = false;      // the page carries the print zoom until RestoreZoom
    unsigned generation = 0;       // the request whose document the job's script ran on
    double paperWidth = 0, paperHeight = 0;  // inches, turned as it prints (set when it starts)
    std::function<void(const PdfRenderResult&)> renderDone;
    WebKitPrintOperation* op = nullptr;
    bool opFinished = false;
    GError* printError = nullptr;
};

using JobCtx = std::pair<wxWebControl::Impl*, std::shared_ptr<PrintJob>>;
using JsCtx = std::pair<wxWebControl::Impl*, std::shared_ptr<PrintJob>*>;

struct wxWebControl::Impl {
    wxWebControl* self;
    WebKitWebView* view = nullptr;
    WebKitUserContentManager* content = nullptr;
    gulong downloadHandler = 0;

    // The load in progress (or the last one).
    bool loading = false;
    wxString requestedUri;
    int redirects = 0;
    int freshCode = 0;       // code of a failure reported for this load, given at its end
    bool failureSeen = false;
    bool loadFailed = false; // the shown document is not what was asked for
    int loadFailCode = 0;
    bool stopped = false;    // the load was stopped before it finished
    bool domSeen = false;
    unsigned generation = 0;      // counts requests
    unsigned committedGeneration = 0;  // the request whose document is shown
    guint stopGuard = 0;

    wxString hoverLink, contextLink;
    bool canCut = false, canCopy = false, canPaste = true;
    bool popupsBlocked = true;
    wxString lastFind;

    std::deque<std::shared_ptr<PrintJob>> jobs;
    bool jobScheduled = false;

    explicit Impl(wxWebControl* s) : self(s) {}

    // --- events -------------------------------------------------------------------------------

    bool Send(wxEventType type, const std::function<void(wxWebEvent&)>& fill = {})
    {
        wxWebEvent ev(type, self->GetId());
        ev.SetEventObject(self);
        if (fill)
            fill(ev);
        return self->GetEventHandler()->ProcessEvent(ev);
    }

    void SendState(int bits, int freshFailure)
    {
        const bool silent = self->m_launch && self->m_launch->Silent;
        const wxString doc = self->m_launch ? self->m_launch->CurrentDocumentName : wxString();
        LoadErrorRule rule;
        rule.log = [](const wxString& line, int code) { ErrorLog::Append(line, code); };
        rule.exitMainLoop = [] { BrowserEngine::ExitMainLoop(); };
        rule.OnStateChange(freshFailure, silent, doc, LastErrorCode);
        Send(wxEVT_WEB_STATECHANGE, [bits](wxWebEvent& e) {
            e.SetState(bits);
            e.SetResult(0);
        });
    }

    void SendStatus(const wxString& text)
    {
        Send(wxEVT_WEB_STATUSCHANGE, [&](wxWebEvent& e) { e.SetString(text); });
    }

    // --- loading ------------------------------------------------------------------------------

    void BeginRequest(const wxString& uri)
    {
        ++generation;
        requestedUri = uri;
        redirects = 0;
        freshCode = 0;
        failureSeen = false;
        loadFailed = false;
        loadFailCode = 0;
        stopped = false;
        domSeen = false;
    }

    void OnLoadChanged(WebKitLoadEvent event)
    {
        switch (event) {
        case WEBKIT_LOAD_STARTED: {
            const wxString uri = FromUtf8(webkit_web_view_get_uri(view));
            if (!loading) {
                // A load the page or the user started (a link, a form, a script).
                BeginRequest(uri);
            }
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
                const int code = MapFinishedLoad(requestedUri, FromUtf8(webkit_web_view_get_uri(view)));
                if (code != ErrNone) {
                    failureSeen = true;
                    loadFailed = true;
                    loadFailCode = code;
                    freshCode = code;
                }
            }
            SendStatus(wxString::Format("Transferring data from %s...",
                                        HostOf(FromUtf8(webkit_web_view_get_uri(view)))));
            SendState(wxWEB_STATE_TRANSFERRING | wxWEB_STATE_IS_REQUEST | wxWEB_STATE_IS_DOCUMENT, 0);
            break;
        case WEBKIT_LOAD_FINISHED:
            FinishLoad();
            break;
        }
    }

    void FinishLoad()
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
            fresh = MapFinishedLoad(requestedUri, FromUtf8(webkit_web_view_get_uri(view)));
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

    bool OnLoadFailed(const char* failingUri, GError* error)
    {
        LoadFailure f;
        f.domain = error ? FromUtf8(g_quark_to_string(error->domain)) : wxString();
        f.code = error ? error->code : 0;
        f.uri = FromUtf8(failingUri);
        f.redirectCount = redirects;
        const int code = MapLoadFailure(f);
        if (code == ErrNone && f.uri != requestedUri && loading)
            return FALSE;  // an earlier load, replaced by the one in progress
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

    void OnSubresourceFailed(WebKitWebResource* resource, GError* error)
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
            SendState(wxWEB_STATE_STOP | wxWEB_STATE_IS_REQUEST, code);
    }

    void OnWebProcessTerminated(WebKitWebProcessTerminationReason reason)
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
        for (auto& job : jobs) {
            if (job->stage == PrintJob::Stage::Scripting || job->stage == PrintJob::Stage::Rendering) {
                FailJob(job, ErrPrintFailed, "the page's engine process ended while printing");
                break;
            }
        }
    }

    static gboolean StopGuardFired(gpointer data)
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

    // --- printing -----------------------------------------------------------------------------

    void ScheduleJobs()
    {
        if (jobScheduled || jobs.empty())
            return;
        jobScheduled = true;
        self->CallAfter([this] {
            jobScheduled = false;
            RunJobs();
        });
    }

    void RunJobs()
    {
        while (!jobs.empty()) {
            std::shared_ptr<PrintJob> job = jobs.front();
            if (job->stage != PrintJob::Stage::Queued)
                return;  // the active one goes on
            if (loading)
                return;  // printed once the document has finished loading
            if (loadFailed || stopped) {
                const int code = loadFailed ? (loadFailCode ? loadFailCode : ErrLoadFailed) : ErrPrintFailed;
                FailJob(job, code, loadFailed ? "the document did not load"
                                              : "loading was stopped before the document finished");
                continue;
            }
            StartJob(job);
            return;
        }
    }

    // The page a job prints on, in inches and turned as it prints: its page settings' paper, or,
    // when they name none, the paper its printer keeps (the locale's paper when that is unknown).
    static void JobPaperInches(const PrintJob& job, double& w, double& h)
    {
        w = job.page.width;
        h = job.page.height;
        if (w > 0 && h > 0)
            return;
        double wMm = 0, hMm = 0;
        if (TicketPaperMm(job.ticket, wMm, hMm)) {
            w = wMm / 25.4;
            h = hMm / 25.4;
        } else {
            GtkPaperSize* def = gtk_paper_size_new(nullptr);
            w = gtk_paper_size_get_width(def, GTK_UNIT_INCH);
            h = gtk_paper_size_get_height(def, GTK_UNIT_INCH);
            gtk_paper_size_free(def);
        }
        if (job.ticket.landscape != (w > h))
            std::swap(w, h);
    }

    void StartJob(const std::shared_ptr<PrintJob>& job)
    {
        const PageSettings& p = job->page;
        JobPaperInches(*job, job->paperWidth, job->paperHeight);
        const double w = job->paperWidth, h = job->paperHeight;
        const double contentPt = (w - p.left - p.right) * 72.0;
        const double contentHeightPt = (h - p.top - p.bottom) * 72.0;
        if (contentPt < 8 || contentHeightPt < 8) {
            FailJob(job, ErrPrintFailed, "the margins leave no room on the page");
            return;
        }
        if (!job->renderOnly && job->folder.empty()) {
            job->folder = MakePrivateFolder();
            if (job->folder.empty()) {
                FailJob(job, ErrPdfWrite, "cannot create a private temporary folder for the PDF");
                return;
            }
            job->pdfPath = job->folder + "/document.pdf";
        }

        // WebKit prints 1 CSS px as 0.8 pt and rounds the content width down to whole pixels;
        // a root zoom while printing gives the browsers' 0.75 pt exactly.
        const double factor = 0.75 * std::floor(contentPt / 0.8) / contentPt;
        job->stage = PrintJob::Stage::Scripting;
        job->generation = generation;
        if (job->url.empty())
            job->url = self->GetCurrentURI();
        GVariantDict dict;
        g_variant_dict_init(&dict, nullptr);
        g_variant_dict_insert(&dict, "f", "d", factor);
        const char body[] =
            "var e = document.documentElement;"
            "var t = String(document.title || '');"
            "if (!e) return [t, '', ''];"
            "var old = [t, e.style.getPropertyValue('zoom'), e.style.getPropertyPriority('zoom')];"
            "e.style.setProperty('zoom', String(f), 'important');"
            "return old;";
        auto* holder = new std::shared_ptr<PrintJob>(job);
        auto* ctx = new JsCtx(this, holder);
        webkit_web_view_call_async_javascript_function(
            view, body, -1, g_variant_dict_end(&dict), kWorld, nullptr, nullptr,
            [](GObject* src, GAsyncResult* res, gpointer data) {
                auto* c = static_cast<JsCtx*>(data);
                std::shared_ptr<PrintJob> job = *c->second;
                Impl* impl = job->stage == PrintJob::Stage::Done ? nullptr : c->first;
                delete c->second;
                delete c;
                GError* err = nullptr;
                JSCValue* v = webkit_web_view_call_async_javascript_function_finish(
                    WEBKIT_WEB_VIEW(src), res, &err);
                if (v && jsc_value_is_array(v)) {
                    auto item = [v](int i) {
                        JSCValue* x = jsc_value_object_get_property_at_index(v, i);
                        char* s = jsc_value_to_string(x);
                        wxString r = FromUtf8(s);
                        g_free(s);
                        g_object_unref(x);
                        return r;
                    };
                    job->title = item(0);
                    job->oldZoom = item(1);
                    job->oldZoomPriority = item(2);
                    job->zoomApplied = true;
                }
                if (v)
                    g_object_unref(v);
                if (err)
                    g_error_free(err);
                if (impl && !job->cancelled && (impl->loading || impl->generation != job->generation))
                    impl->RequeueJob(job);
                else if (impl && !job->cancelled)
                    impl->RenderJob(job);
                else
                    RestoreZoomIn(WEBKIT_WEB_VIEW(src), *job);  // cancelled while the script ran
            },
            ctx);
    }

    void RestoreZoom(const std::shared_ptr<PrintJob>& job) { RestoreZoomIn(view, *job); }

    // The page went on to another document while the job's script ran (a script's redirect):
    // the job waits for that document and prints it, with its own title, address and zoom.
    void RequeueJob(const std::shared_ptr<PrintJob>& job)
    {
        if (committedGeneration == job->generation)
            RestoreZoom(job);  // the old document is still shown (the new one may never come)
        job->zoomApplied = false;
        job->title.clear();
        job->url.clear();
        job->stage = PrintJob::Stage::Queued;
        ScheduleJobs();
    }

    // Gives the document back the zoom it had before the print, once; nothing for a view that
    // is being destroyed.
    static void RestoreZoomIn(WebKitWebView* view, PrintJob& job)
    {
        if (!view || !job.zoomApplied || !g_object_get_data(G_OBJECT(view), "vellox-alive"))
            return;
        job.zoomApplied = false;
        GVariantDict dict;
        g_variant_dict_init(&dict, nullptr);
        g_variant_dict_insert(&dict, "z", "s", (const char*)job.oldZoom.utf8_str());
        g_variant_dict_insert(&dict, "p", "s", (const char*)job.oldZoomPriority.utf8_str());
        webkit_web_view_call_async_javascript_function(
            view,
            "var e = document.documentElement; if (!e) return;"
            "if (z) e.style.setProperty('zoom', z, p); else e.style.removeProperty('zoom');",
            -1, g_variant_dict_end(&dict), kWorld, nullptr, nullptr, nullptr, nullptr);
    }

    void RenderJob(const std::shared_ptr<PrintJob>& job)
    {
        job->stage = PrintJob::Stage::Rendering;
        const PageSettings& p = job->page;
        const double w = job->paperWidth, h = job->paperHeight;
        GtkPaperSize* paper = nullptr;
        // A landscape page is given as portrait paper with its sides exchanged: GTK lays out
        // landscape wrongly when the margins are not symmetric.
        paper = gtk_paper_size_new_custom("vellox", "vellox", w * 25.4, h * 25.4, GTK_UNIT_MM);
        GtkPageSetup* setup = gtk_page_setup_new();
        gtk_page_setup_set_paper_size(setup, paper);
        gtk_page_setup_set_orientation(setup, GTK_PAGE_ORIENTATION_PORTRAIT);
        gtk_page_setup_set_left_margin(setup, p.left * 25.4, GTK_UNIT_MM);
        gtk_page_setup_set_right_margin(setup, p.right * 25.4, GTK_UNIT_MM);
        gtk_page_setup_set_top_margin(setup, p.top * 25.4, GTK_UNIT_MM);
        gtk_page_setup_set_bottom_margin(setup, p.bottom * 25.4, GTK_UNIT_MM);
        gtk_paper_size_free(paper);

        GtkPrintSettings* settings = gtk_print_settings_new();
        gtk_print_settings_set_printer(settings, g_dgettext("gtk30", "Print to File"));
        gchar* uri = g_filename_to_uri(job->pdfPath.fn_str(), nullptr, nullptr);
        gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
        g_free(uri);
        gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
        gtk_print_settings_set_n_copies(settings, 1);
        gtk_print_settings_set_collate(settings, FALSE);
        gtk_print_settings_set_orientation(settings, GTK_PAGE_ORIENTATION_PORTRAIT);

        BrowserEngine::KeepPrintFilesOutOfRecentFiles();
        job->op = webkit_print_operation_new(view);
        webkit_print_operation_set_print_settings(job->op, settings);
        webkit_print_operation_set_page_setup(job->op, setup);
        g_object_unref(settings);
        g_object_unref(setup);

        auto* ctx = new JobCtx(this, job);
        g_signal_connect(job->op, "failed", G_CALLBACK(+[](WebKitPrintOperation*, GError* e, gpointer d) {
                             auto* c = static_cast<JobCtx*>(d);
                             if (!c->second->printError && e)
                                 c->second->printError = g_error_copy(e);
                         }),
                         ctx);
        g_signal_connect_data(
            job->op, "finished", G_CALLBACK(+[](WebKitPrintOperation*, gpointer d) {
                auto* c = static_cast<JobCtx*>(d);
                std::shared_ptr<PrintJob> job = c->second;
                job->opFinished = true;
                if (job->stage == PrintJob::Stage::Rendering && !job->cancelled)
                    c->first->Rendered(job);
                if (job->op) {
                    g_object_unref(job->op);
                    job->op = nullptr;
                }
            }),
            ctx,
            [](gpointer d, GClosure*) {
                delete static_cast<JobCtx*>(d);
            },
            GConnectFlags(0));
        webkit_print_operation_print(job->op);
    }

    void Rendered(const std::shared_ptr<PrintJob>& job)
    {
        RestoreZoom(job);
        wxString why;
        if (job->printError) {
            const bool io = job->printError->domain == G_IO_ERROR ||
                            job->printError->domain == G_FILE_ERROR;
            FailJob(job, io ? ErrPdfWrite : ErrPrintFailed, FromUtf8(job->printError->message));
            return;
        }
        if (!LooksLikePdf(job->pdfPath, why)) {
            FailJob(job, ErrPdfWrite, why);
            return;
        }
        if (job->renderOnly) {
            PdfRenderResult r;
            r.pageCount = PdfStamper::PageCount(job->pdfPath);
            FinishJob(job, nullptr, &r);
            return;
        }
        if (job->ticket.title.empty())
            job->ticket.title = !job->title.empty() ? job->title : DocumentNameOf(job->url);
        if (job->ticket.documentName.empty())
            job->ticket.documentName = DocumentNameOf(job->url);

        // Headers and footers go into the margins after the fact, when the page count is known.
        HeaderFooterValues values;
        values.title = job->title;
        values.url = job->url;
        values.dateTime = job->dateTime;
        PdfStamper::Margins m;
        m.left = job->page.left * 72.0;
        m.right = job->page.right * 72.0;
        m.top = job->page.top * 72.0;
        m.bottom = job->page.bottom * 72.0;
        PdfStamper stamper(job->texts, values, m);
        if (stamper.HasText()) {
            wxString error;
            if (!stamper.Stamp(job->pdfPath, job->pdfPath, error)) {
                FailJob(job, ErrPdfWrite, "cannot draw headers and footers: " + error);
                return;
            }
        }

        int code = 0;
        wxString reason;
        const int id = TheSpooler().Submit(job->ticket, job->pdfPath, code, reason);
        PrintOutcome outcome;
        if (id > 0) {
            outcome.ok = true;
            outcome.jobId = id;
        } else {
            outcome.errorCode = code ? code : ErrJobRefused;
            outcome.message = reason.empty() ? wxString("the spooler refused the job") : reason;
        }
        FinishJob(job, &outcome, nullptr);
    }

    void FailJob(const std::shared_ptr<PrintJob>& job, int code, const wxString& message)
    {
        PrintOutcome outcome;
        outcome.errorCode = code;
        outcome.message = message;
        PdfRenderResult r;
        r.errorCode = code;
        r.message = message;
        FinishJob(job, &outcome, &r);
    }

    void FinishJob(const std::shared_ptr<PrintJob>& job, const PrintOutcome* outcome,
                   const PdfRenderResult* render)
    {
        if (job->stage == PrintJob::Stage::Done)
            return;
        const bool wasActive = job->stage != PrintJob::Stage::Queued;
        job->stage = PrintJob::Stage::Done;
        RestoreZoom(job);  // a job cancelled or failed while the page carried the print zoom
        if (job->printError) {
            g_error_free(job->printError);
            job->printError = nullptr;
        }
        if (job->op && job->opFinished) {
            // A running operation is released when it finishes; its handlers hold the job.
            g_object_unref(job->op);
            job->op = nullptr;
        }
        RemoveFolder(job->folder);
        for (auto it = jobs.begin(); it != jobs.end(); ++it) {
            if (*it == job) {
                jobs.erase(it);
                break;
            }
        }
        if (job->spoolerCounted)
            TheSpooler().EndLocalJob();
        if (job->renderOnly) {
            if (job->renderDone) {
                PdfRenderResult r = render ? *render : PdfRenderResult();
                if (!render && outcome)
                    r.errorCode = outcome->errorCode, r.message = outcome->message;
                job->renderDone(r);
            }
        } else if (self->m_printListener && outcome) {
            self->m_printListener->OnPrintFinished(*outcome);
        }
        (void)wasActive;
        ScheduleJobs();
    }

    // --- downloads ----------------------------------------------------------------------------

    void OnDownloadStarted(WebKitDownload* download)
    {
        if (webkit_download_get_web_view(download) != view)
            return;
        g_signal_connect(download, "decide-destination",
                         G_CALLBACK(+[](WebKitDownload* d, gchar* name, gpointer data) -> gboolean {
                             return static_cast<Impl*>(data)->DecideDestination(d, name);
                         }),
                         this);
    }

    gboolean DecideDestination(WebKitDownload* download, const char* suggested)
    {
        wxWebEvent ev(wxEVT_WEB_INITDOWNLOAD, self->GetId());
        ev.SetEventObject(self);
        ev.SetString(FromUtf8(suggested));
        const bool handled = self->GetEventHandler()->ProcessEvent(ev);
        int action = handled ? ev.GetDownloadAction() : int(wxWEB_DOWNLOAD_SAVE);
        wxString target = ev.GetDownloadTarget();
        std::shared_ptr<wxWebProgressBase> listener = ev.TakeDownloadListener();
        if (action == wxWEB_DOWNLOAD_SAVE) {
            wxFileDialog dlg(wxGetTopLevelParent(self), "Save As", wxString(), FromUtf8(suggested),
                             "All Files (*.*)|*.*", wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
            if (dlg.ShowModal() == wxID_OK) {
                target = dlg.GetPath();
                action = wxWEB_DOWNLOAD_SAVEAS;
            } else {
                action = wxWEB_DOWNLOAD_CANCEL;
            }
        }
        bool open = false;
        if (action == wxWEB_DOWNLOAD_OPEN) {
            const wxString folder = MakePrivateFolder();
            wxString name = wxFileName(FromUtf8(suggested)).GetFullName();
            if (folder.empty() || name.empty()) {
                action = wxWEB_DOWNLOAD_CANCEL;
            } else {
                target = folder + "/" + name;
                open = true;
            }
        }
        if (action != wxWEB_DOWNLOAD_SAVEAS && action != wxWEB_DOWNLOAD_OPEN) {
            webkit_download_cancel(download);
            return TRUE;
        }
        if (target.empty()) {
            webkit_download_cancel(download);
            return TRUE;
        }
        webkit_download_set_allow_overwrite(download, TRUE);
        webkit_download_set_destination(download, target.utf8_str());
        struct Track {
            std::shared_ptr<wxWebProgressBase> listener;
            wxString path;
            bool open;
            bool failed = false;
        };
        auto* track = new Track{listener, target, open};
        if (listener)
            listener->OnStart();
        g_signal_connect(download, "received-data", G_CALLBACK(+[](WebKitDownload* d, guint64, gpointer p) {
                             auto* t = static_cast<Track*>(p);
                             if (t->listener) {
                                 WebKitURIResponse* r = webkit_download_get_response(d);
                                 t->listener->OnProgressChange(
                                     (long long)webkit_download_get_received_data_length(d),
                                     r ? (long long)webkit_uri_response_get_content_length(r) : -1);
                             }
                         }),
                         track);
        g_signal_connect(download, "failed", G_CALLBACK(+[](WebKitDownload*, GError* e, gpointer p) {
                             auto* t = static_cast<Track*>(p);
                             t->failed = true;
                             if (t->listener)
                                 t->listener->OnError(e ? FromUtf8(e->message) : wxString());
                         }),
                         track);
        g_signal_connect_data(
            download, "finished", G_CALLBACK(+[](WebKitDownload*, gpointer p) {
                auto* t = static_cast<Track*>(p);
                if (t->failed)
                    return;
                if (t->listener)
                    t->listener->OnFinish();
                if (t->open)
                    wxLaunchDefaultApplication(t->path);
            }),
            track, [](gpointer p, GClosure*) { delete static_cast<Track*>(p); }, GConnectFlags(0));
        return TRUE;
    }

    // --- helpers ------------------------------------------------------------------------------

    // From the page's selection: bit 1 text is selected, bit 2 the focus is editable.
    void UpdateEditState(int bits)
    {
        canCopy = (bits & 1) != 0;
        canCut = canCopy && (bits & 2) != 0;
    }
};

// --- wxWebControl ------------------------------------------------------------------------------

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
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        g_signal_connect(content, "script-message-received::velloxDom",
                         G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer d) {
                             Impl* impl = static_cast<Impl*>(d);
                             // Only for the document of the request in progress, never for the
                             // blank start page or a document already replaced.
                             if (impl->loadFailed || impl->domSeen || impl->committedGeneration != impl->generation ||
                                 impl->requestedUri.CmpNoCase("about:blank") == 0)
                                 return;
                             impl->domSeen = true;
                             // The view's own title notification may come only after the load
                             // has finished; the document's title is known now, so the frame
                             // and the driver hear of it before DOMContentLoaded.
                             JSCValue* value = webkit_javascript_result_get_js_value(result);
                             if (value && jsc_value_is_string(value)) {
                                 gchar* text = jsc_value_to_string(value);
                                 const wxString title = FromUtf8(text);
                                 g_free(text);
                                 if (!title.empty())
                                     impl->Send(wxEVT_WEB_TITLECHANGE,
                                                [&](wxWebEvent& e) { e.SetString(title); });
                             }
                             impl->Send(wxEVT_WEB_DOMCONTENTLOADED);
                         }),
                         m_impl.get());
        g_signal_connect(content, "script-message-received::velloxSelection",
                         G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult* r, gpointer d) {
                             JSCValue* v = webkit_javascript_result_get_js_value(r);
                             static_cast<Impl*>(d)->UpdateEditState(v ? jsc_value_to_int32(v) : 0);
                         }),
                         m_impl.get());
        G_GNUC_END_IGNORE_DEPRECATIONS

        g_signal_connect(m_view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent e, gpointer d) {
                             static_cast<Impl*>(d)->OnLoadChanged(e);
                         }),
                         m_impl.get());
        g_signal_connect(m_view, "load-failed",
                         G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* e, gpointer d) -> gboolean {
                             return static_cast<Impl*>(d)->OnLoadFailed(uri, e);
                         }),
                         m_impl.get());
        g_signal_connect(m_view, "web-process-terminated",
                         G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason r, gpointer d) {
                             static_cast<Impl*>(d)->OnWebProcessTerminated(r);
                         }),
                         m_impl.get());
        g_signal_connect(m_view, "resource-load-started",
                         G_CALLBACK(+[](WebKitWebView*, WebKitWebResource* res, WebKitURIRequest*, gpointer d) {
                             g_signal_connect(res, "failed", G_CALLBACK(+[](WebKitWebResource* r, GError* e, gpointer d) {
                                                  static_cast<Impl*>(d)->OnSubresourceFailed(r, e);
                                              }),
                                              d);
                         }),
                         m_impl.get());
        g_signal_connect(m_view, "notify::uri", G_CALLBACK(+[](WebKitWebView* v, GParamSpec*, gpointer d) {
                             const wxString uri = FromUtf8(webkit_web_view_get_uri(v));
                             static_cast<Impl*>(d)->Send(wxEVT_WEB_LOCATIONCHANGE,
                                                         [&](wxWebEvent& e) { e.SetString(uri); });
                         }),
                         m_impl.get());
        g_signal_connect(m_view, "notify::title", G_CALLBACK(+[](WebKitWebView* v, GParamSpec*, gpointer d) {
                             const wxString title = FromUtf8(webkit_web_view_get_title(v));
                             static_cast<Impl*>(d)->Send(wxEVT_WEB_TITLECHANGE,
                                                         [&](wxWebEvent& e) { e.SetString(title); });
                         }),
                         m_impl.get());
        g_signal_connect(m_view, "mouse-target-changed",
                         G_CALLBACK(+[](WebKitWebView*, WebKitHitTestResult* hit, guint, gpointer d) {
                             Impl* impl = static_cast<Impl*>(d);
                             wxString link;
                             if (webkit_hit_test_result_context_is_link(hit))
                                 link = FromUtf8(webkit_hit_test_result_get_link_uri(hit));
                             if (link == impl->hoverLink)
                                 return;
                             impl->hoverLink = link;
                             impl->Send(wxEVT_WEB_STATUSTEXT, [&](wxWebEvent& e) { e.SetString(link); });
                         }),
                         m_impl.get());
        g_signal_connect(m_view, "context-menu",
                         G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult* hit,
                                        gpointer d) -> gboolean {
                             Impl* impl = static_cast<Impl*>(d);
                             wxString link;
                             if (webkit_hit_test_result_context_is_link(hit))
                                 link = FromUtf8(webkit_hit_test_result_get_link_uri(hit));
                             if (!link.empty())
                                 impl->contextLink = link;
                             // The frame shows its own menu; without a handler the engine's stands.
                             return impl->Send(wxEVT_WEB_SHOWCONTEXTMENU,
                                               [&](wxWebEvent& e) { e.SetHref(link); });
                         }),
                         m_impl.get());
        g_signal_connect(m_view, "decide-policy",
                         G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                        gpointer d) -> gboolean {
                             Impl* impl = static_cast<Impl*>(d);
                             if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION && impl->popupsBlocked) {
                                 webkit_policy_decision_ignore(decision);
                                 return TRUE;
                             }
                             if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
                                 return FALSE;
                             auto* rd = WEBKIT_RESPONSE_POLICY_DECISION(decision);
                             if (!webkit_response_policy_decision_is_main_frame_main_resource(rd))
                                 return FALSE;
                             WebKitURIResponse* resp = webkit_response_policy_decision_get_response(rd);
                             const wxString mime = FromUtf8(webkit_uri_response_get_mime_type(resp));
                             wxWebEvent ev(wxEVT_WEB_SHOULDHANDLECONTENT, impl->self->GetId());
                             ev.SetEventObject(impl->self);
                             ev.SetContentType(mime);
                             if (!impl->self->GetEventHandler()->ProcessEvent(ev))
                                 return FALSE;  // the engine's own decision
                             if (ev.GetShouldHandle())
                                 return FALSE;
                             webkit_policy_decision_download(decision);
                             return TRUE;
                         }),
                         m_impl.get());
        g_signal_connect(m_view, "create",
                         G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction* action, gpointer d) -> GtkWidget* {
                             Impl* impl = static_cast<Impl*>(d);
                             if (!impl->popupsBlocked) {
                                 WebKitURIRequest* req = webkit_navigation_action_get_request(action);
                                 const char* uri = req ? webkit_uri_request_get_uri(req) : nullptr;
                                 if (uri && *uri)
                                     impl->self->LoadUri(FromUtf8(uri));
                             }
                             return nullptr;
                         }),
                         m_impl.get());
        g_signal_connect(m_view, "script-dialog",
                         G_CALLBACK(+[](WebKitWebView*, WebKitScriptDialog* dialog, gpointer) -> gboolean {
                             // Unattended: never wait for an answer. Leaving a page is allowed,
                             // questions are answered no, prompts get no text.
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
                             return TRUE;
                         }),
                         nullptr);
        g_signal_connect(m_view, "permission-request",
                         G_CALLBACK(+[](WebKitWebView*, WebKitPermissionRequest* r, gpointer) -> gboolean {
                             webkit_permission_request_deny(r);
                             return TRUE;
                         }),
                         nullptr);
        m_impl->downloadHandler = g_signal_connect(
            BrowserEngine::GetContext(), "download-started",
            G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* dl, gpointer d) {
                static_cast<Impl*>(d)->OnDownloadStarted(dl);
            }),
            m_impl.get());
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
    // Prints not finished yet end here; their engine operations no longer reach us.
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

int wxWebControl::LastLoadFailureCode() const
{
    if (!m_impl->loadFailed)
        return 0;
    return m_impl->loadFailCode ? m_impl->loadFailCode : int(ErrLoadFailed);
}

void wxWebControl::LoadUri(const wxString& uri)
{
    if (!m_view)
        return;
    const wxString target = LoadTargetToUri(uri, wxGetCwd());
    m_impl->BeginRequest(target);
    m_impl->loading = true;
    webkit_web_view_load_uri(m_view, target.utf8_str());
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

bool wxWebControl::IsLoading() const
{
    return m_view && m_impl->loading;
}

wxString wxWebControl::GetCurrentURI() const
{
    return m_view ? FromUtf8(webkit_web_view_get_uri(m_view)) : wxString();
}

wxString wxWebControl::GetCurrentTitle() const
{
    return m_view ? FromUtf8(webkit_web_view_get_title(m_view)) : wxString();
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

bool wxWebControl::ShowSource()
{
    if (!m_view)
        return false;
    WebKitWebResource* res = webkit_web_view_get_main_resource(m_view);
    if (!res)
        return false;
    g_object_ref(m_view);
    webkit_web_resource_get_data(
        res, nullptr,
        [](GObject* src, GAsyncResult* result, gpointer data) {
            WebKitWebView* view = static_cast<WebKitWebView*>(data);
            gsize length = 0;
            guchar* bytes = webkit_web_resource_get_data_finish(WEBKIT_WEB_RESOURCE(src), result, &length, nullptr);
            if (bytes && g_object_get_data(G_OBJECT(view), "vellox-alive")) {
                std::string text(reinterpret_cast<const char*>(bytes), length);
                webkit_web_view_load_plain_text(view, text.c_str());
            }
            g_free(bytes);
            g_object_unref(view);
        },
        m_view);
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

void wxWebControl::SetPageSettings(const PageSettings& settings)
{
    m_pageSettings = settings;
    m_hasPageSettings = true;
}

void wxWebControl::PrintPage(bool silent)
{
    if (!m_view || !m_hasPageSettings)
        return;
    auto job = std::make_shared<PrintJob>();
    job->page = m_pageSettings;
    if (m_setup) {
        job->ticket = CurrentJobTicket(*m_setup);
        GetHeaderFooterTexts(*m_setup, job->texts[0], job->texts[1], job->texts[2], job->texts[3],
                             job->texts[4], job->texts[5]);
    }
    // Paper given: its shape tells the orientation. None given: the settings' orientation holds.
    if (m_pageSettings.width > 0 && m_pageSettings.height > 0)
        job->ticket.landscape = m_pageSettings.width > m_pageSettings.height;
    job->url = GetCurrentURI();
    job->dateTime = wxDateTime::Now().Format("%x %X");
    TheSpooler().BeginLocalJob();
    job->spoolerCounted = true;
    m_impl->jobs.push_back(job);
    m_impl->ScheduleJobs();
}

void wxWebControl::RenderToPdf(const wxString& pdfPath, std::function<void(const PdfRenderResult&)> done)
{
    if (!m_view || !m_hasPageSettings) {
        PdfRenderResult r;
        r.errorCode = ErrPrintFailed;
        r.message = m_view ? "no page settings" : "the engine did not start";
        if (done)
            done(r);
        return;
    }
    auto job = std::make_shared<PrintJob>();
    job->renderOnly = true;
    job->page = m_pageSettings;
    job->pdfPath = pdfPath;
    job->url = GetCurrentURI();
    job->renderDone = std::move(done);
    m_impl->jobs.push_back(job);
    m_impl->ScheduleJobs();
}

void wxWebControl::CancelPrinting()
{
    std::deque<std::shared_ptr<PrintJob>> jobs = m_impl->jobs;
    for (auto& job : jobs) {
        job->cancelled = true;
        m_impl->FailJob(job, ErrPrintFailed, "printing was cancelled");
    }
}
