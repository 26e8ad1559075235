/*
 * Tests how the words of a command line become launch state and print setup, and how those two
 * then decide the run mode. The tests fill a LaunchState and a PrintSetup with known values, run
 * one step or the whole chain of ParseOptions, ApplyCommandLine and DecideRunMode, and compare the
 * fields afterwards. The mode is decided last because it reads what the earlier steps stored. The
 * rest covers locating the program directory and default configuration, and the file name helpers
 * for suffixes and file URLs.
 */
#include <string>

#include <gtest/gtest.h>

#include "app/CommandLine.h"
#include "core/FileNames.h"
#include "support/TempDir.h"

namespace {

// Word 0 is the program name; the other fields hold the state expected after the parse.
struct ParseCase {
    std::vector<const char*> words;
    const char* file;
    const char* config;
    const char* printer;
};

TEST(CommandLineTest, WordsAndOptions)
{
    // The first word after the program is the file, even when it looks like an option. The second
    // is the configuration unless it starts with /P, which is why /etc/vellox/office.ini still
    // counts as one. An option's value starts after its third character, whatever that is: /PLaser
    // gives "aser" and /P gives an empty name. The P is case-sensitive, the last /P wins, and
    // other later words are ignored.
    const ParseCase cases[] = {
        {{"vellox"}, "", "default.ini", "Default"},
        {{"vellox", "/tmp/report.html"}, "/tmp/report.html", "default.ini", "Default"},
        {{"vellox", "report.html", "office.ini", "/P:Laser 2"}, "report.html", "office.ini", "Laser 2"},
        {{"vellox", "report.html", "/etc/vellox/office.ini", "/P:Laser"}, "report.html", "/etc/vellox/office.ini", "Laser"},
        {{"vellox", "report.html", "/P:Office"}, "report.html", "default.ini", "Office"},
        {{"vellox", "report.html", "/PLaser"}, "report.html", "default.ini", "aser"},
        {{"vellox", "report.html", "/P"}, "report.html", "default.ini", ""},
        {{"vellox", "report.html", "/p:Office"}, "report.html", "default.ini", "Default"},
        {{"vellox", "report.html", "/P:A", "ignored", "/X:y", "/P:B"}, "report.html", "default.ini", "B"},
        {{"vellox", "/P:first-word", "/P:x"}, "/P:first-word", "default.ini", "x"},
        {{"vellox", "a.html", "cfg.ini", "not-an-option"}, "a.html", "cfg.ini", "Default"},
    };
    for (const ParseCase& c : cases) {
        LaunchState launch;
        PrintSetup setup;
        // Recognisable start values, so that a setting the parser left alone can be told from one
        // it wrote.
        setup.ConfigFilePath = "default.ini";
        setup.SelectedPrinter = "Default";
        std::vector<wxString> words(c.words.begin(), c.words.end());
        ParseCommandLine(words, launch, setup);
        SCOPED_TRACE(c.words.size() > 1 ? c.words.back() : "no arguments");
        EXPECT_EQ(launch.FileArgument, c.file);
        EXPECT_EQ(launch.CurrentDocumentName, c.words.size() > 1 ? c.file : "");
        EXPECT_EQ(setup.ConfigFilePath, c.config);
        EXPECT_EQ(setup.SelectedPrinter, c.printer);
    }
}

TEST(CommandLineTest, OptionValueIsCutTo999Characters)
{
    LaunchState launch;
    PrintSetup setup;
    // The value is 1500 characters long and must come out as the first 999.
    const wxString longName(wxUniChar('n'), 1500);
    ParseCommandLine({"vellox", "a.html", "/P:" + longName}, launch, setup);
    EXPECT_EQ(setup.SelectedPrinter.length(), 999u);
}

TEST(CommandLineTest, RunMode)
{
    // Monitoring wins over a file argument and clears it. Otherwise the ending decides, in either
    // case of letters: LIST.LIS is a list, list.lis.html a single page. A single file always runs
    // silently, a list only when its window is not to be visible.
    struct Case {
        const char* file;
        bool printIncoming, visibleList;
        RunMode mode;
        bool silent;
        const char* fileAfter;
    } cases[] = {
        {"", false, true, RunMode::Browse, false, ""},
        {"/a/page.html", false, true, RunMode::SingleFile, true, "/a/page.html"},
        {"/a/LIST.LIS", false, true, RunMode::FileList, false, "/a/LIST.LIS"},
        {"/a/list.lis", false, false, RunMode::FileList, true, "/a/list.lis"},
        {"/a/page.html", true, true, RunMode::DirectoryMonitor, false, ""},
        {"/a/list.lis.html", false, true, RunMode::SingleFile, true, "/a/list.lis.html"},
    };
    for (const Case& c : cases) {
        LaunchState launch;
        launch.FileArgument = c.file;
        PrintSetup setup;
        // Defaults go in first, since they would overwrite the two settings under test.
        setup.SetDefaults();
        setup.PrintIncoming = c.printIncoming;
        setup.VisiblePList = c.visibleList;
        DecideRunMode(launch, setup);
        EXPECT_EQ(launch.Mode, c.mode) << c.file;
        EXPECT_EQ(launch.Silent, c.silent) << c.file;
        EXPECT_EQ(launch.FileArgument, c.fileAfter) << c.file;
    }
}

TEST(CommandLineTest, MonitorOptionAsksForUnattendedMonitoringWithItsConfiguration)
{
    struct Case {
        std::vector<const char*> words;
        const char* config;  // after the parse; "default" when unchanged
    } cases[] = {
        {{"vellox", "--monitor"}, "default"},
        {{"vellox", "--monitor", "/etc/vellox/office.ini"}, "/etc/vellox/office.ini"},
        {{"vellox", "--monitor=office.ini"}, "office.ini"},
    };
    for (const Case& c : cases) {
        const CommandOptions options = ParseOptions(std::vector<wxString>(c.words.begin(), c.words.end()));
        ASSERT_TRUE(options.error.empty()) << options.error;
        LaunchState launch;
        PrintSetup setup;
        setup.SetDefaults();
        setup.ConfigFilePath = "default";
        // Were this true, monitoring would follow from the setup and the test would prove nothing
        // about the option.
        setup.PrintIncoming = false;  // the mode itself says monitor
        ApplyCommandLine(options, launch, setup);
        EXPECT_TRUE(launch.Unattended);
        EXPECT_EQ(setup.ConfigFilePath, c.config);
        DecideRunMode(launch, setup);
        EXPECT_EQ(launch.Mode, RunMode::DirectoryMonitor);
        EXPECT_FALSE(launch.Silent) << "a failed file does not end the run";
        EXPECT_TRUE(launch.FileArgument.empty());
    }
}

TEST(CommandLineTest, ProgramDirectoryAndDefaultConfiguration)
{
    EXPECT_EQ(DefaultConfigFilePath("/opt/vellox/vellox"), "/opt/vellox/vellox.ini");
    // An existing extension is replaced, not extended: VELLOX.EXE gives VELLOX.ini, while plain
    // vellox simply gains .ini.
    EXPECT_EQ(DefaultConfigFilePath("/opt/vellox/VELLOX.EXE"), "/opt/vellox/VELLOX.ini");
    EXPECT_EQ(FindProgramDirectory("/opt/vellox/vellox", "/home/u"), "/opt/vellox/");
    // A leading ./ is resolved against the given directory and dropped from the result. The
    // directory comes back with its closing slash.
    EXPECT_EQ(FindProgramDirectory("./vellox", "/home/u"), "/home/u/");

    // A bare name (started through PATH) or a relative path that does not exist here: the
    // running executable's directory.
    const wxString exe = ExecutablePath();
    ASSERT_FALSE(exe.empty());
    // The +1 keeps the slash, to match the form FindProgramDirectory returns.
    const wxString exeDir = exe.Left(exe.find_last_of('/') + 1);
    EXPECT_EQ(FindProgramDirectory("vellox", "/home/u"), exeDir);
    EXPECT_EQ(FindProgramDirectory("no/such/vellox", "/home/u"), exeDir);

    TempDir dir;
    ::mkdir((dir / "bin").c_str(), 0755);
    // An empty file will do: a relative path counts as soon as it exists below the given
    // directory.
    WriteBytes(dir / "bin/vellox", "");
    EXPECT_EQ(FindProgramDirectory("bin/vellox", wxString::FromUTF8(dir.path())),
              wxString::FromUTF8(dir.path() + "/bin/"));
}

TEST(FileNamesTest, SuffixAndLoadableNames)
{
    EXPECT_TRUE(HasSuffixNoCase("C:/a/LIST.LIS", ".lis"));
    EXPECT_TRUE(HasSuffixNoCase("x.Ini", ".INI"));
    // The name is shorter than the suffix, so the comparison must not reach back before its start.
    EXPECT_FALSE(HasSuffixNoCase("lis", ".lis"));
    EXPECT_FALSE(HasSuffixNoCase("a.lis ", ".lis"));

    TempDir dir;
    WriteBytes(dir / "has space.html", "<p>x</p>");
    const wxString existing = wxString::FromUTF8("file://" + dir.path() + "/has%20space.html");
    // Only file URLs are looked up on disk. They need no host or localhost, and must lead to an
    // existing entry that is not a directory; the scheme may be in capitals. Web addresses and
    // plain paths pass unchecked.
    struct Case {
        wxString name;
        bool loadable;
    } cases[] = {
        {existing, true},
        {wxString::FromUTF8("FILE://localhost" + dir.path() + "/has%20space.html"), true},
        {wxString::FromUTF8("file://" + dir.path() + "/missing.html"), false},
        {wxString::FromUTF8("file://" + dir.path()), false},  // a directory
        {"file://otherhost/etc/hostname", false},
        {wxString::FromUTF8(dir.path() + "/missing.html"), true},  // plain paths are not checked
        {"http://127.0.0.1:1/", true},
        {"relative/page.html", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsLoadableName(c.name), c.loadable) << c.name;
    // Conversion drops the scheme and decodes %20 to a space.
    EXPECT_EQ(FileUrlToPath(existing), wxString::FromUTF8(dir.path() + "/has space.html"));
}

}  // namespace
