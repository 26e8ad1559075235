/*
 * Checks a settings file in which a key line in brackets is followed by its value on the next
 * line. Read and Write build a new IniFile for each call, so the file on disk carries the state
 * from one to the next. Most tests place exact bytes, make a call and compare the bytes
 * afterwards, because lines that are not being changed have to keep their content and line ends. A
 * failed read gives the default, while a failed write returns false and shows a message through
 * the fake user interface.
 */
#include <csignal>
#include <string>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include "config/IniFile.h"
#include "core/TextFile.h"
#include "fakes/FakeUserInterface.h"
#include "support/TempDir.h"

namespace {

class IniFileTest : public ::testing::Test {
protected:
    TempDir dir;
    FakeUserInterface ui;
    // Uses dir in its initialiser and therefore has to be declared after it.
    std::string path = dir / "vellox.ini";

    // The optional found flag separates a stored empty value from a key that is not there.
    wxString Read(const char* key, const char* def = "DEF", bool* found = nullptr)
    {
        wxString value;
        bool f = IniFile(path, ui).ReadValue(key, def, value);
        if (found)
            *found = f;
        return value;
    }
    bool Write(const char* key, const wxString& value) { return IniFile(path, ui).WriteValue(key, value); }
};

TEST_F(IniFileTest, MissingFileGivesDefaultAndIsCreatedWithOneGroup)
{
    bool found = true;
    EXPECT_EQ(Read("Duplex", "No", &found), "No");
    EXPECT_FALSE(found);
    // Reading a missing file must not create it; only the write below does.
    EXPECT_FALSE(PathExists(path));

    ASSERT_TRUE(Write("Duplex", "Yes, Flip Over"));
    // A new group is the key line, the value line and an empty line, with CR LF ends.
    EXPECT_EQ(ReadBytes(path), "[Duplex]\r\nYes, Flip Over\r\n\r\n");
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(IniFileTest, ValueIsTheNextLineUnchanged)
{
    // Covers a line before the first key, blanks around a value, an empty value line and a key
    // with nothing after it.
    WriteBytes(path, "junk\n[Key]\n  spaced value \t\n[Empty]\n\n[Last]");
    bool found = false;
    EXPECT_EQ(Read("Key", "d", &found), "  spaced value \t");
    EXPECT_TRUE(found);
    EXPECT_EQ(Read("Empty", "d", &found), "");
    EXPECT_TRUE(found);
    // A key line that is the last line is found, with an empty value.
    EXPECT_EQ(Read("Last", "d", &found), "");
    EXPECT_TRUE(found);
}

TEST_F(IniFileTest, KeyLinesMatchExactly)
{
    // Three near misses: other case, a trailing blank and a leading blank. None counts as the key,
    // so the write appends a new group and leaves them alone.
    WriteBytes(path, "[key]\r\nlower\r\n[Key] \r\nblank\r\n [Key]\r\nlead\r\n");
    bool found = true;
    EXPECT_EQ(Read("Key", "d", &found), "d");
    EXPECT_FALSE(found);
    ASSERT_TRUE(Write("Key", "v"));
    EXPECT_EQ(ReadBytes(path), "[key]\r\nlower\r\n[Key] \r\nblank\r\n [Key]\r\nlead\r\n[Key]\r\nv\r\n\r\n");
}

TEST_F(IniFileTest, TwoGroupsOfOneKeyReadFirstAndBothAreWritten)
{
    WriteBytes(path, "[A]\r\nfirst\r\n\r\n[B]\r\nb\r\n\r\n[A]\r\nsecond\r\n");
    EXPECT_EQ(Read("A"), "first");
    ASSERT_TRUE(Write("A", "new"));
    // Reading takes the first group, but writing changes both, so no outdated value stays behind
    // in the file.
    EXPECT_EQ(ReadBytes(path), "[A]\r\nnew\r\n\r\n[B]\r\nb\r\n\r\n[A]\r\nnew\r\n");
}

TEST_F(IniFileTest, ExistingLinesKeepTheirLineEnds)
{
    WriteBytes(path, "[A]\na\n[B]\rb\r[C]\r\nc\r\n");
    ASSERT_TRUE(Write("B", "bb"));
    // Only the replaced value line gets CR LF; its key line keeps the lone CR and the other lines
    // their own ends.
    EXPECT_EQ(ReadBytes(path), "[A]\na\n[B]\rbb\r\n[C]\r\nc\r\n");
    // CR-only files are read line by line too.
    EXPECT_EQ(Read("B"), "bb");
    EXPECT_EQ(Read("C"), "c");
}

TEST_F(IniFileTest, LastLineWithoutLineEndKeepsItsValueWhenAKeyIsAppended)
{
    WriteBytes(path, "[A]\r\nvalue-a");
    ASSERT_TRUE(Write("B", "b"));
    // The open last line is ended first; otherwise [B] would be glued to value-a and change both.
    EXPECT_EQ(ReadBytes(path), "[A]\r\nvalue-a\r\n[B]\r\nb\r\n\r\n");
    EXPECT_EQ(Read("A"), "value-a");

    // A key line last without a line end gets its value on a line of its own.
    WriteBytes(path, "[A]\r\nx\r\n[B]");
    ASSERT_TRUE(Write("B", "b"));
    // The group already existed, so no empty line is added after the value, unlike with an
    // appended group.
    EXPECT_EQ(ReadBytes(path), "[A]\r\nx\r\n[B]\r\nb\r\n");
}

TEST_F(IniFileTest, EmptyFileReceivesTheGroup)
{
    WriteBytes(path, "");
    ASSERT_TRUE(Write("K", "v"));
    EXPECT_EQ(ReadBytes(path), "[K]\r\nv\r\n\r\n");
}

TEST_F(IniFileTest, Utf16InUtf8Out)
{
    // "[Name]\r\nJosé\r\n" in UTF-16LE with a byte-order mark.
    std::string utf16 = "\xFF\xFE";
    for (char16_t c : std::u16string(u"[Name]\r\nJos\u00e9\r\n[Other]\r\n\u65e5\u672c\r\n")) {
        // Low byte first, as UTF-16LE requires.
        utf16.push_back(char(c & 0xFF));
        utf16.push_back(char(c >> 8));
    }
    WriteBytes(path, utf16);
    EXPECT_EQ(Read("Name"), wxString::FromUTF8("Jos\xC3\xA9"));
    ASSERT_TRUE(Write("Name", wxString::FromUTF8("Zo\xC3\xAB")));
    // A write turns the whole file into UTF-8 without a mark, so the untouched group changes its
    // bytes but not its text.
    EXPECT_EQ(ReadBytes(path), "[Name]\r\nZo\xC3\xAB\r\n[Other]\r\n\xE6\x97\xA5\xE6\x9C\xAC\r\n");
}

TEST_F(IniFileTest, OtherByteOrderMarksAreRead)
{
    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::string utf8 = "\xEF\xBB\xBF[K]\nv\n";
    std::string be16 = "\xFE\xFF", le32 = std::string("\xFF\xFE\0\0", 4), be32 = std::string("\0\0\xFE\xFF", 4);
    // Each ASCII character is widened to two or four bytes, with its value last for big-endian and
    // first for little-endian.
    for (char c : std::string("[K]\nv\n")) {
        be16 += std::string{'\0', c};
        le32 += std::string{c, '\0', '\0', '\0'};
        be32 += std::string{'\0', '\0', '\0', c};
    }
    for (const Case& c : {Case{"utf8", utf8}, Case{"utf16be", be16}, Case{"utf32le", le32}, Case{"utf32be", be32}}) {
        WriteBytes(path, c.bytes);
        // The key is on the very first line, so a mark left in the text would keep that line from
        // matching.
        EXPECT_EQ(Read("K"), "v") << c.name;
    }
}

TEST_F(IniFileTest, UndecodableFileReadsDefaultsAndIsNotWritten)
{
    const std::string binary("\x00\x01\x80\xFFgarbage\x00[K]\nv\n", 17);
    // C3 must be followed by a continuation byte and 28 is none. The good group at the top does
    // not help: the file is refused as a whole.
    WriteBytes(path, "[K]\nv\n\xC3\x28 latin1 \xE9\n");
    bool found = true;
    EXPECT_EQ(Read("K", "def", &found), "def");
    EXPECT_FALSE(found);
    EXPECT_FALSE(Write("K", "new"));
    // One message for two failed calls: the read gives its default silently and the write reports.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Can not open .ini file\n" + wxString::FromUTF8(path));
    EXPECT_EQ(ui.messages[0].caption, "File I/O error");
    EXPECT_TRUE(ui.messages[0].icon);
    // Writing back a file that could not be decoded would lose its contents, so it has to stay
    // byte for byte.
    EXPECT_EQ(ReadBytes(path), "[K]\nv\n\xC3\x28 latin1 \xE9\n");

    WriteBytes(path, binary);
    EXPECT_EQ(Read("K", "def"), "def");
}

TEST_F(IniFileTest, PathThatIsADirectoryOrCannotBeCreated)
{
    // An existing path that cannot be opened and a file that cannot be created give different
    // messages.
    EXPECT_FALSE(IniFile(dir.path(), ui).WriteValue("K", "v"));
    EXPECT_FALSE(IniFile(dir / "missing/sub/vellox.ini", ui).WriteValue("K", "v"));
    ASSERT_EQ(ui.messages.size(), 2u);
    // Each message names the file by its full path on a line of its own.
    EXPECT_EQ(ui.messages[0].text, "Can not open .ini file\n" + wxString::FromUTF8(dir.path()));
    EXPECT_EQ(ui.messages[1].text, "Can not create .ini file\n" + wxString::FromUTF8(dir / "missing/sub/vellox.ini"));
    wxString v;
    EXPECT_FALSE(IniFile(dir.path(), ui).ReadValue("K", "d", v));
    EXPECT_EQ(v, "d");
}

TEST_F(IniFileTest, FailedWriteLeavesTheFileUnchanged)
{
    const std::string before = "[K]\r\nold\r\n";
    WriteBytes(path, before);
    // A file-size limit makes the write of the temporary file fail, as a full disk would.
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit tiny = old;
    // Only the soft limit is lowered; the hard limit stays, so the old value can be set again.
    tiny.rlim_cur = 8;
    // Going over the limit raises SIGXFSZ, which ends the process by default. Once it is ignored,
    // the write fails with an error instead.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &tiny);
    bool ok = Write("K", "a value much longer than eight bytes");
    // Limit and signal are restored before the checks, so that the test's own output is not cut
    // short.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(ok);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Can not write .ini file\n" + wxString::FromUTF8(path));
    EXPECT_EQ(ReadBytes(path), before);
}

TEST_F(IniFileTest, ValueThatLooksLikeAKeyLineIsTakenForIt)
{
    WriteBytes(path, "[LeftHeader]\r\n[Orientation]\r\n\r\n[Orientation]\r\nLandscape\r\n");
    // Nothing guards against it: the header's value line reads as Orientation's key line.
    EXPECT_EQ(Read("Orientation"), "");
    // Both lines that read as [Orientation] count as groups, so the empty line after the first one
    // is replaced by the value as well.
    ASSERT_TRUE(Write("Orientation", "Portrait"));
    EXPECT_EQ(ReadBytes(path), "[LeftHeader]\r\n[Orientation]\r\nPortrait\r\n[Orientation]\r\nPortrait\r\n");
}

TEST_F(IniFileTest, HugeFileIsReadWhole)
{
    std::string big;
    big.reserve(10 * 1024 * 1024 + 64);
    // 1023 characters and a line feed make lines of 1024 bytes. The key follows after 10 MiB and
    // its value has no line end, so a read that stops early would lose or shorten it.
    const std::string filler(1023, 'x');
    while (big.size() < 10 * 1024 * 1024)
        big += filler + "\n";
    big += "[K]\nat the end";
    WriteBytes(path, big);
    EXPECT_EQ(Read("K"), "at the end");
}

}  // namespace
