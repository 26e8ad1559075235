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

// The exact bytes: the 42 lines, each ended by CR LF, UTF-8 without a byte-order mark.
TEST_F(StartPageFile, HoldsTheBytesOfThePage)
{
    const wxString path = StartPage::WriteToTemporaryFile();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(ReadAll(path.utf8_string()), ReadAll(VELLOX_FIXTURES "/startpage/start.html"));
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
