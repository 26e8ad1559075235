#pragma once
#include <memory>
// Helpers for tests against the private print environment started by scripts/print-env:
// where it lives, the jobs its virtual printers recorded, and the server's own view of a queue.
#include <cups/cups.h>
#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "config/PrintSetup.h"
#include "core/ErrorLog.h"
#include "printing/PrinterIdle.h"
#include "printing/PrinterPreparation.h"
#include "spooler/CompositeSpooler.h"

namespace printenv {

inline std::string Dir()
{
    const char* d = std::getenv("VELLOX_PRINTENV_DIR");
    return d && *d ? d : VELLOX_PRINTENV_DIR_BUILT;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

using Attributes = std::map<std::string, std::string>;

inline Attributes ParseEnv(const std::string& text)
{
    Attributes a;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos)
            a[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return a;
}

// The attributes a virtual printer received for the job named jobName, waiting for it to
// arrive (at most about 20 s; empty when it never does). folder: "jobs" or "jobs-simplex".
inline Attributes WaitForRecordedJob(const std::string& jobName, const std::string& folder = "jobs")
{
    const std::string dir = Dir() + "/" + folder;
    for (int i = 0; i < 1000; ++i) {
        if (DIR* d = ::opendir(dir.c_str())) {
            while (dirent* e = ::readdir(d)) {
                const std::string name = e->d_name;
                if (name.size() < 5 || name.compare(name.size() - 4, 4, ".env") != 0)
                    continue;
                Attributes a = ParseEnv(ReadFile(dir + "/" + name));
                if (a["IPP_JOB_NAME"] == jobName) {
                    a["_file"] = dir + "/" + name;
                    ::closedir(d);
                    return a;
                }
            }
            ::closedir(d);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return {};
}

// A job name no earlier run used.
inline std::string UniqueName(const std::string& stem)
{
    static int n = 0;
    return stem + "-" + std::to_string(::getpid()) + "-" +
           std::to_string(std::chrono::steady_clock::now().time_since_epoch().count() % 1000000007) +
           "-" + std::to_string(++n);
}

// The queue's defaults as the server reports them, one "name=value" per line, and the server's
// default printer: what nothing in the program may change.
inline std::string ServerDefaults(const std::string& queue)
{
    std::string out;
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1,
                                5000, nullptr);
    if (!http)
        return "no server";
    const char* attrs[] = {"media-default", "media-col-default", "sides-default", "copies-default",
                           "multiple-document-handling-default", "orientation-requested-default",
                           "printer-is-accepting-jobs", "printer-error-policy"};
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                     "/printers/%s", queue.c_str());
    ipp_t* req = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(req, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddStrings(req, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 8, nullptr, attrs);
    ipp_t* resp = cupsDoRequest(http, req, "/");
    for (ipp_attribute_t* a = ippFirstAttribute(resp); a; a = ippNextAttribute(resp)) {
        if (!ippGetName(a) || ippGetGroupTag(a) != IPP_TAG_PRINTER)
            continue;
        char value[2048];
        ippAttributeString(a, value, sizeof value);
        out += std::string(ippGetName(a)) + "=" + value + "\n";
    }
    ippDelete(resp);
    cups_dest_t* def = cupsGetNamedDest(http, nullptr, nullptr);
    out += std::string("default=") + (def ? def->name : "(none)") + "\n";
    if (def)
        cupsFreeDests(1, def);
    httpClose(http);
    return out;
}

// Cancels a job the test left in a queue.
inline void CancelJob(const std::string& queue, int jobId)
{
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1,
                                5000, nullptr);
    if (!http)
        return;
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                     "/printers/%s", queue.c_str());
    ipp_t* req = ippNewRequest(IPP_OP_CANCEL_JOB);
    ippAddString(req, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddInteger(req, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobId);
    ippAddString(req, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippDelete(cupsDoRequest(http, req, "/"));
    httpClose(http);
}

// The system spooler (CUPS plus the built-in PDF printer) the integration tests share.
inline CompositeSpooler& System()
{
    static std::unique_ptr<Spooler> spooler = CreateSystemSpooler();
    return dynamic_cast<CompositeSpooler&>(*spooler);
}

}  // namespace printenv
