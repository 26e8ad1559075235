/*
 * Runs a single-threaded loop that accepts callers on a Unix socket and passes their connections,
 * with the job, to child processes started ahead of time. RunServe takes the lock, binds the
 * socket and installs the signal handlers, in that order, before the loop starts. Signals reach
 * the loop as bytes in a pipe, so children are reaped and the stop is carried out in ordinary
 * code. A child is this same program started again; it finds its link to the engine through
 * TakeEngineWorkerLink.
 */
#include "app/ServeEngine.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/EngineSocket.h"
#include "app/ServeProtocol.h"
#include "core/ErrorCodes.h"

extern char** environ;

namespace {

const char* const kWorkerVariable = "VELLOX_ENGINE_WORKER";
// Jobs in progress at once; a caller beyond them runs its job itself.
constexpr size_t kMaxJobs = 8;
// How long a caller may take to send its job once connected.
constexpr int kJobReadMs = 2000;

// Read end first, write end second. Both ends are non-blocking: the handler must not hang on a
// full pipe, and the reader stops when the pipe is empty.
int g_signalPipe[2] = {-1, -1};

// Runs in signal context, so it only calls write, and it restores errno for the code it
// interrupted.
void OnSignal(int signo)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signo);
    ssize_t put;
    do {
        put = ::write(g_signalPipe[1], &byte, 1);
    } while (put < 0 && errno == EINTR);
    errno = saved;
}

int Refuse(const std::string& why)
{
    std::fprintf(stderr, "vellox: %s: %s\n", ErrorText(ErrEngineNotStarted).utf8_str().data(), why.c_str());
    return ErrEngineNotStarted;
}

// One child process from its fork until it is reaped. busy is set once and never cleared, because
// a job process takes a single job and then ends.
struct Worker {
    pid_t pid = -1;
    int link = -1;  // our end of the job process's link
    serve::Environment environment;
    bool busy = false;
};

class Engine {
public:
    Engine(std::string socketPath, int listenFd, serve::Identity own)
        : socketPath_(std::move(socketPath)), listen_(listenFd), own_(std::move(own))
    {
    }

    int Run()
    {
        // The first warm process gets the engine's own outcome variables, the best guess before
        // any job has come.
        Spawn(serve::OutcomeEnvironment(environ));
        for (;;) {
            // After a stop the loop goes on until the last child is reaped, so callers with a job
            // in progress still get their outcome.
            if (stopping_ && workers_.empty())
                return 0;
            pollfd fds[2] = {{g_signalPipe[0], POLLIN, 0}, {listen_, POLLIN, 0}};
            const int ready = ::poll(fds, listen_ >= 0 ? 2 : 1, -1);
            if (ready < 0) {
                if (errno == EINTR)
                    continue;
                std::perror("vellox: poll");
                return 1;
            }
            // Signals come before the listener: a stop handled here sets listen_ to -1, and a
            // connection waiting in the same round is then not accepted.
            if (fds[0].revents)
                OnSignals();
            if (listen_ >= 0 && fds[1].revents) {
                const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0) {
                    // The job process receives its own copy of the descriptor, so the engine
                    // closes this one whatever became of the job.
                    OnConnection(fd);
                    ::close(fd);
                }
            }
        }
    }

private:
    void OnSignals()
    {
        unsigned char bytes[32];
        ssize_t got;
        while ((got = ::read(g_signalPipe[0], bytes, sizeof bytes)) > 0) {
            for (ssize_t i = 0; i < got; ++i) {
                if (bytes[i] == SIGCHLD)
                    Reap();
                else
                    Stop();
            }
        }
    }

    void Reap()
    {
        int status = 0;
        pid_t pid;
        // Several children that end close together may raise a single SIGCHLD, hence the loop
        // until none is left to collect.
        while ((pid = ::waitpid(-1, &status, WNOHANG)) > 0) {
            auto it = std::find_if(workers_.begin(), workers_.end(), [pid](const Worker& w) { return w.pid == pid; });
            if (it != workers_.end()) {
                ::close(it->link);
                workers_.erase(it);
            }
        }
    }

    // No more jobs; jobs in progress are asked to give back what they have not submitted.
    void Stop()
    {
        if (stopping_)
            return;
        stopping_ = true;
        // With listen_ at -1, Run polls the signal pipe alone.
        if (listen_ >= 0) {
            ::unlink(socketPath_.c_str());
            ::close(listen_);
            listen_ = -1;
        }
        for (const Worker& w : workers_)
            ::kill(w.pid, SIGTERM);
    }

    // A job process with the given outcome environment, waiting for its job.
    Worker* Spawn(const serve::Environment& environment)
    {
        // SOCK_SEQPACKET keeps message boundaries, so the job and the descriptor sent with it
        // arrive as one record.
        int link[2];
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, link) != 0)
            return nullptr;
        // The environment: ours, with the outcome variables of the job in place of our own.
        std::vector<std::string> entries;
        // Outcome variables are dropped even when the job does not set them. If the engine has
        // PRINTER=a and the job has no PRINTER, the job process must have none either.
        for (char** e = environ; *e; ++e) {
            const char* eq = std::strchr(*e, '=');
            const std::string name = eq ? std::string(*e, size_t(eq - *e)) : std::string(*e);
            if (!serve::IsOutcomeVariable(name) && name != kWorkerVariable)
                entries.push_back(*e);
        }
        for (const auto& [name, value] : environment)
            entries.push_back(name + "=" + value);
        entries.push_back(std::string(kWorkerVariable) + "=3");
        // The pointers are taken only once entries is complete, since a growing vector would move
        // its strings and leave them dangling.
        std::vector<char*> envp;
        for (std::string& entry : entries)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        char program[] = "vellox";
        char* argv[] = {program, nullptr};
        // Taken before the fork, so that the child can tell whether its parent is still the
        // engine.
        const pid_t parent = ::getpid();

        const pid_t pid = ::fork();
        if (pid < 0) {
            ::close(link[0]);
            ::close(link[1]);
            return nullptr;
        }
        if (pid == 0) {
            // The job process goes with the engine, whatever way the engine ends.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            // If the engine ended before prctl took effect, no death signal will come. The changed
            // parent shows this, and the child ends by itself.
            if (::getppid() != parent)
                ::_exit(127);
            // The link must survive execve as descriptor 3. dup2 clears close-on-exec on the copy,
            // but does nothing when both numbers are equal, so the flag is then cleared by hand.
            if (link[1] == 3)
                ::fcntl(3, F_SETFD, 0);
            else if (::dup2(link[1], 3) < 0)
                ::_exit(127);
            // A blocked mask and an ignored SIGPIPE would both outlive execve. Until the handlers
            // are reset, a signal to the child would also write into the pipe it shares with the
            // engine.
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            for (int signo : {SIGTERM, SIGINT, SIGHUP, SIGCHLD, SIGPIPE})
                std::signal(signo, SIG_DFL);
            ::execve("/proc/self/exe", argv, envp.data());
            ::_exit(127);
        }
        ::close(link[1]);
        // The returned pointer holds only until workers_ next changes: another Spawn or a Reap may
        // move the elements.
        workers_.push_back({pid, link[0], environment, false});
        return &workers_.back();
    }

    // Environments are compared pair by pair in order, so equality relies on both lists being
    // sorted, as OutcomeEnvironment leaves them.
    Worker* Idle(const serve::Environment& environment)
    {
        for (Worker& w : workers_)
            if (!w.busy && w.environment == environment)
                return &w;
        return nullptr;
    }

    size_t Busy() const
    {
        return size_t(std::count_if(workers_.begin(), workers_.end(), [](const Worker& w) { return w.busy; }));
    }

    // Reads the caller's job message; false when none comes in time.
    static bool ReadJob(int fd, serve::Message& message)
    {
        serve::Reader reader;
        for (;;) {
            // A message may arrive in pieces. The reader keeps what it has, and each round first
            // tries whether that is already a whole one.
            if (reader.Next(message))
                return true;
            if (reader.Broken())
                return false;
            pollfd p = {fd, POLLIN, 0};
            if (::poll(&p, 1, kJobReadMs) <= 0)
                return false;
            char buf[16384];
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0)
                return false;
            reader.Feed(buf, size_t(n));
        }
    }

    static void Decline(int fd, const std::string& why) { enginesocket::SendMessage(fd, serve::Type::Decline, why); }

    // Passes the caller's connection and its job to the job process.
    static bool Hand(const Worker& worker, int fd, const std::string& jobBytes)
    {
        // iovec has no const form; sendmsg only reads these bytes.
        iovec data = {const_cast<char*>(jobBytes.data()), jobBytes.size()};
        char control[CMSG_SPACE(sizeof(int))] = {};
        msghdr msg {};
        msg.msg_iov = &data;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        cmsghdr* c = CMSG_FIRSTHDR(&msg);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(c), &fd, sizeof(int));
        // MSG_NOSIGNAL turns a dead job process into an error return, which lets OnConnection
        // start another one.
        return ::sendmsg(worker.link, &msg, MSG_NOSIGNAL) == ssize_t(jobBytes.size());
    }

    void OnConnection(int fd)
    {
        uid_t peer = 0;
        const bool known = enginesocket::PeerUid(fd, peer);
        if (!enginesocket::PeerAllowed(known, peer, ::getuid()))
            return;  // another user's run is not served, nor told anything
        serve::Message message;
        serve::Job job;
        // A late, broken or unexpected message gets no answer; the caller just sees the connection
        // close.
        if (!ReadJob(fd, message) || message.type != serve::Type::Job || !serve::DecodeJob(message.payload, job))
            return;
        // A job of another protocol is decoded only as far as its protocol number, which is enough
        // to differ here and be declined.
        if (!(job.identity == own_))
            return Decline(fd, "the resident engine is another version or build");
        if (Busy() >= kMaxJobs)
            return Decline(fd, "the resident engine is busy");
        const std::string bytes = serve::Encode(message);
        Worker* worker = Idle(job.environment);
        // A warm process may have died without being reaped yet. Handing over then fails, and a
        // new process gets the job.
        if (!worker || !Hand(*worker, fd, bytes)) {
            worker = Spawn(job.environment);
            if (!worker || !Hand(*worker, fd, bytes))
                return Decline(fd, "the resident engine cannot start a job");
        }
        // Must be set before Idle is asked for a spare, or this process would be found again. With
        // 8 jobs running, one spare makes 9 processes. Spawn may move the workers, so the pointer
        // is not used after it.
        worker->busy = true;
        // One line per job, so that whoever runs the engine sees it used.
        std::fprintf(stderr, "vellox: job of process %ld handed to job process %ld\n", long(enginesocket::PeerPid(fd)),
                     long(worker->pid));
        // The next job most likely comes from the same kind of run.
        if (!Idle(job.environment) && workers_.size() < kMaxJobs + 1)
            Spawn(job.environment);
    }

    std::string socketPath_;
    int listen_;
    serve::Identity own_;
    std::vector<Worker> workers_;
    bool stopping_ = false;
};

}  // namespace

int TakeEngineWorkerLink()
{
    const char* value = std::getenv(kWorkerVariable);
    if (!value)
        return -1;
    // Text that is no number gives 0, which the test for descriptors below 3 refuses along with
    // the standard streams. The variable is removed so that programs started from here do not
    // inherit it.
    const int fd = std::atoi(value);
    ::unsetenv(kWorkerVariable);
    struct stat st {};
    if (fd < 3 || ::fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode))
        return -1;
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    return fd;
}

int RunServe(const serve::Identity& own)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
        return Refuse("XDG_RUNTIME_DIR is not set (the user's runtime folder holds the engine's socket)");
    const std::string folder = enginesocket::FolderFor(runtime);
    if (folder.empty())
        return Refuse(std::string("XDG_RUNTIME_DIR is not an absolute path short enough for a socket: ") + runtime);
    std::string reason;
    if (!enginesocket::PrepareFolder(folder, reason))
        return Refuse(reason);

    // One engine per user: the lock is held as long as the engine runs.
    const std::string lockPath = folder + "/engine.lock";
    // Close-on-exec matters for the lock too: a job process that kept this descriptor would hold
    // the lock after the engine had ended.
    const int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock < 0)
        return Refuse(lockPath + ": " + std::strerror(errno));
    if (::flock(lock, LOCK_EX | LOCK_NB) != 0)
        return Refuse("a resident engine of this user runs already (" + folder + "/engine.sock)");

    // A socket file left by an engine that was killed would make bind fail. It may be removed only
    // with the lock held, or a running engine would lose its socket.
    const std::string socketPath = enginesocket::SocketPathFor(runtime);
    ::unlink(socketPath.c_str());
    const int listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    // The mask keeps group and others out from the moment bind creates the file, before chmod sets
    // the exact mode.
    const mode_t oldMask = ::umask(077);
    const bool bound = listenFd >= 0 && ::bind(listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::umask(oldMask);
    if (!bound || ::chmod(socketPath.c_str(), 0600) != 0 || ::listen(listenFd, 64) != 0)
        return Refuse(socketPath + ": " + std::strerror(errno));

    // The pipe must exist before the handlers are installed, because they write to it.
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return Refuse(std::string("pipe: ") + std::strerror(errno));
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // SA_NOCLDSTOP limits SIGCHLD to children that have ended, not those merely stopped.
    action.sa_flags = SA_RESTART | SA_NOCLDSTOP;
    for (int signo : {SIGTERM, SIGINT, SIGHUP, SIGCHLD})
        ::sigaction(signo, &action, nullptr);
    // A caller that goes away must give a write error, not end the engine.
    std::signal(SIGPIPE, SIG_IGN);

    std::fprintf(stderr, "vellox: resident engine ready on %s\n", socketPath.c_str());
    Engine engine(socketPath, listenFd, own);
    return engine.Run();
}
