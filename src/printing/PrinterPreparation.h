#pragma once
#include <wx/string.h>

#include "core/Browser.h"
#include "spooler/Spooler.h"

struct PrintSetup;

class PrinterCatalogue;

// What the last preparation changed, to be undone by the restore.
struct SavedPrinterState {
    int paper = -1;      // value to write, then the value to restore; -1 nothing
    int duplex = -1;
    int tray = -1;
    int copies = -1;
    int collate = -1;
    bool defaultUnchanged = true;   // the preparation did not change the default printer
    wxString previousDefault;       // the default printer found by the preparation ("" none)
};

// Why Prepare failed.
enum class PreparationResult {
    Prepared,
    NoSuchPrinter,       // the printer's catalogue cannot be loaded: no such printer
    PrinterInfoMissing,  // the printer exists but its information cannot be had
    SpoolerUnreachable,  // the print server does not answer
};

// Prepares the configured printer before a print and restores it afterwards, through the
// spooler's view of the printers (the process's own; nothing outside the process changes).
class PrinterPreparation {
public:
    PrinterPreparation(Spooler& spooler, PrinterCatalogue& catalogue)
        : spooler_(spooler), catalogue_(catalogue) {}

    // What the last preparation changed (all -1 and defaultUnchanged at first).
    const SavedPrinterState& Saved() const { return saved_; }

    // Makes the configured printer the process's default printer, writes paper, duplex mode,
    // tray, copies and collation into its device settings and computes the page size and
    // margins in inches. False when the printer's catalogue cannot be loaded (why, when given,
    // says the reason); `out` is then left alone.
    bool Prepare(PrintSetup& setup, PageSettings& out, PreparationResult* why = nullptr);

    // Undoes what the last preparation changed; a second restore changes nothing.
    void Restore(PrintSetup& setup);

    // Writes the values that are not -1 (device numbers) into the printer's device settings, in
    // the order paper, duplex, copies, tray, collate. Returns 1 when the settings were written
    // back, -1 otherwise. On return an applied value holds the value it replaced, or -1 when the
    // printer already had it; after -1 every value is -1.
    int SetPrinterDefaults(int& paper, int& duplex, int& tray, int& copies, int& collate,
                           const wxString& printerName);

    // Makes the named printer the process's default printer: 1, or 0 when there is no such
    // printer.
    int MakeDefaultPrinter(const wxString& name);

    // Resolves the name and opens the printer; nothing is broadcast on this platform.
    void AnnounceDevModeChange(const wxString& printerName);

private:
    bool ResolveName(const wxString& name, wxString& resolved);
    void ApplyAlone(int SavedPrinterState::*field, const wxString& printer, int value);

    Spooler& spooler_;
    PrinterCatalogue& catalogue_;
    SavedPrinterState saved_;
};

// The duplex device value of a Duplex setting: "No" 1, "Yes, Flip Over" 2, anything else 3.
int DuplexCode(const wxString& duplexSetting);

// The job ticket of a print started now: SelectedPrinter ("Default" resolved through the
// spooler's view) with that printer's current device settings, landscape from Orientation.
JobTicket CurrentJobTicket(const PrintSetup& setup, Spooler& spooler);
// The paper the ticket's printer will print on (the one its device settings name), in mm with
// the shorter side first; false when the printer or its paper is not known.
bool TicketPaperMm(const JobTicket& ticket, Spooler& spooler, double& widthMm, double& heightMm);
