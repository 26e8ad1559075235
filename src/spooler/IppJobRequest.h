#pragma once
#include <cups/ipp.h>
#include <wx/string.h>

#include "spooler/Spooler.h"

// Building the requests that hand a job to a CUPS queue.

// The job's name: its title, else the document's name, else "Vellox document".
wxString JobName(const JobTicket& ticket);

// Create-Job for the ticket's printer with the ticket as job attributes: "copies",
// "multiple-document-handling" and "sides" where the printer offers them, the paper as "media" or,
// with a tray, the tray as "media-source" inside "media-col" (the only way a tray reaches the
// printer through a queue) together with the paper's size, and "orientation-requested" 4 for
// landscape. Paper and tray numbers are positions in caps.
ipp_t* NewCreateJobRequest(const JobTicket& ticket, const PrinterCapabilities& caps);

// Send-Document of a PDF, the last document of job `jobId`.
ipp_t* NewSendDocumentRequest(const JobTicket& ticket, int jobId);
