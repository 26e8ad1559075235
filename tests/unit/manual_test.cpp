// The manual that ships with the program: every list of exit codes agrees with the error table.
#include <map>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "core/ErrorCodes.h"
#include "support/TempDir.h"

namespace {

const std::string kSource = VELLOX_SOURCE_DIR;

struct Row {
    std::string text, meaning;
};

// Every (code, text, meaning) a page lists, by the pattern that matches one row of its table.
std::map<int, Row> Rows(const std::string& page, const std::regex& row, bool withText = true)
{
    std::map<int, Row> rows;
    for (std::sregex_iterator it(page.begin(), page.end(), row), end; it != end; ++it) {
        const int code = std::stoi((*it)[1]);
        EXPECT_EQ(rows.count(code), 0u) << "code " << code << " listed twice";
        rows[code] = withText ? Row{(*it)[2], (*it)[3]} : Row{"", (*it)[2]};
    }
    return rows;
}

void ExpectTable(const std::map<int, Row>& rows, const std::string& where, bool withText = true)
{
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
    EXPECT_EQ(rows.size(), ErrorTable().size()) << where << " lists codes the program does not have";
}

std::string Section(const std::string& text, const std::string& from, const std::string& to)
{
    const size_t a = text.find(from);
    if (a == std::string::npos)
        return std::string();
    const size_t b = text.find(to, a + from.size());
    return text.substr(a, b == std::string::npos ? std::string::npos : b - a);
}

}  // namespace

TEST(ExitCodeTables, ReadmeAgreesWithTheProgram)
{
    const std::string section = Section(ReadBytes(kSource + "/README.md"), "## Exit status", "\n## ");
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
    page = std::regex_replace(page, std::regex(R"(\\-)"), "-");
    ExpectTable(Rows(page, std::regex(R"(\.TP\n\.B (\d+)\n([^\n]*))"), false), "man/vellox.1", false);
}
