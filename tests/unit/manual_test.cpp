// The manual that ships with the program: every list of exit codes agrees with the error table,
// the help book names no page or anchor that is missing, and every setting is documented.
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "config/SettingsTable.h"
#include "core/ErrorCodes.h"
#include "support/TempDir.h"

namespace {

// Fixed when the tests are built, so the source tree must still be there when they run.
const std::string kSource = VELLOX_SOURCE_DIR;

// The text stays empty for pages that list only codes and meanings.
struct Row {
    std::string text, meaning;
};

// Every (code, text, meaning) a page lists, by the pattern that matches one row of its table.
std::map<int, Row> Rows(const std::string& page, const std::regex& row, bool withText = true)
{
    std::map<int, Row> rows;
    // Group 1 of the pattern must be the code. Then come text and meaning, or with withText false
    // the meaning alone as group 2.
    for (std::sregex_iterator it(page.begin(), page.end(), row), end; it != end; ++it) {
        const int code = std::stoi((*it)[1]);
        // Reported here because the map would otherwise hide a repeated code by keeping only its
        // last row.
        EXPECT_EQ(rows.count(code), 0u) << "code " << code << " listed twice";
        rows[code] = withText ? Row{(*it)[2], (*it)[3]} : Row{"", (*it)[2]};
    }
    return rows;
}

void ExpectTable(const std::map<int, Row>& rows, const std::string& where, bool withText = true)
{
    // Walks the program's table rather than the page, so a code the page lacks is reported by
    // number, and the loop carries on to show every difference in one run.
    for (const ErrorEntry& e : ErrorTable()) {
        auto it = rows.find(e.code);
        if (it == rows.end()) {
            ADD_FAILURE() << where << " does not list code " << e.code;
            continue;
        }
        if (withText) {
            EXPECT_EQ(it->second.text, e.text) << where << ", code " << e.code;
        }
        EXPECT_EQ(it->second.meaning, e.meaning) << where << ", code " << e.code;
    }
    // The loop cannot see codes that are only on the page; the count brings them out.
    EXPECT_EQ(rows.size(), ErrorTable().size()) << where << " lists codes the program does not have";
}

// Returns the text from the heading, included, up to the next marker, excluded. It runs to the end
// if there is no such marker and is empty if the heading itself is absent.
std::string Section(const std::string& text, const std::string& from, const std::string& to)
{
    const size_t a = text.find(from);
    if (a == std::string::npos)
        return std::string();
    // The search starts after the heading so that the end marker cannot match inside it.
    const size_t b = text.find(to, a + from.size());
    return text.substr(a, b == std::string::npos ? std::string::npos : b - a);
}

}  // namespace

TEST(ExitCodeTables, ReadmeAgreesWithTheProgram)
{
    const std::string section = Section(ReadBytes(kSource + "/README.md"), "## Exit status", "\n## ");
    // Needing digits in the first cell skips the header and the dashed line. The pattern takes the
    // line break before a row but not the one after it, which leaves that one for the next row to
    // match.
    ExpectTable(Rows(section, std::regex(R"(\n\| (\d+) \| ([^|]*?) ?\| ([^|\n]*) \|)")), "README.md");
}

TEST(ExitCodeTables, HelpBookAgreesWithTheProgram)
{
    const std::string page = ReadBytes(kSource + "/help/exitcodes.html");
    ExpectTable(Rows(page, std::regex(R"(<tr><td>(\d+)</td><td>([^<]*)</td><td>([^<]*)</td></tr>)")),
                "help/exitcodes.html");
}

TEST(ExitCodeTables, ManualPageAgreesWithTheProgram)
{
    std::string page = Section(ReadBytes(kSource + "/man/vellox.1"), ".SH EXIT STATUS", "\n.SH ");
    // Manual pages write a hyphen as \-, so it is turned back into a plain one before the meanings
    // are compared.
    page = std::regex_replace(page, std::regex(R"(\\-)"), "-");
    // This page gives no text column, so withText is false in both calls; the two must agree, or
    // an empty text would be compared with the table's.
    ExpectTable(Rows(page, std::regex(R"(\.TP\n\.B (\d+)\n([^\n]*))"), false), "man/vellox.1", false);
}

namespace {

// A help-book reference "page.html" or "page.html#anchor": the page exists and holds the anchor.
void ExpectReference(const std::string& reference, const std::string& from)
{
    const size_t hash = reference.find('#');
    // Without a # the position is npos, and substr then returns the whole reference.
    const std::string page = reference.substr(0, hash);
    const std::string text = ReadBytes(kSource + "/help/" + page);
    if (text.empty()) {
        ADD_FAILURE() << from << " names " << page << ", which is missing or empty";
        // An anchor check on an empty page would only report the same problem twice.
        return;
    }
    if (hash != std::string::npos) {
        const std::string anchor = reference.substr(hash + 1);
        // Only the form name="..." counts as an anchor here; an id attribute would not be found.
        EXPECT_NE(text.find("name=\"" + anchor + "\""), std::string::npos)
            << from << " names " << reference << ": no such anchor";
    }
}

}  // namespace

TEST(HelpBook, EveryPageAndAnchorItNamesExists)
{
    // Page names without their anchors, gathered from both the contents and the index file.
    std::set<std::string> pages;
    for (const char* index : {"vellox.hhc", "vellox.hhk"}) {
        const std::string text = ReadBytes(kSource + "/help/" + index);
        ASSERT_FALSE(text.empty()) << index;
        const std::regex local(R"re(<param name="Local" value="([^"]+)">)re");
        int count = 0;
        for (std::sregex_iterator it(text.begin(), text.end(), local), end; it != end; ++it, ++count) {
            ExpectReference((*it)[1], index);
            pages.insert(std::string((*it)[1]).substr(0, std::string((*it)[1]).find('#')));
        }
        // Guards against a pattern that matches nothing, in which case the loop above would pass
        // without checking a single reference.
        EXPECT_GT(count, 5) << index;
    }
    // The project file lists every page, and every page's own links lead somewhere.
    const std::string project = ReadBytes(kSource + "/help/vellox.hhp");
    const std::string files = Section(project, "[FILES]", "\n[");
    // The line break in front makes the name match only at the start of a line, not inside a
    // longer path.
    for (const std::string& page : pages)
        EXPECT_NE(files.find("\n" + page), std::string::npos) << page << " is not in vellox.hhp";
    std::istringstream listed(files);
    std::string line;
    // Drops the "[FILES]" heading, which Section leaves at the front.
    std::getline(listed, line);
    while (std::getline(listed, line)) {
        if (line.empty())
            continue;
        const std::string text = ReadBytes(kSource + "/help/" + line);
        ASSERT_FALSE(text.empty()) << "vellox.hhp names " << line;
        // Matches relative .html links, with or without an anchor, and links within the page.
        // Excluding the colon skips addresses that have a scheme.
        const std::regex href(R"re(href="([^"#:]*\.html(#[^"]*)?|#[^"]+)")re");
        for (std::sregex_iterator it(text.begin(), text.end(), href), end; it != end; ++it) {
            const std::string target = (*it)[1];
            // A bare "#top" in page.html is checked as "page.html#top".
            ExpectReference(target[0] == '#' ? line + target : target, line);
        }
    }
    // The checks above only follow what is listed, so dropping a whole topic would go unnoticed
    // without this fixed list.
    for (const char* page : {"commandline.html", "configuration.html", "filelists.html", "monitoring.html",
                             "browsing.html", "exitcodes.html", "troubleshooting.html"})
        EXPECT_TRUE(pages.count(page)) << page << " is not in the contents";
}

TEST(HelpBook, EveryConfigurationKeyWithItsDefault)
{
    const std::string page = ReadBytes(kSource + "/help/configuration.html");
    const std::string manual = Section(ReadBytes(kSource + "/man/vellox.ini.5"), ".SH KEYS", "\n.SH ");
    for (const Setting& s : Settings()) {
        std::string defaultText = s.defaultText;
        // The page is HTML, so an & in a default has to be looked for in its escaped form.
        defaultText = std::regex_replace(defaultText, std::regex("&"), "&amp;");
        // Key and default must stand in neighbouring cells of one row, so a default that is right
        // but belongs to another key does not count.
        const std::string row = std::string("<tt>") + s.key + "</tt></td><td><tt>&quot;" + defaultText + "&quot;</tt>";
        EXPECT_NE(page.find(row), std::string::npos) << "help/configuration.html lacks " << s.key << " with its default";
        // The key must be a whole word on a bold line: a space, quote or line end has to follow
        // it, so a longer key that begins with the same letters does not satisfy the check.
        EXPECT_TRUE(std::regex_search(manual, std::regex(std::string(R"((^|\n)\.B[IR]* ([^\n]*[ "])?)") + s.key + R"(([ "\n]))")))
            << "man/vellox.ini.5 lacks " << s.key;
    }
}
