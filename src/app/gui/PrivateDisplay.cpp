#include "app/gui/PrivateDisplay.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <ftw.h>

#include <X11/Xlib.h>

#include "core/PrivateFolders.h"

namespace {

std::string Env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

bool WaylandUsable()
{
    std::string name = Env("WAYLAND_DISPLAY");
    if (name.empty())
        return false;
    if (name[0] != '/') {
        const std::string runtime = Env("XDG_RUNTIME_DIR");
        if (runtime.empty())
            return false;
        name = runtime + "/" + name;
    }
    sockaddr_un addr{};
    if (name.size() >= sizeof addr.sun_path)
        return false;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, name.c_str(), name.size() + 1);
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
}

// The connection that found the X server usable. It stays open until the toolkit has its own:
// a server whose last client leaves resets itself (Xvfb without -noreset, as xvfb-run starts
// it), and the toolkit's connection would wait for that reset to finish.
Display* g_probe = nullptr;

bool X11Usable()
{
    const std::string name = Env("DISPLAY");
    if (name.empty())
        return false;
    Display* display = XOpenDisplay(name.c_str());
    if (!display)
        return false;
    if (g_probe)
        XCloseDisplay(g_probe);
    g_probe = display;
    return true;
}

long long NowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

}  // namespace

bool PrivateDisplay::CurrentDisplayUsable() { return WaylandUsable() || X11Usable(); }

void PrivateDisplay::CloseProbe()
{
    if (g_probe) {
        XCloseDisplay(g_probe);
        g_probe = nullptr;
    }
}

std::string PrivateDisplay::FindXvfb()
{
    std::string path = Env("PATH");
    if (path.empty())
        path = "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(':', start);
        if (end == std::string::npos)
            end = path.size();
        std::string dir = path.substr(start, end - start);
        if (dir.empty())
            dir = ".";
        const std::string candidate = dir + "/Xvfb";
        struct stat st {};
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return std::string();
}

namespace {

void PutField(std::string& out, const std::string& field)
{
    out.push_back(char((field.size() >> 8) & 0xFF));
    out.push_back(char(field.size() & 0xFF));
    out += field;
}

// An authority file in a folder of our own: one MIT-MAGIC-COOKIE-1 entry of 16 random bytes for
// any address and display number, which the server requires and our clients present.
bool WriteAuthority(const std::string& path)
{
    unsigned char cookie[16];
    if (getrandom(cookie, sizeof cookie, 0) != ssize_t(sizeof cookie))
        return false;
    std::string entry;
    entry.push_back(char(0xFF));  // FamilyWild
    entry.push_back(char(0xFF));
    PutField(entry, std::string());  // address
    PutField(entry, std::string());  // display number: any
    PutField(entry, "MIT-MAGIC-COOKIE-1");
    PutField(entry, std::string(reinterpret_cast<const char*>(cookie), sizeof cookie));
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool ok = write(fd, entry.data(), entry.size()) == ssize_t(entry.size());
    return close(fd) == 0 && ok;
}

void RemoveTree(const std::string& dir) { PrivateFolders::Remove(dir); }

}  // namespace

bool PrivateDisplay::Start(const std::string& xvfb, std::string& reason)
{
    // Without authorisation any local user could connect to the server and read what is
    // being printed; the server only accepts clients that know our cookie.
    std::string base = Env("TMPDIR");
    if (base.empty() || base[0] != '/')
        base = "/tmp";
    std::string templ = base + "/vellox-display-XXXXXX";
    if (!mkdtemp(templ.data())) {
        reason = std::string("cannot create a private folder: ") + std::strerror(errno);
        return false;
    }
    authDir_ = templ;
    PrivateFolders::Add(authDir_);
    const std::string authority = authDir_ + "/Xauthority";
    if (!WriteAuthority(authority)) {
        reason = "cannot write the display's authority file";
        RemoveTree(authDir_);
        authDir_.clear();
        return false;
    }

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        reason = std::string("cannot create a pipe: ") + std::strerror(errno);
        return false;
    }
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        reason = std::string("cannot start Xvfb: ") + std::strerror(errno);
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        // The server ends with us, whatever way we end.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(127);
        setpgid(0, 0);
        int devnull = open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            dup2(devnull, 0);
            dup2(devnull, 1);
            dup2(devnull, 2);
        }
        // The write end is the only descriptor the server keeps.
        int fd = dup(fds[1]);
        const std::string fdText = std::to_string(fd);
        execl(xvfb.c_str(), "Xvfb", "-displayfd", fdText.c_str(), "-auth", authority.c_str(), "-screen", "0",
              "1280x1024x24", "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);

    // Xvfb writes the display number and a line feed once it accepts connections.
    std::string number;
    const long long deadline = NowMs() + 15000;
    bool done = false;
    while (!done) {
        const long long left = deadline - NowMs();
        if (left <= 0)
            break;
        pollfd p{fds[0], POLLIN, 0};
        int r = poll(&p, 1, int(left));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        char buf[32];
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        for (ssize_t i = 0; i < n; ++i) {
            if (buf[i] == '\n') {
                done = true;
                break;
            }
            number += buf[i];
        }
    }
    close(fds[0]);
    if (!done || number.empty()) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        reason = "Xvfb did not start";
        RemoveTree(authDir_);
        authDir_.clear();
        return false;
    }
    pid_ = pid;
    display_ = ":" + number;
    setenv("DISPLAY", display_.c_str(), 1);
    setenv("XAUTHORITY", authority.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    setenv("GDK_BACKEND", "x11", 1);
    return true;
}

void PrivateDisplay::Stop()
{
    RemoveTree(authDir_);
    authDir_.clear();
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    // A server that does not end within two seconds is killed.
    for (int i = 0; i < 200; ++i) {
        pid_t r = waitpid(pid_, nullptr, WNOHANG);
        if (r == pid_ || (r < 0 && errno == ECHILD)) {
            pid_ = -1;
            return;
        }
        usleep(10000);
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

void PrivateDisplay::Release()
{
    RemoveTree(authDir_);
    authDir_.clear();
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    pid_ = -1;
}
