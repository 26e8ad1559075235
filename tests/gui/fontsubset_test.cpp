// Font subsetting of the engine's PDFs: the file shrinks to the glyphs drawn while every page
// looks the same and its text stays extractable.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "../unit/support/TempDir.h"
#include "WebRig.h"
#include "printing/gui/FontSubsetter.h"

namespace {

// Renders fixture pages to PDF through WebRig, has their embedded fonts subset, and compares the
// files before and after with the poppler command-line tools. One test writes the subset to a
// second file, so size, text, rendered pixels and font list can be set against the untouched
// original; the other rewrites a file in place and then feeds in one that is no PDF. A file that
// cannot be stat'ed has size -1 here, which is how the last check recognises an absent output.
long FileSize(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

// The pages rendered as grey pixels, hashed: equal when every page looks the same at 72 dpi.
std::string PageImages(const std::string& pdf)
{
    return RunCommand("pdftoppm -r 72 -gray " + Quote(pdf) + " | md5sum");
}

PageSettings A4()
{
    // Page sizes and margins are in inches, so the millimetres are divided by 25.4: 210 mm becomes
    // about 8.27.
    PageSettings p;
    p.width = 210 / 25.4;
    p.height = 297 / 25.4;
    p.left = p.right = p.top = p.bottom = 10 / 25.4;
    return p;
}

}  // namespace

TEST(FontSubset, EnginePdfShrinksAndKeepsItsLooksAndText)
{
    TempDir tmp;
    WebRig rig;
    ASSERT_TRUE(rig.web->IsOk());
    ASSERT_TRUE(rig.Load(PrintFixture("fonts.html")));
    const std::string whole = tmp / "whole.pdf";
    ASSERT_EQ(0, rig.Render(whole, A4()));

    const std::string subset = tmp / "subset.pdf";
    std::string error;
    FontSubsetStats stats;
    ASSERT_TRUE(SubsetEmbeddedFontsInFile(whole, subset, error, &stats)) << error;

    EXPECT_GE(stats.fontsSubset, 3) << "sans, serif and monospace faces at least";
    // The fonts must shrink to less than a tenth: 500,000 bytes before allow at most 49,999 after.
    EXPECT_LT(stats.bytesAfter * 10, stats.bytesBefore);
    EXPECT_LT(FileSize(subset), 100 * 1024);
    EXPECT_LT(FileSize(subset) * 4, FileSize(whole));

    EXPECT_EQ(RunCommand("pdftotext " + Quote(whole) + " -"), RunCommand("pdftotext " + Quote(subset) + " -"));
    EXPECT_NE(std::string::npos, RunCommand("pdftotext " + Quote(subset) + " -").find("Größe"));
    EXPECT_EQ(PageImages(whole), PageImages(subset));
    EXPECT_EQ(ReadPdfInfo(whole).pages, ReadPdfInfo(subset).pages);
    const std::string fonts = RunCommand("pdffonts " + Quote(subset));
    // pdffonts prints yes or no in its emb, sub and uni columns, so a font that is embedded but
    // not subset, or has no Unicode map, fails here too.
    EXPECT_EQ(std::string::npos, fonts.find(" no ")) << "every font stays embedded:\n" << fonts;
}

TEST(FontSubset, InPlaceRewriteAndUnreadableInput)
{
    TempDir tmp;
    WebRig rig;
    ASSERT_TRUE(rig.Load(PrintFixture("titled.html")));
    const std::string pdf = tmp / "doc.pdf";
    ASSERT_EQ(0, rig.Render(pdf, A4()));
    const std::string before = RunCommand("pdftotext " + Quote(pdf) + " -");
    std::string error;
    // Input and output are the same path, so the text to compare with had to be taken before this
    // call.
    ASSERT_TRUE(SubsetEmbeddedFontsInFile(pdf, pdf, error)) << error;
    EXPECT_EQ(before, RunCommand("pdftotext " + Quote(pdf) + " -"));
    // Subsetting an already subset file changes nothing that matters and still succeeds.
    ASSERT_TRUE(SubsetEmbeddedFontsInFile(pdf, pdf, error)) << error;
    EXPECT_EQ(before, RunCommand("pdftotext " + Quote(pdf) + " -"));

    const std::string bad = tmp / "garbage.pdf";
    RunCommand("cp " + Quote(PrintFixture("garbage.bin")) + " " + Quote(bad));
    EXPECT_FALSE(SubsetEmbeddedFontsInFile(bad, tmp / "out.pdf", error));
    EXPECT_FALSE(error.empty());
    EXPECT_LT(FileSize(tmp / "out.pdf"), 0) << "no output is left behind on failure";
}
