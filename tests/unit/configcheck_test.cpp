// --check-config's findings: a clean file, a file with every kind of problem, and the warning for a
// configuration file named on the command line that gives nothing.
#include <algorithm>
#include <map>
#include <string>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "config/ConfigCheck.h"
#include "fakes/FakeSpooler.h"
#include "support/TempDir.h"

namespace {

// Writes one group per pair, so {"Collate", "1"} becomes [Collate], CR LF, 1, CR LF and an empty
// line. The pairs are a vector rather than a map, so they keep their order and a key can stand
// twice, which the duplicate check below needs.
std::string Ini(const std::vector<std::pair<std::string, std::string>>& keys)
{
    std::string text;
    for (const auto& [key, value] : keys)
        text += "[" + key + "]\r\n" + value + "\r\n\r\n";
    return text;
}

class ConfigCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        spooler.AddPrinter("office", {{"A4", 210, 297}, {"Letter", 215.9, 279.4}}, {"Tray 1", "Tray 2"}, 1, 1);
        // With a default printer set, a file that leaves out SelectedPrinter brings no finding of
        // its own, so the tests of other keys can count exactly.
        spooler.SetDefault("office");
        ::mkdir((dir / "in").c_str(), 0755);
        ::mkdir((dir / "done").c_str(), 0755);
    }
    // Problems by key: what each says.
    std::multimap<std::string, std::string> Check(const std::string& text, bool* unreachable = nullptr)
    {
        WriteBytes(dir / "check.ini", text);
        const ConfigCheckResult result = CheckConfiguration(wxString::FromUTF8(dir / "check.ini"), spooler);
        if (unreachable)
            *unreachable = result.spoolerUnreachable;
        // A multimap, because one key can have several findings: Collate below has two.
        std::multimap<std::string, std::string> out;
        for (const ConfigProblem& p : result.problems)
            out.emplace(p.key.utf8_string(), p.text.utf8_string());
        return out;
    }
    TempDir dir;
    FakeSpooler spooler;
};

TEST_F(ConfigCheckTest, ACleanFileHasNoProblems)
{
    // Some values lie at the edge of what is accepted: the tray differs from Tray 2 in case only,
    // a JobTimeout of 0 passes, and 100 is the lowest TimerInterval of the range 100 to 60000.
    // Both folders were made in SetUp.
    const auto problems = Check("# a comment line is no key\n" +
                                Ini({{"SelectedPrinter", "office"}, {"PaperSize", " 215.90x 279.40 mm  Letter"},
                                     {"PaperTray", "tray 2"}, {"NumCopies", "2"}, {"Collate", "1"},
                                     {"LeftMargin", "12.5"}, {"PrintIncoming", "1"}, {"DirMonitor", dir / "in"},
                                     {"DirMove", dir / "done"}, {"JobTimeout", "0"}, {"TimerInterval", "100"}}));
    // The text after << is evaluated only when the expectation fails, so begin() is not read from
    // an empty map.
    EXPECT_TRUE(problems.empty()) << problems.begin()->first << ": " << problems.begin()->second;
    const auto byName = Check(Ini({{"PaperSize", "a4"}, {"SelectedPrinter", "Default"}}));
    EXPECT_TRUE(byName.empty()) << byName.begin()->first << ": " << byName.begin()->second;
}

TEST_F(ConfigCheckTest, EveryKindOfProblemNamesItsKey)
{
    // Thirteen entries, eleven findings: PrintIncoming and DirMonitor are right, Collate gives two
    // (its value yes and its second entry), and the other nine give one each. An empty DirMove is
    // a problem here because PrintIncoming is on and MovePrinted is left at its default.
    const auto problems = Check(Ini({
        {"PaperSise", "A4"},
        {"Collate", "yes"},
        {"NumCopies", "two"},
        {"RightMargin", "10mm"},
        {"TimerInterval", "5"},
        {"JobTimeout", "-3"},
        {"SelectedPrinter", "ofice"},
        {"DirMonitor2", dir / "missing"},
        {"PdfOutputDir", dir / "nowhere"},
        {"PrintIncoming", "1"},
        {"DirMonitor", dir / "in"},
        {"DirMove", ""},
        {"Collate", "1"},
    }));
    // Looks through all findings of the key, since find() alone would give one of them and could
    // miss the other for Collate.
    auto says = [&](const std::string& key, const std::string& part) {
        auto range = problems.equal_range(key);
        for (auto it = range.first; it != range.second; ++it)
            if (it->second.find(part) != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(says("PaperSise", "unknown key (did you mean PaperSize?)"));
    EXPECT_TRUE(says("Collate", "not a flag"));
    EXPECT_TRUE(says("Collate", "more than once"));
    EXPECT_TRUE(says("NumCopies", "not a number of copies"));
    EXPECT_TRUE(says("RightMargin", "\"10mm\" is not a number"));
    EXPECT_TRUE(says("TimerInterval", "100 to 60000"));
    EXPECT_TRUE(says("JobTimeout", "not a whole number"));
    EXPECT_TRUE(says("SelectedPrinter", "no printer named \"ofice\" (closest offered: \"office\")"));
    EXPECT_TRUE(says("DirMonitor2", "does not exist"));
    EXPECT_TRUE(says("PdfOutputDir", "does not exist"));
    EXPECT_TRUE(says("DirMove", "no folder is named"));
    // The exact count catches findings beyond those asked for above, such as a paper or tray
    // complaint that follows only from the misspelled printer.
    EXPECT_EQ(problems.size(), 11u);

    // Paper, tray and margins, on a printer that exists.
    const auto media = Check(Ini({{"SelectedPrinter", "office"}, {"PaperSize", " 210x297 mm A5"},
                                  {"PaperTray", "Tray 22"}}));
    // The size in the file is that of A4 but the name is A5, so the entry matches no offered
    // paper. Tray 22 is one edit away from Tray 2 and two from Tray 1.
    EXPECT_EQ(media.size(), 2u);
    EXPECT_NE(media.find("PaperSize")->second.find("closest offered: \" 210.00x 297.00 mm  A4\""), std::string::npos)
        << media.find("PaperSize")->second;
    EXPECT_NE(media.find("PaperTray")->second.find("closest offered: \"Tray 2\""), std::string::npos);

    const auto margins = Check(Ini({{"PaperSize", "Letter"}, {"Margins_in_mm", "0"}, {"LeftMargin", "4"},
                                    {"RightMargin", "4.5"}, {"Orientation", "Landscape"}, {"TopMargin", "6"},
                                    {"BottomMargin", "3"}}));
    // Turned, Letter is 11 in wide (8.5 in of margins fit) and 8.5 in high (9 in do not).
    ASSERT_EQ(margins.size(), 1u);
    // Upright, 9 in would fit the 11 in height, so this finding shows that the page is turned
    // before the sums are compared. The vertical pair is reported once, under TopMargin.
    EXPECT_EQ(margins.begin()->first, "TopMargin");

    // The count of documents printed at once: what the run takes instead is said.
    const struct {
        const char* value;
        const char* says;  // nullptr: no problem
    } counts[] = {{"1", nullptr}, {" 16", nullptr}, {"0", "1 to 16; 1 is used"},
                  {"40", "1 to 16; 16 is used"}, {"four", "not a whole number of documents; 1 is used"}};
    for (const auto& c : counts) {
        SCOPED_TRACE(c.value);
        const auto found = Check(Ini({{"ParallelJobs", c.value}}));
        if (!c.says) {
            EXPECT_TRUE(found.empty());
            continue;
        }
        ASSERT_EQ(found.size(), 1u);
        EXPECT_NE(found.begin()->second.find(c.says), std::string::npos) << found.begin()->second;
    }
}

TEST_F(ConfigCheckTest, MissingFileNoDefaultPrinterAndAnUnreachableServer)
{
    const ConfigCheckResult missing = CheckConfiguration(wxString::FromUTF8(dir / "none.ini"), spooler);
    ASSERT_EQ(missing.problems.size(), 1u);
    EXPECT_NE(missing.problems[0].text.find(dir / "none.ini"), wxString::npos);

    // The printer office stays in the spooler but is no longer the default, so a file without
    // SelectedPrinter has no printer to fall back on.
    spooler.defaultPrinter.clear();
    const auto noDefault = Check(Ini({{"NumCopies", "1"}}));
    ASSERT_EQ(noDefault.size(), 1u);
    EXPECT_EQ(noDefault.begin()->first, "SelectedPrinter");

    // Differs from the fake spooler only in answering that it cannot be reached.
    // CheckConfiguration is called directly with it, as Check uses the fixture's spooler.
    struct Down : FakeSpooler {
        bool Reachable() override { return false; }
    } down;
    WriteBytes(dir / "down.ini", Ini({{"SelectedPrinter", "office"}}));
    EXPECT_TRUE(CheckConfiguration(wxString::FromUTF8(dir / "down.ini"), down).spoolerUnreachable);
    WriteBytes(dir / "pdf.ini", Ini({{"SelectedPrinter", "Print to PDF"}}));
    // Print to PDF does not depend on the server, so the same unreachable spooler is not reported.
    EXPECT_FALSE(CheckConfiguration(wxString::FromUTF8(dir / "pdf.ini"), down).spoolerUnreachable);
}

TEST(NamedConfigurationTest, WarnsOnlyWhenTheFileGivesNothing)
{
    TempDir dir;
    // Known names, but as key=value lines instead of bracketed groups, so not one setting is read
    // from them.
    WriteBytes(dir / "keyvalue.ini", "SelectedPrinter=office\nPaperSize=A4\n");
    WriteBytes(dir / "good.ini", Ini({{"PaperSize", "A4"}}));
    EXPECT_NE(NamedConfigurationWarning(wxString::FromUTF8(dir / "keyvalue.ini")).find("none of the known settings"),
              wxString::npos);
    EXPECT_NE(NamedConfigurationWarning(wxString::FromUTF8(dir / "absent.ini")).find(dir / "absent.ini"),
              wxString::npos);
    EXPECT_EQ(NamedConfigurationWarning(wxString::FromUTF8(dir / "good.ini")), "");
    EXPECT_EQ(KnownKeyCount(wxString::FromUTF8(dir / "good.ini")), 1);
}

}  // namespace
