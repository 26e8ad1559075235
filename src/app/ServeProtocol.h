#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The messages between a run that hands its job over (the caller) and the user's resident
// engine (vellox --serve), on one Unix stream connection per job.
//
// Every message is a 4-byte big-endian length (of what follows), one byte of type, then the
// payload. Payload fields are 4-byte big-endian integers and strings (a 4-byte length, then the
// bytes). A message longer than kMaxMessageBytes, or one whose fields do not add up, breaks the
// connection.
//
//   caller                               engine
//   Job (protocol, identity, job) ->
//                                     <- Heartbeat, every second, from a thread of its own
//                                     <- Decline (reason): not taken, the caller runs it itself
//                                     <- AskGoAhead, right before the job goes to the spooler
//   GoAhead or Cancel (signal)    ->
//   Cancel (signal), any time     ->     the caller was interrupted
//                                     <- Outcome (status, standard output, standard error,
//                                        error-log lines), then the engine closes
namespace serve {

constexpr uint32_t kProtocolVersion = 1;
constexpr size_t kMaxMessageBytes = 16 * 1024 * 1024;
// A caller that hears nothing from its engine for this long takes it for hung.
constexpr int kSilenceMs = 5000;
// How often the engine's heartbeat comes.
constexpr int kHeartbeatMs = 1000;

enum class Type : uint8_t {
    Job = 1,
    Heartbeat = 2,
    Decline = 3,
    AskGoAhead = 4,
    GoAhead = 5,
    Cancel = 6,
    Outcome = 7,
};

struct Message {
    Type type = Type::Heartbeat;
    std::string payload;
};

// One message as it goes on the wire.
std::string Encode(const Message& message);

// Takes bytes as they arrive and gives whole messages.
class Reader {
public:
    void Feed(const char* data, size_t size);
    // The next whole message; false when none is complete yet (or the stream is broken).
    bool Next(Message& message);
    // The stream can no longer be read (a length over the limit, an unknown type).
    bool Broken() const { return broken_; }

private:
    std::string buffer_;
    bool broken_ = false;
};

// Payload fields.
class Writer {
public:
    Writer& Int(int32_t value);
    Writer& Str(const std::string& value);
    Writer& Strs(const std::vector<std::string>& values);
    std::string Bytes() const { return out_; }

private:
    std::string out_;
};

class Fields {
public:
    explicit Fields(const std::string& payload) : in_(payload) {}
    bool Int(int32_t& value);
    bool Str(std::string& value);
    bool Strs(std::vector<std::string>& values);
    bool AtEnd() const { return pos_ == in_.size(); }

private:
    const std::string& in_;
    size_t pos_ = 0;
};

using Environment = std::vector<std::pair<std::string, std::string>>;

// What the engine must be to take a job: the same protocol, program version and build, and the
// same executable file (its program directory holds the default configuration and the log).
struct Identity {
    uint32_t protocol = kProtocolVersion;
    std::string version;
    std::string buildId;
    std::string executable;
    bool operator==(const Identity& other) const
    {
        return protocol == other.protocol && version == other.version && buildId == other.buildId &&
               executable == other.executable;
    }
};

// The job: the command line's words as the caller got them (word 0 the program), its working
// directory, and the part of its environment that changes what a run does.
struct Job {
    Identity identity;
    std::vector<std::string> words;
    std::string workingDirectory;
    Environment environment;
};

std::string EncodeJob(const Job& job);
bool DecodeJob(const std::string& payload, Job& job);

// One line for the error log, written by the caller in its own place.
struct LogLine {
    std::string message;
    int code = 0;
};

// How a handed-over run ended, as a standalone run would have ended.
struct Outcome {
    int status = 0;
    std::string standardOutput;
    std::string standardError;
    std::vector<LogLine> logLines;
};

std::string EncodeOutcome(const Outcome& outcome);
bool DecodeOutcome(const std::string& payload, Outcome& outcome);

std::string EncodeSignal(int signo);
bool DecodeSignal(const std::string& payload, int& signo);

// The variables of an environment ("NAME=value" entries) that change a run's outcome: the print
// server and default printer, the home and XDG folders (configuration, log, fonts), language
// and locale, time zone and temporary folder. Sorted by name.
Environment OutcomeEnvironment(const char* const* envp);
// Whether NAME is one of them.
bool IsOutcomeVariable(const std::string& name);

}  // namespace serve
