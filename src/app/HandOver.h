#pragma once
#include <string>
#include <vector>

#include "app/CommandOptions.h"
#include "app/ServeProtocol.h"

// A single-file or list run that hands its job to the user's resident engine (vellox --serve)
// and ends as the run would have ended in this process.

// What the caller does next, message by message. No job is printed twice: until the engine has
// asked for (and got) the go-ahead to submit, a lost engine means the caller runs the job
// itself; after it, the caller never does.
class HandOverSession {
public:
    enum class Step {
        Wait,         // nothing to do but wait for the next message
        SendGoAhead,  // answer the engine's question: submit
        SendCancel,   // ask the engine to cancel (a signal came)
        Finish,       // the outcome is here: end with it (Result)
        Standalone,   // run the job in this process
        Lost,         // the engine went after the go-ahead: the job may be at the spooler
        Interrupted,  // a signal ended the run, and no outcome will come
    };

    Step OnMessage(const serve::Message& message);
    // The connection closed or broke, or the engine was silent for serve::kSilenceMs.
    Step OnLost();
    // SIGTERM, SIGINT or SIGHUP reached the caller.
    Step OnSignal(int signo);

    bool Committed() const { return committed_; }
    int Signal() const { return signal_; }
    const serve::Outcome& Result() const { return outcome_; }

private:
    bool committed_ = false;
    int signal_ = 0;
    serve::Outcome outcome_;
};

// Whether a start of the program is one the engine may take: a single-file or list run (a
// document named, no --standalone). The engine still declines a run that turns out to open a
// window (a visible list, hot folders).
bool MayHandOver(const CommandOptions& options);

// Tries the engine. True when it ran the job: the outcome's standard output, standard error and
// error-log lines are written here, and status is the exit status. False when this process must
// run the job itself (no engine, another version, declined, lost before the go-ahead).
// arguments: the command line's words as the program got them (word 0 the program).
// own: this program's identity (enginesocket::OwnIdentity).
bool HandOverJob(const CommandOptions& options, const std::vector<std::string>& arguments,
                 const serve::Identity& own, int& status);
