#include "frame/PrintReport.h"

#include <wx/intl.h>
#include <wx/utils.h>

#include "core/ErrorCodes.h"
#include "core/UserInterface.h"
#include "spooler/CompositeSpooler.h"

PrintReport::PrintReport(UserInterface& ui, Spooler& spooler)
    : ui_(ui), spooler_(dynamic_cast<CompositeSpooler*>(&spooler))
{
    if (spooler_)
        spooler_->AddAcceptedJobListener(this, [this](const CompositeSpooler::AcceptedJob& job) {
            accepted_ = job.path.empty() ? SentText(job.printer, job.id) : SavedText(job.path);
        });
}

PrintReport::~PrintReport()
{
    if (spooler_)
        spooler_->RemoveAcceptedJobListener(this);
}

wxString PrintReport::SentText(const wxString& printer, int jobId)
{
    return wxString::Format(_("Sent to %s as job %d"), printer, jobId);
}

wxString PrintReport::SavedText(const wxString& path)
{
    wxString shown = path;
    const wxString home = wxGetHomeDir();
    if (!home.empty() && home != "/" && path.StartsWith(home + "/"))
        shown = "~" + path.Mid(home.length());
    return wxString::Format(_("Saved %s"), shown);
}

wxString PrintReport::FailedText(int errorCode)
{
    return wxString::Format(_("Not printed: %s"), ErrorText(errorCode != 0 ? errorCode : int(ErrPrintFailed)));
}

// The spooler names the job while the print is handed over, so its text is there by the time the
// outcome comes (prints reach the spooler one at a time, each right before its outcome).
void PrintReport::OnPrintFinished(const PrintOutcome& outcome)
{
    wxString text;
    if (!outcome.ok)
        text = FailedText(outcome.errorCode);
    else if (!accepted_.empty())
        text = accepted_;
    else
        text = wxString::Format(_("Sent as job %d"), outcome.jobId);
    accepted_.clear();
    ui_.SetStatusText(text, 0);
}
