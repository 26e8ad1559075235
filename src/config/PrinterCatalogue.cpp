/*
 * Turns the spooler's answers into the printer, paper and tray lists a dialog can show, and into a
 * state record about the printer queried last. Load fills the caller's lists and the state in the
 * same loops, so positions in the one correspond to indexes in the other. Failures come back as
 * results, and infoMissing tells the caller which kind it was.
 */
#include "config/PrinterCatalogue.h"

#include <wx/intl.h>

#include "config/PrintSetup.h"
#include "core/ErrorCodes.h"
#include "core/ErrorLog.h"
#include "spooler/Spooler.h"

namespace {


// "210.00" right-aligned in seven characters, whatever the locale's decimal separator.
wxString FixedWidth(double value)
{
    // FromCDouble writes a decimal point in any locale, so the text stays comparable with a stored
    // PaperSize. 210 becomes " 210.00"; from 10000 on the text is longer than seven characters and
    // is kept whole.
    wxString text = wxString::FromCDouble(value, 2);
    while (text.length() < 7)
        text.Prepend(" ");
    return text;
}

}  // namespace

// The tray keywords are emptied with the bin numbers because both share one index. The paper table
// and the abilities stay.
void PrinterCatalogue::ReleaseArrays()
{
    state_.paperNumbers.clear();
    state_.paperWidths.clear();
    state_.paperHeights.clear();
    state_.binNumbers.clear();
    state_.trayKeywords.clear();
}

wxString PaperDescription(double widthMm, double heightMm, const wxString& name)
{
    wxString text = FixedWidth(widthMm) + "x" + FixedWidth(heightMm) + " mm  " + name;
    if (text.length() > 255)
        text.Truncate(255);
    return text;
}

// The result counts the names added here alone, so a list that already held "Default" ends up one
// longer than the result.
int PrinterCatalogue::EnumeratePrinters(wxArrayString& list)
{
    int appended = 0;
    for (const wxString& name : spooler_.EnumeratePrinters()) {
        list.Add(name);
        ++appended;
    }
    return appended;
}

wxString PrinterCatalogue::DefaultPrinterName()
{
    wxString name;
    // An empty name counts as no default printer even when the spooler reports success.
    if (spooler_.GetDefaultPrinter(name) && !name.empty())
        return name;
    ErrorLog::Append(ErrorText(ErrDefaultPrinter), ErrDefaultPrinter);
    return wxString();
}

void PrinterCatalogue::ResolvePrinterName(PrintSetup& setup)
{
    // SelectedPrinter itself is left as it is, so "Default" is resolved afresh at each call.
    if (setup.SelectedPrinter != "Default") {
        setup.ResolvedPrinterName = setup.SelectedPrinter.Left(kMaxPrinterNameLength);
        return;
    }
    wxString name;
    setup.ResolvedPrinterName = spooler_.GetDefaultPrinter(name) ? name : wxString();
}

int PrinterCatalogue::Load(const wxString& printerName, wxArrayString& paperList, wxArrayString& trayList)
{
    state_.papers.clear();

    wxString device = printerName;
    if (printerName == "Default") {
        if (!spooler_.GetDefaultPrinter(device) || device.empty())
            return -1;
    }
    if (device.empty() || device.length() > kMaxPrinterNameLength)
        return -1;

    ReleaseArrays();
    // The new state sets the abilities back to -1 and infoMissing to false, so a query that fails
    // below leaves nothing of the previous printer.
    state_ = CatalogueState();
    state_.deviceName = device;

    PrinterCapabilities caps;
    const QueryResult result = spooler_.GetCapabilities(device, caps);
    // infoMissing stays false here, which is how a caller tells an unknown printer from one whose
    // query failed.
    if (result == QueryResult::NoSuchPrinter)
        return -1;
    if (result != QueryResult::Ok) {
        // What becomes of the run is the caller's decision.
        state_.infoMissing = true;
        return -1;
    }

    DeviceSettings defaults;
    // A failed settings query does not fail the load. The number becomes 0, which matches no paper
    // because paper numbers start at 1.
    const int defaultPaper = spooler_.GetDeviceSettings(device, defaults) == QueryResult::Ok ? defaults.paperSize : 0;
    state_.CollateCapable = caps.collateCapable;
    state_.DuplexCapable = caps.duplexCapable;
    wxString defaultPrinter;
    state_.isDefault = spooler_.GetDefaultPrinter(defaultPrinter) && defaultPrinter == device;
    state_.stopped = caps.state == PrinterState::Stopped;
    state_.acceptingJobs = caps.acceptingJobs;

    for (const TrayInfo& tray : caps.trays) {
        // One entry goes into the list and into both arrays per tray, which keeps their indexes in
        // step.
        trayList.Add(tray.name.Left(kMaxTrayNameLength));
        state_.binNumbers.push_back(tray.number);
        state_.trayKeywords.push_back(tray.keyword);
    }

    for (const PaperInfo& paper : caps.papers) {
        CataloguePaper entry;
        entry.name = paper.name;
        entry.widthMm = paper.widthMm;
        entry.heightMm = paper.heightMm;
        entry.number = paper.number;
        entry.keyword = paper.keyword;
        state_.papers.push_back(entry);
        state_.paperNumbers.push_back(entry.number);
        state_.paperWidths.push_back(float(entry.widthMm));
        state_.paperHeights.push_back(float(entry.heightMm));
        paperList.Add(PaperDescription(entry.widthMm, entry.heightMm, entry.name));
        // defaultPaper is an index, not a device number: a match on the third paper stores 2.
        if (entry.number == defaultPaper)
            state_.defaultPaper = int(state_.papers.size()) - 1;
    }
    return 0;
}

wxString PrinterStatusLine(const CatalogueState& state)
{
    wxString line;
    const auto add = [&line](const wxString& part) { line += (line.empty() ? "" : ", ") + part; };
    if (state.isDefault)
        add(_("default printer"));
    if (state.stopped)
        add(_("stopped"));
    if (!state.acceptingJobs)
        add(_("rejecting jobs"));
    return line;
}
