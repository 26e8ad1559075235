/*
 * Turns termination signals into bytes in a pipe, so the work they cause runs in the main loop.
 * OnSignal writes the signal number, and DispatchPending drains the pipe and calls the current
 * handler. Install must succeed before Fd gives a usable descriptor. Two flags shared with
 * OnSignal decide whether a signal is queued or takes its default action at once.
 */
#include "core/SignalWatch.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

const int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

int g_pipe[2] = {-1, -1};
volatile sig_atomic_t g_answered = 1;  // 0 from a signal until the handler has run
volatile sig_atomic_t g_haveHandler = 0;
SignalWatch::Handler g_handler;

void OnSignal(int signo)
{
    // The signal is blocked while this function runs, so the raised one takes effect on return.
    if (!g_answered || !g_haveHandler) {
        // Nobody answers in time, or nobody would: the default action, now.
        std::signal(signo, SIG_DFL);
        ::raise(signo);
        return;
    }
    g_answered = 0;
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signo);
    ssize_t put;
    do {
        put = ::write(g_pipe[1], &byte, 1);
    } while (put < 0 && errno == EINTR);
    // The interrupted code may be about to read errno, which write can change.
    errno = saved;
}

}  // namespace

bool SignalWatch::Install()
{
    if (g_pipe[0] >= 0)
        return true;
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return false;
    }
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // Blocking all three keeps the test and the clearing of g_answered from being interrupted by
    // another of them.
    for (int signo : kSignals)
        sigaddset(&action.sa_mask, signo);
    action.sa_flags = SA_RESTART;
    for (int signo : kSignals) {
        // A signal the caller had us ignore (nohup) stays ignored.
        struct sigaction old {};
        if (::sigaction(signo, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signo, &action, nullptr);
    }
    return true;
}

int SignalWatch::Fd() { return g_pipe[0]; }

void SignalWatch::SetHandler(Handler handler)
{
    g_haveHandler = 0;
    g_handler = std::move(handler);
    g_haveHandler = g_handler ? 1 : 0;
}

// Nothing else sets g_answered back to 1; DispatchPending does not.
void SignalWatch::Rearm() { g_answered = 1; }

int SignalWatch::DispatchPending()
{
    if (g_pipe[0] < 0)
        return 0;
    int count = 0;
    unsigned char bytes[16];
    for (;;) {
        const ssize_t got = ::read(g_pipe[0], bytes, sizeof bytes);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        for (ssize_t i = 0; i < got; ++i) {
            ++count;
            if (g_handler)
                g_handler(bytes[i]);
            else {
                std::signal(bytes[i], SIG_DFL);
                ::raise(bytes[i]);
            }
        }
    }
    return count;
}
