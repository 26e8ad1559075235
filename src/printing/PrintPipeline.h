#pragma once
// The road of one print: the browser renders the document to a PDF in a private folder, the
// stamper draws the headers and footers into its margins, the spooler gets it with the job
// ticket taken when the print started, and every print listener hears the outcome.
//
//   PdfStamper stamper;
//   PrintPipeline printer(setup, *web, stamper, spooler);
//   printer.AddPrintListener(&driver);
//   printer.SetPageSettings(page);
//   printer.PrintPage(true);     // later: driver.OnPrintFinished(outcome)
//
// A print counts as a local job of the spooler (Spooler::BeginLocalJob) from PrintPage until its
// outcome. The PDF's folder is removed once the spooler has the file or the print failed.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/string.h>

#include "core/Browser.h"
#include "printing/DocumentRenderer.h"
#include "printing/HeaderFooterStamper.h"
#include "printing/SubmitTurns.h"
#include "spooler/Spooler.h"

struct PrintSetup;

// The name of every print's private folder under the temporary directory starts with this.
constexpr const char* kPrintFolderPrefix = "vellox-print-";

// What a preview gets: the document exactly as a print started at the same moment would hand it
// to the spooler (rendered, headers and footers stamped, fonts shrunk), or why it could not be
// made.
struct PreviewResult {
    int errorCode = 0;       // ErrorCode; 0 = pdf holds the document
    wxString message;        // reason for the log
    std::string pdf;         // the PDF file's bytes
    JobTicket ticket;        // the ticket the print would carry
};

class PrintPipeline : public PagePrinter {
public:
    using PreviewDone = std::function<void(const PreviewResult&)>;

    // setup is read at each PrintPage (job ticket, header and footer texts). Everything given
    // must outlive the pipeline.
    PrintPipeline(const PrintSetup& setup, DocumentRenderer& renderer, HeaderFooterStamper& stamper,
                  Spooler& spooler);
    // Prints still on their way end here, without an outcome.
    ~PrintPipeline() override;
    PrintPipeline(const PrintPipeline&) = delete;
    PrintPipeline& operator=(const PrintPipeline&) = delete;

    void SetPageSettings(const PageSettings& settings) override;
    void PrintPage(bool silent) override;
    void CancelPrinting() override;
    void AddPrintListener(PrintListener* listener) override;
    void RemovePrintListener(PrintListener* listener) override;

    // Makes the PDF a print started now with these page settings would send, and hands it to
    // done instead of the spooler: nothing is submitted, no local job is counted and no print
    // listener hears of it. done runs once, on the GUI thread (at once when the render cannot
    // start); not at all when the pipeline goes first. CancelPrinting ends a preview too.
    void Preview(const PageSettings& page, PreviewDone done);

    // A pipeline of one of several views printing a list at once: its rendered jobs wait for their
    // turn (as lane `lane`) before they are submitted. Without turns a job is submitted as soon as
    // it is rendered.
    void SetSubmitTurns(SubmitTurns* turns, int lane)
    {
        turns_ = turns;
        lane_ = lane;
    }

    bool HasPageSettings() const { return hasPageSettings_; }
    // Prints started and not finished yet.
    size_t PrintsInFlight() const { return jobs_.size(); }

    // The paper a print is laid out on, in inches and turned as it prints: the page settings'
    // paper, or, when they name none, the paper the ticket's printer keeps; 0 by 0 when neither
    // is known (the renderer then takes its own default paper).
    void PaperInches(const PageSettings& page, const JobTicket& ticket, double& width,
                            double& height);

private:
    struct Job;

    std::shared_ptr<Job> NewJob(const PageSettings& page);
    void Start(const std::shared_ptr<Job>& job);
    // Headers, footers and fonts; false (after failing the job) when the PDF cannot be stamped.
    bool Stamp(const std::shared_ptr<Job>& job, const RenderResult& result);
    void Rendered(int jobId, const RenderResult& result);
    void Submit(int jobId);
    void Fail(const std::shared_ptr<Job>& job, int code, const wxString& message);
    void Finish(const std::shared_ptr<Job>& job, const PrintOutcome& outcome,
                const PreviewResult* preview = nullptr);
    std::shared_ptr<Job> Find(int jobId) const;

    const PrintSetup& setup_;
    DocumentRenderer& renderer_;
    HeaderFooterStamper& stamper_;
    Spooler& spooler_;
    PageSettings pageSettings_;
    bool hasPageSettings_ = false;
    std::vector<std::shared_ptr<Job>> jobs_;
    std::vector<PrintListener*> listeners_;
    int nextJob_ = 0;
    SubmitTurns* turns_ = nullptr;
    int lane_ = 0;
};
