#include "spooler/CupsSpooler.h"

#include <cups/cups.h>
#include <cups/pwg.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "core/ErrorCodes.h"
#include "spooler/MediaNames.h"

namespace {

using Clock = std::chrono::steady_clock;

// How long a server that timed out is left alone.
constexpr double kCoolDownSeconds = 5.0;

std::string Utf8(const wxString& s)
{
    return std::string(s.utf8_str().data());
}

wxString FromUtf8(const char* s)
{
    return s ? wxString::FromUTF8(s) : wxString();
}

// The server libcups would use, "host:port" or a socket path; the cache and time-out key.
std::string CurrentServer()
{
    const char* host = cupsServer();
    std::string server = host ? host : "";
    if (!server.empty() && server[0] != '/')
        server += ":" + std::to_string(ippPort());
    return server;
}

std::string PrinterUri(const wxString& printer)
{
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                     "/printers/%s", Utf8(printer).c_str());
    return uri;
}

ipp_t* NewPrinterRequest(ipp_op_t op, const wxString& printer)
{
    ipp_t* request = ippNewRequest(op);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 PrinterUri(printer).c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    return request;
}

bool IppFailed(ipp_status_t status)
{
    return status > IPP_STATUS_OK_EVENTS_COMPLETE;
}

struct IppDeleter {
    void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using IppPtr = std::unique_ptr<ipp_t, IppDeleter>;

bool Contains(ipp_attribute_t* attr, const char* value)
{
    return attr && ippContainsString(attr, value);
}

int DuplexFromSides(const char* sides)
{
    if (!sides)
        return DMDUP_SIMPLEX;
    if (!std::strcmp(sides, "two-sided-long-edge"))
        return DMDUP_VERTICAL;
    if (!std::strcmp(sides, "two-sided-short-edge"))
        return DMDUP_HORIZONTAL;
    return DMDUP_SIMPLEX;
}

const char* SidesFromDuplex(int duplex)
{
    switch (duplex) {
    case DMDUP_VERTICAL: return "two-sided-long-edge";
    case DMDUP_HORIZONTAL: return "two-sided-short-edge";
    default: return "one-sided";
    }
}

// Width and height in hundredths of millimetres of a media keyword; false for ranges and
// names without a size.
bool MediaSize(const char* keyword, int& width, int& length)
{
    if (!keyword || !std::strncmp(keyword, "custom_min_", 11) ||
        !std::strncmp(keyword, "custom_max_", 11))
        return false;
    pwg_media_t* media = pwgMediaForPWG(keyword);
    if (!media)
        media = pwgMediaForLegacy(keyword);
    if (!media)
        media = pwgMediaForPPD(keyword);
    if (!media || media->width <= 0 || media->length <= 0)
        return false;
    width = media->width;
    length = media->length;
    return true;
}

void AddPaper(PrinterCapabilities& caps, const wxString& keyword, int width, int length)
{
    PaperInfo paper;
    paper.keyword = keyword;
    paper.name = MediaDisplayName(keyword);
    paper.widthMm = width / 100.0;
    paper.heightMm = length / 100.0;
    for (const PaperInfo& known : caps.papers)
        if (known.name == paper.name && std::fabs(known.widthMm - paper.widthMm) < 0.01 &&
            std::fabs(known.heightMm - paper.heightMm) < 0.01)
            return;  // the same paper once
    paper.number = int(caps.papers.size()) + 1;
    caps.papers.push_back(paper);
}

bool MediaColSize(ipp_t* col, int& width, int& length)
{
    ipp_attribute_t* sizeAttr = ippFindAttribute(col, "media-size", IPP_TAG_BEGIN_COLLECTION);
    if (!sizeAttr)
        return false;
    ipp_t* size = ippGetCollection(sizeAttr, 0);
    ipp_attribute_t* x = ippFindAttribute(size, "x-dimension", IPP_TAG_INTEGER);
    ipp_attribute_t* y = ippFindAttribute(size, "y-dimension", IPP_TAG_INTEGER);
    if (!x || !y)
        return false;  // ranges (custom sizes) are not papers
    width = ippGetInteger(x, 0);
    length = ippGetInteger(y, 0);
    return width > 0 && length > 0;
}

// Capabilities and defaults from a Get-Printer-Attributes response.
void ParsePrinter(ipp_t* response, PrinterCapabilities& caps, DeviceSettings& defaults)
{
    caps = PrinterCapabilities();
    defaults = DeviceSettings();

    // Papers: media-supported in the printer's order, else the sizes of media-col-database.
    if (ipp_attribute_t* media = ippFindAttribute(response, "media-supported", IPP_TAG_ZERO)) {
        for (int i = 0, n = ippGetCount(media); i < n; ++i) {
            const char* keyword = ippGetString(media, i, nullptr);
            int width = 0, length = 0;
            if (MediaSize(keyword, width, length))
                AddPaper(caps, FromUtf8(keyword), width, length);
        }
    }
    if (caps.papers.empty()) {
        if (ipp_attribute_t* db =
                ippFindAttribute(response, "media-col-database", IPP_TAG_BEGIN_COLLECTION)) {
            for (int i = 0, n = ippGetCount(db); i < n; ++i) {
                int width = 0, length = 0;
                if (!MediaColSize(ippGetCollection(db, i), width, length))
                    continue;
                pwg_media_t* pwg = pwgMediaForSize(width, length);
                if (pwg && pwg->pwg)
                    AddPaper(caps, FromUtf8(pwg->pwg), width, length);
            }
        }
    }

    // Trays: media-source-supported in the printer's order.
    if (ipp_attribute_t* sources = ippFindAttribute(response, "media-source-supported", IPP_TAG_ZERO)) {
        std::set<std::string> seen;
        for (int i = 0, n = ippGetCount(sources); i < n; ++i) {
            const char* keyword = ippGetString(sources, i, nullptr);
            if (!keyword || !seen.insert(keyword).second)
                continue;
            TrayInfo tray;
            tray.keyword = FromUtf8(keyword);
            tray.name = MediaSourceDisplayName(tray.keyword);
            tray.number = int(caps.trays.size()) + 1;
            caps.trays.push_back(tray);
        }
    }

    ipp_attribute_t* sides = ippFindAttribute(response, "sides-supported", IPP_TAG_KEYWORD);
    caps.duplexCapable = (Contains(sides, "two-sided-long-edge") || Contains(sides, "two-sided-short-edge")) ? 1 : 0;
    ipp_attribute_t* mdh =
        ippFindAttribute(response, "multiple-document-handling-supported", IPP_TAG_KEYWORD);
    caps.collateCapable = Contains(mdh, "separate-documents-collated-copies") ? 1 : 0;
    caps.maxCopies = 1;
    if (ipp_attribute_t* copies = ippFindAttribute(response, "copies-supported", IPP_TAG_RANGE)) {
        int upper = 1;
        ippGetRange(copies, 0, &upper);
        caps.maxCopies = upper > 0 ? upper : 1;
    } else if (ipp_attribute_t* copiesInt =
                   ippFindAttribute(response, "copies-supported", IPP_TAG_INTEGER)) {
        caps.maxCopies = std::max(1, ippGetInteger(copiesInt, 0));
    }

    if (ipp_attribute_t* state = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM)) {
        switch (ippGetInteger(state, 0)) {
        case IPP_PSTATE_IDLE: caps.state = PrinterState::Idle; break;
        case IPP_PSTATE_PROCESSING: caps.state = PrinterState::Processing; break;
        case IPP_PSTATE_STOPPED: caps.state = PrinterState::Stopped; break;
        default: break;
        }
    }
    if (ipp_attribute_t* accepting = ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
        caps.acceptingJobs = ippGetBoolean(accepting, 0) != 0;

    // Defaults.
    defaults.fields = 0;
    if (!caps.papers.empty())
        defaults.fields |= DM_PAPERSIZE;
    if (!caps.trays.empty())
        defaults.fields |= DM_DEFAULTSOURCE;
    if (caps.duplexCapable == 1)
        defaults.fields |= DM_DUPLEX;
    if (caps.maxCopies > 1)
        defaults.fields |= DM_COPIES;
    if (caps.collateCapable == 1)
        defaults.fields |= DM_COLLATE;

    ipp_t* mediaColDefault = nullptr;
    if (ipp_attribute_t* mcd =
            ippFindAttribute(response, "media-col-default", IPP_TAG_BEGIN_COLLECTION))
        mediaColDefault = ippGetCollection(mcd, 0);

    defaults.paperSize = 0;
    if (ipp_attribute_t* md = ippFindAttribute(response, "media-default", IPP_TAG_ZERO)) {
        const wxString keyword = FromUtf8(ippGetString(md, 0, nullptr));
        for (const PaperInfo& paper : caps.papers)
            if (paper.keyword == keyword) {
                defaults.paperSize = paper.number;
                break;
            }
    }
    int width = 0, length = 0;
    if (defaults.paperSize == 0 && mediaColDefault && MediaColSize(mediaColDefault, width, length)) {
        for (const PaperInfo& paper : caps.papers)
            if (std::fabs(paper.widthMm * 100 - width) < 2 && std::fabs(paper.heightMm * 100 - length) < 2) {
                defaults.paperSize = paper.number;
                break;
            }
    }

    defaults.defaultSource = 0;
    if (mediaColDefault) {
        if (ipp_attribute_t* src = ippFindAttribute(mediaColDefault, "media-source", IPP_TAG_ZERO)) {
            const wxString keyword = FromUtf8(ippGetString(src, 0, nullptr));
            for (const TrayInfo& tray : caps.trays)
                if (tray.keyword == keyword) {
                    defaults.defaultSource = tray.number;
                    break;
                }
        }
    }

    if (ipp_attribute_t* sd = ippFindAttribute(response, "sides-default", IPP_TAG_KEYWORD))
        defaults.duplex = DuplexFromSides(ippGetString(sd, 0, nullptr));
    if (caps.duplexCapable != 1)
        defaults.duplex = DMDUP_SIMPLEX;

    defaults.copies = 1;
    if (ipp_attribute_t* cd = ippFindAttribute(response, "copies-default", IPP_TAG_INTEGER))
        defaults.copies = std::max(1, ippGetInteger(cd, 0));

    defaults.collate = 0;
    if (ipp_attribute_t* mdd =
            ippFindAttribute(response, "multiple-document-handling-default", IPP_TAG_KEYWORD)) {
        const char* value = ippGetString(mdd, 0, nullptr);
        defaults.collate = value && !std::strcmp(value, "separate-documents-collated-copies") ? 1 : 0;
    }
    if (caps.collateCapable != 1)
        defaults.collate = 0;
}

}  // namespace

// One connection to the scheduler with time-outs on connecting and on every wait for data.
class CupsConnection {
public:
    explicit CupsConnection(CupsSpooler& owner) : owner_(owner), server_(CurrentServer()) {}
    ~CupsConnection()
    {
        if (http_)
            httpClose(http_);
    }
    CupsConnection(const CupsConnection&) = delete;
    CupsConnection& operator=(const CupsConnection&) = delete;

    // false: no scheduler answers (not running, or it timed out a moment ago).
    bool Open()
    {
        if (server_.empty() || owner_.ServerCoolingDown(server_))
            return false;
        const int msec = int(owner_.timeoutSeconds_ * 1000);
        http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                             msec, nullptr);
        if (!http_) {
            if (errno == ETIMEDOUT)
                owner_.NoteTimeout(server_);
            return false;
        }
        httpSetTimeout(http_, owner_.timeoutSeconds_, &CupsConnection::OnTimeout, this);
        return true;
    }

    http_t* http() const { return http_; }

    // Sends a request (freed here) and returns the response; nullptr on failure.
    IppPtr Do(ipp_t* request)
    {
        IppPtr response(cupsDoRequest(http_, request, "/"));
        Check();
        return response;
    }

    // A failure of the transport rather than an answer of the scheduler.
    bool TransportFailed() const
    {
        if (timedOut_)
            return true;
        const ipp_status_t status = cupsLastError();
        return status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE || status == IPP_STATUS_ERROR_INTERNAL;
    }
    bool TimedOut() const { return timedOut_; }

    void Check()
    {
        if (timedOut_)
            owner_.NoteTimeout(server_);
    }

private:
    static int OnTimeout(http_t*, void* data)
    {
        static_cast<CupsConnection*>(data)->timedOut_ = true;
        return 0;  // give up
    }

    CupsSpooler& owner_;
    std::string server_;
    http_t* http_ = nullptr;
    bool timedOut_ = false;
};

CupsSpooler::CupsSpooler() = default;

bool CupsSpooler::IsValidQueueName(const wxString& name)
{
    if (name.empty())
        return false;
    const std::string utf8 = Utf8(name);
    if (utf8.empty() || utf8.size() > 127)
        return false;
    for (unsigned char c : utf8) {
        if (c <= ' ' || c == 0x7f || c == '/' || c == '\\' || c == '?' || c == '#' || c == '\'' ||
            c == '"')
            return false;
    }
    return true;
}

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
    for (auto it = answers_.begin(); it != answers_.end();)
        it = it->first.compare(0, server.size() + 1, server + "\n") == 0 ? answers_.erase(it) : ++it;
}

void CupsSpooler::ForgetCachedAnswers()
{
    std::lock_guard<std::mutex> lock(mutex_);
    answers_.clear();
    timedOut_.clear();
}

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

std::vector<wxString> CupsSpooler::EnumeratePrinters()
{
    std::vector<wxString> names;
    CupsConnection conn(*this);
    if (!conn.Open())
        return names;
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(conn.http(), &dests);
    conn.Check();
    std::set<wxString> seen;
    for (int i = 0; i < count; ++i) {
        if (dests[i].instance)
            continue;  // lpoptions instances are not printers of their own
        const wxString name = FromUtf8(dests[i].name);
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

QueryResult CupsSpooler::FetchPrinter(const wxString& printer, PrinterAnswer& answer)
{
    answer = PrinterAnswer();
    if (!IsValidQueueName(printer))
        return answer.result = QueryResult::NoSuchPrinter;
    CupsConnection conn(*this);
    if (!conn.Open())
        return answer.result = QueryResult::NoSuchPrinter;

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
        if (conn.TransportFailed() || status == IPP_STATUS_ERROR_NOT_FOUND ||
            status == IPP_STATUS_ERROR_BAD_REQUEST || status == IPP_STATUS_ERROR_ATTRIBUTES_OR_VALUES)
            return answer.result = QueryResult::NoSuchPrinter;
        return answer.result = QueryResult::Unavailable;
    }
    ParsePrinter(response.get(), answer.caps, answer.defaults);
    answer.when = Clock::now();
    return answer.result = QueryResult::Ok;
}

QueryResult CupsSpooler::Query(const wxString& printer, PrinterCapabilities& caps,
                               DeviceSettings& defaults)
{
    const std::string key = CurrentServer() + "\n" + Utf8(printer);
    if (cacheSeconds_ > 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = answers_.find(key);
        if (it != answers_.end()) {
            if (std::chrono::duration<double>(Clock::now() - it->second.when).count() < cacheSeconds_) {
                caps = it->second.caps;
                defaults = it->second.defaults;
                return QueryResult::Ok;
            }
            answers_.erase(it);
        }
    }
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
    auto finish = [&]() {
        if (inJob && job.id > 0)
            jobs.push_back(job);
        job = QueuedJob();
        inJob = false;
    };
    for (ipp_attribute_t* attr = ippFirstAttribute(response.get()); attr;
         attr = ippNextAttribute(response.get())) {
        const char* name = ippGetName(attr);
        if (!name || ippGetGroupTag(attr) != IPP_TAG_JOB) {
            finish();
            continue;
        }
        inJob = true;
        if (!std::strcmp(name, "job-id"))
            job.id = ippGetInteger(attr, 0);
        else if (!std::strcmp(name, "job-state-reasons") && ippContainsString(attr, "job-incoming"))
            job.spooling = true;
    }
    finish();
    return true;
}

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
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return fail(ErrPrintFailed, pdfPath + " is not a readable file");

    PrinterCapabilities caps;
    DeviceSettings defaults;
    {
        CupsConnection probe(*this);
        if (!probe.Open())
            return fail(ErrSpoolerUnreachable, "the print server does not answer");
    }
    const QueryResult found = Query(ticket.printer, caps, defaults);
    if (found == QueryResult::NoSuchPrinter) {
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

    // Create-Job with the job ticket as job attributes.
    ipp_t* create = NewPrinterRequest(IPP_OP_CREATE_JOB, ticket.printer);
    wxString jobName = !ticket.title.empty() ? ticket.title : ticket.documentName;
    if (jobName.empty())
        jobName = "Vellox document";
    ippAddString(create, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, Utf8(jobName).c_str());

    const DeviceSettings& dev = ticket.device;
    if ((dev.fields & DM_COPIES) && dev.copies >= 1)
        ippAddInteger(create, IPP_TAG_JOB, IPP_TAG_INTEGER, "copies", dev.copies);
    if ((dev.fields & DM_COLLATE) && caps.collateCapable == 1)
        ippAddString(create, IPP_TAG_JOB, IPP_TAG_KEYWORD, "multiple-document-handling", nullptr,
                     dev.collate ? "separate-documents-collated-copies"
                                 : "separate-documents-uncollated-copies");
    if ((dev.fields & DM_DUPLEX) && caps.duplexCapable == 1)
        ippAddString(create, IPP_TAG_JOB, IPP_TAG_KEYWORD, "sides", nullptr, SidesFromDuplex(dev.duplex));

    const PaperInfo* paper = nullptr;
    if ((dev.fields & DM_PAPERSIZE) && dev.paperSize >= 1 && dev.paperSize <= int(caps.papers.size()))
        paper = &caps.papers[size_t(dev.paperSize - 1)];
    const TrayInfo* tray = nullptr;
    if ((dev.fields & DM_DEFAULTSOURCE) && dev.defaultSource >= 1 &&
        dev.defaultSource <= int(caps.trays.size()))
        tray = &caps.trays[size_t(dev.defaultSource - 1)];
    if (tray) {
        // The tray reaches the printer only inside media-col.
        ipp_t* col = ippNew();
        if (paper) {
            int width = 0, length = 0;
            if (!MediaSize(paper->keyword.utf8_str().data(), width, length)) {
                width = int(std::lround(paper->widthMm * 100));
                length = int(std::lround(paper->heightMm * 100));
            }
            ipp_t* size = ippNew();
            ippAddInteger(size, IPP_TAG_ZERO, IPP_TAG_INTEGER, "x-dimension", width);
            ippAddInteger(size, IPP_TAG_ZERO, IPP_TAG_INTEGER, "y-dimension", length);
            ippAddCollection(col, IPP_TAG_ZERO, "media-size", size);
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

    IppPtr created = conn.Do(create);
    ipp_status_t status = cupsLastError();
    if (!created || IppFailed(status)) {
        if (conn.TransportFailed())
            return fail(ErrSpoolerUnreachable, "the print server does not answer");
        return fail(ErrJobRefused, ticket.printer + ": " + FromUtf8(cupsLastErrorString()));
    }
    ipp_attribute_t* idAttr = ippFindAttribute(created.get(), "job-id", IPP_TAG_INTEGER);
    const int jobId = idAttr ? ippGetInteger(idAttr, 0) : 0;
    if (jobId <= 0)
        return fail(ErrJobRefused, ticket.printer + ": the print server gave no job id");

    auto cancelJob = [&]() {
        CupsConnection other(*this);
        if (!other.Open())
            return;
        ipp_t* cancel = NewPrinterRequest(IPP_OP_CANCEL_JOB, ticket.printer);
        ippAddInteger(cancel, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobId);
        other.Do(cancel);
    };

    // Send-Document with the PDF.
    ipp_t* send = NewPrinterRequest(IPP_OP_SEND_DOCUMENT, ticket.printer);
    ippAddInteger(send, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobId);
    wxString docName = ticket.documentName.empty() ? jobName : ticket.documentName;
    ippAddString(send, IPP_TAG_OPERATION, IPP_TAG_NAME, "document-name", nullptr, Utf8(docName).c_str());
    ippAddString(send, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, "application/pdf");
    ippAddBoolean(send, IPP_TAG_OPERATION, "last-document", 1);

    http_status_t httpStatus = cupsSendRequest(conn.http(), send, "/", CUPS_LENGTH_VARIABLE);
    char buffer[65536];
    bool readFailed = false;
    while (httpStatus == HTTP_STATUS_CONTINUE) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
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
    if (!readFailed && httpStatus == HTTP_STATUS_CONTINUE)
        sent.reset(cupsGetResponse(conn.http(), "/"));
    ippDelete(send);
    conn.Check();
    status = cupsLastError();
    if (readFailed || !sent || IppFailed(status)) {
        const bool transport = readFailed ? false : conn.TransportFailed() || !sent;
        const wxString why = readFailed ? "cannot read " + pdfPath
                                        : ticket.printer + ": " + FromUtf8(cupsLastErrorString());
        cancelJob();
        return fail(readFailed ? ErrPrintFailed : transport ? ErrSpoolerUnreachable : ErrJobRefused, why);
    }
    return jobId;
}
