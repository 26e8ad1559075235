#include "config/PrinterCatalogue.h"

#include "config/PrintSetup.h"
#include "core/ErrorCodes.h"
#include "core/ErrorLog.h"
#include "spooler/Spooler.h"

namespace {

CatalogueState g_catalogue;

// "210.00" right-aligned in seven characters, whatever the locale's decimal separator.
wxString FixedWidth(double value)
{
    wxString text = wxString::FromCDouble(value, 2);
    while (text.length() < 7)
        text.Prepend(" ");
    return text;
}

}  // namespace

const CatalogueState& Catalogue()
{
    return g_catalogue;
}

void ReleaseCatalogueArrays()
{
    g_catalogue.paperNumbers.clear();
    g_catalogue.paperWidths.clear();
    g_catalogue.paperHeights.clear();
    g_catalogue.binNumbers.clear();
}

wxString PaperDescription(double widthMm, double heightMm, const wxString& name)
{
    wxString text = FixedWidth(widthMm) + "x" + FixedWidth(heightMm) + " mm  " + name;
    if (text.length() > 255)
        text.Truncate(255);
    return text;
}

int EnumeratePrinters(wxArrayString& list)
{
    int appended = 0;
    for (const wxString& name : TheSpooler().EnumeratePrinters()) {
        list.Add(name);
        ++appended;
    }
    return appended;
}

wxString DefaultPrinterName()
{
    wxString name;
    if (TheSpooler().GetDefaultPrinter(name) && !name.empty())
        return name;
    ErrorLog::Append(ErrorText(ErrDefaultPrinter), ErrDefaultPrinter);
    return wxString();
}

void ResolvePrinterName(PrintSetup& setup)
{
    if (setup.SelectedPrinter != "Default") {
        setup.ResolvedPrinterName = setup.SelectedPrinter.Left(kMaxPrinterNameLength);
        return;
    }
    wxString name;
    setup.ResolvedPrinterName = TheSpooler().GetDefaultPrinter(name) ? name : wxString();
}

int LoadCatalogue(const wxString& printerName, wxArrayString& paperList, wxArrayString& trayList)
{
    g_catalogue.papers.clear();

    wxString device = printerName;
    if (printerName == "Default") {
        if (!TheSpooler().GetDefaultPrinter(device) || device.empty())
            return -1;
    }
    if (device.empty() || device.length() > kMaxPrinterNameLength)
        return -1;

    ReleaseCatalogueArrays();
    g_catalogue = CatalogueState();
    g_catalogue.deviceName = device;

    PrinterCapabilities caps;
    const QueryResult result = TheSpooler().GetCapabilities(device, caps);
    if (result == QueryResult::NoSuchPrinter)
        return -1;
    if (result != QueryResult::Ok) {
        // What becomes of the run is the caller's decision.
        g_catalogue.infoMissing = true;
        return -1;
    }

    g_catalogue.CollateCapable = caps.collateCapable;
    g_catalogue.DuplexCapable = caps.duplexCapable;

    for (const TrayInfo& tray : caps.trays) {
        trayList.Add(tray.name.Left(kMaxTrayNameLength));
        g_catalogue.binNumbers.push_back(tray.number);
    }

    for (const PaperInfo& paper : caps.papers) {
        CataloguePaper entry;
        entry.name = paper.name;
        entry.widthMm = paper.widthMm;
        entry.heightMm = paper.heightMm;
        entry.number = paper.number;
        g_catalogue.papers.push_back(entry);
        g_catalogue.paperNumbers.push_back(entry.number);
        g_catalogue.paperWidths.push_back(float(entry.widthMm));
        g_catalogue.paperHeights.push_back(float(entry.heightMm));
        paperList.Add(PaperDescription(entry.widthMm, entry.heightMm, entry.name));
    }
    return 0;
}
