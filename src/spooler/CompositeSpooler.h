#pragma once
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "spooler/PdfPrinter.h"
#include "spooler/Spooler.h"

// The spooler the program uses: the print server's printers followed by the built-in PDF
// printer, with the process's own view of the default printer and of each printer's default
// device settings. That view starts as the server's defaults; SetDefaultPrinter and
// SetDeviceSettings change it for this process only, so nothing outside the process (the user's
// default printer, lpoptions, the server's printer defaults) is ever changed.
class CompositeSpooler : public Spooler {
public:
    // server: the print server's side (a CupsSpooler in the program; any Spooler in tests).
    explicit CompositeSpooler(std::unique_ptr<Spooler> server);

    bool Reachable() override { return server_->Reachable(); }
    std::vector<wxString> EnumeratePrinters() override;
    bool GetDefaultPrinter(wxString& name) override;
    // An empty name gives the choice back to the server's default printer (true).
    bool SetDefaultPrinter(const wxString& name) override;
    bool ChosenDefaultPrinter(wxString& name) override
    {
        if (defaultChosen_)
            name = chosenDefault_;
        return defaultChosen_;
    }

    QueryResult GetCapabilities(const wxString& printer, PrinterCapabilities& caps) override;
    QueryResult GetDeviceSettings(const wxString& printer, DeviceSettings& settings) override;
    // Refused (false) for an unknown printer, a field the printer does not have, or a value out
    // of its range (paper or tray number, duplex mode, copy count, collation).
    bool SetDeviceSettings(const wxString& printer, const DeviceSettings& settings) override;

    bool GetJobs(const wxString& printer, std::vector<QueuedJob>& jobs) override;
    int Submit(const JobTicket& ticket, const wxString& pdfPath, int& errorCode,
               wxString& reason) override;

    void SetPdfOutputDir(const wxString& dir) override { pdf_.SetPdfOutputDir(dir); }
    Spooler& Server() { return *server_; }

    // Called for each job a printer accepted, with the job's line for a caller: "request id is
    // QUEUE-ID" for a print queue, the written file's full path for the built-in PDF printer.
    void SetAcceptedJobListener(std::function<void(const wxString& line)> listener)
    {
        acceptedJobListener_ = std::move(listener);
    }

    // A job a printer accepted: the printer's name and the spooler's job id; for the built-in
    // PDF printer the written file's full path.
    struct AcceptedJob {
        wxString printer;
        int id = 0;
        wxString path;
    };
    // Further listeners for accepted jobs, each under its owner's key (a window showing where
    // each job went, say); they hear of every job after the line listener.
    void AddAcceptedJobListener(const void* owner, std::function<void(const AcceptedJob&)> listener);
    void RemoveAcceptedJobListener(const void* owner);

    // Called right before a job goes to a printer (a job run for a resident engine's caller asks
    // the caller's go-ahead there).
    void SetBeforeSubmit(std::function<void()> beforeSubmit) { beforeSubmit_ = std::move(beforeSubmit); }

    // Forgets the process's own choices (default printer and device settings).
    void ResetProcessView();

private:
    Spooler& For(const wxString& printer);

    struct Overlay {
        unsigned mask = 0;  // DeviceFieldBits set by this process
        DeviceSettings values;
    };

    std::unique_ptr<Spooler> server_;
    PdfPrinter pdf_;
    std::function<void()> beforeSubmit_;
    bool defaultChosen_ = false;
    wxString chosenDefault_;
    std::map<wxString, Overlay> overlays_;
    std::function<void(const wxString&)> acceptedJobListener_;
    std::vector<std::pair<const void*, std::function<void(const AcceptedJob&)>>> acceptedJobListeners_;
};

// The system spooler: CUPS plus the built-in PDF printer.
std::unique_ptr<Spooler> CreateSystemSpooler();
