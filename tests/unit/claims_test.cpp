/*
 * Tests how several claimants share one hot folder through claim files kept in its .vellox-claims
 * folder, and how a refresher thread and an owner's text form support that. A typical test drops a
 * file, keeps the FileStamp read at that moment, claims with it, then checks both the returned
 * result and what the claims folder holds. The shared fixture answers process checks from a set of
 * pids, so outcomes depend on host, pid and claim age and not on real processes. Old claims are
 * made by setting modification times, which keeps the tests from having to wait a minute.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "printing/ClaimRefresher.h"
#include "printing/FolderClaims.h"
#include "printing/HotFile.h"
#include "support/TempDir.h"

namespace {

using Result = FolderClaims::Result;

// With the default start, two owners differ by host and pid alone, which is all the fixture's
// process check needs.
ClaimOwner Owner(const std::string& host, long pid, long long start = 1000)
{
    ClaimOwner o;
    o.host = host;
    o.pid = pid;
    o.start = start;
    return o;
}

// Several instances on one hot folder: each a FolderClaims with an owner of its own; the fake
// process table says which processes of this host are alive.
struct ClaimsRig : ::testing::Test {
    // Must stay the first member: folder and claims are computed from its path, and members are
    // initialised in the order they are declared.
    TempDir tmp;
    std::string folder = tmp.path();
    std::string claims = tmp / ".vellox-claims";
    // A pid missing here counts as dead on hostA; the tests use 999 for that.
    std::set<long> alive{100, 200, 300};
    // Has to be declared before the claimants, which are constructed from it. It ignores the start
    // time, so the pid alone decides whether a process is alive.
    FolderClaims::ProcessCheck check = [this](long pid, long long) { return alive.count(pid) > 0; };
    FolderClaims a{Owner("hostA", 100), check};
    FolderClaims b{Owner("hostA", 200), check};
    FolderClaims remote{Owner("hostB", 100), check};  // same pid, another machine

    // Writes the file and returns the stamp read straight afterwards. Dropping the same name with
    // another text gives a stamp of another size, which is how a test produces a changed file.
    FileStamp Drop(const std::string& name, const std::string& text = "doc")
    {
        WriteBytes(folder + "/" + name, text);
        FileStamp s;
        LookAtEntry(folder + "/" + name, s);
        return s;
    }
    // Sets a claim's modification time this many seconds before the file system's now.
    void Age(const std::string& name, int seconds)
    {
        struct timespec times[2];
        ::clock_gettime(CLOCK_REALTIME, &times[0]);
        // A negative count moves the time forward: -3600 puts the claim an hour into the future.
        times[0].tv_sec -= seconds;
        times[1] = times[0];
        // A fatal assertion leaves only this helper, so the failure is recorded while the calling
        // test carries on.
        ASSERT_EQ(::utimensat(AT_FDCWD, (claims + "/" + name).c_str(), times, 0), 0);
    }
};

TEST_F(ClaimsRig, OneInstanceClaimsAFileAndTheOthersFindItBusyUntilItIsReleased)
{
    const FileStamp s = Drop("a.html");
    std::string message;
    EXPECT_EQ(a.Claim(folder, "a.html", s, &message), Result::Claimed) << message;
    EXPECT_EQ(ReadBytes(claims + "/a.html"), a.Self().Text());
    EXPECT_EQ(b.Claim(folder, "a.html", s), Result::Busy);
    EXPECT_EQ(remote.Claim(folder, "a.html", s), Result::Busy) << "a fresh claim of another host";
    // A claim is not re-entrant: asking twice from the same instance gives Busy, so one instance
    // cannot start the same file twice.
    EXPECT_EQ(a.Claim(folder, "a.html", s), Result::Busy) << "our own job in flight";

    b.Release(folder, "a.html");
    EXPECT_TRUE(PathExists(claims + "/a.html")) << "only the owner removes a claim";
    a.Release(folder, "a.html");
    EXPECT_FALSE(PathExists(claims + "/a.html"));
    EXPECT_EQ(b.Claim(folder, "a.html", s), Result::Claimed);
}

TEST_F(ClaimsRig, StaleClaimsAreTakenOverLiveOnesAreNot)
{
    const FileStamp s = Drop("a.html");
    // The limit lies between the last two rows: another host's claim holds at 59 seconds and falls
    // at 61. A dead process on the claimant's own host makes a claim stale at age 0, while pid 999
    // on hostC is judged by age alone, since its process table cannot be consulted from here.
    struct Case {
        const char* what;
        ClaimOwner owner;
        int ageSeconds;
        bool stale;
    } cases[] = {
        {"same host, process gone", Owner("hostA", 999), 0, true},
        {"same host, process alive, refreshed", Owner("hostA", 300), 5, false},
        {"same host, process alive, not refreshed for 61 s", Owner("hostA", 300), 61, true},
        {"other host, refreshed 59 s ago", Owner("hostC", 999), 59, false},
        {"other host, not refreshed for 61 s", Owner("hostC", 999), 61, true},
    };
    for (const Case& c : cases) {
        ::mkdir(claims.c_str(), 0755);
        // The claim is planted by hand in the owner's text form. Ageing has to come after the
        // write, because writing sets the modification time to now.
        WriteBytes(claims + "/a.html", c.owner.Text());
        Age("a.html", c.ageSeconds);
        const Result r = b.Claim(folder, "a.html", s);
        EXPECT_EQ(r, c.stale ? Result::Claimed : Result::Busy) << c.what;
        if (c.stale)
            EXPECT_EQ(ReadBytes(claims + "/a.html"), b.Self().Text()) << c.what;
        ::unlink((claims + "/a.html").c_str());
    }
    // An empty claim (its maker died between creating and writing it) is stale by age only.
    WriteBytes(claims + "/a.html", "");
    // With no owner to read there is no process to look up, so a fresh empty claim has to be
    // respected: its maker may be just about to write it.
    EXPECT_EQ(b.Claim(folder, "a.html", s), Result::Busy);
    Age("a.html", 61);
    EXPECT_EQ(b.Claim(folder, "a.html", s), Result::Claimed);
}

TEST_F(ClaimsRig, TheAgeIsMeasuredByTheFileSystemsClockNotTheLocalOne)
{
    // Another machine wrote its claim with its own (far ahead) clock: to us it looks new.
    const FileStamp s = Drop("a.html");
    ::mkdir(claims.c_str(), 0755);
    WriteBytes(claims + "/a.html", Owner("hostC", 1).Text());
    // The modification time is an hour ahead, so the age comes out negative and stays below the
    // limit.
    Age("a.html", -3600);
    EXPECT_EQ(b.Claim(folder, "a.html", s), Result::Busy);
    // The clock file it compared against is ours, in the claims folder, and goes with us.
    const std::string clock = claims + "/.vellox-clock-hostA-200";
    EXPECT_TRUE(PathExists(clock));
    {
        // Only the clock file matters here, so the result of the claim is ignored. Leaving the
        // scope destroys the instance, and its clock file must go with it. The name carries host
        // and pid, so pid 201 does not touch the file of pid 200.
        FolderClaims shortLived{Owner("hostA", 201), check};
        shortLived.Claim(folder, "a.html", s);
        EXPECT_TRUE(PathExists(claims + "/.vellox-clock-hostA-201"));
    }
    EXPECT_FALSE(PathExists(claims + "/.vellox-clock-hostA-201"));
}

TEST_F(ClaimsRig, AStaleClaimRacedByTwoClaimantsIsWonByOne)
{
    const FileStamp s = Drop("a.html");
    ::mkdir(claims.c_str(), 0755);
    // The racers are pids 11 and 12 of hostR. The claim they fight over belongs to hostC and is
    // 120 seconds old, so it is stale by age whatever the process check says.
    std::vector<std::unique_ptr<FolderClaims>> racers;
    for (long pid = 1; pid <= 2; ++pid)
        racers.push_back(std::make_unique<FolderClaims>(Owner("hostR", 10 + pid), [](long, long long) { return true; }));
    for (int round = 0; round < 200; ++round) {
        WriteBytes(claims + "/a.html", Owner("hostC", 7).Text());
        Age("a.html", 120);
        // A starting gate: each thread counts itself in and spins until both have arrived, so the
        // two claims overlap as closely as possible. Each thread writes only its own slot of
        // results, which is read after the joins.
        std::atomic<int> ready{0};
        Result results[2];
        std::vector<std::thread> threads;
        for (int i = 0; i < 2; ++i)
            threads.emplace_back([&, i] {
                ++ready;
                while (ready < 2) {
                }
                results[i] = racers[i]->Claim(folder, "a.html", s);
            });
        for (auto& t : threads)
            t.join();
        const int won = (results[0] == Result::Claimed) + (results[1] == Result::Claimed);
        ASSERT_EQ(won, 1) << "round " << round;
        const int winner = results[0] == Result::Claimed ? 0 : 1;
        // Counting winners is not enough: the file must also name the winner, or a loser that had
        // overwritten it would go unnoticed.
        ASSERT_EQ(ReadBytes(claims + "/a.html"), racers[winner]->Self().Text()) << "round " << round;
        ::unlink((claims + "/a.html").c_str());
    }
    // Nothing of the takeovers is left behind.
    std::vector<std::string> left;
    for (const char* n : {".vellox-takeover-hostR-11-1", ".vellox-takeover-hostR-12-1"})
        if (PathExists(claims + "/" + n))
            left.push_back(n);
    EXPECT_TRUE(left.empty());
}

TEST_F(ClaimsRig, AFailedFileIsNotTakenAgainUntilItChanges)
{
    const FileStamp s = Drop("bad.html");
    ASSERT_EQ(a.Claim(folder, "bad.html", s), Result::Claimed);
    // Failing a file swaps the claim for a marker that stores the stamp. A later claim can then
    // tell the same version of the file from a new one.
    ASSERT_TRUE(a.MarkFailed(folder, "bad.html", 5, s));
    EXPECT_FALSE(PathExists(claims + "/bad.html")) << "the claim goes, the marker stays";
    const std::string marker = ReadBytes(claims + "/bad.html.failed");
    EXPECT_NE(marker.find("code=5\n"), std::string::npos) << marker;
    EXPECT_NE(marker.find("size=" + std::to_string(s.size) + "\n"), std::string::npos) << marker;
    EXPECT_NE(marker.find("mtime=" + std::to_string(s.mtimeNs) + "\n"), std::string::npos) << marker;
    EXPECT_NE(marker.find("time=20"), std::string::npos) << marker;

    // The marker binds every instance, the one on the other host included, not just the one that
    // failed.
    for (FolderClaims* c : {&a, &b, &remote})
        EXPECT_EQ(c->Claim(folder, "bad.html", s), Result::Failed);

    // A new version of the file is taken, and the old marker goes.
    const FileStamp changed = Drop("bad.html", "fixed document");
    EXPECT_EQ(b.Claim(folder, "bad.html", changed), Result::Claimed);
    EXPECT_FALSE(PathExists(claims + "/bad.html.failed"));

    // Removing the marker by hand retries the unchanged file.
    ASSERT_TRUE(b.MarkFailed(folder, "bad.html", 5, changed));
    ::unlink((claims + "/bad.html.failed").c_str());
    // Instance a can claim here because marking the failure also removed the claim b was holding.
    EXPECT_EQ(a.Claim(folder, "bad.html", changed), Result::Claimed);
}

TEST_F(ClaimsRig, AClaimTakenOverIsNoLongerRefreshedOrReleasedByItsFormerOwner)
{
    const FileStamp s = Drop("a.html");
    ASSERT_EQ(a.Claim(folder, "a.html", s), Result::Claimed);
    Age("a.html", 30);
    EXPECT_TRUE(a.Refresh(folder, "a.html"));
    EXPECT_EQ(b.Claim(folder, "a.html", s), Result::Busy) << "refreshed: not stale";
    // Past the limit the claim falls to b even though pid 100 is still alive.
    Age("a.html", 61);
    EXPECT_EQ(b.Claim(folder, "a.html", s), Result::Claimed);
    EXPECT_FALSE(a.Refresh(folder, "a.html"));
    // Must do nothing: removing the claim by name alone would delete b's and let a third instance
    // start the same file.
    a.Release(folder, "a.html");
    EXPECT_EQ(ReadBytes(claims + "/a.html"), b.Self().Text());
}

TEST_F(ClaimsRig, AClaimsFolderThatCannotBeMadeIsReported)
{
    WriteBytes(claims, "a file where the folder belongs");
    std::string message;
    EXPECT_EQ(a.Claim(folder, "a.html", Drop("a.html"), &message), Result::Unusable);
    EXPECT_NE(message.find(".vellox-claims"), std::string::npos) << message;
}

TEST(ClaimRefresherTest, TouchesEveryHeldClaimOnItsOwnTimerUntilRemoved)
{
    TempDir tmp;
    FolderClaims claims(Owner("hostA", 100), [](long, long long) { return true; });
    FileStamp s;
    WriteBytes(tmp / "a.html", "x");
    LookAtEntry(tmp / "a.html", s);
    ASSERT_EQ(claims.Claim(tmp.path(), "a.html", s), FolderClaims::Result::Claimed);
    const std::string claim = tmp / ".vellox-claims/a.html";
    // A time just after the epoch, so a single refresh is unmistakable.
    struct timespec old[2] = {{1000, 0}, {1000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, claim.c_str(), old, 0), 0);

    ClaimRefresher refresher(claims, std::chrono::milliseconds(10));
    refresher.Add(tmp.path(), "a.html");
    struct stat st;
    // Polls for up to about 5 seconds. The comma operator runs stat before each comparison, so st
    // is filled before it is read.
    for (int i = 0; i < 500 && (::stat(claim.c_str(), &st), st.st_mtim.tv_sec == 1000); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GT(st.st_mtim.tv_sec, 1000);
    refresher.Remove(tmp.path(), "a.html");
    // Set back after the removal, so that a late touch would show in the final check.
    ASSERT_EQ(::utimensat(AT_FDCWD, claim.c_str(), old, 0), 0);
    const unsigned long after = refresher.Refreshes();
    const unsigned long round = refresher.Rounds();
    // Waits for two more rounds: the first may already have been under way when the counters were
    // read, the second surely began after the removal.
    while (refresher.Rounds() < round + 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(refresher.Refreshes(), after);
    ::stat(claim.c_str(), &st);
    EXPECT_EQ(st.st_mtim.tv_sec, 1000);
}

TEST(ClaimOwnerTest, RoundTripsAndKnowsThisProcess)
{
    const ClaimOwner self = ClaimOwner::Self();
    EXPECT_EQ(self.pid, long(::getpid()));
    EXPECT_GT(self.start, 0);
    EXPECT_FALSE(self.host.empty());
    ClaimOwner back;
    ASSERT_TRUE(ClaimOwner::Parse(self.Text(), back));
    EXPECT_TRUE(back == self);
    EXPECT_FALSE(ClaimOwner::Parse("", back));
    EXPECT_TRUE(FolderClaims::ProcessAlive(self.pid, self.start));
    // The pid exists but the start time is off by one, so it counts as another process. Without
    // the start time, a reused pid would keep a dead owner's claim alive.
    EXPECT_FALSE(FolderClaims::ProcessAlive(self.pid, self.start + 1)) << "a process id used again";
}

}  // namespace
