/*
 * Carries prints and previews through asynchronous steps: NewJob takes a snapshot of settings and
 * ticket, Start makes the folder and asks for the rendering, and Rendered has the PDF stamped. A
 * preview then gets the bytes, while a print goes on to Submit, after its lane's turn when turns
 * are set. The steps share jobs_: callbacks carry a job's number and look it up again, so one that
 * comes after a cancel finds nothing. Except at destruction, a job ends in Finish, which takes it
 * off jobs_ before telling anyone.
 */
#include "printing/PrintPipeline.h"

#include <algorithm>

#include <wx/datetime.h>
#include <wx/filename.h>

#include "config/PrintSetup.h"
#include "core/ErrorCodes.h"
#include "core/FileNameBytes.h"
#include "core/FileNames.h"
#include "core/PrivateFolders.h"
#include "core/TextFile.h"
#include "printing/PageSettings.h"
#include "printing/PrinterPreparation.h"

// One print: everything taken when it was asked for.
struct PrintPipeline::Job {
    int id = 0;
    // The renderer's number for this rendering, needed to cancel it; 0 until Render has returned.
    int renderId = 0;
    JobTicket ticket;
    wxString texts[6];
    wxString dateTime;
    PageSettings page;
    // Empty until the folder has been made, so a non-empty name means there is something to
    // remove.
    wxString folder;
    wxString pdfPath;
    PreviewDone preview;     // set: a preview, which ends here instead of at the spooler
};

PrintPipeline::PrintPipeline(const PrintSetup& setup, DocumentRenderer& renderer,
                             HeaderFooterStamper& stamper, Spooler& spooler)
    : setup_(setup), renderer_(renderer), stamper_(stamper), spooler_(spooler)
{
}

PrintPipeline::~PrintPipeline()
{
    // Emptying jobs_ first means that a callback arriving during the loop finds no job and does
    // nothing.
    std::vector<std::shared_ptr<Job>> jobs;
    jobs.swap(jobs_);
    for (const auto& job : jobs) {
        renderer_.CancelRender(job->renderId);
        if (!job->folder.empty())
            PrivateFolders::Remove(FileNameBytes(job->folder));
        if (!job->preview)
            spooler_.EndLocalJob();
        if (turns_ && !job->preview)
            turns_->Withdraw(lane_);
    }
}

void PrintPipeline::SetPageSettings(const PageSettings& settings)
{
    pageSettings_ = settings;
    hasPageSettings_ = true;
}

void PrintPipeline::AddPrintListener(PrintListener* listener)
{
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void PrintPipeline::RemovePrintListener(PrintListener* listener)
{
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void PrintPipeline::PaperInches(const PageSettings& page, const JobTicket& ticket, double& width,
                                double& height)
{
    width = page.width;
    height = page.height;
    // Both sides must be given; one side alone is dropped in favour of the printer's paper.
    if (width > 0 && height > 0)
        return;
    double wMm = 0, hMm = 0;
    if (!TicketPaperMm(ticket, spooler_, wMm, hMm)) {
        width = height = 0;
        return;
    }
    // TicketPaperMm puts the shorter side first. For 210 x 297 mm this gives 8.27 x 11.69 inches,
    // and a landscape ticket then swaps them to 11.69 x 8.27.
    width = wMm / 25.4;
    height = hMm / 25.4;
    if (ticket.landscape != (width > height))
        std::swap(width, height);
}

std::shared_ptr<PrintPipeline::Job> PrintPipeline::NewJob(const PageSettings& page)
{
    auto job = std::make_shared<Job>();
    // Numbers start at 1 and are not handed out again, so a late callback cannot hit a newer job.
    job->id = ++nextJob_;
    job->page = page;
    job->ticket = CurrentJobTicket(setup_, spooler_);
    GetHeaderFooterTexts(setup_, job->texts[0], job->texts[1], job->texts[2], job->texts[3],
                         job->texts[4], job->texts[5]);
    // Paper given: its shape tells the orientation. None given: the settings' orientation holds.
    if (page.width > 0 && page.height > 0)
        job->ticket.landscape = page.width > page.height;
    job->dateTime = wxDateTime::Now().Format("%x %X");
    return job;
}

void PrintPipeline::PrintPage(bool silent)
{
    (void)silent;  // every print is silent: no dialog is ever shown
    // Without page settings nothing starts, and listeners hear no outcome either.
    if (!hasPageSettings_)
        return;
    const std::shared_ptr<Job> job = NewJob(pageSettings_);
    // Counted before Start, because Start can fail at once and Finish then already calls
    // EndLocalJob.
    spooler_.BeginLocalJob();
    Start(job);
}

void PrintPipeline::Preview(const PageSettings& page, PreviewDone done)
{
    const std::shared_ptr<Job> job = NewJob(page);
    // A set callback is what marks a job as a preview. An empty one is replaced by a function that
    // does nothing, otherwise the job would be submitted as a real print.
    job->preview = done ? std::move(done) : PreviewDone([](const PreviewResult&) {});
    Start(job);
}

void PrintPipeline::Start(const std::shared_ptr<Job>& job)
{
    // Listed before anything can fail: Finish ignores a job that is not in jobs_, and its failure
    // would go unreported.
    jobs_.push_back(job);
    job->folder = MakePrivateFolder(kPrintFolderPrefix);
    if (job->folder.empty()) {
        Fail(job, ErrPdfWrite, "cannot create a private temporary folder for the PDF");
        return;
    }
    job->pdfPath = job->folder + "/document.pdf";

    RenderRequest request;
    request.page = job->page;
    request.landscape = job->ticket.landscape;
    request.pdfPath = job->pdfPath;
    PaperInches(job->page, job->ticket, request.paperWidth, request.paperHeight);
    const int id = job->id;
    const int renderId = renderer_.Render(request, [this, id](const RenderResult& r) { Rendered(id, r); });
    // The local shared pointer keeps the job alive here even if it has already ended and left
    // jobs_.
    job->renderId = renderId;
}

void PrintPipeline::CancelPrinting()
{
    // Works on a copy because Fail erases from jobs_. A print that a listener starts during the
    // loop is not in the copy and goes on.
    const std::vector<std::shared_ptr<Job>> jobs = jobs_;
    for (const auto& job : jobs) {
        renderer_.CancelRender(job->renderId);
        Fail(job, ErrPrintFailed, "printing was cancelled");
    }
}

std::shared_ptr<PrintPipeline::Job> PrintPipeline::Find(int jobId) const
{
    for (const auto& job : jobs_)
        if (job->id == jobId)
            return job;
    return nullptr;
}

void PrintPipeline::Rendered(int jobId, const RenderResult& result)
{
    const std::shared_ptr<Job> job = Find(jobId);
    if (!job)
        return;  // cancelled meanwhile
    if (result.errorCode != 0) {
        Fail(job, result.errorCode, result.message);
        return;
    }
    // Only gaps are filled: a title already in the ticket wins, then the document's title, then
    // its name.
    if (job->ticket.title.empty())
        job->ticket.title = !result.title.empty() ? result.title : result.documentName;
    if (job->ticket.documentName.empty())
        job->ticket.documentName = result.documentName;

    if (!Stamp(job, result))
        return;

    if (job->preview) {
        // The bytes are read into memory before Finish, which removes the folder with the PDF.
        PreviewResult preview;
        preview.ticket = job->ticket;
        if (!ReadFileBytes(job->pdfPath, preview.pdf)) {
            Fail(job, ErrPdfWrite, "cannot read the PDF back");
            return;
        }
        Finish(job, PrintOutcome{}, &preview);
        return;
    }

    if (turns_) {
        // The job may be cancelled while it waits, so only its number is kept and Submit looks it
        // up again.
        turns_->WhenTurn(lane_, [this, jobId] { Submit(jobId); });
        return;
    }
    Submit(jobId);
}

void PrintPipeline::Submit(int jobId)
{
    const std::shared_ptr<Job> job = Find(jobId);
    if (!job)
        return;  // cancelled meanwhile
    int code = 0;
    wxString reason;
    const int spoolerJob = spooler_.Submit(job->ticket, job->pdfPath, code, reason);
    PrintOutcome outcome;
    // Only a positive number means accepted. A refusal without a code gets ErrJobRefused, so a
    // failed outcome does not carry error code 0.
    if (spoolerJob > 0) {
        outcome.ok = true;
        outcome.jobId = spoolerJob;
    } else {
        outcome.errorCode = code ? code : ErrJobRefused;
        outcome.message = reason.empty() ? wxString("the spooler refused the job") : reason;
    }
    Finish(job, outcome);
}

bool PrintPipeline::Stamp(const std::shared_ptr<Job>& job, const RenderResult& result)
{
    // Headers and footers go into the margins after the fact, when the page count is known.
    bool anyText = false;
    for (const wxString& t : job->texts)
        anyText = anyText || !t.empty();
    if (anyText) {
        HeaderFooterValues values;
        // The document's own title, not the ticket's, so a document name standing in for a missing
        // title stays out of the headers.
        values.title = result.title;
        values.url = result.url;
        values.dateTime = job->dateTime;
        HeaderFooterStamper::Margins m;
        // Page margins are in inches and PDF units are 1/72 inch: a margin of 0.5 becomes 36.
        m.left = job->page.left * 72.0;
        m.right = job->page.right * 72.0;
        m.top = job->page.top * 72.0;
        m.bottom = job->page.bottom * 72.0;
        wxString error;
        if (!stamper_.StampPdf(job->pdfPath, job->texts, values, m, error)) {
            Fail(job, ErrPdfWrite, "cannot draw headers and footers: " + error);
            return false;
        }
    } else {
        // Stamping shrinks the fonts in its own pass; without it they are shrunk here. A PDF
        // whose fonts cannot be shrunk still prints as the engine made it.
        wxString ignored;
        stamper_.SubsetFonts(job->pdfPath, ignored);
    }
    return true;
}

void PrintPipeline::Fail(const std::shared_ptr<Job>& job, int code, const wxString& message)
{
    PrintOutcome outcome;
    outcome.errorCode = code;
    outcome.message = message;
    Finish(job, outcome);
}

void PrintPipeline::Finish(const std::shared_ptr<Job>& job, const PrintOutcome& outcome,
                           const PreviewResult* preview)
{
    // The first call for a job wins. A second one, such as a cancel after the outcome, finds
    // nothing and returns, so the outcome is told once.
    auto it = std::find(jobs_.begin(), jobs_.end(), job);
    if (it == jobs_.end())
        return;
    jobs_.erase(it);
    if (!job->folder.empty())
        PrivateFolders::Remove(FileNameBytes(job->folder));
    if (job->preview) {
        // A preview's end is told to its own caller only.
        PreviewResult failed;
        if (!preview) {
            failed.errorCode = outcome.errorCode;
            failed.message = outcome.message;
            failed.ticket = job->ticket;
        }
        job->preview(preview ? *preview : failed);
        return;
    }
    if (turns_)
        turns_->Withdraw(lane_);
    // Done before the listeners are called, so one that asks whether the printer is idle no longer
    // finds this print counted.
    spooler_.EndLocalJob();
    // A listener may remove itself (or another) while it hears of the outcome.
    const std::vector<PrintListener*> listeners = listeners_;
    // Each listener is looked up again before its call, since an earlier one may have removed it.
    // One added during the round waits for the next outcome.
    for (PrintListener* l : listeners)
        if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end())
            l->OnPrintFinished(outcome);
}
