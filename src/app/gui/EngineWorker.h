#pragma once
#include <functional>

#include <wx/string.h>

#include "app/ServeProtocol.h"

// A job process of the resident engine (see app/ServeEngine.h): started warm by the engine, it
// takes one caller's job, runs it as a standalone run of the caller would run (in the caller's
// working directory, with its command line and outcome environment), and sends the caller the
// outcome: exit status, standard output, standard error and error-log lines, which the caller
// writes. Nothing is written in the caller's place before the outcome, so a caller that must
// run the job itself after all finds nothing done twice.
namespace EngineWorker {

// Takes the link to the engine and starts the thread that waits for the job; from the job on,
// the same thread sends the caller a heartbeat every second.
void Begin(int link);
// This process is a job process.
bool Active();
// The job, on the main loop, once it has come (set before the main loop runs).
void SetJobHandler(std::function<void(const serve::Job&)> handler);

// Takes the caller's place: its working directory, standard streams and error log. False (with
// the reason) when the job cannot be run here.
bool TakeCallersPlace(const serve::Job& job, wxString& reason);
// Gives the job back: the caller runs it itself. Ends the process.
[[noreturn]] void Decline(const wxString& reason);
// Watches the caller's connection on the main loop: a cancel request runs interrupt(signal), a
// caller that has gone ends the process without a word.
void WatchCaller(std::function<void(int signo)> interrupt);
// Right before the job goes to the spooler: asks the caller's go-ahead and waits for it. Returns
// once given; a cancel request runs the interrupt; a caller that has gone ends the process.
void AskGoAhead();
// Whether the go-ahead was asked for (a job from then on is finished, never given back).
bool GoAheadAsked();
// The signal handler of a job process: before the job, the process ends; before the go-ahead,
// the job is given back; after it, the job is finished.
void OnSignal(int signo);
// Sends the outcome with the run's exit status (once; later calls do nothing).
void Finish(int status);

}  // namespace EngineWorker
