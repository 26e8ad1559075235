/*
 * Forks a Python child with pipes on its stdin and stdout, then blocks until the child prints its
 * port as a first line. URLs are built from that number, which stays 0 when no line came.
 * Destruction closes the child's stdin, signals the child and reaps it.
 */
#pragma once
// tests/gui/loopback_server.py (pages, a server that never answers, redirect loops...) for GUI
// tests, in a child process.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

// tests/gui/loopback_server.py in a child process; ends when its stdin closes.
class LoopbackServer {
public:
    LoopbackServer()
    {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            // Left open here, this write end would keep the child from seeing its stdin end.
            close(in[1]);
            close(out[0]);
            const std::string script = std::string(VELLOX_FIXTURES) + "/../gui/loopback_server.py";
            execlp("python3", "python3", script.c_str(), (char*)nullptr);
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        stdin_ = in[1];
        char buf[32] = {0};
        size_t n = 0;
        while (n < sizeof buf - 1 && read(out[0], buf + n, 1) == 1 && buf[n] != '\n')
            ++n;
        close(out[0]);
        port_ = atoi(buf);
    }
    ~LoopbackServer()
    {
        if (stdin_ >= 0)
            close(stdin_);
        // A failed fork leaves -1, which kill() would take as every process it may signal.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    int port() const { return port_; }
    std::string url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    pid_t pid_ = -1;
    int stdin_ = -1;
    int port_ = 0;
};

