// The start page file: its exact bytes, and a new temporary file for every call.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "../unit/support/TempDir.h"
#include "frame/StartPage.h"

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The page as it must be, written out independently of the code, line by line.
const char* const kExpected[] = {
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\"",
    "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">",
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>",
    "<html>",
    "<head>",
    "\t<title id=\"title\">",
    "Vellox",
    "</title>",
    "\t<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso8859-1\" />",
    "\t<style type=\"text/css\"><!--",
    "\t\tbody         { background: #eee; }",
    "\t\tdiv#main     { width: 540px; padding: 40px 40px 20px 40px; margin: 50px auto; background: #fff; border: 1px solid #bbb; -moz-border-radius: 10px; }",
    "       h3, p        { padding: 0; margin: 0; font-family: Arial, Helvetica, sans-serif; clear: left }",
    "       h5, p        { padding: 0; margin: 0; font-family: Arial, Helvetica, sans-serif; clear: left }",
    "\t\tp            { font-size: 13px; padding: 0; margin: 20px 0; line-height: 16px; }",
    "\t\tp.normal      { padding-top: 20px; margin-bottom: 0; clear: both;  }",
    "\t\tp.regis       { font-size: 15px; text-align: center; margin-bottom: 0; clear: both;  }",
    "\t\tp.note       { text-align: center; background: #eee; padding: 5x; margin-bottom: 0; clear: both;  }",
    "\t\tp.copyright  { float: left; text-align: left; clear: left                      }",
    "\t//--></style>",
    "</head>",
    "<body>",
    "\t<div id=\"main\">",
    "\t\t<h3>",
    "Vellox",
    "<br/></h3>",
    "\t\t<h5>Version ",
    "8.11",
    "<br/></h5>",
    nullptr,  // 30-32: the maker's notice, checked by shape below
    nullptr,
    nullptr,
    "\t\t<p class=\"normal\">Vellox is a utility program for printing HTML and text files from other applications ",
    "\t\t                  or to print automatically all incoming files in a specific directory.<br/>",
    "                         <br/>To learn more about Vellox click the Help > Contents menu command.</p>",
    "\t\t<p class=\"note\">You are seeing this screen because Vellox was started without any parameter in the command line!",
    "\t\t<p align=center class=\"normal\"><a href=",
    nullptr,  // 38: the home page address
    ">Ostrand Home Page</a></p>",
    "\t</div>",
    "</body>",
    "</html>",
};

class StartPageFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        oldTmp_ = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
        hadTmp_ = std::getenv("TMPDIR") != nullptr;
        setenv("TMPDIR", dir_.path().c_str(), 1);
    }
    void TearDown() override
    {
        if (hadTmp_)
            setenv("TMPDIR", oldTmp_.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    TempDir dir_;
    std::string oldTmp_;
    bool hadTmp_ = false;
};

TEST_F(StartPageFile, HoldsTheFortyTwoLinesWithCrLfAsUtf8WithoutMark)
{
    const wxString path = StartPage::WriteToTemporaryFile();
    ASSERT_FALSE(path.empty());
    const std::string bytes = ReadAll(path.utf8_string());

    ASSERT_GE(bytes.size(), 3u);
    EXPECT_NE(bytes.substr(0, 3), "\xEF\xBB\xBF") << "no byte-order mark";

    // Split at CR LF; every line must end with it, and no bare LF or CR may occur.
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        const size_t end = bytes.find("\r\n", start);
        ASSERT_NE(end, std::string::npos) << "the last line lacks its CR LF";
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    ASSERT_EQ(lines.size(), 42u);
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find('\n'), std::string::npos);
        EXPECT_EQ(line.find('\r'), std::string::npos);
    }
    for (size_t i = 0; i < 42; ++i)
        if (kExpected[i])
            EXPECT_EQ(lines[i], kExpected[i]) << "line " << i + 1;

    // The maker's notice: one paragraph of class "copyright" over lines 30 to 32, plain ASCII.
    EXPECT_EQ(lines[29].rfind("\t\t<p class=\"copyright\">", 0), 0u) << lines[29];
    EXPECT_EQ(lines[31].size() >= 4 ? lines[31].substr(lines[31].size() - 4) : "", "</p>");
    EXPECT_EQ(lines[30].find("<p"), std::string::npos);
    // The home page: an unquoted absolute address alone on its line.
    EXPECT_EQ(lines[37].rfind("https://", 0), 0u) << lines[37];
    EXPECT_EQ(lines[37].find_first_of(" \t\"<>"), std::string::npos);
    for (unsigned char c : bytes)
        EXPECT_LT(c, 0x80) << "the page's text is plain ASCII";
    // Only lines 27 and 33 end in white space.
    for (size_t i = 0; i < 42; ++i) {
        const bool trailing = !lines[i].empty() && (lines[i].back() == ' ' || lines[i].back() == '\t');
        EXPECT_EQ(trailing, i == 26 || i == 32) << "line " << i + 1;
    }
}

TEST_F(StartPageFile, EveryCallMakesANewWebTmpFileInTheTemporaryDirectory)
{
    const wxString first = StartPage::WriteToTemporaryFile();
    const wxString second = StartPage::WriteToTemporaryFile();
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second);
    for (const wxString& path : {first, second}) {
        const std::string p = path.utf8_string();
        const std::string name = p.substr(p.rfind('/') + 1);
        EXPECT_EQ(p.substr(0, p.rfind('/')), dir_.path());
        EXPECT_EQ(name.rfind("web", 0), 0u) << name;
        EXPECT_EQ(name.substr(name.size() - 4), ".tmp") << name;
    }
    EXPECT_EQ(ReadAll(first.utf8_string()), ReadAll(second.utf8_string()));
    // Neither file is removed by the next call.
    struct stat st {};
    EXPECT_EQ(stat(first.utf8_str(), &st), 0);
}

}  // namespace
