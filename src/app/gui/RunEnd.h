#pragma once

class PrivateDisplay;

// How a run ends when it cannot end the ordinary way. Once the run has asked its main loop to
// end, a process still there after a grace period (a dialog's nested loop nobody closes, an
// engine call that never returns) ends anyway with the same status; a run interrupted by a
// signal ends at once. Either way its private folders are removed and its private display is
// let go first.
namespace RunEnd {
// The run's private display, let go by Now (nullptr: none).
void SetPrivateDisplay(PrivateDisplay* display);
// Starts the grace period once (further calls change nothing).
void ArmAfterExitRequest();
// Ends the process now with status.
[[noreturn]] void Now(int status);
// Called with the status right before the process ends (by Now or at the end of main).
void SetBeforeExit(void (*beforeExit)(int status));
void BeforeExit(int status);
// A single-file or list run ended by a signal: a job already at the spooler stays there, the one
// in flight goes with the process; the private folders are removed, one line says what was
// interrupted, and the status is that of a process the signal killed.
[[noreturn]] void Interrupted(int signo);
}  // namespace RunEnd
