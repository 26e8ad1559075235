// The shared file helpers: paths joined with "/", percent-decoding, writing in full, and files that
// replace their target only once complete.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/FileNameBytes.h"
#include "core/FileNames.h"
#include "core/FileWriting.h"
#include "support/TempDir.h"

namespace {

TEST(PathHelpers, JoinPathAndWithSlash)
{
    // An empty directory adds no slash: with one, the relative name a.pdf would turn into /a.pdf
    // in the root directory. An empty name still leaves the slash after the directory.
    struct Case {
        const char* dir;
        const char* name;
        const char* joined;
    } cases[] = {
        {"/srv/pdf", "a.pdf", "/srv/pdf/a.pdf"},
        {"/srv/pdf/", "a.pdf", "/srv/pdf/a.pdf"},
        {"/", "a.pdf", "/a.pdf"},
        {"", "a.pdf", "a.pdf"},
        {"rel", "", "rel/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JoinPath(c.dir, c.name), c.joined) << c.dir << " + " << c.name;
    EXPECT_EQ(WithSlash(""), "");
    EXPECT_EQ(WithSlash("/tmp"), "/tmp/");
    EXPECT_EQ(WithSlash("/tmp/"), "/tmp/");
}

TEST(PathHelpers, PercentDecode)
{
    // A percent sign without two hex digits is kept as it stands and decoding goes on behind it:
    // in %zz%41 the first part stays and %41 becomes A.
    struct Case {
        const char* text;
        bool ok;
        const char* decoded;
    } cases[] = {
        {"b%20c", true, "b c"},
        {"%e2%82%AC", true, "\xE2\x82\xAC"},
        {"100%", true, "100%"},
        {"%4", true, "%4"},
        {"%zz%41", true, "%zzA"},
        {"plain", true, "plain"},
        {"", true, ""},
        {"caf%e9%ff%fe", true, "caf\xE9\xFF\xFE"},  // not UTF-8: a file name's own bytes
        {"a%00b", false, nullptr},   // a zero byte would cut the name
    };
    for (const Case& c : cases) {
        // The preset text shows that a refused name leaves the output as it was.
        wxString decoded = "untouched";
        EXPECT_EQ(PercentDecode(c.text, decoded), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(FileNameBytes(decoded), c.decoded) << c.text;
        else
            EXPECT_EQ(decoded, "untouched") << c.text;
    }
    // An encoded %3F becomes a question mark in the path and does not start a query.
    EXPECT_EQ(FileUrlToPath("file:///a/b%20c%3F"), "/a/b c?");
    EXPECT_EQ(FileNameBytes(FileUrlToPath("file:///a/%ff")), "/a/\xFF");
}

std::vector<std::string> Names(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        // Skips the entries . and .. but keeps hidden names such as .move-abc, so a temporary file
        // left behind is seen. The order is that of readdir, unsorted.
        while (dirent* e = ::readdir(d))
            if (e->d_name[0] != '.' || (e->d_name[1] && e->d_name[1] != '.'))
                names.push_back(e->d_name);
        ::closedir(d);
    }
    return names;
}

TEST(ReplacingFileTest, ReplacesOnlyOnCommitAndLeavesNoTemporaryFile)
{
    TempDir dir;
    const std::string target = dir / "settings.ini";
    WriteBytes(target, "old");
    {
        ReplacingFile file(target);
        ASSERT_TRUE(file.Open());
        ASSERT_TRUE(file.Write("new bytes"));
        EXPECT_EQ(ReadBytes(target), "old");  // not before the commit
        // The mode given to the commit becomes that of the finished file; the mask below removes
        // the file type bits.
        ASSERT_TRUE(file.Commit(0640));
    }
    EXPECT_EQ(ReadBytes(target), "new bytes");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"settings.ini"});

    {
        // Goes out of scope without a commit, which must remove the temporary file and leave the
        // target alone.
        ReplacingFile abandoned(target, ".move-XXXXXX");
        ASSERT_TRUE(abandoned.Open());
        ASSERT_TRUE(abandoned.Write("half"));
        // The target and the temporary file lie side by side: a rename can only replace a file
        // within one file system.
        EXPECT_EQ(Names(dir.path()).size(), 2u);
    }
    EXPECT_EQ(ReadBytes(target), "new bytes");
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"settings.ini"});

    ReplacingFile nowhere(dir / "missing/x.ini");
    EXPECT_FALSE(nowhere.Open());
    // A commit after a failed open has nothing to put in place and reports failure.
    EXPECT_FALSE(nowhere.Commit(0644));
}

TEST(ReplacingFileTest, WriteAllReportsAFailedWrite)
{
    // On Linux each write to this device fails as on a full disk.
    const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        GTEST_SKIP() << "no /dev/full";
    EXPECT_FALSE(WriteAll(fd, "x", 1));
    ::close(fd);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // Nobody reads from the pipe, so the bytes must fit its buffer or the write would block for
    // ever.
    const std::string bytes(4000, 'a');
    EXPECT_TRUE(WriteAll(fds[1], bytes.data(), bytes.size()));
    ::close(fds[0]);
    ::close(fds[1]);
}

}  // namespace
