#pragma once
#include <functional>

// The termination signals a run answers (SIGTERM, SIGINT, SIGHUP), taken out of signal context:
// the signal handler only writes the signal's number into a pipe, and the main loop, watching
// the pipe's read end (Fd), runs the handler of the run mode (DispatchPending). So a mode's
// handler may do anything the main loop may: log, cancel, close windows, end the run.
//
// Each mode sets its handler once it knows what a signal means to it (SetHandler); without
// one a signal ends the process as its default action would. A second signal that arrives
// before the handler has answered the first (a handler still busy, a main loop that is stuck)
// also ends the process at once, so pressing Ctrl+C twice always works; a handler that goes on
// running after a signal (a reload) calls Rearm to take the next one through the main loop too.
class SignalWatch {
public:
    using Handler = std::function<void(int signo)>;

    // Installs the signal handlers and creates the pipe; once per process. False when the pipe
    // cannot be created (the signals then keep their default action).
    static bool Install();
    // The read end of the pipe (non-blocking, close-on-exec); -1 before Install.
    static int Fd();
    // The mode's handler, replacing the one before; an empty handler restores the default.
    static void SetHandler(Handler handler);
    // Runs the handler for every signal received since the last call (the main loop calls it
    // when Fd is readable). Returns how many signals there were.
    static int DispatchPending();
    // Lets the next signal reach the handler again instead of ending the process.
    static void Rearm();
};
