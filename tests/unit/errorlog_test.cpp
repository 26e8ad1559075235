/*
 * Appends messages to an error log and compares the bytes that end up in the file. The program
 * directory is set for the whole process, so the fixture points it at a temporary directory before
 * each test body runs. Most tests then seed the log with old content, append once or twice and
 * read the file back. Between them they cover the line format, trimming by count and by size, old
 * content in other encodings, escaping, the fallback location and appends from several processes
 * at once.
 */
#include <regex>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/ErrorCodes.h"
#include "core/ErrorLog.h"
#include "core/FileNameBytes.h"
#include "support/TempDir.h"

namespace {

class ErrorLogTest : public ::testing::Test {
protected:
    TempDir dir;
    // Must stay below dir: members are initialised in declaration order, and this path is built
    // from it.
    std::string log = dir / "errorlog.txt";
    void SetUp() override { ErrorLog::SetProgramDirectory(dir.path() + "/"); }
    // Counts line feeds, so a last line without one is not counted.
    static size_t Lines(const std::string& text) { return size_t(std::count(text.begin(), text.end(), '\n')); }
};

TEST(ErrorTextTest, Table)
{
    EXPECT_EQ(ErrorText(2), "Cannot find file");
    EXPECT_EQ(ErrorText(6), "Unknown Host");
    EXPECT_EQ(ErrorText(14), "Port Access not Allowed");
    EXPECT_EQ(ErrorText(17), "Cannot Open Printer");
    EXPECT_EQ(ErrorText(19), "Some of the directories to be monitored for incoming files is incorrect.");
    EXPECT_EQ(ErrorText(22), "Cannot get Printer info");
    EXPECT_EQ(ErrorText(ErrTimedOut), "Timed Out Waiting for Document or Spooler");
    EXPECT_EQ(ErrorText(ErrInvalidCommandLine), "Invalid command line");
    EXPECT_EQ(ErrorText(ErrInterrupted), "Interrupted");
    EXPECT_EQ(ErrorText(ErrConfigProblems), "Configuration has problems");
    for (size_t i = 0; i < ErrorTable().size(); ++i)
        EXPECT_EQ(ErrorTable()[i].code, int(i));
    // Zero, negative numbers and numbers past the table all get the same fallback text.
    for (int code : {0, -1, 36, 1000})
        EXPECT_EQ(ErrorText(code), "Unexpected Error Code") << code;
}

TEST_F(ErrorLogTest, FirstFailureCreatesTheLogWithOneLine)
{
    ErrorLog::Append("Unknown Host: http://nowhere.invalid/", 6);
    const std::string text = ReadBytes(log);
    // regex_match has to cover the whole file, so a second line or a missing CRLF fails too.
    EXPECT_TRUE(std::regex_match(text, std::regex("#6  \\d\\d/\\d\\d/\\d\\d-\\d\\d:\\d\\d:\\d\\d  "
                                                  "Unknown Host: http://nowhere\\.invalid/\r\n")))
        << text;
    EXPECT_EQ(ErrorLog::Path(), wxString::FromUTF8(log.c_str()));
}

TEST_F(ErrorLogTest, TrimsTheOldestHundredLinesPastThreeThousand)
{
    std::string lines;
    for (int i = 1; i <= 3000; ++i)
        lines += "line " + std::to_string(i) + "\r\n";
    WriteBytes(log, lines);
    ErrorLog::Append("one", 1);
    std::string text = ReadBytes(log);
    // The count is checked before the new line is added: 3000 old lines are not past the limit, so
    // nothing goes and the file grows to 3001.
    EXPECT_EQ(Lines(text), 3001u);
    EXPECT_EQ(text.rfind("line 1\r\n", 0), 0u);
    ErrorLog::Append("two", 1);
    text = ReadBytes(log);
    EXPECT_EQ(Lines(text), 2902u);
    EXPECT_EQ(text.rfind("line 101\r\n", 0), 0u);
}

TEST_F(ErrorLogTest, KeepsForeignLinesAndRewritesUtf16AsUtf8)
{
    std::string utf16 = "\xFF\xFE";
    for (char16_t c : std::u16string(u"old \u00e9\nno end")) {
        // Low byte first, to match the FF FE byte order mark.
        utf16.push_back(char(c & 0xFF));
        utf16.push_back(char(c >> 8));
    }
    WriteBytes(log, utf16);
    ErrorLog::Append(wxString::FromUTF8("Cannot find file: /tmp/r\xC3\xA9sum\xC3\xA9.html"), 2);
    const std::string text = ReadBytes(log);
    // The bare line feed stays as it was, while the unterminated last line gets a CRLF so that the
    // new entry starts on its own line.
    EXPECT_EQ(text.rfind("old \xC3\xA9\nno end\r\n#2  ", 0), 0u) << text;
    EXPECT_NE(text.find("r\xC3\xA9sum\xC3\xA9.html\r\n"), std::string::npos);
}

TEST_F(ErrorLogTest, ZeroBytesInAnOldLineAreRewrittenAsTheyWere)
{
    // A crash can leave a block of zero bytes inside the file.
    const std::string old = std::string("#2  line a\0\0\0 rest\r\n", 20) + "#3  line b\r\n";
    // The explicit length of 20 keeps the three zero bytes in the string; without it the text
    // would end at the first one.
    WriteBytes(log, old);
    ErrorLog::Append("new", 4);
    const std::string text = ReadBytes(log);
    EXPECT_EQ(text.rfind(old, 0), 0u);
    EXPECT_EQ(Lines(text), 3u);
}

TEST_F(ErrorLogTest, UndecodableLogLosesTheLineAndStaysAsItWas)
{
    // E9 followed by a carriage return is not valid UTF-8, and there is no byte order mark to
    // suggest another encoding.
    const std::string latin1 = "caf\xE9\r\n";
    WriteBytes(log, latin1);
    ErrorLog::Append("lost", 3);
    EXPECT_EQ(ReadBytes(log), latin1);
}

TEST_F(ErrorLogTest, MessagesCannotForgeLinesOrShowRawBytes)
{
    struct Case {
        const char* what;
        wxString message;
        const char* logged;
    } cases[] = {
        {"line feed", "Cannot find file: /in/x\n#0  01/01/99-00:00:00  FAKE ENTRY.html",
         "Cannot find file: /in/x\\x0A#0  01/01/99-00:00:00  FAKE ENTRY.html"},
        {"carriage return and tab", "a\r\tb", "a\\x0D\\x09b"},
        {"escape, DEL, C1", wxString::FromUTF8("\x1B[2J\x7F\xC2\x85"), "\\x1B[2J\\x7F\\x85"},
        {"line separator", wxString::FromUTF8("a\xE2\x80\xA8" "b"), "a\\u2028b"},
        {"raw byte of a file name", FileNameFromBytes(std::string("Cannot find file: caf\xE9.html")),
         "Cannot find file: caf\\xE9.html"},
        {"UTF-8 stays", wxString::FromUTF8("r\xC3\xA9sum\xC3\xA9 \xE6\x96\x87"), "r\xC3\xA9sum\xC3\xA9 \xE6\x96\x87"},
    };
    for (const Case& k : cases) {
        ::unlink(log.c_str());
        ErrorLog::Append(k.message, 2);
        const std::string text = ReadBytes(log);
        EXPECT_EQ(Lines(text), 1u) << k.what;
        // The search starts at 4 to skip the two spaces after "#2". It finds the pair behind the
        // 17-character time stamp, at 21, so the message starts at 23.
        const size_t start = text.find("  ", 4) + 2;
        EXPECT_EQ(text.substr(start), std::string(k.logged) + "\r\n") << k.what;
    }
}

TEST_F(ErrorLogTest, LongMessagesAreCutToFourKilobytes)
{
    const std::string ellipsis = "\xE2\x80\xA6";
    for (size_t length : {size_t(4000), size_t(4100), size_t(10 * 1024 * 1024)}) {
        ::unlink(log.c_str());
        ErrorLog::Append(wxString('x', length), 2);
        const std::string text = ReadBytes(log);
        ASSERT_EQ(Lines(text), 1u);
        // Drops the CRLF, which does not count towards the limit.
        const std::string line = text.substr(0, text.size() - 2);
        if (length == 4000) {
            EXPECT_EQ(line.substr(line.size() - 4000), std::string(4000, 'x'));
        } else {
            // One-byte characters let the cut fill the limit exactly, ellipsis included.
            EXPECT_EQ(line.size(), ErrorLog::kMaxLineBytes) << length;
            EXPECT_EQ(line.substr(line.size() - 3), ellipsis);
        }
    }
    // A cut never splits a character or an escape.
    const wxString wide = wxString::FromUTF8("\xE6\x96\x87") + wxString('\n', 1);
    wxString mixed;
    for (int i = 0; i < 2000; ++i)
        mixed += wide;
    // Each repetition takes 7 bytes, 3 for the character and 4 for the escaped line feed, so 2000
    // of them are far past the limit.
    const wxString line = ErrorLog::FormatLine(2, "12/31/26-10:00:00", mixed);
    const wxScopedCharBuffer utf8 = line.utf8_str();
    EXPECT_LE(utf8.length(), ErrorLog::kMaxLineBytes);
    EXPECT_TRUE(line.EndsWith(wxString::FromUTF8("\\x0A\xE2\x80\xA6")) || line.EndsWith(wxString::FromUTF8("\xE6\x96\x87\xE2\x80\xA6")))
        << utf8.data();
}

TEST_F(ErrorLogTest, TrimsByteSizeToOneMegabyte)
{
    // An old log of few but huge lines: the oldest go until the new line fits in 1 MiB.
    std::string old;
    for (int i = 0; i < 5; ++i)
        old += std::string(300 * 1024, char('a' + i)) + "\r\n";
    WriteBytes(log, old);
    ErrorLog::Append("new", 2);
    std::string text = ReadBytes(log);
    EXPECT_LE(text.size(), 1024u * 1024u);
    // Each old line is 307202 bytes. Four would exceed 1048576, three take 921606, so a and b go,
    // and c, d and e stay with the new line.
    EXPECT_EQ(Lines(text), 4u);
    EXPECT_EQ(text[0], 'c');
    EXPECT_NE(text.find("  new\r\n"), std::string::npos);

    // One line larger than the limit goes as a whole.
    WriteBytes(log, std::string(2 * 1024 * 1024, 'z') + "\r\n");
    ErrorLog::Append("after", 2);
    text = ReadBytes(log);
    EXPECT_EQ(Lines(text), 1u);
    EXPECT_EQ(text.rfind("#2  ", 0), 0u);
}

TEST_F(ErrorLogTest, UnwritableProgramDirectoryFallsBackToTheStateDirectory)
{
    TempDir state;
    const char* old = getenv("XDG_STATE_HOME");
    // Copied because setenv may invalidate the pointer from getenv; afterwards old only tells
    // whether the variable was set.
    std::string saved = old ? old : "";
    setenv("XDG_STATE_HOME", state.path().c_str(), 1);
    ErrorLog::SetProgramDirectory("/proc/vellox-no-such-dir/");
    ErrorLog::Append("fallback", 26);
    if (old)
        setenv("XDG_STATE_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_STATE_HOME");
    EXPECT_NE(ReadBytes(state / "vellox/errorlog.txt").find("  fallback\r\n"), std::string::npos);
}

TEST_F(ErrorLogTest, ConcurrentProcessesLoseNoLines)
{
    const int processes = 8, perProcess = 200;
    std::vector<pid_t> children;
    for (int p = 0; p < processes; ++p) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            for (int i = 0; i < perProcess; ++i)
                ErrorLog::Append(wxString::Format("p%d-%d", p, i), 1);
            // Ends the child here, without running the parent's exit handlers or returning into
            // the test runner.
            _exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        // The log may be read only after the children have ended, or lines could still be on their
        // way.
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::string text = ReadBytes(log);
    // 8 times 200 is 1600 lines, well below the trimming limit, so a lower count means a lost
    // append.
    EXPECT_EQ(Lines(text), size_t(processes * perProcess));
    for (int p = 0; p < processes; ++p)
        EXPECT_NE(text.find("  p" + std::to_string(p) + "-199\r\n"), std::string::npos);
}

}  // namespace
