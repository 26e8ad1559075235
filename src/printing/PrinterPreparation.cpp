/*
 * Turns the print settings into device values and page measures, and back again. Prepare switches
 * the default printer, matches paper and tray against the catalogue and writes each value through
 * ApplyAlone, which leaves the replaced value in saved_; Restore writes those back. Since saved_
 * holds one preparation only, a Restore belongs between two calls of Prepare. CurrentJobTicket
 * reads the device settings as they stand, so a ticket carries the prepared values only when taken
 * before the Restore.
 */
#include "printing/PrinterPreparation.h"

#include <algorithm>
#include <climits>

#include "config/PrintSetup.h"
#include "config/MediaMatch.h"
#include "config/PrinterCatalogue.h"
#include "spooler/PdfPrinter.h"

namespace {

// The decimal number at the start of a text ("10", " 2.5cm", "-1e1"), 0 when there is none.
double LeadingNumber(const wxString& text)
{
    // The number is cut out by hand because ToCDouble accepts only a text that is a number from
    // end to end. It reads a point as the decimal sign whatever the locale.
    size_t i = 0;
    const size_t n = text.length();
    while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                     text[i] == '\v' || text[i] == '\f'))
        ++i;
    const size_t start = i;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        ++i;
    size_t digits = 0;
    while (i < n && text[i] >= '0' && text[i] <= '9') {
        ++i;
        ++digits;
    }
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && text[i] >= '0' && text[i] <= '9') {
            ++i;
            ++digits;
        }
    }
    // A sign or point without a digit is no number: "-" and "." both give 0.
    if (digits == 0)
        return 0;
    // The exponent counts only if digits follow it. In "1e" or "2em" the end stays before the "e",
    // which gives 1 and 2.
    size_t end = i;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < n && (text[j] == '+' || text[j] == '-'))
            ++j;
        size_t expDigits = 0;
        while (j < n && text[j] >= '0' && text[j] <= '9') {
            ++j;
            ++expDigits;
        }
        if (expDigits > 0)
            end = j;
    }
    wxString number = text.Mid(start, end - start);
    // The rest is brought into one plain form: "+5" becomes "5", "5." becomes "5.0" and "-.5"
    // becomes "-0.5".
    if (number.StartsWith("+"))
        number.Remove(0, 1);
    if (number.EndsWith("."))
        number += "0";
    if (number.StartsWith(".") || number.StartsWith("-."))
        number.Replace(".", "0.", false);
    double value = 0;
    if (!number.ToCDouble(&value))
        return 0;
    return value;
}

// The whole number at the start of a text: blanks, a sign, digits; 0 when there are none.
int LeadingInteger(const wxString& text)
{
    size_t i = 0;
    const size_t n = text.length();
    while (i < n && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    while (i < n && text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + (text[i].GetValue() - '0');
        // Capped after each digit, so the next multiplication cannot overflow: "99999999999" ends
        // as INT_MAX, and its negative still fits an int.
        if (value > INT_MAX)
            value = INT_MAX;
        ++i;
    }
    return int(negative ? -value : value);
}

}  // namespace

// The printer a name stands for ("Default": the process's default printer); false when there is
// none or the name is too long.
bool PrinterPreparation::ResolveName(const wxString& name, wxString& resolved)
{
    if (name == "Default")
        return spooler_.GetDefaultPrinter(resolved) && !resolved.empty();
    // Only the form of the name is checked. Whether such a printer exists shows when its device
    // settings are asked for.
    if (name.empty() || name.length() > kMaxPrinterNameLength)
        return false;
    resolved = name;
    return true;
}

void PrinterPreparation::ApplyAlone(int SavedPrinterState::*field, const wxString& printer, int value)
{
    // All slots but one stay -1, which SetPrinterDefaults skips. The slot goes in with the new
    // value and comes back with the old one: for copies going from 1 to 3 it holds 3, then 1, and
    // saved_.copies becomes 1. After a failure, or when nothing changed, it is -1 and Restore
    // passes over it.
    int paper = -1, duplex = -1, tray = -1, copies = -1, collate = -1;
    int* slots[] = {&paper, &duplex, &tray, &copies, &collate};
    int SavedPrinterState::*fields[] = {&SavedPrinterState::paper, &SavedPrinterState::duplex,
                                        &SavedPrinterState::tray, &SavedPrinterState::copies,
                                        &SavedPrinterState::collate};
    for (int i = 0; i < 5; ++i)
        if (fields[i] == field)
            *slots[i] = value;
    SetPrinterDefaults(paper, duplex, tray, copies, collate, printer);
    for (int i = 0; i < 5; ++i)
        if (fields[i] == field)
            saved_.*field = *slots[i];
}

int DuplexCode(const wxString& duplexSetting)
{
    // The comparison is exact: another spelling or an empty setting falls through to the last
    // case.
    if (duplexSetting == "No")
        return DMDUP_SIMPLEX;
    if (duplexSetting == "Yes, Flip Over")
        return DMDUP_VERTICAL;
    return DMDUP_HORIZONTAL;
}

int PrinterPreparation::SetPrinterDefaults(int& paper, int& duplex, int& tray, int& copies, int& collate,
                       const wxString& printerName)
{
    // Clearing every value tells the caller that there is nothing to restore. That holds even
    // halfway through the loop, since changes go into a local copy until SetDeviceSettings.
    auto failed = [&]() {
        paper = duplex = tray = copies = collate = -1;
        return -1;
    };
    wxString printer;
    if (!ResolveName(printerName, printer))
        return failed();
    Spooler& spooler = spooler_;
    DeviceSettings settings;
    if (spooler.GetDeviceSettings(printer, settings) != QueryResult::Ok)
        return failed();

    struct Field {
        int* value;
        unsigned bit;
        int DeviceSettings::*member;
    };
    const Field fields[] = {
        {&paper, DM_PAPERSIZE, &DeviceSettings::paperSize},
        {&duplex, DM_DUPLEX, &DeviceSettings::duplex},
        {&copies, DM_COPIES, &DeviceSettings::copies},
        {&tray, DM_DEFAULTSOURCE, &DeviceSettings::defaultSource},
        {&collate, DM_COLLATE, &DeviceSettings::collate},
    };
    for (const Field& f : fields) {
        if (*f.value == -1)
            continue;
        // A clear bit means the device does not offer this setting. The whole call then fails,
        // including values already handled.
        if (!(settings.fields & f.bit))
            return failed();
        // Device members are 16 bits wide.
        const int wanted = int(short(*f.value));
        // Compared after narrowing: a wanted 65537 has become 1, so a printer that already holds 1
        // counts as unchanged.
        if (settings.*f.member == wanted) {
            *f.value = -1;
        } else {
            const int previous = settings.*f.member;
            settings.*f.member = wanted;
            *f.value = previous;
        }
    }
    // Written back even when nothing changed, as the device would be.
    if (!spooler.SetDeviceSettings(printer, settings))
        return failed();
    return 1;
}

int PrinterPreparation::MakeDefaultPrinter(const wxString& name)
{
    // An empty name passes this check; Restore hands one over when there was no default printer
    // before.
    if (name.length() > kMaxPrinterNameLength)
        return 0;
    return spooler_.SetDefaultPrinter(name) ? 1 : 0;
}

void PrinterPreparation::AnnounceDevModeChange(const wxString& printerName)
{
    // Other programs keep their own view of the printers on this platform: there is nobody to
    // tell. Resolving and opening the printer is all that is left.
    wxString printer;
    if (!ResolveName(printerName, printer))
        return;
    DeviceSettings settings;
    spooler_.GetDeviceSettings(printer, settings);
}

bool PrinterPreparation::Prepare(PrintSetup& setup, PageSettings& out, PreparationResult* why)
{
    if (why)
        *why = PreparationResult::Prepared;
    // Old values are dropped first, so a preparation that fails early leaves no device value for
    // Restore to write.
    saved_.paper = saved_.duplex = saved_.tray = saved_.copies = saved_.collate = -1;

    wxArrayString paperList;
    wxArrayString trayList;
    trayList.Add("Default");

    // The built-in PDF printer never waits on the print server: the default printer it
    // replaces for the job is the process's own choice, or none (the server's, given back at
    // the restore). Any other printer needs a server that answers; one that does not is told
    // apart from a printer that does not exist.
    wxString chosen;
    // "Default" is judged by the printer the process chose, if it chose one; otherwise the
    // setting's own text is tested.
    const bool chosenKnown = spooler_.ChosenDefaultPrinter(chosen);
    const bool builtIn = PdfPrinter::IsPdfPrinter(setup.SelectedPrinter == "Default" && chosenKnown
                                                      ? chosen
                                                      : setup.SelectedPrinter);
    auto unreachable = [&]() {
        if (why)
            *why = PreparationResult::SpoolerUnreachable;
        return false;
    };
    if (!builtIn && !spooler_.Reachable())
        return unreachable();
    if (builtIn)
        saved_.previousDefault = chosenKnown ? chosen : wxString();
    else
        saved_.previousDefault = catalogue_.DefaultPrinterName();
    // "Default" needs no switch, nor does a printer that already is the default; Restore then
    // leaves the default alone too.
    if (setup.SelectedPrinter != "Default" && setup.SelectedPrinter != saved_.previousDefault) {
        saved_.defaultUnchanged = false;
        MakeDefaultPrinter(setup.SelectedPrinter);
    } else {
        saved_.defaultUnchanged = true;
    }

    // The default printer may already be switched when this fails. saved_ remembers it, so Restore
    // is needed after such a failure as well.
    if (catalogue_.Load(setup.SelectedPrinter, paperList, trayList) == -1) {
        // Asked again because the server may have gone since the first check; its loss would
        // otherwise be reported as a missing printer.
        if (!builtIn && !spooler_.Reachable())
            return unreachable();
        if (why)
            *why = catalogue_.State().infoMissing ? PreparationResult::PrinterInfoMissing
                                           : PreparationResult::NoSuchPrinter;
        return false;
    }
    const CatalogueState& catalogue = catalogue_.State();

    // In mm until the division further down. With no matching paper both stay 0, and
    // PrintPipeline::PaperInches then falls back to the printer's own paper.
    double width = 0, height = 0;
    // A negative margin would push the content off the paper: it counts as none.
    double left = std::max(0.0, LeadingNumber(setup.LeftMargin));
    double right = std::max(0.0, LeadingNumber(setup.RightMargin));
    double top = std::max(0.0, LeadingNumber(setup.TopMargin));
    double bottom = std::max(0.0, LeadingNumber(setup.BottomMargin));
    // Anything but "Portrait" is landscape, the same rule CurrentJobTicket uses.
    const bool landscape = setup.Orientation != "Portrait";

    // The configured paper and tray: the exact texts of the lists, or a name, keyword or size.
    int paper = -1;
    const int paperIndex = MatchPaper(CataloguePaperChoices(catalogue), setup.PaperSize);
    if (paperIndex >= 0 && size_t(paperIndex) < paperList.size()) {
        paper = catalogue.paperNumbers[size_t(paperIndex)];
        width = catalogue.papers[size_t(paperIndex)].widthMm;
        height = catalogue.papers[size_t(paperIndex)].heightMm;
        // Turned here because PrintPipeline reads the orientation from the shape: 210 x 297
        // becomes 297 x 210, wider than high, hence landscape.
        if (landscape)
            std::swap(width, height);
    }

    // Stays -1 for "Default" or an unmatched name, which leaves the printer's tray as it is.
    int tray = -1;
    if (setup.PaperTray != "Default") {
        const int trayIndex = MatchTray(CatalogueTrayChoices(catalogue, trayList), setup.PaperTray);
        if (trayIndex >= 0 && size_t(trayIndex) < catalogue.binNumbers.size())
            tray = catalogue.binNumbers[size_t(trayIndex)];
    }
    // The last value needed from the catalogue; paper and tray numbers were copied above, and
    // nothing reads it once the arrays are released.
    const int collateCapable = catalogue.CollateCapable;
    catalogue_.ReleaseArrays();

    // Without the flag the margins are inches already. With it, "10" becomes about 0.39.
    if (setup.Margins_in_mm) {
        left /= 25.4;
        right /= 25.4;
        top /= 25.4;
        bottom /= 25.4;
    }
    // The paper's size comes from the catalogue in mm whatever the margins' unit, so it is
    // converted in either case.
    width /= 25.4;
    height /= 25.4;

    // From here saved_ holds the values to write; the ApplyAlone calls below turn each into the
    // value to restore.
    saved_.paper = paper;
    saved_.duplex = DuplexCode(setup.Duplex);
    saved_.tray = tray;
    saved_.copies = LeadingInteger(setup.NumCopies);
    // A printer that cannot collate gets -1, so the setting is neither written nor restored.
    saved_.collate = collateCapable == 0 ? -1 : (setup.Collate ? 1 : 0);

    // One call per value: SetPrinterDefaults fails as a whole on a setting the device lacks, and a
    // missing duplex unit would otherwise keep the paper from being set.
    ApplyAlone(&SavedPrinterState::paper, setup.SelectedPrinter, saved_.paper);
    ApplyAlone(&SavedPrinterState::duplex, setup.SelectedPrinter, saved_.duplex);
    ApplyAlone(&SavedPrinterState::tray, setup.SelectedPrinter, saved_.tray);
    ApplyAlone(&SavedPrinterState::copies, setup.SelectedPrinter, saved_.copies);
    if (saved_.collate != -1)
        ApplyAlone(&SavedPrinterState::collate, setup.SelectedPrinter, saved_.collate);

    AnnounceDevModeChange(setup.SelectedPrinter);

    out.width = width;
    out.height = height;
    out.left = left;
    out.right = right;
    out.top = top;
    out.bottom = bottom;
    return true;
}

void PrinterPreparation::Restore(PrintSetup& setup)
{
    int SavedPrinterState::*fields[] = {&SavedPrinterState::paper, &SavedPrinterState::duplex,
                                        &SavedPrinterState::tray, &SavedPrinterState::copies,
                                        &SavedPrinterState::collate};
    // The values go to the printer selected now, so SelectedPrinter must still be the one that was
    // prepared.
    for (auto field : fields) {
        if (saved_.*field == -1)
            continue;
        ApplyAlone(field, setup.SelectedPrinter, saved_.*field);
        // ApplyAlone has just stored the prepared value here as the replaced one. Without this
        // reset a second Restore would write it again.
        saved_.*field = -1;
    }
    if (!saved_.defaultUnchanged) {
        MakeDefaultPrinter(saved_.previousDefault);
        saved_.defaultUnchanged = true;
    }
    AnnounceDevModeChange(setup.SelectedPrinter);
}

JobTicket CurrentJobTicket(const PrintSetup& setup, Spooler& spooler)
{
    JobTicket ticket;
    wxString printer = setup.SelectedPrinter;
    // With no default printer the name is cleared, so the word "Default" does not reach the ticket
    // as a printer name.
    if (printer == "Default" && !spooler.GetDefaultPrinter(printer))
        printer.clear();
    ticket.printer = printer;
    ticket.device.fields = 0;
    if (!printer.empty()) {
        // Queried into a local, so a failed query leaves the ticket with fields at 0, which
        // TicketPaperMm reads as paper not known.
        DeviceSettings settings;
        if (spooler.GetDeviceSettings(printer, settings) == QueryResult::Ok)
            ticket.device = settings;
    }
    ticket.landscape = setup.Orientation != "Portrait";
    return ticket;
}

bool TicketPaperMm(const JobTicket& ticket, Spooler& spooler, double& widthMm, double& heightMm)
{
    const DeviceSettings& dev = ticket.device;
    // paperSize is used as a position counted from 1: with five papers, 1 is the first, 5 the
    // last, and 0 or 6 is refused.
    if (ticket.printer.empty() || !(dev.fields & DM_PAPERSIZE) || dev.paperSize < 1)
        return false;
    PrinterCapabilities caps;
    if (spooler.GetCapabilities(ticket.printer, caps) != QueryResult::Ok ||
        dev.paperSize > int(caps.papers.size()))
        return false;
    const PaperInfo& paper = caps.papers[size_t(dev.paperSize - 1)];
    if (paper.widthMm <= 0 || paper.heightMm <= 0)
        return false;
    // Sorted so that the result says nothing about orientation: 297 x 210 comes out as 210 and
    // 297, and the caller turns it. The outputs are written only on success.
    widthMm = std::min(paper.widthMm, paper.heightMm);
    heightMm = std::max(paper.widthMm, paper.heightMm);
    return true;
}
