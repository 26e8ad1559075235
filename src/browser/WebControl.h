#pragma once
// The embedded browser control: a wx window around a WebKitWebView of our own (WebKitGTK 4.1),
// with the operations the frame and the printing drivers use, the events it reports, and the
// render of the shown document to a PDF file that the print pipeline asks for.
//
// Every event is a wxWebEvent carrying the control's id, delivered synchronously on the GUI thread
// through the control's event handler, so it propagates to the parent frame like a command event.

#include <functional>
#include <memory>
#include <string>

#include <wx/event.h>
#include <wx/nativewin.h>

#include "core/Browser.h"
#include "core/DocumentEncoding.h"
#include "printing/DocumentRenderer.h"

typedef struct _WebKitWebView WebKitWebView;

// Bits of wxWebEvent::GetState() for wxEVT_WEB_STATECHANGE.
enum wxWebStateBits {
    wxWEB_STATE_START = 0x01,
    wxWEB_STATE_REDIRECTING = 0x02,
    wxWEB_STATE_TRANSFERRING = 0x04,
    wxWEB_STATE_NEGOTIATING = 0x08,
    wxWEB_STATE_STOP = 0x10,
    wxWEB_STATE_IS_REQUEST = 0x20,
    wxWEB_STATE_IS_DOCUMENT = 0x40,
    wxWEB_STATE_IS_NETWORK = 0x80,
    wxWEB_STATE_IS_WINDOW = 0x100,
};

// Answers to wxEVT_WEB_INITDOWNLOAD.
enum wxWebDownloadAction {
    wxWEB_DOWNLOAD_OPEN = 1,    // save to a temporary file, then open it with the default application
    wxWEB_DOWNLOAD_SAVE = 2,    // ask where to save (the answer when the event is not handled)
    wxWEB_DOWNLOAD_SAVEAS = 3,  // save to the path given with SetDownloadTarget
    wxWEB_DOWNLOAD_CANCEL = 4,
};

// FindText flags.
enum wxWebFindFlags {
    wxWEB_FIND_BACKWARDS = 2,
    wxWEB_FIND_WRAP = 4,
    wxWEB_FIND_ENTIRE_WORD = 8,
    wxWEB_FIND_MATCH_CASE = 16,
    wxWEB_FIND_SEARCH_FRAMES = 32,
};

// Receives the progress of a download; every notification is ignored by default.
class wxWebProgressBase {
public:
    virtual ~wxWebProgressBase() = default;
    virtual void OnStart() {}
    virtual void OnProgressChange(long long current, long long total) {}
    virtual void OnFinish() {}
    virtual void OnError(const wxString& message) {}
};

class wxWebEvent : public wxCommandEvent {
public:
    explicit wxWebEvent(wxEventType type = wxEVT_NULL, int id = 0) : wxCommandEvent(type, id) {}
    wxEvent* Clone() const override { return new wxWebEvent(*this); }

    // Status text, progress message, location, title, suggested download file name.
    wxString GetString() const { return m_string; }
    void SetString(const wxString& s) { m_string = s; }
    // Link under the mouse for a context menu; empty when there is none.
    wxString GetHref() const { return m_href; }
    void SetHref(const wxString& s) { m_href = s; }
    // wxWebStateBits for a state change.
    int GetState() const { return m_state; }
    void SetState(int state) { m_state = state; }
    // MIME type for should-handle-content.
    wxString GetContentType() const { return m_contentType; }
    void SetContentType(const wxString& s) { m_contentType = s; }
    // Should-handle-content answer (initially true); skip the event to leave the engine's decision.
    bool GetShouldHandle() const { return m_shouldHandle; }
    void SetShouldHandle(bool b) { m_shouldHandle = b; }
    // Download answer (wxWebDownloadAction), target path and progress listener (taken over).
    int GetDownloadAction() const { return m_downloadAction; }
    void SetDownloadAction(int action) { m_downloadAction = action; }
    wxString GetDownloadTarget() const { return m_downloadTarget; }
    void SetDownloadTarget(const wxString& path) { m_downloadTarget = path; }
    wxWebProgressBase* GetDownloadListener() const { return m_downloadListener.get(); }
    void SetDownloadListener(wxWebProgressBase* listener) { m_downloadListener.reset(listener); }
    std::shared_ptr<wxWebProgressBase> TakeDownloadListener() { return std::move(m_downloadListener); }

private:
    wxString m_string, m_href, m_contentType, m_downloadTarget;
    int m_state = 0;
    bool m_shouldHandle = true;
    int m_downloadAction = wxWEB_DOWNLOAD_SAVE;
    std::shared_ptr<wxWebProgressBase> m_downloadListener;
};

wxDECLARE_EVENT(wxEVT_WEB_STATUSTEXT, wxWebEvent);         // link status text
wxDECLARE_EVENT(wxEVT_WEB_STATUSCHANGE, wxWebEvent);       // progress message
wxDECLARE_EVENT(wxEVT_WEB_STATECHANGE, wxWebEvent);        // load state bits
wxDECLARE_EVENT(wxEVT_WEB_LOCATIONCHANGE, wxWebEvent);     // new URI
wxDECLARE_EVENT(wxEVT_WEB_TITLECHANGE, wxWebEvent);        // title
wxDECLARE_EVENT(wxEVT_WEB_SHOWCONTEXTMENU, wxWebEvent);    // href under the mouse
wxDECLARE_EVENT(wxEVT_WEB_INITDOWNLOAD, wxWebEvent);       // suggested name; answer action/target
wxDECLARE_EVENT(wxEVT_WEB_SHOULDHANDLECONTENT, wxWebEvent);// content type; answer should-handle
wxDECLARE_EVENT(wxEVT_WEB_DOMCONTENTLOADED, wxWebEvent);   // the document's DOM content has loaded
wxDECLARE_EVENT(wxEVT_WEB_PRINTREQUESTED, wxWebEvent);     // the page asked to be printed (window.print())

typedef void (wxEvtHandler::*wxWebEventFunction)(wxWebEvent&);
#define wxWebEventHandler(func) wxEVENT_HANDLER_CAST(wxWebEventFunction, func)

#define EVT_WEB_STATUSTEXT(id, fn) wx__DECLARE_EVT1(wxEVT_WEB_STATUSTEXT, id, wxWebEventHandler(fn))
#define EVT_WEB_STATUSCHANGE(id, fn) wx__DECLARE_EVT1(wxEVT_WEB_STATUSCHANGE, id, wxWebEventHandler(fn))
#define EVT_WEB_STATECHANGE(id, fn) wx__DECLARE_EVT1(wxEVT_WEB_STATECHANGE, id, wxWebEventHandler(fn))
#define EVT_WEB_LOCATIONCHANGE(id, fn) wx__DECLARE_EVT1(wxEVT_WEB_LOCATIONCHANGE, id, wxWebEventHandler(fn))
#define EVT_WEB_TITLECHANGE(id, fn) wx__DECLARE_EVT1(wxEVT_WEB_TITLECHANGE, id, wxWebEventHandler(fn))
#define EVT_WEB_SHOWCONTEXTMENU(id, fn) wx__DECLARE_EVT1(wxEVT_WEB_SHOWCONTEXTMENU, id, wxWebEventHandler(fn))
#define EVT_WEB_INITDOWNLOAD(id, fn) wx__DECLARE_EVT1(wxEVT_WEB_INITDOWNLOAD, id, wxWebEventHandler(fn))
#define EVT_WEB_SHOULDHANDLECONTENT(id, fn) \
    wx__DECLARE_EVT1(wxEVT_WEB_SHOULDHANDLECONTENT, id, wxWebEventHandler(fn))
#define EVT_WEB_DOMCONTENTLOADED(id, fn) \
    wx__DECLARE_EVT1(wxEVT_WEB_DOMCONTENTLOADED, id, wxWebEventHandler(fn))

class wxWebControl : public wxNativeWindow, public Browser, public DocumentRenderer {
public:
    // Creates the view and starts on "about:blank". When the engine cannot start, the control is
    // an inert window: every operation returns false or does nothing.
    wxWebControl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize);
    ~wxWebControl() override;

    bool IsOk() const { return m_view != nullptr; }

    // Called at every load state change, before its event is sent, with the code of a failure
    // reported with this change (0 when none); LastErrorCode already holds that code. Whoever
    // runs the run decides what a failure does to it.
    using LoadStateListener = std::function<void(int freshFailure)>;
    void SetLoadStateListener(LoadStateListener listener) { m_loadStateListener = std::move(listener); }
    // A control printing one of several documents at once reports its failures only through its
    // events and LastLoadFailureCode; LastErrorCode stays the run's.
    void SetRecordsLastError(bool records) { m_recordsLastError = records; }
    // Refused downloads are cancelled at once: no wxEVT_WEB_INITDOWNLOAD, no dialog. For runs
    // nobody watches, whose questions nobody could answer.
    void SetDownloadsRefused(bool refused);
    bool DownloadsRefused() const;
    // Asked at each failed image, style sheet, script or frame of a document: true leaves the
    // part out instead of failing the document (IgnoreResourceErrors). Unset: every such failure
    // counts.
    void SetResourceErrorsIgnored(std::function<bool()> ignored) { m_resourceErrorsIgnored = std::move(ignored); }

    // Navigation. LoadUri takes an absolute or relative path or a URI, returns at once; every
    // load ends with a state change carrying wxWEB_STATE_STOP (finished or failed).
    void LoadUri(const wxString& uri) override;
    // As LoadUri, for a document that is to be printed: a local plain-text file is then shown
    // as the engine prints a text file, at a fraction of its cost (see core/PlainTextLayout.h):
    // unwrapped, its long lines broken for the width of the page last printed, and again for
    // each render's page when that differs. Its address stays the file's URI.
    void LoadUriForPrint(const wxString& uri) override;
    // Loads a local file as HTML whatever its name (our own pages are written to "*.tmp" files,
    // which the engine would otherwise sniff, and an XHTML page with its XML declaration after
    // the DOCTYPE would then be refused by the XML parser). Its location is the file's URI.
    void LoadHtmlFile(const wxString& path);
    bool GoBack();
    bool GoForward();
    bool CanGoBack() const;
    bool CanGoForward() const;
    bool Reload();
    // Ends all loading, also of a page whose scripts no longer answer.
    void StopLoading() override;
    void EndEngineProcess() override;
    bool IsLoading() const;
    // How the last load ended (valid at its wxWEB_STATE_STOP state change): true when it failed or
    // was stopped; the failure's ErrorCode, 0 for a stopped load.
    bool LastLoadFailed() const;
    int LastLoadFailureCode() const;
    // The code of the first image, style sheet, script or frame of the last document that failed
    // or was blocked, unless failed parts are left out; 0 when every part loaded.
    int LastLoadPartFailureCode() const;
    wxString GetCurrentURI() const;

    // Editing on the page selection; CanCutCopy... answer from the last selection change.
    void Cut();
    void Copy();
    void CopyLink();
    void Paste();
    void SelectAll();
    bool CanCut() const;
    bool CanCopy() const;
    bool CanCopyLink() const;
    bool CanPaste() const;

    // Searches for text (wxWebFindFlags); returns false for an empty text or no engine.
    bool FindText(const wxString& text, int flags = wxWEB_FIND_WRAP | wxWEB_FIND_SEARCH_FRAMES);

    // Text-only zoom factor (1.0 = normal).
    float GetTextZoom() const;
    void SetTextZoom(float factor);

    // The current document's source as it came (its bytes decoded by the charset its response
    // or its own declaration gives). done runs once, later, with (true, text), or with false when
    // the engine has no data for it; it never runs once the control is gone. The document shown
    // stays as it is. Returns false (and never calls done) when there is no document.
    using SourceDone = std::function<void(bool ok, const wxString& text)>;
    bool FetchSource(SourceDone done);

    // The two preferences the frame sets: "network.cookie.cookieBehavior" (2 = refuse cookies)
    // and "privacy.popups.policy" (2 = block pop-ups). Returns false for any other name.
    bool SetIntPreference(const wxString& name, int value);

    // Runs a script in the page; done gets (ok, result as text). Scripts run in call order.
    void RunScript(const wxString& script, std::function<void(bool, const wxString&)> done = {});

    // Browser interface.
    void ReplaceTitleWithFileName(const wxString& fileName) override;
    bool SetHotFolderFilter(const std::vector<wxString>& folders) override;

    // DocumentRenderer: renders the shown document to the request's PDF, at 1 CSS px = 1/96 inch,
    // without headers and footers, once the current load has finished. Renders run one at a time
    // in call order; a control whose engine did not start fails each one at once.
    int Render(const RenderRequest& request, Done done) override;
    void CancelRender(int id) override;

    struct Impl;

private:
    // Loads a readable local file: by its name as HTML or XHTML (from its bytes, with the file's
    // URI as its address, so relative parts resolve beside it), else as the engine types it.
    void LoadLocalFile(const wxString& target, const wxString& path, const std::string& bytes, bool forPrint);
    void LoadTarget(const wxString& uri, bool forPrint);
    // A local text file laid out for print; false when its character set is not one it decodes.
    bool LoadPlainTextFile(const wxString& target, const std::string& bytes);
    // A local file whose name is not UTF-8, by its bytes, under the stand-in address.
    void LoadFileWithRawName(const wxString& address, const std::string& bytes, LocalSyntax syntax);

    WebKitWebView* m_view = nullptr;
    LoadStateListener m_loadStateListener;
    std::function<bool()> m_resourceErrorsIgnored;
    bool m_recordsLastError = true;
    std::unique_ptr<Impl> m_impl;

    friend struct Impl;
};
