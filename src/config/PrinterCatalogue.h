#pragma once
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

struct PrintSetup;

// What the spooler reported for the printer queried last. Every PrinterCatalogue::Load replaces
// it completely. GUI thread only.
struct CataloguePaper {
    wxString name;         // the printer's paper name ("A4")
    double widthMm = 0;
    double heightMm = 0;
    int number = 0;        // the paper's device number (1-based position)
    wxString keyword;      // its IPP keyword ("iso_a4_210x297mm")
};

struct CatalogueState {
    wxString deviceName;         // the printer queried, "Default" already resolved
    int DuplexCapable = -1;      // 1 can print two-sided, 0 cannot, -1 unknown
    int CollateCapable = -1;     // likewise for collated copies
    bool infoMissing = false;    // the printer exists but its information could not be had
    std::vector<CataloguePaper> papers;
    // Copies of the paper table by index, and the tray numbers: binNumbers[k] belongs to the
    // tray name at position k+1 of the tray list (position 0 holds "Default").
    std::vector<int> paperNumbers;
    std::vector<float> paperWidths;
    std::vector<float> paperHeights;
    std::vector<int> binNumbers;
    std::vector<wxString> trayKeywords;  // by the same index as binNumbers ("tray-2")
    int defaultPaper = -1;               // index into papers of the printer's own default paper
    // What the printer is doing, as the spooler reported it with its abilities.
    bool isDefault = false;              // it is the spooler's default printer
    bool stopped = false;                // its queue is stopped (jobs wait)
    bool acceptingJobs = true;           // false: it rejects new jobs
};

class Spooler;

// The printers of the spooler it is given, and the papers, trays and abilities of the printer
// queried last.
class PrinterCatalogue {
public:
    explicit PrinterCatalogue(Spooler& spooler) : spooler_(spooler) {}

    // What the last Load found.
    const CatalogueState& State() const { return state_; }
    // Empties the paper number, width, height and bin number arrays.
    void ReleaseArrays();

    // Appends every printer name (the spooler's printers, then the built-in PDF printer) and
    // returns how many it appended.
    int EnumeratePrinters(wxArrayString& list);

    // The default printer's name, or "" after logging error 18 when there is none.
    wxString DefaultPrinterName();

    // setup.ResolvedPrinterName := SelectedPrinter (at most 255 characters) unless that is
    // "Default", else the default printer's name ("" when there is none).
    void ResolvePrinterName(PrintSetup& setup);

    // Replaces the state by the printer's data ("Default" = the default printer), appends one
    // description per paper ("%7.2fx%7.2f mm  %s" of width, height, name) to paperList and the
    // tray names (at most 24 characters each) to trayList, which the caller fills with "Default"
    // first. Returns 0, or -1 when there is no such printer or its information cannot be had
    // (then State().infoMissing is set). Nothing is logged: the caller reports the failure.
    int Load(const wxString& printerName, wxArrayString& paperList, wxArrayString& trayList);

private:
    Spooler& spooler_;
    CatalogueState state_;
};

// What the printer queried last is doing, for a line under the printer's name: "default
// printer", "stopped", "rejecting jobs" (translated), joined by ", "; empty when none applies.
wxString PrinterStatusLine(const CatalogueState& state);

// The description of one paper as the paper list and PaperSize hold it. Locale-independent.
wxString PaperDescription(double widthMm, double heightMm, const wxString& name);

constexpr size_t kMaxPrinterNameLength = 255;
constexpr size_t kMaxTrayNameLength = 24;
