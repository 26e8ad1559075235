/*
 * Follows a header or footer text from the user's choice to what is printed. The choice is first
 * mapped to a text with & codes, then the on/off flags decide whether its row gets any text, and
 * last the codes are replaced by the values of one page. Each step is called directly, without a
 * printer or a driver.
 */
#include <gtest/gtest.h>

#include "config/PrintSetup.h"
#include "printing/PageSettings.h"

TEST(MapHeaderFooterChoice, MapsTheSixNamesExactlyAndLeavesAnythingElse)
{
    const struct { const char* in; const char* out; } cases[] = {
        {"--blank--", ""},
        {"Title", "&T"},
        {"URL", "&U"},
        {"Date/Time", "&D"},
        {"Page #", "Page &P"},
        {"Page # of #", "Page &PT"},
        // Case and trailing blanks matter: printed literally.
        {"title", "title"},
        {"Title ", "Title "},
        {"PAGE #", "PAGE #"},
        {"", ""},
        {"Printed &D by &U", "Printed &D by &U"},
    };
    for (const auto& c : cases) {
        wxString s = wxString::FromUTF8(c.in);
        // The string is changed in place; a text that is none of the six names must come out
        // untouched.
        MapHeaderFooterChoice(s);
        EXPECT_EQ(wxString::FromUTF8(c.out), s) << "choice \"" << c.in << "\"";
    }
}

TEST(GetHeaderFooterTexts, FlagsSwitchEachRowAndChoicesAreMapped)
{
    PrintSetup setup;
    setup.LeftHeader = "Title";
    setup.CenterHeader = "Title";
    setup.RightHeader = "Title";
    setup.LeftFooter = "--blank--";
    setup.CenterFooter = "Page # of #";
    setup.RightFooter = "Free &D";

    struct { bool headers, footers; } rows[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& r : rows) {
        setup.PrintHeaders = r.headers;
        setup.PrintFooters = r.footers;
        // The "x" in each text shows that all six are written: a row that is switched off must be
        // emptied, not left as it was.
        wxString t[6] = {"x", "x", "x", "x", "x", "x"};
        GetHeaderFooterTexts(setup, t[0], t[1], t[2], t[3], t[4], t[5]);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(r.headers ? wxString("&T") : wxString(), t[i]) << i;
        // Empty in all four rows: either the footers are off or the choice is "--blank--".
        EXPECT_EQ(wxString(), t[3]);
        EXPECT_EQ(r.footers ? wxString("Page &PT") : wxString(), t[4]);
        EXPECT_EQ(r.footers ? wxString("Free &D") : wxString(), t[5]);
    }
}

TEST(GetHeaderFooterTexts, AllBlankGivesSixEmptyTexts)
{
    PrintSetup setup;
    // Both rows are on, so the empty texts can only come from the blank choices.
    setup.PrintHeaders = setup.PrintFooters = true;
    setup.LeftHeader = setup.CenterHeader = setup.RightHeader = "--blank--";
    setup.LeftFooter = setup.CenterFooter = setup.RightFooter = "--blank--";
    wxString t[6] = {"x", "x", "x", "x", "x", "x"};
    GetHeaderFooterTexts(setup, t[0], t[1], t[2], t[3], t[4], t[5]);
    for (const auto& s : t)
        EXPECT_TRUE(s.empty());
}

TEST(ExpandHeaderFooterCodes, ExpandsEachCodeOnceAndPageTotalBeforePage)
{
    HeaderFooterValues v;
    // The title holds a code of its own, to show that values put in are not searched again.
    v.title = "Report &P & Co";
    v.url = "file:///tmp/a.html";
    v.dateTime = "01/02/24 10:11:12";
    v.page = 3;
    v.pageCount = 5;
    const struct { const char* in; const char* out; } cases[] = {
        {"Page &PT", "Page 3 of 5"},
        {"Page &P", "Page 3"},
        {"&P/&PT", "3/3 of 5"},
        {"&T", "Report &P & Co"},  // a value's own "&P" is not expanded
        {"&U", "file:///tmp/a.html"},
        {"Printed &D", "Printed 01/02/24 10:11:12"},
        {"A && B", "A & B"},
        {"&X &", "&X &"},
        {"&", "&"},
        {"", ""},
        {"&p &t", "&p &t"},  // codes are upper case
    };
    // "&P/&PT" gives "3/3 of 5" because the longer code is tried first; otherwise "&PT" would
    // become "3T". Unknown codes and a lone "&" stay as they are, while "&&" gives one "&".
    for (const auto& c : cases)
        EXPECT_EQ(wxString::FromUTF8(c.out), ExpandHeaderFooterCodes(wxString::FromUTF8(c.in), v))
            << c.in;
}
