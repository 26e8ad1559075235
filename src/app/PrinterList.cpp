/*
 * Lists printers as tab-separated lines by asking the spooler about one printer after another and
 * appending to the caller's strings. Reachability is settled first, since it decides whether a
 * default printer can be asked for and which status is returned at the end. A failed query for one
 * printer shows in its state line and does not change the status.
 */
#include "app/PrinterList.h"

#include "config/PrinterCatalogue.h"
#include "core/ErrorCodes.h"
#include "spooler/Spooler.h"

namespace {

// The order ranks the answers: a stopped printer that also rejects jobs is "rejecting", and an
// unknown state counts as "idle".
const char* StateWord(QueryResult result, const PrinterCapabilities& caps)
{
    if (result != QueryResult::Ok)
        return "unavailable";
    if (!caps.acceptingJobs)
        return "rejecting";
    switch (caps.state) {
    case PrinterState::Idle: return "idle";
    case PrinterState::Processing: return "processing";
    case PrinterState::Stopped: return "stopped";
    case PrinterState::Unknown: break;
    }
    return "idle";
}

// Only 1 means yes; 0 and negative values both print "no".
const char* YesNo(int capable) { return capable == 1 ? "yes" : "no"; }

wxString DefaultMark(bool isDefault) { return isDefault ? "\tdefault\n" : "\n"; }

void Describe(Spooler& spooler, const wxString& name, bool isDefault, wxString& out)
{
    PrinterCapabilities caps;
    const QueryResult result = spooler.GetCapabilities(name, caps);
    DeviceSettings defaults;
    // If either query fails, the marks come from a fresh DeviceSettings and not from what a failed
    // call may have left behind.
    if (result != QueryResult::Ok || spooler.GetDeviceSettings(name, defaults) != QueryResult::Ok)
        defaults = DeviceSettings();

    out += "printer\t" + name + DefaultMark(isDefault);
    out += wxString("state\t") + StateWord(result, caps) + "\n";
    if (result != QueryResult::Ok)
        return;
    out += wxString("two-sided\t") + YesNo(caps.duplexCapable) + "\n";
    out += wxString("collation\t") + YesNo(caps.collateCapable) + "\n";
    for (const PaperInfo& paper : caps.papers)
        out += "paper\t" + PaperDescription(paper.widthMm, paper.heightMm, paper.name) +
               DefaultMark(paper.number == defaults.paperSize);
    // Source 0 is the "Default" entry itself, so it is marked here and not in the loop.
    out += "tray\tDefault" + DefaultMark(defaults.defaultSource == 0);
    for (const TrayInfo& tray : caps.trays)
        out += "tray\t" + tray.name.Left(kMaxTrayNameLength) + DefaultMark(tray.number == defaults.defaultSource);
}

}  // namespace

int ListPrinters(Spooler& spooler, const wxString& only, wxString& out, wxString& errors)
{
    // The built-in printer alone needs no print server.
    const bool pdfOnly = only == kPdfPrinterName;
    const bool reachable = pdfOnly || spooler.Reachable();
    if (!reachable)
        errors += "vellox: the print server cannot be reached (" + ErrorText(ErrSpoolerUnreachable) +
                  "); only the built-in \"" + kPdfPrinterName + "\" printer is listed\n";
    wxString defaultName;
    if (reachable && !pdfOnly && !spooler.GetDefaultPrinter(defaultName))
        defaultName.clear();

    bool found = false;
    for (const wxString& name : pdfOnly ? std::vector<wxString>{only} : spooler.EnumeratePrinters()) {
        if (!only.empty() && name != only)
            continue;
        if (found)
            out += "\n";
        found = true;
        Describe(spooler, name, name == defaultName, out);
    }
    // Tested before the missing name: with the server down, a name that was not found may still
    // exist, so the status is that of the unreachable server.
    if (!reachable)
        return ErrSpoolerUnreachable;
    if (!only.empty() && !found) {
        errors += "vellox: there is no printer named \"" + only + "\" (" + ErrorText(ErrCannotOpenPrinter) + ")\n";
        return ErrCannotOpenPrinter;
    }
    return 0;
}
