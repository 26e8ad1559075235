#include <csignal>
#include <vector>

#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/PrivateFolders.h"
#include "core/SignalWatch.h"
#include "support/TempDir.h"

namespace {

// Runs body in a child process and returns its wait status.
template <typename Body>
int InChild(Body body)
{
    const pid_t pid = fork();
    if (pid == 0) {
        body();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

TEST(SignalWatchTest, SignalsReachTheHandlerThroughThePipe)
{
    const int status = InChild([] {
        if (!SignalWatch::Install())
            _exit(10);
        std::vector<int> seen;
        SignalWatch::SetHandler([&seen](int signo) { seen.push_back(signo); });
        for (int signo : {SIGHUP, SIGTERM, SIGINT}) {
            ::raise(signo);  // nothing runs in signal context but the write
            pollfd p{SignalWatch::Fd(), POLLIN, 0};
            if (::poll(&p, 1, 5000) != 1)
                _exit(11);
            if (SignalWatch::DispatchPending() != 1)
                _exit(12);
            SignalWatch::Rearm();
        }
        if (seen != std::vector<int>{SIGHUP, SIGTERM, SIGINT})
            _exit(13);
        if (SignalWatch::DispatchPending() != 0)
            _exit(14);
    });
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(SignalWatchTest, DefaultActionWithoutAnswerOrHandler)
{
    struct Case {
        const char* what;
        bool handler;
        int signals;  // raised one after the other, none dispatched
    } cases[] = {
        {"second signal before the handler ran", true, 2},
        {"no handler", false, 1},
    };
    for (const Case& k : cases) {
        const int status = InChild([&k] {
            SignalWatch::Install();
            if (k.handler)
                SignalWatch::SetHandler([](int) {});
            for (int i = 0; i < k.signals; ++i)
                ::raise(SIGTERM);
            _exit(20);
        });
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << k.what << " " << status;
    }
    // A signal the caller ignores (nohup) stays ignored.
    const int status = InChild([] {
        std::signal(SIGHUP, SIG_IGN);
        SignalWatch::Install();
        SignalWatch::SetHandler([](int) { _exit(21); });
        ::raise(SIGHUP);
        SignalWatch::DispatchPending();
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(PrivateFoldersTest, RemoveAllTakesEveryRegisteredTree)
{
    TempDir dir;
    const std::string a = dir / "a", b = dir / "b", kept = dir / "kept";
    for (const std::string& d : {a, b, kept})
        ::mkdir(d.c_str(), 0700);
    WriteBytes(a + "/job.pdf", "%PDF-");
    ::mkdir((b + "/sub").c_str(), 0700);
    WriteBytes(b + "/sub/x", "x");
    PrivateFolders::Add(a);
    PrivateFolders::Add(b);
    PrivateFolders::RemoveAll();
    EXPECT_FALSE(PathExists(a));
    EXPECT_FALSE(PathExists(b));
    EXPECT_TRUE(PathExists(kept));
    PrivateFolders::Add(kept);
    PrivateFolders::Remove(kept);
    EXPECT_FALSE(PathExists(kept));
}

}  // namespace
