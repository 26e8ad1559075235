// File > Print Preview: the PDF the Print command would send now, in a window of its own, from
// which Print prints. Nothing reaches the spooler before that.
#include <wx/intl.h>

#include "core/ErrorLog.h"
#include "core/LaunchState.h"
#include "frame/MyFrame.h"
#include "frame/PrintPreviewWindow.h"
#include "frame/RunController.h"
#include "printing/PrintJobDriver.h"
#include "printing/PrintPipeline.h"

void MyFrame::OnPrintPreview(wxCommandEvent&)
{
    if (previewPending_ || !run_)
        return;
    previewPending_ = true;
    SetStatusText(_("Preparing the print preview..."), 0);
    run_->PreviewCommand([this](const PreviewResult& result) {
        previewPending_ = false;
        if (closing_)
            return;
        SetStatusText(_("Ready"), 0);
        if (result.errorCode != 0) {
            ErrorLog::Append(result.message, result.errorCode);
            ShowMessage(wxString::Format(_("The print preview cannot be made: %s"), result.message),
                        wxTRANSLATE("Message"));
            return;
        }
        auto* window = new PrintPreviewWindow(
            this, wxString::Format(_("Print Preview - %s"), result.ticket.title), result.pdf,
            [this] {
                if (closing_)
                    return;
                wxCommandEvent print(wxEVT_MENU, ID_PRINT);
                print.SetEventObject(this);
                GetEventHandler()->ProcessEvent(print);
            });
        if (!window->IsOk()) {
            const wxString why = window->Error();
            window->Destroy();
            ShowMessage(wxString::Format(_("The print preview cannot be made: %s"), why), wxTRANSLATE("Message"));
            return;
        }
        window->Show();
        window->Raise();
    });
}

// Only the window previews, like its Print command, and only a document that has loaded.
void MyFrame::OnUpdatePrintPreview(wxUpdateUIEvent& event)
{
    event.Enable(launch_.Mode == RunMode::Browse && ContentLoaded() && !previewPending_);
}
