/*
 * Translates a job ticket into the two IPP requests that CupsSpooler::Submit sends in turn:
 * Create-Job, which carries the print options, and Send-Document, which announces the PDF. Both
 * start from NewPrinterRequest and belong to the caller. Device values count only when their bit
 * in fields is set, and paper and tray numbers are looked up in the printer's capabilities.
 */
#include "spooler/IppJobRequest.h"

#include <cmath>

#include "core/Utf8.h"
#include "spooler/CupsConnection.h"
#include "spooler/IppPrinterAttributes.h"

namespace {

// The reverse of DuplexFromSides in the attribute parser; the two must agree, or a printer's
// default would change on its way back.
const char* SidesFromDuplex(int duplex)
{
    switch (duplex) {
    case DMDUP_VERTICAL: return "two-sided-long-edge";
    case DMDUP_HORIZONTAL: return "two-sided-short-edge";
    default: return "one-sided";
    }
}

}  // namespace

wxString JobName(const JobTicket& ticket)
{
    wxString jobName = !ticket.title.empty() ? ticket.title : ticket.documentName;
    if (jobName.empty())
        jobName = "Vellox document";
    return jobName;
}

ipp_t* NewCreateJobRequest(const JobTicket& ticket, const PrinterCapabilities& caps)
{
    ipp_t* create = NewPrinterRequest(IPP_OP_CREATE_JOB, ticket.printer);
    ippAddString(create, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr,
                 Utf8(JobName(ticket)).c_str());

    const DeviceSettings& dev = ticket.device;
    if ((dev.fields & DM_COPIES) && dev.copies >= 1)
        ippAddInteger(create, IPP_TAG_JOB, IPP_TAG_INTEGER, "copies", dev.copies);
    if ((dev.fields & DM_COLLATE) && caps.collateCapable == 1)
        ippAddString(create, IPP_TAG_JOB, IPP_TAG_KEYWORD, "multiple-document-handling", nullptr,
                     dev.collate ? "separate-documents-collated-copies"
                                 : "separate-documents-uncollated-copies");
    if ((dev.fields & DM_DUPLEX) && caps.duplexCapable == 1)
        ippAddString(create, IPP_TAG_JOB, IPP_TAG_KEYWORD, "sides", nullptr, SidesFromDuplex(dev.duplex));

    // Numbers start at 1: with three papers, paperSize 2 picks papers[1], while 0 or 4 leaves the
    // pointer null and the printer uses its own default.
    const PaperInfo* paper = nullptr;
    if ((dev.fields & DM_PAPERSIZE) && dev.paperSize >= 1 && dev.paperSize <= int(caps.papers.size()))
        paper = &caps.papers[size_t(dev.paperSize - 1)];
    const TrayInfo* tray = nullptr;
    if ((dev.fields & DM_DEFAULTSOURCE) && dev.defaultSource >= 1 &&
        dev.defaultSource <= int(caps.trays.size()))
        tray = &caps.trays[size_t(dev.defaultSource - 1)];
    // media and media-col are alternatives in IPP, so only one of them is sent; with a tray, the
    // paper has to travel inside the collection as a size.
    if (tray) {
        // The tray reaches the printer only inside media-col.
        ipp_t* col = ippNew();
        if (paper) {
            int width = 0, length = 0;
            if (!MediaKeywordSize(paper->keyword.utf8_str().data(), width, length)) {
                // Dimensions are in hundredths of a millimetre: 215.9 mm becomes 21590. Rounding
                // absorbs the floating-point error that a plain cast could turn into 21589.
                width = int(std::lround(paper->widthMm * 100));
                length = int(std::lround(paper->heightMm * 100));
            }
            ipp_t* size = ippNew();
            ippAddInteger(size, IPP_TAG_ZERO, IPP_TAG_INTEGER, "x-dimension", width);
            ippAddInteger(size, IPP_TAG_ZERO, IPP_TAG_INTEGER, "y-dimension", length);
            ippAddCollection(col, IPP_TAG_ZERO, "media-size", size);
            // The collection holds its own reference, so this releases only the local one.
            ippDelete(size);
        }
        ippAddString(col, IPP_TAG_ZERO, IPP_TAG_KEYWORD, "media-source", nullptr,
                     Utf8(tray->keyword).c_str());
        ippAddCollection(create, IPP_TAG_JOB, "media-col", col);
        ippDelete(col);
    } else if (paper) {
        ippAddString(create, IPP_TAG_JOB, IPP_TAG_KEYWORD, "media", nullptr, Utf8(paper->keyword).c_str());
    }
    if (ticket.landscape)
        ippAddInteger(create, IPP_TAG_JOB, IPP_TAG_ENUM, "orientation-requested", IPP_ORIENT_LANDSCAPE);
    return create;
}

ipp_t* NewSendDocumentRequest(const JobTicket& ticket, int jobId)
{
    ipp_t* send = NewPrinterRequest(IPP_OP_SEND_DOCUMENT, ticket.printer);
    ippAddInteger(send, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobId);
    const wxString docName = ticket.documentName.empty() ? JobName(ticket) : ticket.documentName;
    ippAddString(send, IPP_TAG_OPERATION, IPP_TAG_NAME, "document-name", nullptr, Utf8(docName).c_str());
    ippAddString(send, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, "application/pdf");
    // Closes the job to further documents, so the scheduler need not wait for more.
    ippAddBoolean(send, IPP_TAG_OPERATION, "last-document", 1);
    return send;
}
