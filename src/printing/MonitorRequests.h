#pragma once

// What signals ask of an unattended directory monitor. The handlers only set flags; the
// monitor's next tick acts on them (SIGTERM and SIGINT: stop; SIGHUP: read the configuration
// file again between jobs).
namespace MonitorRequests {

// Installs the handlers of SIGTERM, SIGINT and SIGHUP for this process.
void InstallSignalHandlers();
// The number of the signal that asked to stop, 0 while none did.
int StopSignal();
// True once after a SIGHUP (or RequestReload) until taken.
bool TakeReload();

// What the handlers do, for callers and tests that ask without a signal.
void RequestStop(int signal);
void RequestReload();
// Forgets every request.
void Reset();

}  // namespace MonitorRequests
