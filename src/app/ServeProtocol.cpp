/*
 * Turns messages into length-prefixed frames and back, and packs jobs, outcomes and signals into
 * their payloads. Writer appends fields and Fields reads them from the front, so an encoder and
 * its decoder must name the same fields in the same order. Reader collects bytes as they arrive
 * and gives out whole messages. Decoders return false on malformed input, and may by then have
 * filled part of the result.
 */
#include "app/ServeProtocol.h"

#include <algorithm>
#include <cstring>

namespace serve {

namespace {

// Highest byte first, whatever the machine's own order: 258 becomes 0, 0, 1, 2.
void PutU32(std::string& out, uint32_t value)
{
    const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    out.append(bytes, 4);
}

uint32_t GetU32(const char* p)
{
    // Read as unsigned, since a plain char may be signed and a byte from 128 up would spoil the
    // higher bits.
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
}

// A range test, which holds only while Job is the lowest and Outcome the highest value of Type.
bool KnownType(uint8_t type) { return type >= uint8_t(Type::Job) && type <= uint8_t(Type::Outcome); }

}  // namespace

std::string Encode(const Message& message)
{
    std::string out;
    out.reserve(5 + message.payload.size());
    // The length counts the type byte and the payload but not itself: a payload of 10 bytes gives
    // length 11 and a frame of 15 bytes.
    PutU32(out, uint32_t(1 + message.payload.size()));
    out.push_back(char(message.type));
    out += message.payload;
    return out;
}

void Reader::Feed(const char* data, size_t size)
{
    if (!broken_)
        buffer_.append(data, size);
}

// Gives out one message per call, so a caller repeats it until false. False means either that more
// bytes are needed or that the stream is broken; Broken tells which.
bool Reader::Next(Message& message)
{
    if (broken_ || buffer_.size() < 4)
        return false;
    const uint32_t length = GetU32(buffer_.data());
    // Judged before the body is complete, so an oversized length is refused at once and not
    // buffered. A broken stream stays broken, because the start of the next frame can no longer be
    // found.
    if (length < 1 || length > kMaxMessageBytes || !KnownType(uint8_t(buffer_.size() > 4 ? buffer_[4] : 1))) {
        broken_ = true;
        buffer_.clear();
        return false;
    }
    if (buffer_.size() < 4 + size_t(length))
        return false;
    message.type = Type(uint8_t(buffer_[4]));
    message.payload.assign(buffer_, 5, length - 1);
    // Bytes past this frame belong to the next message and stay in the buffer.
    buffer_.erase(0, 4 + size_t(length));
    return true;
}

Writer& Writer::Int(int32_t value)
{
    PutU32(out_, uint32_t(value));
    return *this;
}

Writer& Writer::Str(const std::string& value)
{
    PutU32(out_, uint32_t(value.size()));
    out_ += value;
    return *this;
}

Writer& Writer::Strs(const std::vector<std::string>& values)
{
    PutU32(out_, uint32_t(values.size()));
    for (const std::string& v : values)
        Str(v);
    return *this;
}

bool Fields::Int(int32_t& value)
{
    // pos_ moves only after such a test and so never passes the end, which keeps the unsigned
    // subtraction from wrapping.
    if (in_.size() - pos_ < 4)
        return false;
    value = int32_t(GetU32(in_.data() + pos_));
    pos_ += 4;
    return true;
}

bool Fields::Str(std::string& value)
{
    int32_t length = 0;
    // The sign is tested before the conversion to size_t, where a negative length would become a
    // huge one.
    if (!Int(length) || length < 0 || in_.size() - pos_ < size_t(length))
        return false;
    value.assign(in_, pos_, size_t(length));
    pos_ += size_t(length);
    return true;
}

bool Fields::Strs(std::vector<std::string>& values)
{
    // With 9 bytes left after the count, at most 2 strings are possible, so a false count cannot
    // cause a long loop.
    int32_t count = 0;
    // Every string takes at least its length field: a count beyond that is a broken payload.
    if (!Int(count) || count < 0 || size_t(count) > (in_.size() - pos_) / 4)
        return false;
    values.clear();
    for (int32_t i = 0; i < count; ++i) {
        std::string v;
        if (!Str(v))
            return false;
        values.push_back(std::move(v));
    }
    return true;
}

std::string EncodeJob(const Job& job)
{
    // Names and values alternate in one flat list: two variables give four strings, and DecodeJob
    // refuses an odd number.
    std::vector<std::string> env;
    for (const auto& [name, value] : job.environment) {
        env.push_back(name);
        env.push_back(value);
    }
    return Writer()
        .Int(int32_t(job.identity.protocol))
        .Str(job.identity.version)
        .Str(job.identity.buildId)
        .Str(job.identity.executable)
        .Strs(job.words)
        .Str(job.workingDirectory)
        .Strs(env)
        .Bytes();
}

bool DecodeJob(const std::string& payload, Job& job)
{
    Fields f(payload);
    int32_t protocol = 0;
    if (!f.Int(protocol))
        return false;
    job.identity.protocol = uint32_t(protocol);
    // A caller of another protocol is told so by its identity; the rest may not be readable.
    if (job.identity.protocol != kProtocolVersion)
        return true;
    std::vector<std::string> env;
    // AtEnd refuses bytes left over after the last field, which would mean that the two sides
    // disagree about the layout.
    if (!f.Str(job.identity.version) || !f.Str(job.identity.buildId) || !f.Str(job.identity.executable) ||
        !f.Strs(job.words) || !f.Str(job.workingDirectory) || !f.Strs(env) || !f.AtEnd() || env.size() % 2)
        return false;
    job.environment.clear();
    for (size_t i = 0; i < env.size(); i += 2)
        job.environment.emplace_back(env[i], env[i + 1]);
    return true;
}

std::string EncodeOutcome(const Outcome& outcome)
{
    std::vector<std::string> lines;
    for (const LogLine& line : outcome.logLines) {
        // The code travels as decimal text, so that codes and messages fit in one list of strings.
        lines.push_back(std::to_string(line.code));
        lines.push_back(line.message);
    }
    return Writer()
        .Int(outcome.status)
        .Str(outcome.standardOutput)
        .Str(outcome.standardError)
        .Strs(lines)
        .Bytes();
}

bool DecodeOutcome(const std::string& payload, Outcome& outcome)
{
    Fields f(payload);
    int32_t status = 0;
    std::vector<std::string> lines;
    if (!f.Int(status) || !f.Str(outcome.standardOutput) || !f.Str(outcome.standardError) || !f.Strs(lines) ||
        !f.AtEnd() || lines.size() % 2)
        return false;
    outcome.status = status;
    outcome.logLines.clear();
    for (size_t i = 0; i < lines.size(); i += 2) {
        char* end = nullptr;
        const long code = std::strtol(lines[i].c_str(), &end, 10);
        // The whole string must be a number: "17" passes, while "17x" and an empty string fail.
        if (lines[i].empty() || *end)
            return false;
        outcome.logLines.push_back({lines[i + 1], int(code)});
    }
    return true;
}

std::string EncodeSignal(int signo) { return Writer().Int(signo).Bytes(); }

bool DecodeSignal(const std::string& payload, int& signo)
{
    Fields f(payload);
    int32_t value = 0;
    // Accepts 1 to 64, the range of signal numbers on Linux.
    if (!f.Int(value) || !f.AtEnd() || value <= 0 || value >= 65)
        return false;
    signo = value;
    return true;
}

bool IsOutcomeVariable(const std::string& name)
{
    static const char* const kNames[] = {
        "CUPS_SERVER", "PRINTER", "LPDEST", "HOME", "LANG", "LANGUAGE", "TZ", "TMPDIR",
        "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_STATE_HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS",
    };
    for (const char* n : kNames)
        if (name == n)
            return true;
    // Any locale variable counts, such as LC_ALL, but not the bare prefix "LC_".
    return name.rfind("LC_", 0) == 0 && name.size() > 3;
}

Environment OutcomeEnvironment(const char* const* envp)
{
    Environment env;
    for (; envp && *envp; ++envp) {
        const char* eq = std::strchr(*envp, '=');
        if (!eq)
            continue;
        std::string name(*envp, size_t(eq - *envp));
        // The first of two entries with the same name wins, as it does with getenv.
        if (IsOutcomeVariable(name) && std::none_of(env.begin(), env.end(), [&](const auto& e) { return e.first == name; }))
            env.emplace_back(std::move(name), std::string(eq + 1));
    }
    // Sorted so that two environments with equal variables compare equal, whatever order they were
    // set in.
    std::sort(env.begin(), env.end());
    return env;
}

}  // namespace serve
