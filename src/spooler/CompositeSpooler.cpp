/*
 * Presents the PDF printer and the printers of a server as one spooler, choosing the backend by
 * printer name on each call. Over the backends it keeps a chosen default printer and changed
 * settings per printer; these live only in this object, are not passed on to the backend as new
 * defaults, and are forgotten by ResetProcessView. Submitting resolves the default printer, hands
 * the job to its backend and then tells the listeners about an accepted job.
 */
#include "spooler/CompositeSpooler.h"

#include <algorithm>

#include <wx/utils.h>

#include "core/ErrorCodes.h"
#include "spooler/CupsSpooler.h"

namespace {

bool Has(unsigned fields, unsigned bit)
{
    return (fields & bit) != 0;
}

}  // namespace

CompositeSpooler::CompositeSpooler(std::unique_ptr<Spooler> server) : server_(std::move(server)) {}

// A name recognised as the PDF printer never reaches the server, even if a queue there is called
// the same. Every other name goes to the server, known or not.
Spooler& CompositeSpooler::For(const wxString& printer)
{
    if (PdfPrinter::IsPdfPrinter(printer))
        return pdf_;
    return *server_;
}

std::vector<wxString> CompositeSpooler::EnumeratePrinters()
{
    std::vector<wxString> names = server_->EnumeratePrinters();
    names.push_back(kPdfPrinterName);
    return names;
}

bool CompositeSpooler::GetDefaultPrinter(wxString& name)
{
    // A choice made here wins over the server's own default.
    if (defaultChosen_) {
        name = chosenDefault_;
        return true;
    }
    return server_->GetDefaultPrinter(name);
}

bool CompositeSpooler::SetDefaultPrinter(const wxString& name)
{
    // An empty name drops the choice, so the server's default shows again.
    if (name.empty()) {
        defaultChosen_ = false;
        chosenDefault_.clear();
        return true;
    }
    PrinterCapabilities caps;
    // Only a printer reported as missing is refused; with any other query result the name is
    // accepted.
    if (For(name).GetCapabilities(name, caps) == QueryResult::NoSuchPrinter)
        return false;
    defaultChosen_ = true;
    chosenDefault_ = name;
    return true;
}

QueryResult CompositeSpooler::GetCapabilities(const wxString& printer, PrinterCapabilities& caps)
{
    return For(printer).GetCapabilities(printer, caps);
}

// Reads the backend's settings afresh and replaces just the fields marked in the overlay's mask,
// so later changes to the other fields still come through. The caller's settings are written only
// on success.
QueryResult CompositeSpooler::GetDeviceSettings(const wxString& printer, DeviceSettings& settings)
{
    DeviceSettings base;
    const QueryResult result = For(printer).GetDeviceSettings(printer, base);
    if (result != QueryResult::Ok)
        return result;
    auto it = overlays_.find(printer);
    if (it != overlays_.end()) {
        const Overlay& o = it->second;
        if (Has(o.mask, DM_PAPERSIZE)) base.paperSize = o.values.paperSize;
        if (Has(o.mask, DM_DUPLEX)) base.duplex = o.values.duplex;
        if (Has(o.mask, DM_COPIES)) base.copies = o.values.copies;
        if (Has(o.mask, DM_DEFAULTSOURCE)) base.defaultSource = o.values.defaultSource;
        if (Has(o.mask, DM_COLLATE)) base.collate = o.values.collate;
    }
    settings = base;
    return QueryResult::Ok;
}

// Keeps only the differences from the backend's settings: if those say 1 copy and 3 are wanted,
// with all else equal, the mask holds DM_COPIES alone. Fields are checked before anything is
// stored, so a refused call leaves the former overlay in force, while an accepted one replaces it
// whole.
bool CompositeSpooler::SetDeviceSettings(const wxString& printer, const DeviceSettings& settings)
{
    Spooler& backend = For(printer);
    PrinterCapabilities caps;
    DeviceSettings base;
    if (backend.GetCapabilities(printer, caps) != QueryResult::Ok ||
        backend.GetDeviceSettings(printer, base) != QueryResult::Ok)
        return false;

    // Validate every field that differs from the printer's own default, as a driver would.
    struct Field {
        unsigned bit;
        int wanted;
        int base;
        bool valid;
    };
    // Paper and source may run from 0 up to and including the list's size: with 4 papers, 4 passes
    // and 5 does not. Duplex and collate can be switched on only where the printer reports the
    // ability.
    const Field fields[] = {
        {DM_PAPERSIZE, settings.paperSize, base.paperSize,
         settings.paperSize >= 0 && settings.paperSize <= int(caps.papers.size())},
        {DM_DUPLEX, settings.duplex, base.duplex,
         settings.duplex >= DMDUP_SIMPLEX && settings.duplex <= DMDUP_HORIZONTAL &&
             (settings.duplex == DMDUP_SIMPLEX || caps.duplexCapable == 1)},
        {DM_COPIES, settings.copies, base.copies, settings.copies >= 1 && settings.copies <= caps.maxCopies},
        {DM_DEFAULTSOURCE, settings.defaultSource, base.defaultSource,
         settings.defaultSource >= 0 && settings.defaultSource <= int(caps.trays.size())},
        {DM_COLLATE, settings.collate, base.collate,
         (settings.collate == 0 || settings.collate == 1) && (settings.collate == 0 || caps.collateCapable == 1)},
    };
    Overlay overlay;
    overlay.values = base;
    for (const Field& f : fields) {
        // An unchanged value passes without a check, even if the printer does not offer the field.
        if (f.wanted == f.base)
            continue;
        // A change also needs the field's bit among those the printer's own settings declare.
        if (!Has(base.fields, f.bit) || !f.valid)
            return false;
        overlay.mask |= f.bit;
    }
    // All values are copied, but only those marked in the mask are read back.
    overlay.values.paperSize = settings.paperSize;
    overlay.values.duplex = settings.duplex;
    overlay.values.copies = settings.copies;
    overlay.values.defaultSource = settings.defaultSource;
    overlay.values.collate = settings.collate;
    // Asking for the printer's own values removes the overlay.
    if (overlay.mask == 0)
        overlays_.erase(printer);
    else
        overlays_[printer] = overlay;
    return true;
}

bool CompositeSpooler::GetJobs(const wxString& printer, std::vector<QueuedJob>& jobs)
{
    return For(printer).GetJobs(printer, jobs);
}

int CompositeSpooler::Submit(const JobTicket& ticket, const wxString& pdfPath, int& errorCode,
                             wxString& reason)
{
    JobTicket resolved = ticket;
    // Both an empty name and the word Default stand for the default printer, which may be the one
    // chosen here.
    if (resolved.printer.empty() || resolved.printer == "Default") {
        if (!GetDefaultPrinter(resolved.printer)) {
            errorCode = ErrDefaultPrinter;
            reason = ErrorText(ErrDefaultPrinter);
            return 0;
        }
    }
    // Runs once the printer is settled and before the backend gets the job, so it is skipped when
    // there is no default printer.
    if (beforeSubmit_)
        beforeSubmit_();
    const int id = For(resolved.printer).Submit(resolved, pdfPath, errorCode, reason);
    // Listeners hear only of jobs with a positive id.
    if (id <= 0 || (!acceptedJobListener_ && acceptedJobListeners_.empty()))
        return id;
    AcceptedJob job;
    job.printer = resolved.printer;
    job.id = id;
    if (PdfPrinter::IsPdfPrinter(resolved.printer)) {
        job.path = pdf_.LastWrittenPath();
        // A relative path is joined to the working directory: out.pdf in /tmp becomes
        // /tmp/out.pdf.
        if (!job.path.StartsWith("/"))
            job.path = wxGetCwd() + "/" + job.path;
    }
    // This listener gets plain text: the path if there is one, otherwise a line such as "request
    // id is Office-12".
    if (acceptedJobListener_)
        acceptedJobListener_(!job.path.empty() ? job.path
                                               : wxString::Format("request id is %s-%d", job.printer, id));
    // A listener may remove itself while it hears of the job.
    const auto listeners = acceptedJobListeners_;
    for (const auto& entry : listeners)
        entry.second(job);
    return id;
}

void CompositeSpooler::AddAcceptedJobListener(const void* owner,
                                              std::function<void(const AcceptedJob&)> listener)
{
    // Each owner has at most one listener; adding another replaces the first.
    RemoveAcceptedJobListener(owner);
    acceptedJobListeners_.emplace_back(owner, std::move(listener));
}

// The owner is only compared as a pointer, and one that is not registered changes nothing.
void CompositeSpooler::RemoveAcceptedJobListener(const void* owner)
{
    acceptedJobListeners_.erase(std::remove_if(acceptedJobListeners_.begin(), acceptedJobListeners_.end(),
                                               [owner](const auto& entry) { return entry.first == owner; }),
                                acceptedJobListeners_.end());
}

// Brings back the backends' own default and settings; the listeners stay registered.
void CompositeSpooler::ResetProcessView()
{
    defaultChosen_ = false;
    chosenDefault_.clear();
    overlays_.clear();
}

std::unique_ptr<Spooler> CreateSystemSpooler()
{
    return std::make_unique<CompositeSpooler>(std::make_unique<CupsSpooler>());
}
