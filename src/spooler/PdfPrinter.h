#pragma once
#include "spooler/Spooler.h"

// The built-in printer "Print to PDF": each job becomes a new PDF file in the output folder,
// named after the document ("report.html" gives "report.pdf", then "report (2).pdf", ...), never
// replacing a file that exists. Common papers, one tray, one-sided, one copy, no collation.
class PdfPrinter : public Spooler {
public:
    static bool IsPdfPrinter(const wxString& name) { return name == kPdfPrinterName; }

    std::vector<wxString> EnumeratePrinters() override;
    bool GetDefaultPrinter(wxString& name) override;   // never the default by itself: false
    bool SetDefaultPrinter(const wxString& name) override;

    QueryResult GetCapabilities(const wxString& printer, PrinterCapabilities& caps) override;
    QueryResult GetDeviceSettings(const wxString& printer, DeviceSettings& settings) override;
    bool SetDeviceSettings(const wxString& printer, const DeviceSettings& settings) override;

    bool GetJobs(const wxString& printer, std::vector<QueuedJob>& jobs) override;
    int Submit(const JobTicket& ticket, const wxString& pdfPath, int& errorCode,
               wxString& reason) override;

    void SetPdfOutputDir(const wxString& dir) override { outputDir_ = dir; }

    // The file name a job gets before numbering: the document's last path component without
    // its extension, else the title, else "document"; unsafe characters replaced, ".pdf" added.
    static wxString BaseFileName(const JobTicket& ticket);
    // The path of the file written by the last successful Submit.
    const wxString& LastWrittenPath() const { return lastWritten_; }

private:
    wxString outputDir_;
    wxString lastWritten_;
    int nextJobId_ = 1;
};
