#pragma once
#include <memory>
#include <string>

#include <cups/cups.h>
#include <wx/string.h>

#include "core/Utf8.h"

// Small pieces every CUPS request of the spooler shares.

struct IppDeleter {
    void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using IppPtr = std::unique_ptr<ipp_t, IppDeleter>;

// True for an IPP status that is an error rather than a success.
bool IppFailed(ipp_status_t status);

// How a failed exchange with the scheduler failed: it refused (it answered with an IPP error, or
// with an HTTP error such as 403 forbidden or 413 request too large), or it did not answer (no
// connection, a time-out, the connection lost, 503 service unavailable).
enum class ExchangeFailure { Refused, NoAnswer };
ExchangeFailure ClassifyFailure(bool timedOut, http_status_t httpStatus, bool ippResponse);

// The server libcups would use, "host:port" or a socket path: the key of cached answers and
// remembered time-outs.
std::string CurrentServer();

// A request for one printer queue, with the printer's URI and the requesting user.
ipp_t* NewPrinterRequest(ipp_op_t op, const wxString& printer);

// What a connection asks of the one who opens it: how long to wait, and which servers timed out a
// moment ago and are to be left alone.
class ConnectionPolicy {
public:
    virtual ~ConnectionPolicy() = default;
    // Seconds a connection waits for the scheduler (connecting, and each wait for data).
    virtual double TimeoutSeconds() const = 0;
    virtual bool ServerCoolingDown(const std::string& server) = 0;
    virtual void NoteTimeout(const std::string& server) = 0;
};

// One connection to the scheduler with time-outs on connecting and on every wait for data.
// A time-out is reported to the policy, so the same server is not asked again for a while.
class CupsConnection {
public:
    explicit CupsConnection(ConnectionPolicy& policy);
    ~CupsConnection();
    CupsConnection(const CupsConnection&) = delete;
    CupsConnection& operator=(const CupsConnection&) = delete;

    // false: no scheduler answers (not running, or it timed out a moment ago).
    bool Open();

    http_t* http() const { return http_; }

    // Sends a request (freed here) and returns the response; nullptr on failure.
    IppPtr Do(ipp_t* request);

    // A failure of the transport rather than an answer of the scheduler.
    bool TransportFailed() const;

    // How the last exchange failed, from the HTTP status it ended with (for the exchanges made
    // on http() directly, pass the status cupsSendRequest or cupsWriteRequestData returned) and
    // whether an IPP response came back.
    ExchangeFailure Failure(bool ippResponse) const;
    ExchangeFailure Failure(http_status_t httpStatus, bool ippResponse) const;

    // Tells the policy when the last exchange timed out; call after using http() directly.
    void Check();

private:
    static int OnTimeout(http_t*, void* data);

    ConnectionPolicy& policy_;
    std::string server_;
    http_t* http_ = nullptr;
    bool timedOut_ = false;
};
