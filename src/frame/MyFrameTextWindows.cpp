// The frame's commands that show a text in a window of its own: View > Show Source, and
// File > Open Error Log File when the desktop has no application for text files.
#include <memory>

#include <wx/intl.h>
#include <wx/mimetype.h>
#include <wx/utils.h>

#include "browser/WebControl.h"
#include "core/ErrorLog.h"
#include "core/FileNames.h"
#include "core/TextFile.h"
#include "frame/MyFrame.h"
#include "frame/TextWindow.h"

namespace {

// The desktop's application for the type, started on the file. Asking the MIME database first
// tells "nothing registered" apart: the launcher alone may report success and then fail.
bool OpenWithDesktopApplication(const wxString& path, const wxString& mimeType)
{
    if (!wxTheMimeTypesManager)
        return false;
    std::unique_ptr<wxFileType> type(wxTheMimeTypesManager->GetFileTypeFromMimeType(mimeType));
    wxString command;
    if (!type || !type->GetOpenCommand(&command, wxFileType::MessageParameters(path, mimeType)) ||
        command.empty())
        return false;
    return wxLaunchDefaultApplication(path);
}

}  // namespace

void MyFrame::SetDocumentOpener(DocumentOpener opener)
{
    documentOpener_ = opener ? std::move(opener) : DocumentOpener(OpenWithDesktopApplication);
}

void MyFrame::OnOpenErrorLog(wxCommandEvent&)
{
    const wxString path = ErrorLog::Path();
    if (!RegularFileExists(path)) {
        ShowMessage(wxTRANSLATE("The Error Log file doesn't exist!"), wxTRANSLATE("Message"));
        return;
    }
    if (documentOpener_(path, "text/plain"))
        return;
    // No application for text files: the log is shown here.
    std::string bytes;
    wxString text;
    if (!ReadFileBytes(path, bytes)) {
        ShowMessage(wxTRANSLATE("The Error Log file cannot be read."), wxTRANSLATE("Message"));
        return;
    }
    if (!DecodeText(bytes, text))
        text = wxString(bytes.data(), wxConvISO8859_1, bytes.size());
    text.Replace("\r\n", "\n");
    TextWindow::Open(this, wxString::Format(_("Error Log - %s"), path), text);
}

// The source opens beside the page: the page, its location and its history stay as they are.
void MyFrame::OnShowSource(wxCommandEvent&)
{
    const wxString shown = shownLocation_.empty() ? wxString(web_->GetCurrentURI()) : shownLocation_;
    const bool started = web_->FetchSource([this, shown](bool ok, const wxString& text) {
        if (closing_)
            return;
        if (!ok) {
            ShowMessage(wxTRANSLATE("The source of this page is not available."), wxTRANSLATE("Message"));
            return;
        }
        TextWindow::Open(this, wxString::Format(_("Source of %s"), shown), text);
    });
    if (!started)
        ShowMessage(wxTRANSLATE("The source of this page is not available."), wxTRANSLATE("Message"));
}
