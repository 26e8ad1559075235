/*
 * Gives each wait for the scheduler a limit and sorts failed exchanges into refusals and silence.
 * Open asks the policy whether the server may be tried, connects and installs the time-out
 * callback; requests then run through Do or on http() directly. The callback only sets timedOut_,
 * which Check reports to the policy and which Failure and TransportFailed read first.
 */
#include "spooler/CupsConnection.h"

#include <cerrno>

bool IppFailed(ipp_status_t status)
{
    return status > IPP_STATUS_OK_EVENTS_COMPLETE;
}

// A time-out outranks whatever status is left over. Without an IPP response, 403 gives Refused,
// while 503 or the negative HTTP_STATUS_ERROR gives NoAnswer.
ExchangeFailure ClassifyFailure(bool timedOut, http_status_t httpStatus, bool ippResponse)
{
    if (timedOut)
        return ExchangeFailure::NoAnswer;
    if (ippResponse)
        return ExchangeFailure::Refused;  // the scheduler's own answer, an IPP error status
    if (httpStatus >= HTTP_STATUS_BAD_REQUEST && httpStatus != HTTP_STATUS_SERVICE_UNAVAILABLE)
        return ExchangeFailure::Refused;
    return ExchangeFailure::NoAnswer;
}

std::string CurrentServer()
{
    const char* host = cupsServer();
    std::string server = host ? host : "";
    // A socket path has no port; a host does, so "localhost" with port 631 becomes
    // "localhost:631".
    if (!server.empty() && server[0] != '/')
        server += ":" + std::to_string(ippPort());
    return server;
}

namespace {
std::string PrinterUri(const wxString& printer)
{
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                     "/printers/%s", Utf8(printer).c_str());
    return uri;
}
}  // namespace

ipp_t* NewPrinterRequest(ipp_op_t op, const wxString& printer)
{
    ipp_t* request = ippNewRequest(op);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 PrinterUri(printer).c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    return request;
}

CupsConnection::CupsConnection(ConnectionPolicy& policy) : policy_(policy), server_(CurrentServer())
{
}

CupsConnection::~CupsConnection()
{
    if (http_)
        httpClose(http_);
}

bool CupsConnection::Open()
{
    if (server_.empty() || policy_.ServerCoolingDown(server_))
        return false;
    const double seconds = policy_.TimeoutSeconds();
    http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                         int(seconds * 1000), nullptr);
    if (!http_) {
        // Only a time-out starts the cool-down; a connection refused at once costs nothing to
        // retry.
        if (errno == ETIMEDOUT)
            policy_.NoteTimeout(server_);
        return false;
    }
    httpSetTimeout(http_, seconds, &CupsConnection::OnTimeout, this);
    return true;
}

IppPtr CupsConnection::Do(ipp_t* request)
{
    IppPtr response(cupsDoRequest(http_, request, "/"));
    Check();
    return response;
}

bool CupsConnection::TransportFailed() const
{
    if (timedOut_)
        return true;
    // libcups keeps the last error per thread, so ask before making another CUPS call.
    const ipp_status_t status = cupsLastError();
    return status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE || status == IPP_STATUS_ERROR_INTERNAL;
}

ExchangeFailure CupsConnection::Failure(bool ippResponse) const
{
    return Failure(http_ ? httpGetStatus(http_) : HTTP_STATUS_ERROR, ippResponse);
}

ExchangeFailure CupsConnection::Failure(http_status_t httpStatus, bool ippResponse) const
{
    return ClassifyFailure(timedOut_, httpStatus, ippResponse);
}

void CupsConnection::Check()
{
    if (timedOut_)
        policy_.NoteTimeout(server_);
}

int CupsConnection::OnTimeout(http_t*, void* data)
{
    // The flag is never cleared: after one time-out this connection counts as timed out until it
    // is destroyed.
    static_cast<CupsConnection*>(data)->timedOut_ = true;
    return 0;  // give up
}
