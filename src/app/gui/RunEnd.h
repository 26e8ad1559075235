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
}  // namespace RunEnd
