// Papers and trays named by their exact text, name, keyword or size; the paper to start with.
#include <cstdlib>

#include <gtest/gtest.h>

#include "config/MediaMatch.h"

namespace {

const std::vector<PaperChoice> kPapers = {
    {" 100.00x 150.00 mm  Small Photo", "Small Photo", "na_index-4x6_4x6in", 101.6, 152.4},
    {" 297.00x 420.00 mm  A3", "A3", "iso_a3_297x420mm", 297, 420},
    {" 210.00x 297.00 mm  A4", "A4", "iso_a4_210x297mm", 210, 297},
    {" 215.90x 279.40 mm  Letter", "Letter", "na_letter_8.5x11in", 215.9, 279.4},
    {" 215.90x 279.40 mm  Letter", "Letter", "na_letter_8.5x11in", 215.9, 279.4},
};

const std::vector<TrayChoice> kTrays = {{"Auto", "auto"}, {"Tray 2", "tray-2"}, {"By Pass Tray", "by-pass-tray"}};

TEST(MediaMatchTest, PaperByTextNameKeywordOrSize)
{
    struct Case {
        const char* value;
        int index;
    } cases[] = {
        {" 210.00x 297.00 mm  A4", 2},
        {" 215.90x 279.40 mm  Letter", 3},  // duplicates: the first
        {"A4", 2},
        {"letter", 3},
        {"  LETTER ", 3},
        {"iso_a3_297x420mm", 1},
        {"NA_LETTER_8.5X11IN", 3},
        {"210x297", 2},
        {"210 x 297 mm", 2},
        {"215.9x279.4", 3},
        {"216x279", 3},       // within half a millimetre
        {"297x210", -1},      // a size is width by height
        {"A5", -1},
        {"", -1},
        {"x297", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MatchPaper(kPapers, c.value), c.index) << "'" << c.value << "'";
    }
}

TEST(MediaMatchTest, TrayByTextOrKeyword)
{
    EXPECT_EQ(MatchTray(kTrays, "Tray 2"), 1);
    EXPECT_EQ(MatchTray(kTrays, "tray 2"), 1);
    EXPECT_EQ(MatchTray(kTrays, "tray-2"), 1);
    EXPECT_EQ(MatchTray(kTrays, "BY-PASS-TRAY"), 2);
    EXPECT_EQ(MatchTray(kTrays, "Tray 3"), -1);
    EXPECT_EQ(MatchTray(kTrays, ""), -1);
}

TEST(MediaMatchTest, ClosestOfferedText)
{
    const std::vector<wxString> papers = {" 210.00x 297.00 mm  A4", " 215.90x 279.40 mm  Letter"};
    EXPECT_EQ(ClosestText(papers, "Leter"), papers[1]);
    EXPECT_EQ(ClosestText(papers, " 210.00x 297.00 mm A4"), papers[0]);
    EXPECT_EQ(ClosestText({"Auto", "Tray 2"}, "tray2"), "Tray 2");
    EXPECT_EQ(ClosestText({}, "A4"), "");
}

// The locale decides only where the printer has no default paper of its own.
TEST(MediaMatchTest, InitialPaperIsThePrintersDefaultElseTheLocalesElseTheFirst)
{
    const char* all = std::getenv("LC_ALL");
    const std::string savedAll = all ? all : "";
    ::unsetenv("LC_ALL");
    ::setenv("LC_PAPER", "C", 1);
    EXPECT_EQ(InitialPaper(kPapers, 3), 3);
    EXPECT_EQ(InitialPaper(kPapers, -1), 2);  // the C locale's paper is A4
    EXPECT_EQ(InitialPaper({kPapers[0], kPapers[1]}, -1), 0);
    EXPECT_EQ(InitialPaper({}, -1), -1);
    EXPECT_EQ(InitialPaper(kPapers, 17), 2);  // a default that is not offered counts as none
    ::unsetenv("LC_PAPER");
    if (all)
        ::setenv("LC_ALL", savedAll.c_str(), 1);
}

}  // namespace
