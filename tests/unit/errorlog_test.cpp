#include <regex>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/ErrorCodes.h"
#include "core/ErrorLog.h"
#include "support/TempDir.h"

namespace {

class ErrorLogTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string log = dir / "errorlog.txt";
    void SetUp() override { ErrorLog::SetProgramDirectory(dir.path() + "/"); }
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
    for (int code : {0, -1, 34, 1000})
        EXPECT_EQ(ErrorText(code), "Unexpected Error Code") << code;
}

TEST_F(ErrorLogTest, FirstFailureCreatesTheLogWithOneLine)
{
    ErrorLog::Append("Unknown Host: http://nowhere.invalid/", 6);
    const std::string text = ReadBytes(log);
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
        utf16.push_back(char(c & 0xFF));
        utf16.push_back(char(c >> 8));
    }
    WriteBytes(log, utf16);
    ErrorLog::Append(wxString::FromUTF8("Cannot find file: /tmp/r\xC3\xA9sum\xC3\xA9.html"), 2);
    const std::string text = ReadBytes(log);
    EXPECT_EQ(text.rfind("old \xC3\xA9\nno end\r\n#2  ", 0), 0u) << text;
    EXPECT_NE(text.find("r\xC3\xA9sum\xC3\xA9.html\r\n"), std::string::npos);
}

TEST_F(ErrorLogTest, ZeroBytesInAnOldLineAreRewrittenAsTheyWere)
{
    // A crash can leave a block of zero bytes inside the file.
    const std::string old = std::string("#2  line a\0\0\0 rest\r\n", 20) + "#3  line b\r\n";
    WriteBytes(log, old);
    ErrorLog::Append("new", 4);
    const std::string text = ReadBytes(log);
    EXPECT_EQ(text.rfind(old, 0), 0u);
    EXPECT_EQ(Lines(text), 3u);
}

TEST_F(ErrorLogTest, UndecodableLogLosesTheLineAndStaysAsItWas)
{
    const std::string latin1 = "caf\xE9\r\n";
    WriteBytes(log, latin1);
    ErrorLog::Append("lost", 3);
    EXPECT_EQ(ReadBytes(log), latin1);
}

TEST_F(ErrorLogTest, UnwritableProgramDirectoryFallsBackToTheStateDirectory)
{
    TempDir state;
    const char* old = getenv("XDG_STATE_HOME");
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
            _exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::string text = ReadBytes(log);
    EXPECT_EQ(Lines(text), size_t(processes * perProcess));
    for (int p = 0; p < processes; ++p)
        EXPECT_NE(text.find("  p" + std::to_string(p) + "-199\r\n"), std::string::npos);
}

}  // namespace
