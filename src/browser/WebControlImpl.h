#pragma once
// The inside of wxWebControl, shared by the files it is split into: load tracking
// (WebLoadTracking.cpp), the PDF renderer (WebPdfRenderer.cpp), downloads (WebDownloads.cpp),
// the engine's signals (WebControlSignals.cpp) and the public operations (WebControl.cpp).
// Only those files include it.

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include <webkit2/webkit2.h>

#include "browser/WebControl.h"
#include "core/Utf8.h"
#include "printing/EnginePage.h"

namespace webcontrol {

// Our scripts run in their own world: page scripts cannot see or replace them.
constexpr const char kWorld[] = "vellox";

// The host of a URI for the status line; the whole text when it has none.
wxString HostOf(const wxString& uri);

}  // namespace webcontrol

// One render of the document: everything taken when it was asked for.
struct RenderJob {
    enum class Stage { Queued, Scripting, Rendering, Done };
    int id = 0;
    Stage stage = Stage::Queued;
    bool cancelled = false;
    RenderRequest request;
    DocumentRenderer::Done done;
    wxString url;
    wxString title;
    unsigned generation = 0;       // the request whose document the job's script ran on
    double paperWidth = 0, paperHeight = 0;  // inches, turned as it prints (set when it starts)
    EnginePage engine;             // the page the engine prints on (set when it starts)
    WebKitPrintOperation* op = nullptr;
    bool opFinished = false;
    GError* printError = nullptr;
};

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
    int partFailCode = 0;    // the first failed part of the document that the settings keep
    bool stopped = false;    // the load was stopped before it finished
    bool domSeen = false;
    // The request replaced a load still in progress, and the engine has not reported its start
    // yet: an end reported meanwhile is the replaced load's.
    bool awaitingStart = false;
    unsigned generation = 0;      // counts requests
    unsigned committedGeneration = 0;  // the request whose document is shown
    guint stopGuard = 0;

    wxString hoverLink, contextLink;
    bool canCut = false, canCopy = false, canPaste = true;
    bool popupsBlocked = true;
    bool downloadsRefused = false;

    // A plain-text file loaded for print (LoadPlainTextFile): its text, the request that loaded
    // it, and the line width (CSS px) it is broken for now, 0 unbroken; the width of the last
    // render's lines, for the next such file.
    std::string plainText;
    unsigned plainGeneration = 0;
    double plainLineWidth = 0;
    double lastPlainLineWidth = 0;

    std::deque<std::shared_ptr<RenderJob>> jobs;
    bool jobScheduled = false;
    int nextJob = 0;

    explicit Impl(wxWebControl* s) : self(s) {}

    // Connects the engine's signals to their handlers (WebControlSignals.cpp).
    void ConnectSignals();

    // --- events (WebLoadTracking.cpp)
    bool Send(wxEventType type, const std::function<void(wxWebEvent&)>& fill = {});
    void SendState(int bits, int freshFailure);
    void SendStatus(const wxString& text);

    // A file whose name is not UTF-8 is shown under a stand-in address (see
    // wxWebControl::LoadFileWithRawName); everything the control reports names the file's own.
    wxString standInUri;
    wxString standInFor;
    // The address the view shows, as the control reports it.
    wxString ViewUri() const;

    // --- load tracking (WebLoadTracking.cpp)
    void BeginRequest(const wxString& uri);
    void OnLoadChanged(WebKitLoadEvent event);
    void FinishLoad();
    bool OnLoadFailed(const char* failingUri, GError* error);
    void OnSubresourceFailed(WebKitWebResource* resource, GError* error);
    // A part of the document that cannot be had, with its failure code.
    void SubresourceFailed(int code);
    // The web-process filter of hot-folder documents refused a load (address, uri, document).
    void OnLoadBlocked(const wxString& address, const wxString& uri, const wxString& document);
    void OnWebProcessTerminated();
    void OnDomContentMessage(WebKitJavascriptResult* result);
    static gboolean StopGuardFired(gpointer data);

    // --- rendering (WebPdfRenderer.cpp)
    void ScheduleJobs();
    void RunJobs();
    void StartJob(const std::shared_ptr<RenderJob>& job);
    void RequeueJob(const std::shared_ptr<RenderJob>& job);
    void RenderJobToPdf(const std::shared_ptr<RenderJob>& job);
    void Rendered(const std::shared_ptr<RenderJob>& job);
    void FailJob(const std::shared_ptr<RenderJob>& job, int code, const wxString& message);
    // Ends a job; result (when given) goes to its done.
    void FinishJob(const std::shared_ptr<RenderJob>& job, const RenderResult* result);
    void FailActiveJob(int code, const wxString& message);

    // --- downloads (WebDownloads.cpp)
    void OnDownloadStarted(WebKitDownload* download);
    gboolean DecideDestination(WebKitDownload* download, const char* suggested);

    // From the page's selection: bit 1 text is selected, bit 2 the focus is editable.
    void UpdateEditState(int bits)
    {
        canCopy = (bits & 1) != 0;
        canCut = canCopy && (bits & 2) != 0;
    }
};
