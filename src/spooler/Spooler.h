#pragma once
#include <vector>

#include <wx/string.h>

// Bits of DeviceSettings::fields: which device fields a printer supports.
enum DeviceFieldBits : unsigned {
    DM_PAPERSIZE = 0x2,
    DM_COPIES = 0x100,
    DM_DEFAULTSOURCE = 0x200,
    DM_DUPLEX = 0x1000,
    DM_COLLATE = 0x8000,
};

// Duplex device values.
enum DuplexMode { DMDUP_SIMPLEX = 1, DMDUP_VERTICAL = 2, DMDUP_HORIZONTAL = 3 };

// A printer's default device settings, as the process sees them.
// Paper and tray numbers are 1-based positions in the printer's paper and tray lists.
struct DeviceSettings {
    unsigned fields = 0;
    int paperSize = 0;      // 0: the printer's own default paper
    int duplex = DMDUP_SIMPLEX;
    int copies = 1;
    int defaultSource = 0;  // 0: the printer's own default tray
    int collate = 0;        // 1 collated copies
};

struct PaperInfo {
    wxString name;         // display name ("A4", "US Letter")
    double widthMm = 0;
    double heightMm = 0;
    int number = 0;        // 1-based position
    wxString keyword;      // the IPP media keyword ("iso_a4_210x297mm")
};

struct TrayInfo {
    wxString name;         // display name, at most 24 characters
    int number = 0;        // 1-based position
    wxString keyword;      // the IPP media-source keyword ("tray-2")
};

// What a printer is doing, as the spooler reports it.
enum class PrinterState { Unknown, Idle, Processing, Stopped };

struct PrinterCapabilities {
    std::vector<PaperInfo> papers;
    std::vector<TrayInfo> trays;
    int duplexCapable = -1;   // 1 yes, 0 no, -1 unknown
    int collateCapable = -1;
    int maxCopies = 1;        // largest copy count the printer takes
    PrinterState state = PrinterState::Unknown;
    bool acceptingJobs = true; // false: the queue refuses new jobs
};

enum class QueryResult {
    Ok,
    NoSuchPrinter,   // the printer cannot be opened (unknown name, spooler down)
    Unavailable,     // the printer exists but its attributes cannot be had
};

// Everything a job carries to the spooler.
struct JobTicket {
    wxString printer;       // resolved printer name (never "Default")
    DeviceSettings device;  // paper, tray, two-sided mode, copies, collation
    bool landscape = false; // the PDF's pages are landscape-shaped
    wxString title;         // job name
    wxString documentName;  // the document's own name, for the built-in PDF printer's file name
};

// The built-in printer that writes each job as a PDF file.
constexpr const char* kPdfPrinterName = "Print to PDF";

struct QueuedJob {
    int id = 0;
    bool spooling = false;  // still being received by the spooler
};

// The print spooler: CUPS, plus the built-in "Print to PDF" printer.
// The default printer and each printer's default device settings are the process's own view:
// the spooler's defaults overlaid by what this process set. Nothing outside the process changes.
class Spooler {
public:
    virtual ~Spooler() = default;

    // Whether the print server answers at all (a spooler without one always does).
    virtual bool Reachable() { return true; }

    virtual std::vector<wxString> EnumeratePrinters() = 0;
    // false when there is no default printer.
    virtual bool GetDefaultPrinter(wxString& name) = 0;
    // false when no printer of that name exists.
    virtual bool SetDefaultPrinter(const wxString& name) = 0;
    // The default printer this process chose itself, known without asking the print server;
    // false when it chose none (the server's default printer holds).
    virtual bool ChosenDefaultPrinter(wxString& name) { (void)name; return false; }

    virtual QueryResult GetCapabilities(const wxString& printer, PrinterCapabilities& caps) = 0;
    virtual QueryResult GetDeviceSettings(const wxString& printer, DeviceSettings& settings) = 0;
    virtual bool SetDeviceSettings(const wxString& printer, const DeviceSettings& settings) = 0;

    // The printer's job queue; false when it cannot be had (an unreachable spooler).
    virtual bool GetJobs(const wxString& printer, std::vector<QueuedJob>& jobs) = 0;

    // Hands a finished PDF to the spooler. Returns the job id (> 0), or 0 with an ErrorCode and
    // a reason filled in.
    virtual int Submit(const JobTicket& ticket, const wxString& pdfPath, int& errorCode,
                       wxString& reason) = 0;

    // Where the built-in "Print to PDF" printer writes its files (empty: the working directory).
    // The application sets it after loading the configuration.
    virtual void SetPdfOutputDir(const wxString& dir) { (void)dir; }

    // Our own jobs that have not reached the spooler yet (loading, rendering, stamping, sending).
    void BeginLocalJob() { ++localJobs_; }
    void EndLocalJob() { if (localJobs_ > 0) --localJobs_; }
    bool HasLocalJobs() const { return localJobs_ > 0; }

private:
    int localJobs_ = 0;
};
