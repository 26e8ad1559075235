/*
 * Funnels forced ends of a run into Now, which removes the private folders, runs the registered
 * hook, releases the display and flushes the streams before _exit, since _exit skips destructors
 * and stdio flushing. The detached timer and Interrupted both finish there.
 */
#include "app/gui/RunEnd.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <unistd.h>

#include "app/gui/PrivateDisplay.h"
#include "app/gui/MyApp.h"
#include "core/ErrorCodes.h"
#include "core/ErrorLog.h"
#include "core/LaunchState.h"
#include "core/PrivateFolders.h"

namespace {

// Long enough for an ordinary end (engine views torn down, the toolkit's last saves).
constexpr auto kGrace = std::chrono::seconds(5);

PrivateDisplay* g_display = nullptr;
void (*g_beforeExit)(int) = nullptr;
std::atomic<bool> g_armed{false};

}  // namespace

void RunEnd::SetPrivateDisplay(PrivateDisplay* display) { g_display = display; }

void RunEnd::ArmAfterExitRequest()
{
    if (g_armed.exchange(true))
        return;
    std::thread([] {
        std::this_thread::sleep_for(kGrace);
        // Read only after the wait, so a code set during the grace period still becomes the exit
        // status.
        Now(LastErrorCode);
    }).detach();
}

void RunEnd::SetBeforeExit(void (*beforeExit)(int)) { g_beforeExit = beforeExit; }

void RunEnd::BeforeExit(int status)
{
    if (g_beforeExit)
        g_beforeExit(status);
}

void RunEnd::Now(int status)
{
    PrivateFolders::RemoveAll();
    BeforeExit(status);
    if (g_display)
        g_display->Release();
    std::fflush(nullptr);
    _exit(status & 0xFF);
}

void RunEnd::Interrupted(int signo)
{
    const wxString line = ErrorText(ErrInterrupted) + ": " + MyApp::Launch().CurrentDocumentName;
    ErrorLog::Append(line, ErrInterrupted);
    // The shell's convention for a signal death: SIGINT (2) gives 130.
    Now(128 + signo);
}
