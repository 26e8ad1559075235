/*
 * Answers printer queries and submits PDF jobs by IPP, opening a new CupsConnection for each
 * exchange and acting as that connection's policy. Printer attributes pass from FetchPrinter
 * through ParsePrinterAttributes into a short-lived cache that Query keeps per server and printer.
 * Submit uses the same capabilities to build its Create-Job request, then streams the file with
 * Send-Document. The cache and the remembered time-outs share mutex_, which must not be held while
 * a connection is opened or used, because the policy callbacks lock it themselves.
 */
#include "spooler/CupsSpooler.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <string>

#include "core/ErrorCodes.h"
#include "core/Utf8.h"
#include "spooler/CupsConnection.h"
#include "spooler/IppJobRequest.h"
#include "spooler/IppPrinterAttributes.h"

namespace {

using Clock = std::chrono::steady_clock;

// How long a server that timed out is left alone.
constexpr double kCoolDownSeconds = 5.0;

}  // namespace

CupsSpooler::CupsSpooler() = default;

bool CupsSpooler::IsValidQueueName(const wxString& name)
{
    if (name.empty())
        return false;
    const std::string utf8 = Utf8(name);
    // The limit counts bytes, not characters: 64 two-byte letters make 128 bytes and are refused.
    if (utf8.empty() || utf8.size() > 127)
        return false;
    // The bytes are read as unsigned so that those of multi-byte characters, 0x80 and up, pass the
    // c <= ' ' test instead of turning negative and failing it.
    for (unsigned char c : utf8) {
        if (c <= ' ' || c == 0x7f || c == '/' || c == '\\' || c == '?' || c == '#' || c == '\'' ||
            c == '"')
            return false;
    }
    return true;
}

double CupsSpooler::TimeoutSeconds() const
{
    return timeoutSeconds_;
}

// A time-out noted at second 10 keeps the server closed until second 15. The first call after that
// drops the entry, so the next connection really tries the server again.
bool CupsSpooler::ServerCoolingDown(const std::string& server)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = timedOut_.find(server);
    if (it == timedOut_.end())
        return false;
    if (std::chrono::duration<double>(Clock::now() - it->second).count() < kCoolDownSeconds)
        return true;
    timedOut_.erase(it);
    return false;
}

void CupsSpooler::NoteTimeout(const std::string& server)
{
    std::lock_guard<std::mutex> lock(mutex_);
    timedOut_[server] = Clock::now();
    // The newline belongs to the compared prefix, so "host:63" does not also drop the answers of
    // "host:631". Dropping them keeps Query from serving data of a server that has just stopped
    // answering.
    for (auto it = answers_.begin(); it != answers_.end();)
        it = it->first.compare(0, server.size() + 1, server + "\n") == 0 ? answers_.erase(it) : ++it;
}

void CupsSpooler::ForgetCachedAnswers()
{
    std::lock_guard<std::mutex> lock(mutex_);
    answers_.clear();
    timedOut_.clear();
}

// Any IPP response counts, even an error status such as not-found when no default printer is set,
// because the question is only whether the scheduler talks. The single requested attribute keeps
// the answer small.
bool CupsSpooler::SchedulerReachable()
{
    CupsConnection conn(*this);
    if (!conn.Open())
        return false;
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_DEFAULT);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "printer-name");
    IppPtr response = conn.Do(request);
    return response != nullptr && !conn.TransportFailed();
}

// An empty list can mean either no printers or no connection; Reachable tells the two apart.
std::vector<wxString> CupsSpooler::EnumeratePrinters()
{
    std::vector<wxString> names;
    CupsConnection conn(*this);
    if (!conn.Open())
        return names;
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(conn.http(), &dests);
    // cupsGetDests2 works on http() without going through Do, so a time-out has to be reported
    // here.
    conn.Check();
    std::set<wxString> seen;
    for (int i = 0; i < count; ++i) {
        if (dests[i].instance)
            continue;  // lpoptions instances are not printers of their own
        const wxString name = FromUtf8(dests[i].name);
        // The set only filters out repeats; the vector keeps the order libcups gave.
        if (seen.insert(name).second)
            names.push_back(name);
    }
    cupsFreeDests(count, dests);
    return names;
}

bool CupsSpooler::GetDefaultPrinter(wxString& name)
{
    CupsConnection conn(*this);
    if (!conn.Open())
        return false;
    // A null name asks libcups for the default destination. When it finds none, the caller's name
    // stays as it was.
    cups_dest_t* dest = cupsGetNamedDest(conn.http(), nullptr, nullptr);
    conn.Check();
    if (!dest)
        return false;
    name = FromUtf8(dest->name);
    cupsFreeDests(1, dest);
    return !name.empty();
}

bool CupsSpooler::SetDefaultPrinter(const wxString&)
{
    return false;
}

// An invalid name, a silent server and an unknown queue all come back as NoSuchPrinter; Submit
// probes the connection to tell them apart. Only an Ok answer has caps, defaults and a time stamp
// filled in.
QueryResult CupsSpooler::FetchPrinter(const wxString& printer, PrinterAnswer& answer)
{
    answer = PrinterAnswer();
    if (!IsValidQueueName(printer))
        return answer.result = QueryResult::NoSuchPrinter;
    CupsConnection conn(*this);
    if (!conn.Open())
        return answer.result = QueryResult::NoSuchPrinter;

    // ParsePrinterAttributes sees only what is requested here, so an attribute it starts to read
    // must be added to this list. media-col-database has to be named, since IPP printers leave it
    // out of a general request for all attributes.
    static const char* const kAttributes[] = {
        "printer-name",
        "printer-state",
        "printer-is-accepting-jobs",
        "media-supported",
        "media-default",
        "media-col-default",
        "media-col-database",
        "media-source-supported",
        "sides-supported",
        "sides-default",
        "copies-supported",
        "copies-default",
        "multiple-document-handling-supported",
        "multiple-document-handling-default",
    };
    ipp_t* request = NewPrinterRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, printer);
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  int(sizeof kAttributes / sizeof kAttributes[0]), nullptr, kAttributes);
    IppPtr response = conn.Do(request);
    const ipp_status_t status = cupsLastError();
    if (!response || IppFailed(status)) {
        // These statuses are taken to mean that the queue does not exist. Other errors, such as
        // forbidden, give Unavailable: the scheduler answered but would not describe the printer.
        if (conn.TransportFailed() || status == IPP_STATUS_ERROR_NOT_FOUND ||
            status == IPP_STATUS_ERROR_BAD_REQUEST || status == IPP_STATUS_ERROR_ATTRIBUTES_OR_VALUES)
            return answer.result = QueryResult::NoSuchPrinter;
        return answer.result = QueryResult::Unavailable;
    }
    ParsePrinterAttributes(response.get(), answer.caps, answer.defaults);
    answer.when = Clock::now();
    return answer.result = QueryResult::Ok;
}

// Both outputs are written only on Ok. Failures are not cached, so a queue that has just been
// added is found at the next call.
QueryResult CupsSpooler::Query(const wxString& printer, PrinterCapabilities& caps,
                               DeviceSettings& defaults)
{
    // The server is part of the key because libcups may be pointed at another one between calls,
    // where the same queue name is a different printer.
    const std::string key = CurrentServer() + "\n" + Utf8(printer);
    if (cacheSeconds_ > 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = answers_.find(key);
        if (it != answers_.end()) {
            // With cacheSeconds_ at 1.0, an answer 0.4 seconds old is reused and one 1.2 seconds
            // old is erased and fetched again.
            if (std::chrono::duration<double>(Clock::now() - it->second.when).count() < cacheSeconds_) {
                caps = it->second.caps;
                defaults = it->second.defaults;
                return QueryResult::Ok;
            }
            answers_.erase(it);
        }
    }
    // The lock is released by now. FetchPrinter ends up in ServerCoolingDown and perhaps
    // NoteTimeout, which take the same non-recursive mutex and would deadlock if it were still
    // held.
    PrinterAnswer answer;
    const QueryResult result = FetchPrinter(printer, answer);
    if (result != QueryResult::Ok)
        return result;
    caps = answer.caps;
    defaults = answer.defaults;
    if (cacheSeconds_ > 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        answers_[key] = answer;
    }
    return QueryResult::Ok;
}

// Query always delivers capabilities and defaults together, so asking for the device settings
// right after this is normally served from the cache. The local copy leaves caps untouched on
// failure.
QueryResult CupsSpooler::GetCapabilities(const wxString& printer, PrinterCapabilities& caps)
{
    DeviceSettings defaults;
    PrinterCapabilities found;
    const QueryResult result = Query(printer, found, defaults);
    if (result == QueryResult::Ok)
        caps = found;
    return result;
}

QueryResult CupsSpooler::GetDeviceSettings(const wxString& printer, DeviceSettings& settings)
{
    PrinterCapabilities caps;
    DeviceSettings found;
    const QueryResult result = Query(printer, caps, found);
    if (result == QueryResult::Ok)
        settings = found;
    return result;
}

bool CupsSpooler::SetDeviceSettings(const wxString&, const DeviceSettings&)
{
    return false;
}

bool CupsSpooler::GetJobs(const wxString& printer, std::vector<QueuedJob>& jobs)
{
    // Cleared before any check, so a false return leaves an empty list rather than old jobs.
    jobs.clear();
    if (!IsValidQueueName(printer))
        return false;
    CupsConnection conn(*this);
    if (!conn.Open())
        return false;
    static const char* const kAttributes[] = {"job-id", "job-state", "job-state-reasons"};
    ipp_t* request = NewPrinterRequest(IPP_OP_GET_JOBS, printer);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "not-completed");
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr,
                  kAttributes);
    IppPtr response = conn.Do(request);
    if (!response || IppFailed(cupsLastError()))
        return false;

    QueuedJob job;
    bool inJob = false;
    // Closes the job being collected, if there is one. Jobs without a positive id are dropped, and
    // the reset keeps one job's spooling flag from leaking into the next.
    auto finish = [&]() {
        if (inJob && job.id > 0)
            jobs.push_back(job);
        job = QueuedJob();
        inJob = false;
    };
    for (ipp_attribute_t* attr = ippFirstAttribute(response.get()); attr;
         attr = ippNextAttribute(response.get())) {
        const char* name = ippGetName(attr);
        // In the flat attribute list, consecutive jobs are split by an entry without a name. For
        // jobs 7 and 8 the entry between them stores 7.
        if (!name || ippGetGroupTag(attr) != IPP_TAG_JOB) {
            finish();
            continue;
        }
        inJob = true;
        // job-incoming means the scheduler is still receiving the job's document.
        if (!std::strcmp(name, "job-id"))
            job.id = ippGetInteger(attr, 0);
        else if (!std::strcmp(name, "job-state-reasons") && ippContainsString(attr, "job-incoming"))
            job.spooling = true;
    }
    // No separator need follow the last job, so it is stored here; after a trailing separator this
    // call does nothing.
    finish();
    return true;
}

// Returns the job id, or 0 with errorCode and reason set. The local checks come first, then the
// server, then the printer, so a bad file or queue name never leaves a job behind on the server.
int CupsSpooler::Submit(const JobTicket& ticket, const wxString& pdfPath, int& errorCode,
                        wxString& reason)
{
    errorCode = 0;
    reason.clear();
    auto fail = [&](int code, const wxString& why) {
        errorCode = code;
        reason = why;
        return 0;
    };

    if (!IsValidQueueName(ticket.printer))
        return fail(ErrCannotOpenPrinter, "no printer named \"" + ticket.printer + "\"");

    const int fd = ::open(pdfPath.utf8_str().data(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return fail(ErrPrintFailed, "cannot read " + pdfPath + ": " + wxString::FromUTF8(std::strerror(errno)));
    // Closes the descriptor on each of the many return paths below.
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    // open also succeeds on a directory with O_RDONLY, so the file type needs its own test.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return fail(ErrPrintFailed, pdfPath + " is not a readable file");

    PrinterCapabilities caps;
    DeviceSettings defaults;
    {
        // Query could answer from the cache although the scheduler has gone, so the connection is
        // tried first. The block closes the probe before the next request.
        CupsConnection probe(*this);
        if (!probe.Open())
            return fail(ErrSpoolerUnreachable, "the print server does not answer");
    }
    const QueryResult found = Query(ticket.printer, caps, defaults);
    if (found == QueryResult::NoSuchPrinter) {
        // NoSuchPrinter may also mean that the server fell silent during Query; a second probe
        // picks the right error code.
        CupsConnection probe(*this);
        if (!probe.Open())
            return fail(ErrSpoolerUnreachable, "the print server does not answer");
        return fail(ErrCannotOpenPrinter, "no printer named \"" + ticket.printer + "\"");
    }
    if (found != QueryResult::Ok)
        return fail(ErrPrinterInfo, "cannot get the attributes of " + ticket.printer);

    CupsConnection conn(*this);
    if (!conn.Open())
        return fail(ErrSpoolerUnreachable, "the print server does not answer");

    // The scheduler's own words for a refusal; no answer at all is the unreachable spooler.
    auto failExchange = [&](ExchangeFailure how) {
        if (how == ExchangeFailure::NoAnswer)
            return fail(ErrSpoolerUnreachable, ticket.printer + ": the print server does not answer (" +
                                                   FromUtf8(cupsLastErrorString()) + ")");
        return fail(ErrJobRefused, ticket.printer + ": " + FromUtf8(cupsLastErrorString()));
    };

    // Do frees the request. The caps must be the ones just queried, since the ticket's paper and
    // tray numbers are positions in them.
    IppPtr created = conn.Do(NewCreateJobRequest(ticket, caps));
    ipp_status_t status = cupsLastError();
    if (!created || IppFailed(status))
        return failExchange(conn.Failure(created != nullptr));
    ipp_attribute_t* idAttr = ippFindAttribute(created.get(), "job-id", IPP_TAG_INTEGER);
    const int jobId = idAttr ? ippGetInteger(idAttr, 0) : 0;
    if (jobId <= 0)
        return fail(ErrJobRefused, ticket.printer + ": the print server gave no job id");

    // Removes the job that Create-Job has already made when its document cannot be delivered. It
    // needs a connection of its own because conn may be stuck in a half-sent request. Its result
    // is ignored: the caller reports the first failure.
    auto cancelJob = [&]() {
        CupsConnection other(*this);
        if (!other.Open())
            return;
        ipp_t* cancel = NewPrinterRequest(IPP_OP_CANCEL_JOB, ticket.printer);
        ippAddInteger(cancel, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobId);
        other.Do(cancel);
    };

    // Send-Document with the PDF, streamed from the file.
    ipp_t* send = NewSendDocumentRequest(ticket, jobId);
    // The variable length sends the body in chunks, so the file size need not be known beforehand.
    // HTTP_STATUS_CONTINUE means that the server is ready for more data.
    http_status_t httpStatus = cupsSendRequest(conn.http(), send, "/", CUPS_LENGTH_VARIABLE);
    char buffer[65536];
    bool readFailed = false;
    while (httpStatus == HTTP_STATUS_CONTINUE) {
        // A file of 150000 bytes goes out as 65536, 65536 and 18928; the next read returns 0 and
        // ends the loop.
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // A signal interrupted the read before any data came, so it is simply repeated.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            readFailed = true;
            break;
        }
        if (got == 0)
            break;
        httpStatus = cupsWriteRequestData(conn.http(), buffer, size_t(got));
    }
    IppPtr sent;
    // The response is fetched only after a complete upload. After a failed read, waiting for it
    // would treat a cut-off document as finished.
    if (!readFailed && httpStatus == HTTP_STATUS_CONTINUE) {
        sent.reset(cupsGetResponse(conn.http(), "/"));
        httpStatus = httpGetStatus(conn.http());
    }
    // Unlike cupsDoRequest, cupsSendRequest leaves the request to its caller.
    ippDelete(send);
    conn.Check();
    status = cupsLastError();
    if (readFailed) {
        cancelJob();
        return fail(ErrPrintFailed, "cannot read " + pdfPath);
    }
    if (!sent || IppFailed(status)) {
        // A status other than "continue" while the document was sent is the scheduler's
        // answer too (a size limit, a refusal), not a lost connection.
        const ExchangeFailure how = conn.Failure(httpStatus, sent != nullptr);
        // Copied before cancelJob, whose own request replaces libcups's last error text.
        const wxString why = FromUtf8(cupsLastErrorString());
        cancelJob();
        if (how == ExchangeFailure::NoAnswer)
            return fail(ErrSpoolerUnreachable, ticket.printer + ": the print server does not answer (" + why + ")");
        return fail(ErrJobRefused, ticket.printer + ": " + why);
    }
    return jobId;
}
