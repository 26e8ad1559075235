// The resident engine's protocol, the caller's decisions message by message, and the checks of
// the engine's folder, socket and peers.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "app/EngineSocket.h"
#include "app/HandOver.h"
#include "app/ServeProtocol.h"
#include "core/ErrorLog.h"
#include "support/TempDir.h"

using serve::Message;
using serve::Type;
using Step = HandOverSession::Step;

namespace {

// The words hold a byte that is not valid UTF-8 and an empty last word, and TZ has an empty value.
// A codec that converted text or dropped empty strings would fail the round trip. The tests also
// use this job as a valid payload to cut short and as a message that the caller's session doesn't
// expect.
serve::Job SampleJob()
{
    serve::Job job;
    job.identity = {serve::kProtocolVersion, "8.11", "0a1b2c", "/usr/bin/vellox"};
    job.words = {"vellox", "inv\xff.html", "office.ini", "/P:Laser 2", ""};
    job.workingDirectory = "/home/ann/docs";
    job.environment = {{"CUPS_SERVER", "/run/cups.sock"}, {"LANG", "de_DE.UTF-8"}, {"TZ", ""}};
    return job;
}

}  // namespace

// Three messages are joined into one stream and fed a single byte at a time, so every length, type
// and payload gets split across reads. The reader has to keep partial input between calls and
// still deliver exactly three messages, in order, including the heartbeat with its empty payload.
TEST(ServeProtocol, JobAndOutcomeSurviveTheWireByteByByte)
{
    serve::Outcome outcome;
    outcome.status = 143;
    outcome.standardOutput = "request id is virtual-7\n";
    // The explicit length of 17 keeps the zero byte inside the string. Built from the bare
    // literal, it would end after the 11 characters of "vellox: bad", and the test would no longer
    // show that output is carried by length.
    outcome.standardError = std::string("vellox: bad\0byte\n", 17);
    outcome.logLines = {{"Cannot find file: a.html", 2}, {"Interrupted: a.html", 32}};
    const std::string wire = serve::Encode({Type::Job, serve::EncodeJob(SampleJob())}) +
                             serve::Encode({Type::Heartbeat, ""}) +
                             serve::Encode({Type::Outcome, serve::EncodeOutcome(outcome)});

    serve::Reader reader;
    std::vector<Message> got;
    for (char c : wire) {
        reader.Feed(&c, 1);
        Message m;
        // Next gives false until a message is complete, so most bytes yield nothing. The loop
        // drains whatever is ready before the next byte goes in.
        while (reader.Next(m))
            got.push_back(m);
    }
    // This has to stop the test on a mismatch, because the lines below index got directly.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_FALSE(reader.Broken());
    serve::Job job;
    ASSERT_EQ(got[0].type, Type::Job);
    ASSERT_TRUE(serve::DecodeJob(got[0].payload, job));
    EXPECT_TRUE(job.identity == SampleJob().identity);
    EXPECT_EQ(job.words, SampleJob().words);
    EXPECT_EQ(job.workingDirectory, "/home/ann/docs");
    EXPECT_EQ(job.environment, SampleJob().environment);
    EXPECT_EQ(got[1].type, Type::Heartbeat);
    serve::Outcome back;
    ASSERT_TRUE(serve::DecodeOutcome(got[2].payload, back));
    EXPECT_EQ(back.status, 143);
    EXPECT_EQ(back.standardOutput, outcome.standardOutput);
    EXPECT_EQ(back.standardError, outcome.standardError);
    ASSERT_EQ(back.logLines.size(), 2u);
    EXPECT_EQ(back.logLines[1].message, "Interrupted: a.html");
    EXPECT_EQ(back.logLines[1].code, 32);
}

TEST(ServeProtocol, BrokenStreamsAndPayloadsAreRefused)
{
    // A length beyond the limit, a zero length and an unknown type break the stream for good.
    for (const std::string& bad : {std::string("\x7f\xff\xff\xff\x01", 5), std::string("\0\0\0\0", 4),
                                   std::string("\0\0\0\1\x63", 5)}) {
        // The length counts the type byte: zero leaves no room for a type, while the third input
        // has length 1 and just the type 0x63. Each input gets its own reader because a broken one
        // doesn't recover.
        serve::Reader reader;
        reader.Feed(bad.data(), bad.size());
        // A well-formed heartbeat follows the bad bytes. Next must still refuse it, since after a
        // bad length there is no telling where a message starts.
        const std::string more = serve::Encode({Type::Heartbeat, ""});
        reader.Feed(more.data(), more.size());
        Message m;
        EXPECT_FALSE(reader.Next(m));
        EXPECT_TRUE(reader.Broken());
    }
    // Every cut of a job or outcome payload, and one with bytes left over, is refused.
    const std::string job = serve::EncodeJob(SampleJob());
    serve::Job j;
    for (size_t cut = 4; cut < job.size(); ++cut)
        EXPECT_FALSE(serve::DecodeJob(job.substr(0, cut), j)) << cut;
    EXPECT_FALSE(serve::DecodeJob(job + "x", j));
    serve::Outcome o;
    // One log line makes the cuts fall inside an entry too, not just inside the status and the two
    // output strings.
    o.logLines = {{"x", 2}};
    const std::string outcome = serve::EncodeOutcome(o);
    serve::Outcome back;
    for (size_t cut = 0; cut < outcome.size(); ++cut)
        EXPECT_FALSE(serve::DecodeOutcome(outcome.substr(0, cut), back)) << cut;
    // A count far beyond what the payload holds is no reason to reserve memory.
    EXPECT_FALSE(serve::DecodeOutcome(serve::Writer().Int(0).Str("").Str("").Int(0x7fffffff).Bytes(), back));
    int signo = 0;
    // Signal number 0 delivers nothing on POSIX, so it is no valid request; 15 is SIGTERM and
    // comes back unchanged.
    EXPECT_FALSE(serve::DecodeSignal(serve::EncodeSignal(0), signo));
    EXPECT_TRUE(serve::DecodeSignal(serve::EncodeSignal(15), signo));
    EXPECT_EQ(signo, 15);
}

TEST(ServeProtocol, AJobOfAnotherProtocolIsReadAsFarAsItsIdentity)
{
    serve::Job job;
    // After the protocol number comes only one string, far less than a full job. Decoding still
    // succeeds, which lets the receiver compare identities and see the mismatch instead of
    // treating the message as damaged.
    ASSERT_TRUE(serve::DecodeJob(serve::Writer().Int(2).Str("anything").Bytes(), job));
    EXPECT_EQ(job.identity.protocol, 2u);
    EXPECT_FALSE(job.identity == SampleJob().identity);
}

TEST(ServeProtocol, OutcomeEnvironmentHoldsWhatChangesARun)
{
    // Besides variables that don't count, such as PATH and DISPLAY, the list holds the awkward
    // entries: "LC_=x" has nothing after the prefix, NOEQUALS has no value, and LANG occurs twice.
    // The first LANG wins, so de_DE.UTF-8 is expected. The null pointer ends the array, as in a
    // process environment.
    const char* envp[] = {"PATH=/bin", "DISPLAY=:0", "CUPS_SERVER=/s", "PRINTER=laser", "LPDEST=ink",
                          "HOME=/home/ann", "LANG=de_DE.UTF-8", "LC_PAPER=en_US.UTF-8", "LC_=x", "TZ=Europe/Berlin",
                          "TMPDIR=/t", "XDG_STATE_HOME=/st", "XDG_RUNTIME_DIR=/run/user/1", "LANG=fr_FR.UTF-8",
                          "NOEQUALS", nullptr};
    const serve::Environment env = serve::OutcomeEnvironment(envp);
    const serve::Environment expected = {{"CUPS_SERVER", "/s"}, {"HOME", "/home/ann"}, {"LANG", "de_DE.UTF-8"},
                                         {"LC_PAPER", "en_US.UTF-8"}, {"LPDEST", "ink"}, {"PRINTER", "laser"},
                                         {"TMPDIR", "/t"}, {"TZ", "Europe/Berlin"}, {"XDG_STATE_HOME", "/st"}};
    EXPECT_EQ(env, expected);
}

// Each case: the events the caller meets, in order, and the step each one gives.
struct SessionCase {
    const char* name;
    std::vector<std::string> events;  // "beat", "decline", "ask", "outcome", "junk", "lost", "signal"
    std::vector<Step> steps;
};

// What a lost engine means depends on what came before. Before the go-ahead nothing has been
// printed, so the caller may do the job itself (Standalone). After it the job may already be on
// paper, so the answer is Lost and not a second attempt. Once a signal has arrived, neither
// applies: a loss or a decline gives Interrupted. An undecodable outcome is treated like a loss.
TEST(HandOverSession, NoJobIsPrintedTwiceOrLeftUndone)
{
    serve::Outcome done;
    // A distinctive status shows at the end that Result really holds the decoded outcome and not a
    // default value.
    done.status = 17;
    const std::vector<SessionCase> cases = {
        {"outcome after heartbeats", {"beat", "beat", "outcome"}, {Step::Wait, Step::Wait, Step::Finish}},
        {"declined", {"beat", "decline"}, {Step::Wait, Step::Standalone}},
        {"engine lost before its question", {"beat", "lost"}, {Step::Wait, Step::Standalone}},
        {"engine lost after the go-ahead", {"ask", "lost"}, {Step::SendGoAhead, Step::Lost}},
        {"outcome after the go-ahead", {"ask", "beat", "outcome"}, {Step::SendGoAhead, Step::Wait, Step::Finish}},
        {"signal, then the outcome", {"signal", "outcome"}, {Step::SendCancel, Step::Finish}},
        {"signal, then the engine is lost", {"signal", "lost"}, {Step::SendCancel, Step::Interrupted}},
        {"signal, then the question", {"signal", "ask", "outcome"}, {Step::SendCancel, Step::SendCancel, Step::Finish}},
        {"go-ahead, signal, lost", {"ask", "signal", "lost"}, {Step::SendGoAhead, Step::SendCancel, Step::Interrupted}},
        {"signal, then declined", {"signal", "decline"}, {Step::SendCancel, Step::Interrupted}},
        {"second signal", {"signal", "signal"}, {Step::SendCancel, Step::Interrupted}},
        {"unreadable outcome before the question", {"junk"}, {Step::Standalone}},
        {"unreadable outcome after it", {"ask", "junk"}, {Step::SendGoAhead, Step::Lost}},
        {"a message engines never send", {"job"}, {Step::Standalone}},
    };
    for (const SessionCase& c : cases) {
        // The session remembers the go-ahead and the signal, so each case needs a new one.
        HandOverSession session;
        // The loop indexes steps by the event's position, so unequal lists must stop the test
        // here.
        ASSERT_EQ(c.events.size(), c.steps.size()) << c.name;
        for (size_t i = 0; i < c.events.size(); ++i) {
            // Names that match no branch, such as "job", end in the last one, which sends a Job
            // message to the caller's side. "junk" has the type of an outcome but a payload that
            // can't be decoded.
            const std::string& e = c.events[i];
            Step step;
            if (e == "lost")
                step = session.OnLost();
            else if (e == "signal")
                step = session.OnSignal(15);
            else if (e == "beat")
                step = session.OnMessage({Type::Heartbeat, ""});
            else if (e == "decline")
                step = session.OnMessage({Type::Decline, "busy"});
            else if (e == "ask")
                step = session.OnMessage({Type::AskGoAhead, ""});
            else if (e == "outcome")
                step = session.OnMessage({Type::Outcome, serve::EncodeOutcome(done)});
            else if (e == "junk")
                step = session.OnMessage({Type::Outcome, "xx"});
            else
                step = session.OnMessage({Type::Job, serve::EncodeJob(SampleJob())});
            EXPECT_EQ(int(step), int(c.steps[i])) << c.name << ", event " << i;
        }
        // The result is checked only when the last step is Finish, as the other endings have no
        // outcome to read.
        if (c.steps.back() == Step::Finish)
            EXPECT_EQ(session.Result().status, 17) << c.name;
    }
}

TEST(HandOver, OnlySingleFileAndListRunsAreOffered)
{
    // The first word is the program's name, as in argv. "--config" and "--standalone" rule out the
    // offer even with a file beside them, while "--quiet" doesn't. An unknown option isn't offered
    // either, and neither is a call without a file.
    const struct {
        std::vector<wxString> words;
        bool offered;
    } cases[] = {
        {{"vellox", "/etc/hosts"}, true},
        {{"vellox", "http://example.com/", "/P:Laser"}, true},
        {{"vellox", "jobs.lis"}, true},
        {{"vellox", "--quiet", "/etc/hosts"}, true},
        {{"vellox", "--standalone", "/etc/hosts"}, false},
        {{"vellox"}, false},
        {{"vellox", "--config", "/etc/hosts"}, false},
        {{"vellox", "--monitor"}, false},
        {{"vellox", "--list-printers"}, false},
        {{"vellox", "--serve"}, false},
        {{"vellox", "--no-such-option", "/etc/hosts"}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MayHandOver(ParseOptions(c.words)), c.offered) << c.words.back();
}

// The checks follow one folder through its states: missing, created with mode 0700, opened to 0755
// and made private again. Their order matters, since each starts from what the one before left on
// disk.
TEST(EngineSocket, TheFolderMustBeTheUsersOwnAndPrivate)
{
    TempDir tmp;
    // The trailing slash of the runtime directory must not be doubled in the result.
    EXPECT_EQ(enginesocket::FolderFor(tmp.path() + "/"), tmp.path() + "/vellox");
    EXPECT_EQ(enginesocket::SocketPathFor(tmp.path()), tmp.path() + "/vellox/engine.sock");
    EXPECT_EQ(enginesocket::FolderFor("relative/run"), "");
    // The directory has 101 characters and "/vellox/engine.sock" adds 19, which makes 120. That
    // exceeds the 108 bytes Linux gives sun_path, so the path is refused as an empty string before
    // anything tries to bind it.
    EXPECT_EQ(enginesocket::FolderFor("/" + std::string(100, 'r')), "");

    std::string reason;
    const std::string folder = tmp / "vellox";
    EXPECT_FALSE(enginesocket::FolderIsPrivate(folder, ::getuid(), reason));  // missing
    ASSERT_TRUE(enginesocket::PrepareFolder(folder, reason)) << reason;
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    // The mask removes the file type bits, leaving the permissions to compare.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Asking on behalf of the next user id stands in for a folder with a foreign owner, which a
    // test without root rights couldn't create.
    EXPECT_FALSE(enginesocket::FolderIsPrivate(folder, ::getuid() + 1, reason));
    EXPECT_NE(reason.find("another user"), std::string::npos);

    // Open to others: refused as it is, made private again by the engine.
    ::chmod(folder.c_str(), 0755);
    EXPECT_FALSE(enginesocket::FolderIsPrivate(folder, ::getuid(), reason));
    EXPECT_TRUE(enginesocket::PrepareFolder(folder, reason)) << reason;

    // A link to a private folder is no folder of ours.
    const std::string link = tmp / "link";
    ASSERT_EQ(::symlink(folder.c_str(), link.c_str()), 0);
    // The target is private again by now, so a check that followed the link would accept it. The
    // refusal shows that the link itself is examined, and PrepareFolder doesn't repair or replace
    // it.
    EXPECT_FALSE(enginesocket::FolderIsPrivate(link, ::getuid(), reason));
    EXPECT_FALSE(enginesocket::PrepareFolder(link, reason));
}

TEST(EngineSocket, PeersAreCheckedByTheirUser)
{
    int pair[2];
    // Both ends belong to this process, so the peer's user and process ids must be our own.
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    // The starting value is a placeholder, so that the comparison below shows PeerUid has filled
    // it in.
    uid_t uid = 12345;
    ASSERT_TRUE(enginesocket::PeerUid(pair[0], uid));
    EXPECT_EQ(uid, ::getuid());
    EXPECT_EQ(enginesocket::PeerPid(pair[0]), ::getpid());
    EXPECT_TRUE(enginesocket::PeerAllowed(true, uid, ::getuid()));
    EXPECT_FALSE(enginesocket::PeerAllowed(true, uid + 1, ::getuid()));
    // The user id matches here; the false first argument, for a peer whose user couldn't be found
    // out, is enough to refuse.
    EXPECT_FALSE(enginesocket::PeerAllowed(false, uid, ::getuid()));
    ::close(pair[0]);
    ::close(pair[1]);
    // Not a socket: no user is known.
    const int file = ::open("/dev/null", O_RDONLY);
    EXPECT_FALSE(enginesocket::PeerUid(file, uid));
    ::close(file);
}

// The conditions for a connection are added one at a time, and ConnectToEngine has to give a
// negative value until the last is met. Each refusal is therefore due to the one thing still
// absent.
TEST(EngineSocket, CallersConnectOnlyToAPrivateSocketSomebodyListensOn)
{
    TempDir runtime;
    EXPECT_LT(enginesocket::ConnectToEngine(runtime.path()), 0);  // no folder
    std::string reason;
    ASSERT_TRUE(enginesocket::PrepareFolder(runtime / "vellox", reason));
    EXPECT_LT(enginesocket::ConnectToEngine(runtime.path()), 0);  // no socket

    const std::string path = enginesocket::SocketPathFor(runtime.path());
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    // Binding creates the socket file, but connecting to it is refused until listen has been
    // called.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_LT(enginesocket::ConnectToEngine(runtime.path()), 0);  // nobody listens
    ASSERT_EQ(::listen(listener, 4), 0);
    // No accept is needed in this single thread: the kernel completes a connection to a listening
    // Unix socket and queues it in the backlog.
    const int fd = enginesocket::ConnectToEngine(runtime.path());
    EXPECT_GE(fd, 0);
    ::close(fd);
    // The same socket in a folder others can reach is not used.
    ::chmod((runtime / "vellox").c_str(), 0711);
    // The listener is still open, so only the folder's mode can be the reason. With 0711 others
    // can't list the folder, but they can pass through it to a name they know.
    EXPECT_LT(enginesocket::ConnectToEngine(runtime.path()), 0);
    ::close(listener);
}

TEST(EngineSocket, TheIdentityNamesThisBuild)
{
    const serve::Identity id = enginesocket::OwnIdentity("8.11");
    EXPECT_EQ(id.protocol, serve::kProtocolVersion);
    EXPECT_EQ(id.version, "8.11");
    EXPECT_FALSE(id.buildId.empty());
    // The executable has to be an absolute path, as a relative one would mean different files in
    // different working directories.
    EXPECT_EQ(id.executable.front(), '/');
}

TEST(ErrorLogSink, LinesOfAJobRunForACallerAreHandedOverNotWritten)
{
    TempDir dir;
    ErrorLog::SetProgramDirectory(dir.path() + "/");
    std::vector<std::pair<wxString, int>> handed;
    // The lambda holds a reference to the local vector, so the sink has to be taken out again
    // before the test returns; the empty function below does that.
    ErrorLog::SetSink([&](const wxString& message, int code) { handed.push_back({message, code}); });
    ErrorLog::Append("Cannot find file: a.html", 2);
    ErrorLog::SetSink({});
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].second, 2);
    // With a sink set, Append must not create the file as well, or a line handed to the caller
    // would be logged twice.
    EXPECT_FALSE(PathExists(dir / "errorlog.txt"));
    // The caller writes it in its own place.
    ErrorLog::Write(handed[0].first, handed[0].second);
    const std::string log = ReadBytes(dir / "errorlog.txt");
    // The code appears as "#2" ahead of the message, and the line ends in CR LF; both belong to
    // the file's format and not to what was handed over.
    EXPECT_NE(log.find("#2  "), std::string::npos);
    EXPECT_NE(log.find("  Cannot find file: a.html\r\n"), std::string::npos);
}
