#include <fcntl.h>
#include <sys/wait.h>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include <gtest/gtest.h>

#include "printing/HotFile.h"
#include "printing/ProcWriters.h"
#include "printing/WholeFileRule.h"
#include "support/TempDir.h"

namespace {

using namespace std::chrono_literals;

FileStamp StampOf(const std::string& path)
{
    FileStamp stamp;
    EXPECT_EQ(LookAtEntry(path, stamp), HotEntryKind::Regular) << path;
    return stamp;
}

// A folder watched by the rule, a clock moved by hand and no /proc look unless a test asks.
struct WholeFileRig : ::testing::Test {
    TempDir tmp;
    std::string folder = tmp.path();
    std::chrono::steady_clock::time_point now{};
    std::set<ProcWriters::FileId> held;  // what the fake /proc shows open for writing
    WholeFileRule rule{[this] { return now; },
                       [this](const std::set<ProcWriters::FileId>& c) {
                           std::set<ProcWriters::FileId> r;
                           for (const auto& id : c)
                               if (held.count(id))
                                   r.insert(id);
                           return r;
                       }};
    WholeFileRig() { rule.SetMinAge(300ms); }

    bool Look(const std::string& name)
    {
        rule.BeginLook(folder);
        return rule.IsWhole(folder, name, StampOf(folder + "/" + name));
    }
};

TEST_F(WholeFileRig, AFileIsTakenOnceItStayedTheSameForTheMinimumAge)
{
    WriteBytes(folder + "/a.html", "<p>a</p>");
    EXPECT_FALSE(Look("a.html")) << "first sight: its age starts now";
    now += 299ms;
    EXPECT_FALSE(Look("a.html"));
    now += 1ms;
    EXPECT_TRUE(Look("a.html"));

    // It changes: the age starts again.
    WriteBytes(folder + "/a.html", "<p>a longer text</p>");
    EXPECT_FALSE(Look("a.html"));
    now += 300ms;
    EXPECT_TRUE(Look("a.html"));
}

TEST_F(WholeFileRig, AFileWrittenWhileWatchedWaitsForTheCloseAfterItsLastWrite)
{
    ASSERT_TRUE(rule.BeginLook(folder));
    const std::string path = folder + "/slow.txt";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "first chunk\n", 12), 12);
    EXPECT_FALSE(Look("slow.txt"));
    now += 10s;  // a writer pausing far longer than the minimum age
    EXPECT_FALSE(Look("slow.txt")) << "still open for writing after its last write";
    ::close(fd);
    EXPECT_TRUE(Look("slow.txt")) << "closed, and unchanged for longer than the age";

    // Opened again and written: waits for that close as well.
    const int again = ::open(path.c_str(), O_WRONLY | O_APPEND);
    ASSERT_EQ(::write(again, "second\n", 7), 7);
    now += 10s;
    EXPECT_FALSE(Look("slow.txt"));
    ::close(again);
    EXPECT_FALSE(Look("slow.txt")) << "changed since the last look: its age starts again";
    now += 300ms;
    EXPECT_TRUE(Look("slow.txt"));
}

TEST_F(WholeFileRig, AWriteWithoutACloseHoldsTheFileOnlyForAWhile)
{
    WriteBytes(folder + "/touched.txt", "x");
    ASSERT_TRUE(rule.BeginLook(folder));
    // A new modification time alone is reported as a write that no close follows.
    struct timespec times[2] = {{0, UTIME_OMIT}, {12345, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (folder + "/touched.txt").c_str(), times, 0), 0);
    EXPECT_FALSE(Look("touched.txt"));
    now += WholeFileRule::WriteHold - 1s;
    EXPECT_FALSE(Look("touched.txt"));
    now += 1s;
    EXPECT_TRUE(Look("touched.txt"));
}

TEST_F(WholeFileRig, AFileMovedInOrLinkedInIsCompleteWithoutAClose)
{
    ASSERT_TRUE(rule.BeginLook(folder));
    TempDir other;
    WriteBytes(other / "moved.txt", "done");
    ASSERT_EQ(::rename((other / "moved.txt").c_str(), (folder + "/moved.txt").c_str()), 0);
    EXPECT_FALSE(Look("moved.txt")) << "first sight";
    now += 1s;
    EXPECT_TRUE(Look("moved.txt")) << "a rename gets no close but is whole";
    WriteBytes(other / "src.txt", "x");
    ASSERT_EQ(::link((other / "src.txt").c_str(), (folder + "/hard.txt").c_str()), 0);
    EXPECT_FALSE(Look("hard.txt"));
    now += 1s;
    EXPECT_TRUE(Look("hard.txt")) << "a hard link gets no close but is whole";
}

TEST_F(WholeFileRig, AWriterSeenInProcHoldsTheFileAndItsAgeCountsFromItsClose)
{
    WriteBytes(folder + "/held.txt", "x");
    const FileStamp stamp = StampOf(folder + "/held.txt");
    held.insert({stamp.device, stamp.inode});
    EXPECT_FALSE(Look("held.txt"));
    now += 5s;
    EXPECT_FALSE(Look("held.txt"));
    held.clear();
    EXPECT_FALSE(Look("held.txt")) << "the age counts again from the last look that saw the writer";
    now += 300ms;
    EXPECT_TRUE(Look("held.txt"));
}

TEST_F(WholeFileRig, AFolderRemovedAndMadeAgainIsWatchedAgain)
{
    const std::string sub = folder + "/in";
    ::mkdir(sub.c_str(), 0755);
    EXPECT_TRUE(rule.BeginLook(sub));
    ::rmdir(sub.c_str());
    EXPECT_FALSE(rule.BeginLook(sub));
    ::mkdir(sub.c_str(), 0755);
    EXPECT_TRUE(rule.BeginLook(sub));
    const int fd = ::open((sub + "/new.txt").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_EQ(::write(fd, "x", 1), 1);
    rule.BeginLook(sub);
    now += 1s;
    EXPECT_FALSE(rule.IsWhole(sub, "new.txt", StampOf(sub + "/new.txt")));
    now += 1s;
    EXPECT_FALSE(rule.IsWhole(sub, "new.txt", StampOf(sub + "/new.txt"))) << "the new folder's writes are seen";
    ::close(fd);
}

TEST(ProcWritersTest, FindsADescriptorOfAnotherProcessOpenForWritingButNotForReading)
{
    TempDir tmp;
    const std::string written = tmp / "w.txt", read = tmp / "r.txt";
    WriteBytes(written, "");
    WriteBytes(read, "");
    const FileStamp w = StampOf(written), r = StampOf(read);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        const int a = ::open(written.c_str(), O_WRONLY | O_APPEND);
        const int b = ::open(read.c_str(), O_RDONLY);
        (void)a;
        (void)b;
        char c = 'x';
        (void)!::write(ready[1], &c, 1);
        ::pause();
        ::_exit(0);
    }
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    const auto found = ProcWriters::OpenForWriting({{w.device, w.inode}, {r.device, r.inode}});
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(found, (std::set<ProcWriters::FileId>{{w.device, w.inode}}));
    // Our own descriptors do not count: we read what we print.
    const int mine = ::open(written.c_str(), O_WRONLY);
    EXPECT_TRUE(ProcWriters::OpenForWriting({{w.device, w.inode}}).empty());
    ::close(mine);
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST(HotFileTest, EntriesArePrintedOnlyWhenRegularAndPathsCompareResolved)
{
    TempDir tmp;
    const std::string in = tmp / "in";
    ::mkdir(in.c_str(), 0755);
    ::mkdir((in + "/sub").c_str(), 0755);
    WriteBytes(in + "/doc.html", "x");
    WriteBytes(tmp / "secret.txt", "s");
    ASSERT_EQ(::symlink((tmp / "secret.txt").c_str(), (in + "/link.txt").c_str()), 0);
    ASSERT_EQ(::symlink(tmp.path().c_str(), (in + "/up").c_str()), 0);
    ASSERT_EQ(::mkfifo((in + "/fifo.txt").c_str(), 0644), 0);

    FileStamp stamp;
    EXPECT_EQ(LookAtEntry(in + "/doc.html", stamp), HotEntryKind::Regular);
    EXPECT_EQ(stamp.size, 1);
    EXPECT_EQ(LookAtEntry(in + "/link.txt", stamp), HotEntryKind::SymbolicLink);
    EXPECT_EQ(LookAtEntry(in + "/fifo.txt", stamp), HotEntryKind::Other);
    EXPECT_EQ(LookAtEntry(in + "/gone.txt", stamp), HotEntryKind::Missing);

    struct Case {
        std::string path;
        bool inside;
    } cases[] = {
        {in + "/doc.html", true},
        {in + "/sub/../doc.html", true},
        {in + "/sub/not-yet.png", true},          // a missing file in a folder below
        {in, true},
        {in + "/../secret.txt", false},
        {in + "/link.txt", false},                // resolves outside
        {in + "/up/secret.txt", false},           // through a linked folder
        {in + "/sub/../../secret.txt", false},
        {tmp / "in-other/x", false},              // a name that only starts like the folder
        {"/etc/passwd", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsInsideFolder(in, c.path), c.inside) << c.path;
    // The folder itself given through a link resolves the same way.
    ASSERT_EQ(::symlink(in.c_str(), (tmp / "in-link").c_str()), 0);
    EXPECT_TRUE(IsInsideFolder(tmp / "in-link", in + "/doc.html"));
}

}  // namespace
