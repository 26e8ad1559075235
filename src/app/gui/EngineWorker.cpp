#include "app/gui/EngineWorker.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include <glib-unix.h>
#include <glib.h>

#include "app/EngineSocket.h"
#include "app/gui/RunEnd.h"
#include "core/ErrorLog.h"
#include "core/SignalWatch.h"

namespace {

// How long the caller may take to answer the question before submitting.
constexpr int kGoAheadWaitMs = 30000;

int g_link = -1;
std::atomic<int> g_caller{-1};
serve::Job g_job;
std::function<void(const serve::Job&)> g_handler;
std::function<void(int)> g_interrupt;
std::mutex g_sendMutex;
std::atomic<bool> g_done{false};  // the outcome or the job's return went, or the caller left
bool g_asked = false;
serve::Reader g_reader;
int g_out = -1, g_err = -1;  // the run's standard output and error, kept until the outcome
std::vector<serve::LogLine> g_logLines;

bool Send(serve::Type type, const std::string& payload = std::string())
{
    std::lock_guard<std::mutex> lock(g_sendMutex);
    const int fd = g_caller.load();
    return fd >= 0 && enginesocket::SendMessage(fd, type, payload);
}

// The caller has gone: nobody waits for this job any more.
[[noreturn]] void CallerGone()
{
    g_done = true;
    RunEnd::Now(0);
}

gboolean OnJobIdle(gpointer)
{
    if (g_handler)
        g_handler(g_job);
    return G_SOURCE_REMOVE;
}

void ReceiveJob()
{
    char buf[serve::kMaxMessageBytes / 64];
    for (;;) {
        iovec data = {buf, sizeof buf};
        char control[CMSG_SPACE(sizeof(int))] = {};
        msghdr msg {};
        msg.msg_iov = &data;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        const ssize_t got = ::recvmsg(g_link, &msg, MSG_CMSG_CLOEXEC);
        if (got < 0 && errno == EINTR)
            continue;
        int fd = -1;
        for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c))
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS)
                std::memcpy(&fd, CMSG_DATA(c), sizeof(int));
        serve::Reader reader;
        serve::Message message;
        if (got > 0)
            reader.Feed(buf, size_t(got));
        if (got <= 0 || fd < 0 || !reader.Next(message) || !serve::DecodeJob(message.payload, g_job)) {
            // The engine went, or sent nothing usable: this process has nothing to do.
            if (fd >= 0)
                ::close(fd);
            ::_exit(0);
        }
        g_caller = fd;
        return;
    }
}

void LinkThread()
{
    ReceiveJob();
    g_idle_add(OnJobIdle, nullptr);
    while (!g_done) {
        if (!Send(serve::Type::Heartbeat))
            return;  // the main loop learns it from the connection
        std::this_thread::sleep_for(std::chrono::milliseconds(serve::kHeartbeatMs));
    }
}

std::string ReadBack(int fd)
{
    std::string bytes;
    if (fd < 0)
        return bytes;
    char buf[65536];
    off_t at = 0;
    ssize_t n;
    while ((n = ::pread(fd, buf, sizeof buf, at)) > 0) {
        bytes.append(buf, size_t(n));
        at += n;
    }
    return bytes;
}

int StreamFile(const char* name, int target)
{
    const int fd = ::memfd_create(name, MFD_CLOEXEC);
    if (fd < 0 || ::dup2(fd, target) < 0)
        return -1;
    return fd;
}

// Reads what the caller sent; false when it has gone.
bool ReadCaller()
{
    char buf[4096];
    const ssize_t n = ::read(g_caller, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return true;
    if (n <= 0)
        return false;
    g_reader.Feed(buf, size_t(n));
    return !g_reader.Broken();
}

// Acts on the caller's messages so far; true when it gave the go-ahead.
bool ActOnCaller()
{
    serve::Message message;
    bool goAhead = false;
    while (g_reader.Next(message)) {
        int signo = 0;
        if (message.type == serve::Type::Cancel && serve::DecodeSignal(message.payload, signo) && g_interrupt)
            g_interrupt(signo);
        else if (message.type == serve::Type::GoAhead)
            goAhead = true;
    }
    return goAhead;
}

}  // namespace

namespace EngineWorker {

void Begin(int link)
{
    g_link = link;
    std::thread(LinkThread).detach();
}

bool Active() { return g_link >= 0; }

void SetJobHandler(std::function<void(const serve::Job&)> handler) { g_handler = std::move(handler); }

bool TakeCallersPlace(const serve::Job& job, wxString& reason)
{
    if (::chdir(job.workingDirectory.c_str()) != 0) {
        reason = "the working directory cannot be entered";
        return false;
    }
    std::fflush(nullptr);
    g_out = StreamFile("vellox-stdout", STDOUT_FILENO);
    g_err = StreamFile("vellox-stderr", STDERR_FILENO);
    if (g_out < 0 || g_err < 0) {
        reason = "the job's output cannot be kept";
        return false;
    }
    ErrorLog::SetSink([](const wxString& message, int code) {
        g_logLines.push_back({std::string(message.utf8_str().data()), code});
    });
    return true;
}

void Decline(const wxString& reason)
{
    if (!g_done.exchange(true))
        Send(serve::Type::Decline, std::string(reason.utf8_str().data()));
    RunEnd::Now(0);
}

void WatchCaller(std::function<void(int)> interrupt)
{
    g_interrupt = std::move(interrupt);
    g_unix_fd_add(g_caller, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), [](gint, GIOCondition, gpointer) -> gboolean {
        if (!ReadCaller())
            CallerGone();
        ActOnCaller();
        return G_SOURCE_CONTINUE;
    }, nullptr);
}

void AskGoAhead()
{
    g_asked = true;
    if (!Send(serve::Type::AskGoAhead))
        CallerGone();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGoAheadWaitMs);
    for (;;) {
        if (ActOnCaller())
            return;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        pollfd p = {g_caller, POLLIN, 0};
        const int ready = left.count() > 0 ? ::poll(&p, 1, int(left.count())) : 0;
        if (ready < 0 && errno == EINTR)
            continue;
        // No answer in time: the caller is as good as gone, and never learns of this job.
        if (ready <= 0 || !ReadCaller())
            CallerGone();
    }
}

bool GoAheadAsked() { return g_asked; }

void OnSignal(int signo)
{
    if (g_caller < 0 || g_job.words.empty())
        RunEnd::Now(0);  // no job yet
    if (!g_asked)
        Decline("the resident engine is stopping");
    // The job may be at the spooler already: it is finished as it would be.
    SignalWatch::Rearm();
}

void Finish(int status)
{
    if (g_done.exchange(true) || g_caller < 0)
        return;
    std::fflush(nullptr);
    serve::Outcome outcome;
    outcome.status = status;
    outcome.standardOutput = ReadBack(g_out);
    outcome.standardError = ReadBack(g_err);
    outcome.logLines = g_logLines;
    std::lock_guard<std::mutex> lock(g_sendMutex);
    enginesocket::SendMessage(g_caller, serve::Type::Outcome, serve::EncodeOutcome(outcome));
}

}  // namespace EngineWorker
