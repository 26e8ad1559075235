/*
 * Turns signals into two flags that are polled later. The handler does nothing but assign
 * sig_atomic_t values, which is permitted at any point a signal interrupts; StopSignal reads one
 * flag and TakeReload clears the other.
 */
#include "printing/MonitorRequests.h"

#include <csignal>
#include <cstring>
#include <initializer_list>

namespace {

volatile std::sig_atomic_t g_stopSignal = 0;
volatile std::sig_atomic_t g_reload = 0;

void OnSignal(int signal)
{
    // The first stop signal is kept; a later one does not replace its number.
    if (signal == SIGHUP)
        g_reload = 1;
    else if (!g_stopSignal)
        g_stopSignal = signal;
}

}  // namespace

namespace MonitorRequests {

void InstallSignalHandlers()
{
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // Lets restartable system calls resume after a signal instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

int StopSignal() { return g_stopSignal; }

bool TakeReload()
{
    if (!g_reload)
        return false;
    g_reload = 0;
    return true;
}

void RequestStop(int signal) { OnSignal(signal); }
void RequestReload() { g_reload = 1; }

void Reset()
{
    g_stopSignal = 0;
    g_reload = 0;
}

}  // namespace MonitorRequests
