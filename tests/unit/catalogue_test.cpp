// The printer catalogue against a fake spooler.
#include <gtest/gtest.h>

#include "config/PrintSetup.h"
#include "config/PrinterCatalogue.h"
#include "core/ErrorLog.h"
#include "fakes/FakeSpooler.h"
#include "spooler/CompositeSpooler.h"
#include "support/TempDir.h"

namespace {

// Checks how PrinterCatalogue turns a spooler's answers into dialog lists and a CatalogueState,
// with a FakeSpooler in place of a real one. Each test adds printers to the fake, loads one
// through the catalogue, then looks at the caller's lists, the state and the error log. The lists
// belong to the caller and are appended to, while the state is replaced by the next load. The
// later tests put a CompositeSpooler around the fake for the built-in PDF printer, and read the
// status line that is formed from the state.
class CatalogueTest : public ::testing::Test {
protected:
    TempDir dir;
    // Declared before catalogue, which is built from it.
    FakeSpooler spooler;
    PrinterCatalogue catalogue{spooler};

    void SetUp() override
    {
        // Sends the log to this test's own directory, so an empty log can be asserted.
        ErrorLog::SetProgramDirectory(dir.path() + "/");
    }
    std::string Log() { return ReadBytes(dir / "errorlog.txt"); }
};

TEST(PaperDescriptionTest, FormatsSizesRightAlignedWithTwoDecimals)
{
    // Each number takes at least seven characters with two decimals: 98.426 becomes "  98.43". A
    // longer one widens the field and is not cut, as 12345.50 shows. The two blanks before the
    // name stay even when the name is empty.
    struct Case {
        double w, h;
        const char* name;
        const char* text;
    } cases[] = {
        {210, 297, "A4", " 210.00x 297.00 mm  A4"},
        {215.9, 279.4, "Letter", " 215.90x 279.40 mm  Letter"},
        {98.426, 190.5, "Envelope", "  98.43x 190.50 mm  Envelope"},
        {1189, 1682, "2A0", "1189.00x1682.00 mm  2A0"},
        {12345.5, 5, "", "12345.50x   5.00 mm  "},
        {0, 0, "Envelope C6/C5 Rotated (Long Edge First)",
         "   0.00x   0.00 mm  Envelope C6/C5 Rotated (Long Edge First)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PaperDescription(c.w, c.h, c.name), c.text);
}

TEST_F(CatalogueTest, LoadFillsListsAndState)
{
    // The tray names test the limit of 24 characters: the second has exactly 24 and stays whole,
    // the third has 27 and loses its last three.
    auto& p = spooler.AddPrinter("Laser", {{"A4", 210, 297}, {"Letter", 215.9, 279.4}},
                                 {"Tray 1", "Exactly-24-characters-ok", "A tray name of thirty chars"}, 1, 0);
    (void)p;
    wxArrayString papers, trays;
    // These earlier entries must survive at the front of both lists.
    papers.Add("kept");
    trays.Add("Default");
    ASSERT_EQ(catalogue.Load("Laser", papers, trays), 0);

    ASSERT_EQ(papers.size(), 3u);
    EXPECT_EQ(papers[0], "kept");
    EXPECT_EQ(papers[1], " 210.00x 297.00 mm  A4");
    EXPECT_EQ(papers[2], " 215.90x 279.40 mm  Letter");
    ASSERT_EQ(trays.size(), 4u);
    EXPECT_EQ(trays[0], "Default");
    EXPECT_EQ(trays[1], "Tray 1");
    EXPECT_EQ(trays[2], "Exactly-24-characters-ok");
    EXPECT_EQ(trays[3], "A tray name of thirty ch");

    const CatalogueState& c = catalogue.State();
    EXPECT_EQ(c.deviceName, "Laser");
    EXPECT_EQ(c.DuplexCapable, 1);
    EXPECT_EQ(c.CollateCapable, 0);
    ASSERT_EQ(c.papers.size(), 2u);
    // Numbers run from 1 and go with widths and heights by position. The state holds the printer's
    // two papers, without the caller's "kept" entry.
    EXPECT_EQ(c.paperNumbers, (std::vector<int>{1, 2}));
    EXPECT_FLOAT_EQ(c.paperWidths[1], 215.9f);
    EXPECT_FLOAT_EQ(c.paperHeights[1], 279.4f);
    // Three numbers for four list entries: "Default" has none, so the tray at list position 2 goes
    // with element 1 here.
    EXPECT_EQ(c.binNumbers, (std::vector<int>{1, 2, 3}));
}

TEST_F(CatalogueTest, LoadingAnotherPrinterReplacesEverything)
{
    // Loaded first because it has more of everything, so that anything left behind would show
    // after the smaller printers.
    spooler.AddPrinter("Big", {{"A4", 210, 297}, {"A3", 297, 420}, {"A5", 148, 210}}, {"T1", "T2"}, 1, 1);
    spooler.AddPrinter("Small", {{"Letter", 215.9, 279.4}}, {}, 0, 0);
    spooler.AddPrinter("Bare", {}, {}, 0, 0);
    wxArrayString papers, trays;
    trays.Add("Default");
    ASSERT_EQ(catalogue.Load("Big", papers, trays), 0);

    wxArrayString papers2, trays2;
    trays2.Add("Default");
    ASSERT_EQ(catalogue.Load("Small", papers2, trays2), 0);
    EXPECT_EQ(papers2.size(), 1u);
    EXPECT_EQ(trays2.size(), 1u);
    const CatalogueState& c = catalogue.State();
    EXPECT_EQ(c.deviceName, "Small");
    EXPECT_EQ(c.papers.size(), 1u);
    EXPECT_EQ(c.paperWidths.size(), 1u);
    EXPECT_TRUE(c.binNumbers.empty());
    // The flag was 1 for "Big" and has to fall back, not just the lists.
    EXPECT_EQ(c.CollateCapable, 0);

    wxArrayString papers3, trays3;
    // Nothing was put into the lists beforehand, so a printer without papers leaves them empty and
    // the load still succeeds.
    ASSERT_EQ(catalogue.Load("Bare", papers3, trays3), 0);
    EXPECT_TRUE(papers3.empty());
    EXPECT_TRUE(catalogue.State().papers.empty());
    EXPECT_TRUE(catalogue.State().paperNumbers.empty());
}

TEST_F(CatalogueTest, DefaultResolvesToTheDefaultPrinter)
{
    spooler.AddPrinter("Laser", {{"A4", 210, 297}});
    spooler.AddPrinter("Office", {{"Letter", 215.9, 279.4}});
    // The second printer is made the default, so taking simply the first one would fail.
    spooler.SetDefault("Office");
    wxArrayString papers, trays;
    ASSERT_EQ(catalogue.Load("Default", papers, trays), 0);
    EXPECT_EQ(catalogue.State().deviceName, "Office");
    EXPECT_EQ(papers[0], " 215.90x 279.40 mm  Letter");
}

TEST_F(CatalogueTest, FailuresAndWhatTheyLog)
{
    spooler.AddPrinter("Laser", {{"A4", 210, 297}});
    auto& broken = spooler.AddPrinter("Broken", {{"A4", 210, 297}});
    // Makes the printer known to the spooler while its capabilities cannot be read, which differs
    // from an unknown name.
    broken.capsResult = QueryResult::Unavailable;
    wxArrayString papers, trays;

    // No default printer: -1 and nothing logged by the load itself.
    EXPECT_EQ(catalogue.Load("Default", papers, trays), -1);
    // No such printer, and names that cannot be a printer's: -1, nothing logged.
    EXPECT_EQ(catalogue.Load("Nobody", papers, trays), -1);
    EXPECT_EQ(catalogue.Load("", papers, trays), -1);
    // 256 characters is one more than the longest name accepted.
    EXPECT_EQ(catalogue.Load(wxString('x', 256), papers, trays), -1);
    EXPECT_EQ(Log(), "");

    // None of the failures so far may set the flag, as it stands for a printer that exists.
    EXPECT_FALSE(catalogue.State().infoMissing);

    // The printer exists but its information cannot be had: -1 and the catalogue says so; what
    // that does to the run (error 22, or the end of a silent run) is the caller's decision.
    EXPECT_EQ(catalogue.Load("Broken", papers, trays), -1);
    EXPECT_TRUE(catalogue.State().infoMissing);
    EXPECT_EQ(Log(), "");
    // No failed load above has added anything to the caller's list.
    EXPECT_TRUE(papers.empty());
    EXPECT_EQ(catalogue.Load("Laser", papers, trays), 0);
    // A later successful load clears the flag again.
    EXPECT_FALSE(catalogue.State().infoMissing);

    // The default printer's name: error 18 when there is none.
    EXPECT_EQ(catalogue.DefaultPrinterName(), "");
    // The blanks after the number keep a longer one, such as 180, from matching.
    EXPECT_NE(Log().find("#18  "), std::string::npos);
    spooler.SetDefault("Laser");
    EXPECT_EQ(catalogue.DefaultPrinterName(), "Laser");
}

TEST_F(CatalogueTest, EnumerateAppendsAndCounts)
{
    wxArrayString list;
    list.Add("before");
    // The result counts what was added, not the list's length: 0 with one entry present, and later
    // 2 with three.
    EXPECT_EQ(catalogue.EnumeratePrinters(list), 0);
    EXPECT_EQ(list.size(), 1u);

    spooler.AddPrinter("A");
    spooler.AddPrinter("B");
    EXPECT_EQ(catalogue.EnumeratePrinters(list), 2);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1], "A");
    EXPECT_EQ(list[2], "B");
}

TEST_F(CatalogueTest, ResolvePrinterName)
{
    PrintSetup setup;
    setup.SetDefaults();
    spooler.AddPrinter("Laser");

    setup.SelectedPrinter = "Laser";
    catalogue.ResolvePrinterName(setup);
    EXPECT_EQ(setup.ResolvedPrinterName, "Laser");

    setup.SelectedPrinter = "Default";
    catalogue.ResolvePrinterName(setup);
    // The name resolved before, "Laser", must be cleared when there is no default, or a job could
    // go to the wrong printer.
    EXPECT_EQ(setup.ResolvedPrinterName, "");
    spooler.SetDefault("Laser");
    catalogue.ResolvePrinterName(setup);
    EXPECT_EQ(setup.ResolvedPrinterName, "Laser");

    setup.SelectedPrinter = wxString('p', 300);
    catalogue.ResolvePrinterName(setup);
    // The 300 characters are cut to 255. The name is not looked up here, since no such printer was
    // added.
    EXPECT_EQ(setup.ResolvedPrinterName.length(), 255u);
    EXPECT_EQ(Log(), "");  // resolving never logs
}

// The built-in PDF printer through the catalogue: common papers, a tray list of "Default" only.
TEST_F(CatalogueTest, PdfPrinterCatalogue)
{
    // The inner fake has no printers, so the single one counted below comes from the composite
    // itself.
    CompositeSpooler composite{std::make_unique<FakeSpooler>()};
    // Hides the fixture's catalogue, which knows the bare fake and not the composite.
    PrinterCatalogue catalogue{composite};
    wxArrayString printers;
    EXPECT_EQ(catalogue.EnumeratePrinters(printers), 1);
    EXPECT_EQ(printers[0], kPdfPrinterName);

    wxArrayString papers, trays;
    trays.Add("Default");
    ASSERT_EQ(catalogue.Load(kPdfPrinterName, papers, trays), 0);
    EXPECT_EQ(papers.size(), 7u);
    EXPECT_NE(papers.Index(" 210.00x 297.00 mm  A4"), wxNOT_FOUND);
    EXPECT_NE(papers.Index(" 184.15x 266.70 mm  Executive"), wxNOT_FOUND);
    // The PDF printer adds no trays; the one entry is the caller's.
    EXPECT_EQ(trays.size(), 1u);
    EXPECT_EQ(catalogue.State().DuplexCapable, 0);
    EXPECT_EQ(catalogue.State().CollateCapable, 0);

    // The PDF printer never becomes the default by itself.
    wxArrayString more;
    // The PDF printer is there, yet "Default" finds nothing.
    EXPECT_EQ(catalogue.Load("Default", papers, more), -1);
}

}  // namespace

// The line under the printer box: what the spooler says the printer loaded last is doing.
TEST_F(CatalogueTest, StatusLineSaysDefaultStoppedAndRejecting)
{
    struct Case {
        const char* loaded;
        PrinterState state;
        bool accepting;
        const char* line;
    } cases[] = {
        {"Laser", PrinterState::Idle, true, "default printer"},
        {"Default", PrinterState::Processing, true, "default printer"},
        {"Other", PrinterState::Idle, true, ""},
        {"Other", PrinterState::Stopped, true, "stopped"},
        {"Other", PrinterState::Idle, false, "rejecting jobs"},
        {"Laser", PrinterState::Stopped, false, "default printer, stopped, rejecting jobs"},
        {"Other", PrinterState::Unknown, true, ""},
    };
    spooler.AddPrinter("Laser", {{"A4", 210, 297}});
    spooler.AddPrinter("Other", {{"A4", 210, 297}});
    spooler.SetDefault("Laser");
    for (const Case& c : cases) {
        // The row's state must be set on the real printer, so "Default" is translated to the name
        // it resolves to.
        const wxString device = wxString(c.loaded) == "Default" ? wxString("Laser") : wxString(c.loaded);
        // Set before Load, because the status line is made from the state that the load stored.
        spooler.At(device).caps.state = c.state;
        spooler.At(device).caps.acceptingJobs = c.accepting;
        wxArrayString papers, trays;
        ASSERT_EQ(0, catalogue.Load(c.loaded, papers, trays)) << c.loaded;
        // The parts come in a fixed order, joined by a comma and a blank: default, stopped,
        // rejecting. Idle, processing and unknown add no words, so the line may be empty.
        EXPECT_EQ(c.line, PrinterStatusLine(catalogue.State()).utf8_string()) << c.loaded;
        // Put back so that the next row starts from a printer that is idle and accepting.
        spooler.At(device).caps.state = PrinterState::Idle;
        spooler.At(device).caps.acceptingJobs = true;
    }
    // A printer that cannot be loaded leaves no stale line.
    wxArrayString papers, trays;
    // Gives the first load a line that is not empty, "stopped"; the failed load after it must
    // clear that.
    spooler.At("Other").caps.state = PrinterState::Stopped;
    ASSERT_EQ(0, catalogue.Load("Other", papers, trays));
    EXPECT_EQ(-1, catalogue.Load("Missing", papers, trays));
    EXPECT_EQ("", PrinterStatusLine(catalogue.State()).utf8_string());
}
