/*
 * Checks the loading and saving of the settings against real files in a temporary folder. A case
 * writes a settings text or fills a PrintSetup, runs LoadConfiguration or SaveConfiguration, and
 * compares the record, the bytes on disk, the messages shown or the error log. The first cases pin
 * the defaults and the written form, the middle ones how single values are read, and the last ones
 * the check of the monitored folders, which can switch PrintIncoming off in the record.
 */
#include <string>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "config/Configuration.h"
#include "config/SettingsTable.h"
#include "core/ErrorLog.h"
#include "fakes/FakeUserInterface.h"
#include "support/TempDir.h"

namespace {

// gtest builds a new object for each test, so each starts with its own folder, no messages and a
// fresh record. dir must stay declared before ini, which is built from it.
class ConfigurationTest : public ::testing::Test {
protected:
    TempDir dir;
    FakeUserInterface ui;
    std::string ini = dir / "vellox.ini";
    PrintSetup setup;

    // The log's folder is static state that outlives a test, so it has to be pointed at the new
    // folder each time.
    void SetUp() override { ErrorLog::SetProgramDirectory(dir.path() + "/"); }
    std::string Log() { return ReadBytes(dir / "errorlog.txt"); }
    std::string MakeDir(const std::string& name)
    {
        std::string p = dir / name;
        ::mkdir(p.c_str(), 0755);
        return p;
    }
};

TEST_F(ConfigurationTest, MissingFileGivesEveryDefaultAndCreatesNothing)
{
    // A value left from before, to show that a missing file resets the record rather than leaving
    // it alone.
    setup.SelectedPrinter = "stale";
    LoadConfiguration(setup, ini, ui);
    PrintSetup defaults;
    defaults.SetDefaults();
    EXPECT_FALSE(PathExists(ini));
    EXPECT_EQ(setup.SelectedPrinter, "Default");
    EXPECT_EQ(setup.NumCopies, "1");
    EXPECT_EQ(setup.Duplex, "No");
    EXPECT_EQ(setup.Orientation, "Portrait");
    EXPECT_EQ(setup.PaperSize, "");
    EXPECT_EQ(setup.PaperTray, "Default");
    EXPECT_EQ(setup.BottomMargin, "15");
    EXPECT_EQ(setup.TopMargin, "10");
    EXPECT_TRUE(setup.Margins_in_mm);
    EXPECT_TRUE(setup.VisiblePList);
    EXPECT_TRUE(setup.MovePrinted);
    EXPECT_FALSE(setup.PrintIncoming);
    EXPECT_EQ(setup.DirExt, "*.html;*.txt");
    EXPECT_EQ(setup.RightFooter, "--blank--");
    EXPECT_EQ(setup.JobTimeout, "120");
    EXPECT_EQ(setup.TimerInterval, "2000");
    EXPECT_FALSE(setup.IgnoreResourceErrors);
    EXPECT_EQ(setup.PdfOutputDir, "");
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ConfigurationTest, FileWrittenFromScratchHoldsTheDefaultsInSaveOrder)
{
    setup.SetDefaults();
    ASSERT_TRUE(SaveConfiguration(setup, ini, ui));
    EXPECT_EQ(ReadBytes(ini), ReadBytes(VELLOX_FIXTURES "/settings/defaults.ini"));
    EXPECT_TRUE(ui.messages.empty());
}

// A value of its own under every key: loading it and saving into a new file gives the same bytes,
// so no key reads into or writes from another key's field.
TEST_F(ConfigurationTest, EveryKeyRoundTripsThroughItsOwnField)
{
    LoadConfiguration(setup, VELLOX_FIXTURES "/settings/every-key.ini", ui);
    // Both values differ from the defaults (--blank-- and true), so they show that the file was
    // really read.
    EXPECT_EQ(setup.RightFooter, "&PT");
    EXPECT_FALSE(setup.Margins_in_mm);
    ASSERT_TRUE(SaveConfiguration(setup, ini, ui));
    EXPECT_EQ(ReadBytes(ini), ReadBytes(VELLOX_FIXTURES "/settings/every-key.ini"));
}

TEST_F(ConfigurationTest, DefaultsAreWhatAnEmptyFileReads)
{
    // An empty file and SetDefaults are two ways to the defaults. Saving both records and
    // comparing the files covers every saved field without naming it here.
    WriteBytes(ini, "");
    PrintSetup loaded;
    LoadConfiguration(loaded, ini, ui);
    PrintSetup defaults;
    defaults.SetDefaults();
    const std::string a = dir / "a.ini", b = dir / "b.ini";
    ASSERT_TRUE(SaveConfiguration(loaded, a, ui));
    ASSERT_TRUE(SaveConfiguration(defaults, b, ui));
    EXPECT_EQ(ReadBytes(a), ReadBytes(b));
}

TEST_F(ConfigurationTest, SaveThenLoadGivesTheSameRecord)
{
    setup.SetDefaults();
    setup.SelectedPrinter = "Laser 2";
    setup.NumCopies = "3";
    setup.Collate = true;
    setup.RightFooter = "Page &PT";
    // The leading blank and the double blanks belong to the value and must survive both ways.
    setup.PaperSize = " 210.00x 297.00 mm  A4";
    setup.LeftMargin = "12.5";
    setup.Margins_in_mm = false;
    setup.PdfOutputDir = "/srv/pdf";
    setup.TimerInterval = "100";
    ASSERT_TRUE(SaveConfiguration(setup, ini, ui));
    PrintSetup loaded;
    LoadConfiguration(loaded, ini, ui);
    EXPECT_EQ(loaded.SelectedPrinter, "Laser 2");
    EXPECT_EQ(loaded.NumCopies, "3");
    EXPECT_TRUE(loaded.Collate);
    EXPECT_EQ(loaded.RightFooter, "Page &PT");
    EXPECT_EQ(loaded.PaperSize, " 210.00x 297.00 mm  A4");
    EXPECT_EQ(loaded.LeftMargin, "12.5");
    EXPECT_FALSE(loaded.Margins_in_mm);
    EXPECT_EQ(loaded.PdfOutputDir, "/srv/pdf");
    EXPECT_EQ(loaded.TimerIntervalMs(), 100);
}

TEST_F(ConfigurationTest, MissingKeysTakeDefaultsNotPreviousValues)
{
    WriteBytes(ini, "[NumCopies]\r\n4\r\n");
    setup.SetDefaults();
    setup.SelectedPrinter = "Previous";
    setup.Collate = true;
    LoadConfiguration(setup, ini, ui);
    EXPECT_EQ(setup.NumCopies, "4");
    EXPECT_EQ(setup.SelectedPrinter, "Default");
    EXPECT_FALSE(setup.Collate);
}

TEST_F(ConfigurationTest, CopiesCheck)
{
    // CheckedCopies returns the stored text unchanged when it reads as a whole int, otherwise 1. A
    // leading blank or sign is let through, a trailing blank is not. Only the form and the int
    // range count, so -2 stays, 2147483647 is the largest accepted value and 2147483648 gives 1.
    struct Case {
        const char* stored;
        const char* loaded;
    } cases[] = {
        {"3", "3"}, {" 3", " 3"}, {"+3", "+3"}, {"-2", "-2"}, {"3 ", "1"}, {"abc", "1"},
        {"", "1"}, {"3x", "1"}, {"+", "1"}, {"2147483647", "2147483647"}, {"2147483648", "1"},
        {"99999999999999999999", "1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckedCopies(c.stored), c.loaded) << "'" << c.stored << "'";

    // The same through a file: the reader hands on the trailing blank, otherwise the result would
    // be 3.
    WriteBytes(ini, "[NumCopies]\r\n3 \r\n");
    LoadConfiguration(setup, ini, ui);
    EXPECT_EQ(setup.NumCopies, "1");
}

// Whole numbers outside 1..16 are taken to the nearer end; other text gives the default; the text
// stored is kept as it was and written back unchanged.
TEST_F(ConfigurationTest, ParallelJobsIsACountFromOneToSixteen)
{
    LoadConfiguration(setup, ini, ui);  // no file yet
    EXPECT_EQ(setup.ParallelJobs, "1");
    EXPECT_EQ(setup.ParallelJobsCount(), 1);
    // Blanks on both sides are allowed here, unlike for NumCopies. 17 is taken to 16, but the
    // 21-digit number is treated like unreadable text and gives 1, not 16.
    const struct {
        const char* stored;
        int count;
    } cases[] = {{"1", 1}, {"4", 4}, {"16", 16}, {" 8 ", 8}, {"0", 1}, {"-3", 1}, {"17", 16},
                 {"999999999999999999999", 1}, {"4x", 1}, {"", 1}, {"many", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        WriteBytes(ini, std::string("[ParallelJobs]\r\n") + c.stored + "\r\n");
        LoadConfiguration(setup, ini, ui);
        EXPECT_EQ(setup.ParallelJobsCount(), c.count);
        SaveConfiguration(setup, ini, ui);
        // The search is for the stored text, so 17 must come back as 17 although the count used is
        // 16, and an empty value as an empty line.
        EXPECT_NE(ReadBytes(ini).find(std::string("[ParallelJobs]\r\n") + c.stored + "\r\n"),
                  std::string::npos);
    }
    // The last key of a file written from scratch.
    EXPECT_EQ(std::string(Settings().end()[-1].key), "ParallelJobs");
}

TEST_F(ConfigurationTest, FlagsAreTrueOnlyForExactlyOne)
{
    // Neither the word true nor a 1 with a blank before it switches a flag on, as the value is
    // compared untrimmed. The printer name keeps its lower case.
    WriteBytes(ini, "[Collate]\r\ntrue\r\n[PrintHeaders]\r\n 1\r\n[PrintFooters]\r\n1\r\n"
                    "[SelectedPrinter]\r\ndefault\r\n");
    LoadConfiguration(setup, ini, ui);
    EXPECT_FALSE(setup.Collate);
    EXPECT_FALSE(setup.PrintHeaders);
    EXPECT_TRUE(setup.PrintFooters);
    EXPECT_EQ(setup.SelectedPrinter, "default");
}

TEST_F(ConfigurationTest, ListErrorsNeedVisibleLists)
{
    WriteBytes(ini, "[ShowFileListErrors]\r\n1\r\n[VisiblePList]\r\n0\r\n");
    LoadConfiguration(setup, ini, ui);
    EXPECT_FALSE(setup.ShowFileListErrors);
    SaveConfiguration(setup, ini, ui);
    // The load cleared the flag in the record, so saving replaces the 1 in the file with 0.
    EXPECT_NE(ReadBytes(ini).find("[ShowFileListErrors]\r\n0\r\n"), std::string::npos);
}

TEST_F(ConfigurationTest, MonitorDirectoriesArePackedAndCounted)
{
    const std::string a = MakeDir("a"), b = MakeDir("b"), move = MakeDir("moved");
    // Slots 1 and 3 are left out. The load moves the folders of slots 2 and 4 to DirMonitor and
    // DirMonitor2, keeping their order and the trailing slash, and leaves the later slots empty.
    WriteBytes(ini, "[PrintIncoming]\r\n1\r\n[DirMonitor2]\r\n" + a + "\r\n[DirMonitor4]\r\n" + b +
                        "/\r\n[DirMove]\r\n" + move + "\r\n");
    LoadConfiguration(setup, ini, ui);
    EXPECT_TRUE(setup.PrintIncoming);
    EXPECT_EQ(setup.MonitorDirCount, 2);
    EXPECT_EQ(setup.MonitorDirIndex, 1);
    EXPECT_EQ(setup.DirMonitor, a);
    EXPECT_EQ(setup.DirMonitor2, b + "/");
    EXPECT_EQ(setup.DirMonitor3, "");
    EXPECT_EQ(setup.DirMonitor4, "");
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FALSE(PathExists(dir / "errorlog.txt"));
}

TEST_F(ConfigurationTest, NoMonitorDirectoriesSwitchesMonitoringOffSilently)
{
    // MovePrinted is 0 so that a missing DirMove cannot be the reason: having no folder to watch
    // is enough to switch monitoring off.
    WriteBytes(ini, "[PrintIncoming]\r\n1\r\n[MovePrinted]\r\n0\r\n");
    LoadConfiguration(setup, ini, ui);
    EXPECT_FALSE(setup.PrintIncoming);
    EXPECT_EQ(setup.MonitorDirCount, 0);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ConfigurationTest, AllThreeProblemsTogether)
{
    const std::string a = MakeDir("a");
    // Three causes: two folders that do not exist, no DirMove while MovePrinted has its default of
    // true, and an empty DirExt. The two bad folders count as one problem.
    WriteBytes(ini, "[PrintIncoming]\r\n1\r\n[DirMonitor]\r\n" + a + "\r\n[DirMonitor2]\r\n" + (dir / "nope") +
                        "\r\n[DirMonitor3]\r\n" + (dir / "nope2") + "\r\n[DirExt]\r\n\r\n");
    LoadConfiguration(setup, ini, ui);
    EXPECT_FALSE(setup.PrintIncoming);
    // The count takes in the two missing folders: it is of folders named, not of folders found.
    EXPECT_EQ(setup.MonitorDirCount, 3);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Message");
    EXPECT_FALSE(ui.messages[0].icon);
    EXPECT_EQ(ui.messages[0].text,
              "Directory Monitoring was disabled because:\n"
              "Some of the directories to be monitored for incoming files is incorrect.\n"
              "The directory where the files are to be moved after printed is incorrect.\n"
              "The File Extensions to monitor are incorrect.");
    const std::string log = Log();
    EXPECT_NE(log.find("#19  "), std::string::npos);
    EXPECT_NE(log.find("#20  "), std::string::npos);
    EXPECT_NE(log.find("#21  "), std::string::npos);
    // Three lines, one per problem, the directory problem once.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 3);
    // The settings in the file are not changed by the check.
    EXPECT_NE(ReadBytes(ini).find("[PrintIncoming]\r\n1\r\n"), std::string::npos);
}

TEST_F(ConfigurationTest, MoveDirectoryIsCheckedOnlyWhenMoving)
{
    const std::string a = MakeDir("a");
    // As in the case above there is no DirMove, but with MovePrinted 0 it is not needed and
    // monitoring stays on.
    WriteBytes(ini, "[PrintIncoming]\r\n1\r\n[DirMonitor]\r\n" + a + "\r\n[MovePrinted]\r\n0\r\n");
    LoadConfiguration(setup, ini, ui);
    EXPECT_TRUE(setup.PrintIncoming);
    EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
