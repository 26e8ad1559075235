#pragma once
#include <chrono>
#include <map>
#include <mutex>

#include "spooler/CupsConnection.h"
#include "spooler/Spooler.h"

// The CUPS scheduler as it is: its printers, its default printer, each printer's defaults as the
// server reports them (never changed from here), job queues, and job submission through IPP.
//
// Every request uses a connection of its own with a time-out, so a scheduler that accepts and
// never answers costs a few seconds, not minutes; after such a time-out the same server is not
// asked again for a short while. The server is the one libcups names (CUPS_SERVER, client.conf).
class CupsSpooler : public Spooler, private ConnectionPolicy {
public:
    CupsSpooler();

    bool Reachable() override { return SchedulerReachable(); }
    std::vector<wxString> EnumeratePrinters() override;
    bool GetDefaultPrinter(wxString& name) override;
    // The server's default printer is never changed from here: always false.
    bool SetDefaultPrinter(const wxString& name) override;

    QueryResult GetCapabilities(const wxString& printer, PrinterCapabilities& caps) override;
    QueryResult GetDeviceSettings(const wxString& printer, DeviceSettings& settings) override;
    // The server's printer defaults are never changed from here: always false.
    bool SetDeviceSettings(const wxString& printer, const DeviceSettings& settings) override;

    bool GetJobs(const wxString& printer, std::vector<QueuedJob>& jobs) override;
    int Submit(const JobTicket& ticket, const wxString& pdfPath, int& errorCode,
               wxString& reason) override;

    // Whether the scheduler answers at all (connects and answers one request).
    bool SchedulerReachable();

    // Forgets cached printer answers and remembered time-outs.
    void ForgetCachedAnswers();

    // A name the scheduler could hold: not empty, at most 127 bytes of UTF-8, no blanks, control
    // characters, "/", "\", "?", "#", quotes.
    static bool IsValidQueueName(const wxString& name);

private:
    struct PrinterAnswer {
        QueryResult result = QueryResult::NoSuchPrinter;
        PrinterCapabilities caps;
        DeviceSettings defaults;
        std::chrono::steady_clock::time_point when;
    };

    QueryResult Query(const wxString& printer, PrinterCapabilities& caps, DeviceSettings& defaults);
    QueryResult FetchPrinter(const wxString& printer, PrinterAnswer& answer);

    double TimeoutSeconds() const override;
    bool ServerCoolingDown(const std::string& server) override;
    // Also forgets the cached answers of that server.
    void NoteTimeout(const std::string& server) override;

    double timeoutSeconds_ = 2.5;
    double cacheSeconds_ = 1.0;
    std::mutex mutex_;
    std::map<std::string, PrinterAnswer> answers_;  // key: server + "\n" + printer
    std::map<std::string, std::chrono::steady_clock::time_point> timedOut_;
};
