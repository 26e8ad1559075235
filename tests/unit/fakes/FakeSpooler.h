#pragma once
// A programmable spooler for driver and preparation tests: printers with their capabilities and
// device settings, a default printer, job queues, and every submit recorded.
//
//   FakeSpooler spooler;                       // handed to the code under test
//   auto& p = spooler.AddPrinter("Laser", {{"A4", 210, 297}, {"Letter", 215.9, 279.4}},
//                                {"Tray 1", "Tray 2"}, /*duplex*/ 1, /*collate*/ 1);
//   spooler.SetDefault("Laser");
//   p.jobs.push_back({7, true});               // a job still spooling
//   ... code under test ...
//   EXPECT_EQ(spooler.submits.size(), 1u);

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "spooler/Spooler.h"

class FakeSpooler : public Spooler {
public:
    struct Paper {
        const char* name;
        double widthMm;
        double heightMm;
    };

    struct Printer {
        wxString name;
        PrinterCapabilities caps;
        DeviceSettings settings;              // the printer's default device settings
        QueryResult capsResult = QueryResult::Ok;
        QueryResult settingsResult = QueryResult::Ok;
        bool acceptSettings = true;           // false: SetDeviceSettings fails
        std::vector<QueuedJob> jobs;
        bool jobsOk = true;                   // false: GetJobs fails (unreachable)
    };

    struct Submission {
        JobTicket ticket;
        wxString pdfPath;
    };

    // Every printer, in enumeration order.
    std::vector<Printer> printers;
    // The default printer; empty means there is none.
    wxString defaultPrinter;
    // false: SetDefaultPrinter is refused even for a known name.
    bool acceptDefault = true;

    // Submit: the id of the next accepted job; when submitError is not 0 the submit fails with
    // that code and submitReason.
    int nextJobId = 1;
    int submitError = 0;
    wxString submitReason;
    std::vector<Submission> submits;

    // false: the print server does not answer (Reachable is false; every other call still
    // answers as programmed, so that a test can tell which question was asked at all).
    bool reachable = true;

    // Calls seen.
    int serverCalls = 0;                      // every call but SetPdfOutputDir
    std::vector<wxString> setDefaultCalls;
    std::vector<std::pair<wxString, DeviceSettings>> setDeviceCalls;
    int getJobsCalls = 0;
    int capabilityCalls = 0;
    wxString pdfOutputDir;

    FakeSpooler() = default;
    FakeSpooler(const FakeSpooler&) = delete;
    FakeSpooler& operator=(const FakeSpooler&) = delete;

    // A printer with the given papers and trays (numbered 1.. in order) and abilities. Its device
    // settings support every field the abilities allow and start at paper 1, one-sided, 1 copy.
    Printer& AddPrinter(const wxString& name, std::initializer_list<Paper> papers = {},
                        std::initializer_list<const char*> trays = {}, int duplexCapable = 0,
                        int collateCapable = 0)
    {
        Printer p;
        p.name = name;
        int n = 0;
        for (const Paper& paper : papers) {
            PaperInfo info;
            info.name = wxString::FromUTF8(paper.name);
            info.widthMm = paper.widthMm;
            info.heightMm = paper.heightMm;
            info.number = ++n;
            info.keyword = info.name.Lower();
            p.caps.papers.push_back(info);
        }
        n = 0;
        for (const char* tray : trays) {
            TrayInfo info;
            info.name = wxString::FromUTF8(tray);
            info.number = ++n;
            info.keyword = info.name.Lower();
            p.caps.trays.push_back(info);
        }
        p.caps.duplexCapable = duplexCapable;
        p.caps.collateCapable = collateCapable;
        p.settings.fields = DM_COPIES;
        if (!p.caps.papers.empty()) {
            p.settings.fields |= DM_PAPERSIZE;
            p.settings.paperSize = 1;
        }
        if (!p.caps.trays.empty())
            p.settings.fields |= DM_DEFAULTSOURCE;
        if (duplexCapable == 1)
            p.settings.fields |= DM_DUPLEX;
        if (collateCapable == 1)
            p.settings.fields |= DM_COLLATE;
        printers.push_back(p);
        return printers.back();
    }

    Printer* Find(const wxString& name)
    {
        for (Printer& p : printers)
            if (p.name == name)
                return &p;
        return nullptr;
    }
    // The printer of that name; fails the test run loudly (throws) when there is none.
    Printer& At(const wxString& name)
    {
        Printer* p = Find(name);
        if (!p)
            throw std::string("FakeSpooler: no printer ") + name.utf8_string();
        return *p;
    }
    void SetDefault(const wxString& name) { defaultPrinter = name; }

    // Spooler
    bool Reachable() override
    {
        ++serverCalls;
        return reachable;
    }
    std::vector<wxString> EnumeratePrinters() override
    {
        ++serverCalls;
        std::vector<wxString> names;
        for (const Printer& p : printers)
            names.push_back(p.name);
        return names;
    }
    bool GetDefaultPrinter(wxString& name) override
    {
        ++serverCalls;
        if (defaultPrinter.empty())
            return false;
        name = defaultPrinter;
        return true;
    }
    bool SetDefaultPrinter(const wxString& name) override
    {
        ++serverCalls;
        setDefaultCalls.push_back(name);
        if (!acceptDefault || !Find(name))
            return false;
        defaultPrinter = name;
        return true;
    }
    QueryResult GetCapabilities(const wxString& printer, PrinterCapabilities& caps) override
    {
        ++serverCalls;
        ++capabilityCalls;
        Printer* p = Find(printer);
        if (!p)
            return QueryResult::NoSuchPrinter;
        if (p->capsResult == QueryResult::Ok)
            caps = p->caps;
        return p->capsResult;
    }
    QueryResult GetDeviceSettings(const wxString& printer, DeviceSettings& settings) override
    {
        ++serverCalls;
        Printer* p = Find(printer);
        if (!p)
            return QueryResult::NoSuchPrinter;
        if (p->settingsResult == QueryResult::Ok)
            settings = p->settings;
        return p->settingsResult;
    }
    bool SetDeviceSettings(const wxString& printer, const DeviceSettings& settings) override
    {
        ++serverCalls;
        setDeviceCalls.emplace_back(printer, settings);
        Printer* p = Find(printer);
        if (!p || !p->acceptSettings)
            return false;
        p->settings = settings;
        return true;
    }
    bool GetJobs(const wxString& printer, std::vector<QueuedJob>& jobs) override
    {
        ++serverCalls;
        ++getJobsCalls;
        jobs.clear();
        Printer* p = Find(printer);
        if (!p || !p->jobsOk)
            return false;
        jobs = p->jobs;
        return true;
    }
    int Submit(const JobTicket& ticket, const wxString& pdfPath, int& errorCode,
               wxString& reason) override
    {
        ++serverCalls;
        submits.push_back({ticket, pdfPath});
        if (submitError != 0) {
            errorCode = submitError;
            reason = submitReason;
            return 0;
        }
        errorCode = 0;
        reason.clear();
        return nextJobId++;
    }
    void SetPdfOutputDir(const wxString& dir) override { pdfOutputDir = dir; }

private:
};
