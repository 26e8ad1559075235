/*
 * Offers a print job to the user's resident engine and waits for its outcome, or tells the caller
 * to do the job itself. HandOverSession is the state machine: it turns messages, signals and a
 * lost connection into the next Step and does no input or output. HandOverJob carries the steps
 * out in one loop, which sends, reads and watches for signals and silence until a final step is
 * reached. The turning point is the go-ahead: before it a lost engine means falling back to a
 * standalone run, after it the job is reported as lost.
 */
#include "app/HandOver.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <unistd.h>

#include "app/CommandLine.h"
#include "app/EngineSocket.h"
#include "config/PrintSetup.h"
#include "core/ErrorCodes.h"
#include "core/ErrorLog.h"
#include "core/LaunchState.h"
#include "core/SignalWatch.h"

extern char** environ;

using Step = HandOverSession::Step;

Step HandOverSession::OnMessage(const serve::Message& message)
{
    switch (message.type) {
    case serve::Type::Heartbeat:
        return Step::Wait;
    case serve::Type::Decline:
        // After a signal the user wants the job stopped, so a refusal by the engine must not start
        // it here.
        return signal_ ? Step::Interrupted : Step::Standalone;
    case serve::Type::AskGoAhead:
        // A cancel answers the question in place of the go-ahead, and committed_ stays false.
        if (signal_)
            return Step::SendCancel;
        // Set before the message is sent. If sending then fails, OnLost already reports Lost,
        // since the engine may have begun and a second run could print the document twice.
        committed_ = true;
        return Step::SendGoAhead;
    case serve::Type::Outcome:
        if (serve::DecodeOutcome(message.payload, outcome_))
            return Step::Finish;
        return OnLost();
    default:
        // A message an engine never sends: the engine cannot be trusted any further.
        return OnLost();
    }
}

// Decides by what has happened so far: a signal comes first, then a given go-ahead; with neither,
// the job can still be done here.
Step HandOverSession::OnLost()
{
    if (signal_)
        return Step::Interrupted;
    return committed_ ? Step::Lost : Step::Standalone;
}

Step HandOverSession::OnSignal(int signo)
{
    // A second signal does not wait for the engine.
    if (signal_)
        return Step::Interrupted;
    // Kept for the rest of the session: it is sent with the cancel and later makes up the exit
    // status.
    signal_ = signo;
    return Step::SendCancel;
}

bool MayHandOver(const CommandOptions& options)
{
    if (options.command != Command::Run || options.standalone || !options.error.empty())
        return false;
    LaunchState launch;
    PrintSetup setup;
    // Works on throwaway objects, so the question leaves the caller's launch state and setup as
    // they were.
    ApplyCommandLine(options, launch, setup);
    return !launch.FileArgument.empty();
}

namespace {

using Clock = std::chrono::steady_clock;

// The document as the run names it, for the lines the caller writes itself.
wxString DocumentOf(const CommandOptions& options)
{
    LaunchState launch;
    PrintSetup setup;
    ApplyCommandLine(options, launch, setup);
    return launch.FileArgument;
}

void WriteAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // Gives up without a report, as these streams are where one would go.
        if (n <= 0)
            return;
        done += size_t(n);
    }
}

// A line the caller logs itself, echoed as a silent run echoes its lines.
int EndWithLine(int code, const wxString& message, int status)
{
    ErrorLog::SetEchoToStandardError(true);
    ErrorLog::Append(message, code);
    return status;
}

std::string WorkingDirectory()
{
    char buf[PATH_MAX];
    return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

}  // namespace

bool HandOverJob(const CommandOptions& options, const std::vector<std::string>& arguments,
                 const serve::Identity& own, int& status)
{
    if (!MayHandOver(options))
        return false;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
        return false;
    serve::Job job;
    job.workingDirectory = WorkingDirectory();
    // The job carries the working directory, so without one it is not offered.
    if (job.workingDirectory.empty())
        return false;
    const int fd = enginesocket::ConnectToEngine(runtime);
    if (fd < 0)
        return false;

    job.identity = own;
    job.words = arguments;
    job.environment = serve::OutcomeEnvironment(environ);

    int pendingSignal = 0;
    SignalWatch::Install();
    // The handler refers to a local variable, so restoreSignals has to run before this function
    // returns.
    SignalWatch::SetHandler([&pendingSignal](int signo) { pendingSignal = signo; });
    const auto restoreSignals = [] { SignalWatch::SetHandler({}); };

    HandOverSession session;
    // A job that could not be sent in full has had no go-ahead, so running it here cannot print it
    // twice.
    Step step = enginesocket::SendMessage(fd, serve::Type::Job, serve::EncodeJob(job)) ? Step::Wait : Step::Standalone;
    serve::Reader reader;
    // Time of the last complete message. Single bytes do not renew it, so an engine that stalls in
    // the middle of a message still runs into the limit.
    Clock::time_point heard = Clock::now();
    while (step != Step::Finish && step != Step::Standalone && step != Step::Lost && step != Step::Interrupted) {
        if (step == Step::SendGoAhead || step == Step::SendCancel) {
            const bool sent = step == Step::SendGoAhead
                                  ? enginesocket::SendMessage(fd, serve::Type::GoAhead)
                                  : enginesocket::SendMessage(fd, serve::Type::Cancel, serve::EncodeSignal(session.Signal()));
            step = sent ? Step::Wait : session.OnLost();
            continue;
        }
        serve::Message message;
        // Messages already in the reader come before poll, which knows nothing of bytes that were
        // read earlier. One read can bring several messages.
        if (reader.Next(message)) {
            heard = Clock::now();
            step = session.OnMessage(message);
            continue;
        }
        if (reader.Broken()) {
            step = session.OnLost();
            continue;
        }
        const auto quiet = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - heard).count();
        // Waits only for what is left of the allowed silence, so wake-ups by signals do not extend
        // it.
        const int wait = int(serve::kSilenceMs - quiet);
        if (wait <= 0) {
            step = session.OnLost();
            continue;
        }
        pollfd fds[2] = {{fd, POLLIN, 0}, {SignalWatch::Fd(), POLLIN, 0}};
        // The second entry is passed only when there is a signal descriptor. Otherwise its revents
        // stays 0 and the test below does not apply.
        const int ready = ::poll(fds, SignalWatch::Fd() >= 0 ? 2 : 1, wait);
        if (ready < 0 && errno != EINTR) {
            step = session.OnLost();
            continue;
        }
        // Signals are looked at before the socket, so one that arrives together with the engine's
        // question turns the answer into a cancel.
        if (ready > 0 && fds[1].revents) {
            SignalWatch::DispatchPending();
            SignalWatch::Rearm();
            if (pendingSignal) {
                step = session.OnSignal(pendingSignal);
                pendingSignal = 0;
                continue;
            }
        }
        if (ready > 0 && fds[0].revents) {
            char buf[65536];
            const ssize_t n = ::read(fd, buf, sizeof buf);
            // A read of 0 bytes means that the engine closed the connection. An interrupted read
            // changes nothing, and the loop comes round again.
            if (n > 0)
                reader.Feed(buf, size_t(n));
            else if (n == 0 || errno != EINTR)
                step = session.OnLost();
        }
    }
    ::close(fd);
    restoreSignals();

    // Set before the final steps below, since they write log lines.
    ErrorLog::SetProgramDirectory(ProgramDirectoryFor(options.words));
    switch (step) {
    case Step::Finish: {
        const serve::Outcome& outcome = session.Result();
        // Empties this process's own stdio buffers first; the raw writes that follow would
        // otherwise overtake text printed earlier.
        std::fflush(nullptr);
        WriteAll(STDOUT_FILENO, outcome.standardOutput);
        WriteAll(STDERR_FILENO, outcome.standardError);
        // The engine echoed its lines already; they go into this run's log here.
        for (const serve::LogLine& line : outcome.logLines)
            ErrorLog::Write(wxString::FromUTF8(line.message.c_str()), line.code);
        status = outcome.status;
        return true;
    }
    case Step::Lost:
        status = EndWithLine(ErrHandoverLost, ErrorText(ErrHandoverLost) + ": " + DocumentOf(options), ErrHandoverLost);
        return true;
    case Step::Interrupted:
        // The status follows the shell's custom for a run ended by a signal: SIGINT, number 2,
        // gives 130.
        status = EndWithLine(ErrInterrupted, ErrorText(ErrInterrupted) + ": " + DocumentOf(options),
                             128 + session.Signal());
        return true;
    // Only Standalone gets here. status is left untouched, and false tells the caller to do the
    // job itself.
    default:
        return false;
    }
}
