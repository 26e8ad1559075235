#include <string>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "app/DataFiles.h"
#include "support/TempDir.h"

namespace {

void MakeDirs(const std::string& path)
{
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos == path.size() || path[pos] == '/')
            ::mkdir(path.substr(0, pos).c_str(), 0755);
    }
}

// An installation tree under a temporary root: <root>/usr/bin/ for the program, and the data
// files each case puts in place.
struct Tree {
    TempDir root;
    DataDirectories dirs;

    Tree()
    {
        MakeDirs(root / "usr/bin");
        dirs.ProgramDirectory = wxString::FromUTF8(root / "usr/bin/");
        dirs.RelativeDataDirectory = "../share";
        dirs.InstalledDataDirectory = wxString::FromUTF8(root / "opt/share");
    }
    void Put(const std::string& relative)
    {
        const std::string path = root / relative;
        MakeDirs(path.substr(0, path.rfind('/')));
        WriteBytes(path, "x");
    }
    wxString At(const std::string& relative) const { return wxString::FromUTF8(root / relative); }
};

TEST(DataFilesTest, BesideTheProgramThenTheInstallationThenTheBuiltInPlace)
{
    struct Case {
        std::vector<std::string> present;
        const char* found;
    };
    const Case cases[] = {
        // A build tree or a private copy: the book beside the program wins.
        {{"usr/bin/help/book.hhp", "usr/share/vellox/help/book.hhp"}, "usr/bin/help/book.hhp"},
        // Installed: <prefix>/share as seen from <prefix>/bin, wherever the prefix is.
        {{"usr/share/vellox/help/book.hhp", "opt/share/vellox/help/book.hhp"}, "usr/share/vellox/help/book.hhp"},
        // Only where the build installs it (a program copied somewhere else).
        {{"opt/share/vellox/help/book.hhp"}, "opt/share/vellox/help/book.hhp"},
        // Nowhere: the place beside the program, for the message that names it.
        {{}, "usr/bin/help/book.hhp"},
    };
    for (const Case& c : cases) {
        Tree tree;
        for (const std::string& p : c.present)
            tree.Put(p);
        SCOPED_TRACE(c.found);
        EXPECT_EQ(FindDataFile(tree.dirs, "help/book.hhp", "vellox/help/book.hhp"), tree.At(c.found));
    }
}

TEST(DataFilesTest, DirectoriesAndLeftOutPlaces)
{
    Tree tree;
    MakeDirs(tree.root / "usr/share/locale");
    EXPECT_EQ(FindDataFile(tree.dirs, "locale/", "locale/"), tree.At("usr/share/locale/"));

    // Without an installed place only the program's directory is looked at; without a relative
    // one, the absolute place follows the program's directory.
    EXPECT_EQ(DataFileCandidates(tree.dirs, "help/a", ""), std::vector<wxString>{tree.At("usr/bin/help/a")});
    tree.dirs.RelativeDataDirectory.clear();
    EXPECT_EQ(DataFileCandidates(tree.dirs, "help/a", "vellox/a"),
              (std::vector<wxString>{tree.At("usr/bin/help/a"), tree.At("opt/share/vellox/a")}));
    // The same place reached twice is looked at once.
    tree.dirs.RelativeDataDirectory = "../share";
    tree.dirs.InstalledDataDirectory = tree.At("usr/share");
    EXPECT_EQ(DataFileCandidates(tree.dirs, "", "vellox/a"), std::vector<wxString>{tree.At("usr/share/vellox/a")});
}

}  // namespace
