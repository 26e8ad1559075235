// The PDF renderer of wxWebControl: each render waits for the end of the current load, takes the
// document's title, prints it through GTK's "Print to File" backend on the enlarged page of
// EnginePageFor (the request's paper and margins, so that the engine's pixels come out at the
// browsers' 0.75 pt), and scales the PDF's pages back onto the real paper. The document itself
// is never changed.
#include "browser/WebControlImpl.h"

#include <cstdio>
#include <cstring>

#include <gtk/gtk.h>

#include "browser/BrowserEngine.h"
#include "browser/EngineFonts.h"
#include "core/ErrorCodes.h"
#include "core/FileNameBytes.h"
#include "core/PlainTextLayout.h"
#include "printing/gui/PdfPages.h"

using namespace webcontrol;

namespace {

using JobCtx = std::pair<wxWebControl::Impl*, std::shared_ptr<RenderJob>>;
using JsCtx = std::pair<wxWebControl::Impl*, std::shared_ptr<RenderJob>*>;

constexpr double kBodyMarginPx = 8;  // the default margin of a document's body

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

// The document's file name: the last segment of its path, unescaped.
wxString DocumentNameOf(const wxString& uri)
{
    wxString path = uri;
    // Kept encoded: a name whose bytes are not UTF-8 would not parse decoded.
    GUri* u = g_uri_parse(uri.utf8_str(), G_URI_FLAGS_ENCODED, nullptr);
    if (u) {
        path = FromUtf8(g_uri_get_path(u));
        g_uri_unref(u);
        char* unescaped = g_uri_unescape_string(path.utf8_str(), nullptr);
        if (unescaped) {
            path = FileNameFromBytes(unescaped, std::strlen(unescaped));  // need not be UTF-8
            g_free(unescaped);
        }
    }
    const int slash = path.Find('/', true);
    if (slash != wxNOT_FOUND)
        path = path.Mid(slash + 1);
    return path;
}

// The paper of a request in inches, turned as it prints; without one, the locale's paper.
void JobPaperInches(const RenderJob& job, double& w, double& h)
{
    w = job.request.paperWidth;
    h = job.request.paperHeight;
    if (w > 0 && h > 0)
        return;
    GtkPaperSize* def = gtk_paper_size_new(nullptr);
    w = gtk_paper_size_get_width(def, GTK_UNIT_INCH);
    h = gtk_paper_size_get_height(def, GTK_UNIT_INCH);
    gtk_paper_size_free(def);
    if (job.request.landscape != (w > h))
        std::swap(w, h);
}

}  // namespace

// --- the public operations --------------------------------------------------------------------

int wxWebControl::Render(const RenderRequest& request, Done done)
{
    if (!m_view) {
        RenderResult r;
        r.errorCode = ErrPrintFailed;
        r.message = "the engine did not start";
        if (done)
            done(r);
        return 0;
    }
    auto job = std::make_shared<RenderJob>();
    job->id = ++m_impl->nextJob;
    job->request = request;
    job->done = std::move(done);
    job->url = GetCurrentURI();
    m_impl->jobs.push_back(job);
    m_impl->ScheduleJobs();
    return job->id;
}

void wxWebControl::CancelRender(int id)
{
    for (const auto& job : m_impl->jobs) {
        if (job->id == id) {
            const std::shared_ptr<RenderJob> keep = job;
            keep->cancelled = true;
            m_impl->FinishJob(keep, nullptr);
            return;
        }
    }
}

// --- the queue --------------------------------------------------------------------------------

void wxWebControl::Impl::ScheduleJobs()
{
    if (jobScheduled || jobs.empty())
        return;
    jobScheduled = true;
    self->CallAfter([this] {
        jobScheduled = false;
        RunJobs();
    });
}

void wxWebControl::Impl::RunJobs()
{
    while (!jobs.empty()) {
        std::shared_ptr<RenderJob> job = jobs.front();
        if (job->stage != RenderJob::Stage::Queued)
            return;  // the active one goes on
        if (loading)
            return;  // rendered once the document has finished loading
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

void wxWebControl::Impl::FailActiveJob(int code, const wxString& message)
{
    for (auto& job : jobs) {
        if (job->stage == RenderJob::Stage::Scripting || job->stage == RenderJob::Stage::Rendering) {
            const std::shared_ptr<RenderJob> keep = job;
            FailJob(keep, code, message);
            return;
        }
    }
}

// --- one render -------------------------------------------------------------------------------

void wxWebControl::Impl::StartJob(const std::shared_ptr<RenderJob>& job)
{
    const PageSettings& p = job->request.page;
    JobPaperInches(*job, job->paperWidth, job->paperHeight);
    job->engine = EnginePageFor(job->paperWidth * 72.0, job->paperHeight * 72.0, p.left * 72.0, p.right * 72.0,
                                p.top * 72.0, p.bottom * 72.0);
    const EnginePage& e = job->engine;
    const double contentPt = (e.paperWidth - e.left - e.right) * e.scale;
    const double contentHeightPt = (e.paperHeight - e.top - e.bottom) * e.scale;
    if (contentPt < 8 || contentHeightPt < 8) {
        FailJob(job, ErrPrintFailed, "the margins leave no room on the page");
        return;
    }

    job->stage = RenderJob::Stage::Scripting;
    job->generation = generation;
    if (job->url.empty())
        job->url = self->GetCurrentURI();
    // A text file laid out for print gets its lines broken for this page, before its title is
    // read (the same script, so that nothing runs between them).
    GVariant* args = nullptr;
    const char* script = "return String(document.title || '');";
    const double lineWidth = e.contentPixels - 2 * kBodyMarginPx;
    if (plainGeneration == generation && committedGeneration == generation && lineWidth != plainLineWidth) {
        bool changed = false;
        std::string text = WrapPlainText(plainText, MonospaceTextMetrics(lineWidth), &changed);
        if (changed || plainLineWidth > 0) {
            GVariantDict dict;
            g_variant_dict_init(&dict, nullptr);
            g_variant_dict_insert_value(&dict, "text", g_variant_new_take_string(g_strndup(text.data(), text.size())));
            args = g_variant_dict_end(&dict);
            script = "var pre = document.querySelector('body > pre');"
                     "if (pre) pre.textContent = text;"
                     "return String(document.title || '');";
        }
        plainLineWidth = lineWidth;
    }
    lastPlainLineWidth = lineWidth;
    auto* holder = new std::shared_ptr<RenderJob>(job);
    auto* ctx = new JsCtx(this, holder);
    webkit_web_view_call_async_javascript_function(
        view, script, -1, args, kWorld, nullptr, nullptr,
        [](GObject* src, GAsyncResult* res, gpointer data) {
            auto* c = static_cast<JsCtx*>(data);
            std::shared_ptr<RenderJob> job = *c->second;
            Impl* impl = job->stage == RenderJob::Stage::Done ? nullptr : c->first;
            delete c->second;
            delete c;
            GError* err = nullptr;
            JSCValue* v = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(src), res, &err);
            if (v && jsc_value_is_string(v)) {
                char* s = jsc_value_to_string(v);
                job->title = FromUtf8(s);
                g_free(s);
            }
            if (v)
                g_object_unref(v);
            if (err)
                g_error_free(err);
            if (impl && !job->cancelled && (impl->loading || impl->generation != job->generation))
                impl->RequeueJob(job);
            else if (impl && !job->cancelled)
                impl->RenderJobToPdf(job);
        },
        ctx);
}

// The page went on to another document while the job's script ran (a script's redirect): the job
// waits for that document and renders it, with its own title and address.
void wxWebControl::Impl::RequeueJob(const std::shared_ptr<RenderJob>& job)
{
    job->title.clear();
    job->url.clear();
    job->stage = RenderJob::Stage::Queued;
    ScheduleJobs();
}

void wxWebControl::Impl::RenderJobToPdf(const std::shared_ptr<RenderJob>& job)
{
    job->stage = RenderJob::Stage::Rendering;
    const EnginePage& e = job->engine;
    // A landscape page is given as portrait paper with its sides exchanged: GTK lays out
    // landscape wrongly when the margins are not symmetric.
    GtkPaperSize* paper = gtk_paper_size_new_custom("vellox", "vellox", e.paperWidth, e.paperHeight, GTK_UNIT_POINTS);
    GtkPageSetup* setup = gtk_page_setup_new();
    gtk_page_setup_set_paper_size(setup, paper);
    gtk_page_setup_set_orientation(setup, GTK_PAGE_ORIENTATION_PORTRAIT);
    gtk_page_setup_set_left_margin(setup, e.left, GTK_UNIT_POINTS);
    gtk_page_setup_set_right_margin(setup, e.right, GTK_UNIT_POINTS);
    gtk_page_setup_set_top_margin(setup, e.top, GTK_UNIT_POINTS);
    gtk_page_setup_set_bottom_margin(setup, e.bottom, GTK_UNIT_POINTS);
    gtk_paper_size_free(paper);

    GtkPrintSettings* settings = gtk_print_settings_new();
    gtk_print_settings_set_printer(settings, g_dgettext("gtk30", "Print to File"));
    gchar* uri = g_filename_to_uri(job->request.pdfPath.fn_str(), nullptr, nullptr);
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
            std::shared_ptr<RenderJob> job = c->second;
            job->opFinished = true;
            if (job->stage == RenderJob::Stage::Rendering && !job->cancelled)
                c->first->Rendered(job);
            if (job->op) {
                g_object_unref(job->op);
                job->op = nullptr;
            }
        }),
        ctx, [](gpointer d, GClosure*) { delete static_cast<JobCtx*>(d); }, GConnectFlags(0));
    webkit_print_operation_print(job->op);
}

void wxWebControl::Impl::Rendered(const std::shared_ptr<RenderJob>& job)
{
    if (job->printError) {
        const bool io = job->printError->domain == G_IO_ERROR || job->printError->domain == G_FILE_ERROR;
        FailJob(job, io ? ErrPdfWrite : ErrPrintFailed, FromUtf8(job->printError->message));
        return;
    }
    wxString why;
    if (!LooksLikePdf(job->request.pdfPath, why)) {
        FailJob(job, ErrPdfWrite, why);
        return;
    }
    // The engine's pages, enlarged by 1 / scale, go back onto the real paper.
    const EnginePage& e = job->engine;
    if (!ScalePdfPages(job->request.pdfPath, e.scale, e.paperWidth * e.scale, e.paperHeight * e.scale, why)) {
        FailJob(job, ErrPdfWrite, "cannot scale the engine's pages: " + why);
        return;
    }
    RenderResult r;
    r.pageCount = PdfPageCount(job->request.pdfPath);
    r.title = job->title;
    r.url = job->url;
    r.documentName = DocumentNameOf(job->url);
    FinishJob(job, &r);
}

void wxWebControl::Impl::FailJob(const std::shared_ptr<RenderJob>& job, int code, const wxString& message)
{
    RenderResult r;
    r.errorCode = code;
    r.message = message;
    r.title = job->title;
    r.url = job->url;
    FinishJob(job, &r);
}

void wxWebControl::Impl::FinishJob(const std::shared_ptr<RenderJob>& job, const RenderResult* result)
{
    if (job->stage == RenderJob::Stage::Done)
        return;
    job->stage = RenderJob::Stage::Done;
    if (job->printError) {
        g_error_free(job->printError);
        job->printError = nullptr;
    }
    if (job->op && job->opFinished) {
        // A running operation is released when it finishes; its handlers hold the job.
        g_object_unref(job->op);
        job->op = nullptr;
    }
    for (auto it = jobs.begin(); it != jobs.end(); ++it) {
        if (*it == job) {
            jobs.erase(it);
            break;
        }
    }
    DocumentRenderer::Done done = std::move(job->done);
    job->done = nullptr;
    if (result && done)
        done(*result);
    ScheduleJobs();
}
