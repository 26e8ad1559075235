// --list-printers against the real scheduler and virtual printers: the texts are exactly those the
// Printing Setup dialog offers (the printer catalogue's lists), with each queue's state.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "PrintEnv.h"
#include "app/PrinterList.h"
#include "config/PrinterCatalogue.h"
#include "core/ErrorCodes.h"
#include "spooler/CupsSpooler.h"

using namespace printenv;

namespace {

// Runs ListPrinters against a live scheduler and compares the parsed output with what
// PrinterCatalogue loads for the same queues, so the listing and the catalogue cannot drift apart.
// ParseListing turns the tab-separated text into one Listed per printer, and its own expectations
// fail the running test when a line has the wrong shape. The fixture points libcups back at the
// server from the environment and drops cached state before each test, because one test redirects
// libcups to a dead socket. CUPS_SERVER must be set, or SetUp stops the test.
struct Listed {
    bool isDefault = false;
    std::string state, twoSided, collation;
    std::vector<std::string> papers, trays;
    std::string defaultPaper, defaultTray;
};

// Reads the listing back as a script would: split each line at its tabs.
std::map<std::string, Listed> ParseListing(const wxString& text)
{
    std::map<std::string, Listed> printers;
    // Null means no printer block is open. The pointer stays valid while further printers are
    // added, because inserting into a std::map does not move its elements.
    Listed* current = nullptr;
    std::istringstream in(text.utf8_string());
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) {
            current = nullptr;
            continue;
        }
        std::vector<std::string> fields;
        std::stringstream cells(line);
        std::string cell;
        // A trailing empty cell is not reported by getline: "tray" followed by a tab and nothing
        // else gives one field, so it fails the minimum of two below.
        while (std::getline(cells, cell, '\t'))
            fields.push_back(cell);
        EXPECT_GE(fields.size(), 2u) << line;
        EXPECT_LE(fields.size(), 3u) << line;
        if (fields.size() < 2)
            continue;
        // The third field is optional, but when present it must be the word "default"; any other
        // text fails the expectation that follows.
        const bool marked = fields.size() == 3 && fields[2] == "default";
        if (fields.size() == 3) {
            EXPECT_TRUE(marked) << line;
        }
        if (fields[0] == "printer") {
            // A name listed twice would land in the same entry and add its papers to the first
            // block's, which the comparison of the paper lists would show.
            current = &printers[fields[1]];
            current->isDefault = marked;
            continue;
        }
        EXPECT_NE(current, nullptr) << "line outside a printer: " << line;
        if (!current)
            continue;
        if (fields[0] == "state") {
            current->state = fields[1];
        } else if (fields[0] == "two-sided") {
            current->twoSided = fields[1];
        } else if (fields[0] == "collation") {
            current->collation = fields[1];
        } else if (fields[0] == "paper") {
            current->papers.push_back(fields[1]);
            if (marked)
                current->defaultPaper = fields[1];
        } else if (fields[0] == "tray") {
            current->trays.push_back(fields[1]);
            if (marked)
                current->defaultTray = fields[1];
        } else {
            ADD_FAILURE() << "unknown line: " << line;
        }
    }
    return printers;
}

class PrinterListIntegration : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(std::getenv("CUPS_SERVER"), nullptr) << "CUPS_SERVER is not set (run through ctest)";
        cupsSetServer(nullptr);
        System().ResetProcessView();
        // An answer cached from an earlier test could hide the server's present state.
        static_cast<CupsSpooler&>(System().Server()).ForgetCachedAnswers();
    }
    void TearDown() override { cupsSetServer(nullptr); }
    PrinterCatalogue catalogue{System()};
};

TEST_F(PrinterListIntegration, EveryPrinterWithTheDialogsTextsAndItsState)
{
    wxString out, errors;
    ASSERT_EQ(ListPrinters(System(), "", out, errors), 0) << errors;
    EXPECT_TRUE(errors.empty()) << errors;
    const auto printers = ParseListing(out);

    wxArrayString names;
    catalogue.EnumeratePrinters(names);
    // Equal sizes here plus the lookup of each name below show that both sides hold the same
    // printers, whatever their order.
    ASSERT_EQ(printers.size(), names.size());
    for (const wxString& name : names) {
        SCOPED_TRACE(name.utf8_string());
        ASSERT_EQ(printers.count(name.utf8_string()), 1u);
        const Listed& listed = printers.at(name.utf8_string());
        wxArrayString papers, trays;
        // Load appends to the lists it is given, so the "Default" entry comes from the caller and
        // must be added first to match the listing's order.
        trays.Add("Default");
        ASSERT_EQ(catalogue.Load(name, papers, trays), 0);
        std::vector<std::string> expectedPapers, expectedTrays;
        for (const wxString& p : papers)
            expectedPapers.push_back(p.utf8_string());
        for (const wxString& t : trays)
            expectedTrays.push_back(t.utf8_string());
        EXPECT_EQ(listed.papers, expectedPapers);
        EXPECT_EQ(listed.trays, expectedTrays);
        // Anything other than 1 counts as "no", so a capability that is not known would also have
        // to be listed that way.
        EXPECT_EQ(listed.twoSided, catalogue.State().DuplexCapable == 1 ? "yes" : "no");
        EXPECT_EQ(listed.collation, catalogue.State().CollateCapable == 1 ? "yes" : "no");
        EXPECT_EQ(listed.isDefault, name == "vellox-virtual");
    }

    EXPECT_EQ(printers.at("vellox-virtual").state, "idle");
    EXPECT_EQ(printers.at("vellox-stopped").state, "stopped");
    EXPECT_EQ(printers.at("vellox-rejecting").state, "rejecting");
    EXPECT_EQ(printers.at("vellox-simplex").twoSided, "no");
    // The leading blank belongs to the text: sizes are padded to seven characters, so 210.00 gets
    // one.
    EXPECT_EQ(printers.at("vellox-virtual").defaultPaper, " 210.00x 297.00 mm  A4");
    EXPECT_EQ(printers.at("vellox-virtual").defaultTray, "Default");
    EXPECT_EQ(printers.at(kPdfPrinterName).trays, std::vector<std::string>{"Default"});
    EXPECT_EQ(printers.at(kPdfPrinterName).state, "idle");
}

TEST_F(PrinterListIntegration, OnePrinterAndAnUnknownOne)
{
    wxString out, errors;
    ASSERT_EQ(ListPrinters(System(), "vellox-simplex", out, errors), 0) << errors;
    const auto printers = ParseListing(out);
    ASSERT_EQ(printers.size(), 1u);
    EXPECT_EQ(printers.begin()->first, "vellox-simplex");
    EXPECT_EQ(printers.begin()->second.papers,
              (std::vector<std::string>{" 210.00x 297.00 mm  A4", " 215.90x 279.40 mm  Letter"}));

    // Emptied so that the check below proves the failed call wrote no listing, rather than finding
    // the text of the previous one.
    out.clear();
    EXPECT_EQ(ListPrinters(System(), "no-such-queue", out, errors), ErrCannotOpenPrinter);
    EXPECT_TRUE(out.empty());
    EXPECT_NE(errors.find("no-such-queue"), wxString::npos);
}

TEST_F(PrinterListIntegration, NoSchedulerSaysSoAndStillListsTheBuiltInPrinter)
{
    // A name starting with a slash makes libcups use a local socket; nothing listens on this one,
    // so connecting fails at once.
    const std::string socket = Dir() + "/run/nobody.sock";
    cupsSetServer(socket.c_str());
    wxString out, errors;
    // A failing code does not mean empty output here: the error text and the partial listing are
    // both filled.
    EXPECT_EQ(ListPrinters(System(), "", out, errors), ErrSpoolerUnreachable);
    EXPECT_NE(errors.find("cannot be reached"), wxString::npos) << errors;
    const auto printers = ParseListing(out);
    ASSERT_EQ(printers.size(), 1u);
    EXPECT_EQ(printers.begin()->first, kPdfPrinterName);

    // The built-in printer alone needs no scheduler.
    out.clear();
    errors.clear();
    EXPECT_EQ(ListPrinters(System(), kPdfPrinterName, out, errors), 0);
    EXPECT_TRUE(errors.empty()) << errors;
    EXPECT_EQ(ParseListing(out).size(), 1u);
}

}  // namespace
