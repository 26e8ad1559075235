// Downloads of wxWebControl: a document the engine does not show becomes a download; the
// wxEVT_WEB_INITDOWNLOAD handler decides where it goes (or a save dialog asks, when nobody
// handles the event), unless the control refuses downloads.
#include "browser/WebControlImpl.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include "core/FileNames.h"
#include "printing/PrintPipeline.h"

using namespace webcontrol;

namespace {

// One accepted download: where it goes and who hears of its progress.
struct DownloadTrack {
    // Null when nobody asked to follow the download, so the callbacks test it before each call.
    // The shared pointer keeps the listener alive as long as this record.
    std::shared_ptr<wxWebProgressBase> listener;
    wxString path;
    bool open = false;   // opened with the default application once it has finished
    // WebKit emits "finished" after "failed" too; this flag keeps a failed download from being
    // reported as finished or opened.
    bool failed = false;
};

gboolean decide_destination_cb(WebKitDownload* download, gchar* suggested, gpointer impl)
{
    return static_cast<wxWebControl::Impl*>(impl)->DecideDestination(download, suggested);
}

void download_received_data_cb(WebKitDownload* download, guint64, gpointer data)
{
    auto* t = static_cast<DownloadTrack*>(data);
    if (!t->listener)
        return;
    WebKitURIResponse* r = webkit_download_get_response(download);
    // The total is -1 while there is no response to read a length from.
    t->listener->OnProgressChange((long long)webkit_download_get_received_data_length(download),
                                  r ? (long long)webkit_uri_response_get_content_length(r) : -1);
}

void download_failed_cb(WebKitDownload*, GError* error, gpointer data)
{
    auto* t = static_cast<DownloadTrack*>(data);
    t->failed = true;
    if (t->listener)
        t->listener->OnError(error ? FromUtf8(error->message) : wxString());
}

void download_finished_cb(WebKitDownload*, gpointer data)
{
    auto* t = static_cast<DownloadTrack*>(data);
    if (t->failed)
        return;
    if (t->listener)
        t->listener->OnFinish();
    if (t->open)
        wxLaunchDefaultApplication(t->path);
}

// Runs when the closure of the "finished" handler is destroyed. The other two handlers borrow the
// same record, so only one connection may carry this notifier, or the record would be deleted
// twice.
void download_track_free(gpointer data, GClosure*)
{
    delete static_cast<DownloadTrack*>(data);
}

}  // namespace

void wxWebControl::SetDownloadsRefused(bool refused)
{
    // Read when a destination is decided, so a download already under way goes on.
    m_impl->downloadsRefused = refused;
}

bool wxWebControl::DownloadsRefused() const
{
    return m_impl->downloadsRefused;
}

void wxWebControl::Impl::OnDownloadStarted(WebKitDownload* download)
{
    // A download that belongs to another view gets no handler from this control.
    if (webkit_download_get_web_view(download) != view)
        return;
    g_signal_connect(download, "decide-destination", G_CALLBACK(decide_destination_cb), this);
}

gboolean wxWebControl::Impl::DecideDestination(WebKitDownload* download, const char* suggested)
{
    if (downloadsRefused) {
        webkit_download_cancel(download);
        return TRUE;
    }
    wxWebEvent ev(wxEVT_WEB_INITDOWNLOAD, self->GetId());
    ev.SetEventObject(self);
    ev.SetString(FromUtf8(suggested));
    const bool handled = self->GetEventHandler()->ProcessEvent(ev);
    int action = handled ? ev.GetDownloadAction() : int(wxWEB_DOWNLOAD_SAVE);
    wxString target = ev.GetDownloadTarget();
    std::shared_ptr<wxWebProgressBase> listener = ev.TakeDownloadListener();
    // SAVE does not outlast this block: the dialog turns it into SAVEAS with the chosen path, or
    // into CANCEL.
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
        const wxString folder = MakePrivateFolder(kPrintFolderPrefix);
        // Only the last part of the suggestion is kept, so "docs/a.pdf" becomes "a.pdf" and the
        // file lands directly in the new folder. This replaces a target set by the handler.
        wxString name = wxFileName(FromUtf8(suggested)).GetFullName();
        if (folder.empty() || name.empty()) {
            action = wxWEB_DOWNLOAD_CANCEL;
        } else {
            target = JoinPath(folder, name);
            open = true;
        }
    }
    // An action value not known here also ends as a cancel. The progress handlers are not
    // connected yet, so the listener hears nothing of it.
    if (action != wxWEB_DOWNLOAD_SAVEAS && action != wxWEB_DOWNLOAD_OPEN) {
        webkit_download_cancel(download);
        return TRUE;
    }
    // Reached when a handler chose SAVEAS without naming a target.
    if (target.empty()) {
        webkit_download_cancel(download);
        return TRUE;
    }
    // Without this WebKit fails the download when the file exists; the save dialog has already
    // asked about replacing it.
    webkit_download_set_allow_overwrite(download, TRUE);
    webkit_download_set_destination(download, target.utf8_str());
    auto* track = new DownloadTrack{listener, target, open};
    // Called before the handlers are connected, so the start precedes any progress, error or
    // finish.
    if (listener)
        listener->OnStart();
    g_signal_connect(download, "received-data", G_CALLBACK(download_received_data_cb), track);
    g_signal_connect(download, "failed", G_CALLBACK(download_failed_cb), track);
    g_signal_connect_data(download, "finished", G_CALLBACK(download_finished_cb), track,
                          download_track_free, GConnectFlags(0));
    return TRUE;
}
