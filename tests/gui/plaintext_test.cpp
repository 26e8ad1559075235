// Text files loaded to be printed are laid out by us (unwrapped, long lines broken where the
// engine would wrap them): every page count and every printed character stays what the engine's
// own text layout gives.
#include <gtest/gtest.h>

#include "../unit/support/TempDir.h"
#include "WebRig.h"

namespace {

// Takes millimetres and stores inches: 210 mm becomes about 8.27. The margins come in the order
// left, right, top, bottom.
PageSettings Page(double widthMm, double heightMm, double left, double right, double top, double bottom)
{
    PageSettings p;
    p.width = widthMm / 25.4;
    p.height = heightMm / 25.4;
    p.left = left / 25.4;
    p.right = right / 25.4;
    p.top = top / 25.4;
    p.bottom = bottom / 25.4;
    return p;
}

std::string Repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

struct Fixture {
    const char* name;
    // The raw content of the file, which may be in an encoding other than UTF-8 and may hold zero
    // bytes.
    std::string bytes;
};

// The order matters: LinesFollowEachRendersPage takes long.txt by its index 1, so a new fixture
// belongs after it.
std::vector<Fixture> Fixtures()
{
    std::string longLines;
    // The phrase has 27 characters and is repeated 1 to 9 times, giving lines of 27 to 243
    // characters, some that fit the page and some that must wrap.
    for (int i = 0; i < 40; ++i)
        longLines += Repeat("lorem ipsum dolor sit amet ", 1 + i % 9) + "\n";
    // Runs without a space, alone and between short words, for the case where a line offers no
    // ordinary place to break.
    longLines += std::string(300, 'x') + "\nshort " + std::string(250, 'y') + " tail\n";
    longLines += Repeat("well-known self-contained (co-operative) ", 8) + "\n";
    longLines += "see https://example.com/a/long/path/that/goes/on/and/on/for/a/while/index.html?q=1&x=2 now\n";
    longLines += "trailing spaces" + std::string(200, ' ') + "\n" + Repeat("\tcell", 30) + "\n";
    // Some literals are split because a hex escape takes in every hex digit that follows: \x9F
    // directly before the e of a word would be read as one longer escape.
    return {
        {"short.txt", "Hello, world.\nSecond line.\n\nFourth after a blank one.\n"},
        {"long.txt", longLines},
        {"tabs.txt", "name\tsize\tdate\nreport\t12\t2026-12-31\n\t\t\t\t\t\t\t\t\t\tdeep\n"},
        {"utf8.txt", "Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln \xE2\x80\x93 \xC2\xAB" "Fran\xC3\xA7" "ais\xC2\xBB \xE2\x82\xAC\n"
                     "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC e\xCC\x81\n" +
                         Repeat("\xE6\xBC\xA2\xE5\xAD\x97", 60) + "\n" + Repeat("\xC3\x9C" "berl\xC3\xA4nge ", 12) + "\n"},
        {"cp1252.txt", "Caf\xE9 \x93quoted\x94 \x80 100 \x85 na\xEFve\n" + Repeat("Stra\xDF" "e ", 40) + "\n"},
        {"utf16.txt", std::string("\xFF\xFE" "U\0T\0F\0-\0" "1\0" "6\0 \0\xFC\0\n\0", 22)},
        {"formfeed.txt", "page one\n\fafter a form feed\n\f\nthird\n"},
        {"markup.txt", "<b>bold</b> &amp; <script>document.write('x')</script>\n<html><body>not html</body></html>\n"},
        {"crlf.txt", "one\r\ntwo\r\n\r\nfour\rfive\n" + Repeat("crlf line ", 30) + "\r\n"},
        {"leading.txt", "\n\nafter two empty lines\n"},
    };
}

// The PDF's page count and its text, laid out.
std::pair<int, std::string> Printed(const std::string& pdf)
{
    // Both halves of the pair are compared at once. The -layout option keeps the position of the
    // text, so a line broken at another word shows up even when the characters and the page count
    // agree.
    return {ReadPdfInfo(pdf).pages, RunCommand("pdftotext -layout " + Quote(pdf) + " -")};
}

}  // namespace

// Load followed by Render gives the engine's own layout as the reference, and LoadForPrint gives
// ours from the same file on the same page. Nothing expected is stored, so a change in the
// engine's layout moves both sides' target.
TEST(PlainTextPrint, SamePagesAndCharactersAsTheEnginesTextLayout)
{
    TempDir tmp;
    WebRig rig;
    ASSERT_TRUE(rig.web->IsOk());
    const PageSettings a4 = Page(210, 297, 10, 10, 10, 10);
    for (const Fixture& f : Fixtures()) {
        const std::string file = tmp / f.name;
        WriteBytes(file, f.bytes);
        ASSERT_TRUE(rig.Load(file)) << f.name;
        ASSERT_EQ(0, rig.Render(tmp / "engine.pdf", a4)) << f.name;
        ASSERT_TRUE(rig.LoadForPrint(file)) << f.name;
        ASSERT_EQ(0, rig.Render(tmp / "ours.pdf", a4)) << f.name;
        EXPECT_EQ(Printed(tmp / "engine.pdf"), Printed(tmp / "ours.pdf")) << f.name;
        // The document keeps the file's address and has no title, as the engine's text document.
        EXPECT_EQ(rig.rendered.url, wxString::FromUTF8("file://" + file)) << f.name;
        EXPECT_TRUE(rig.rendered.title.empty()) << f.name;
    }
    // The last fixture printed its markup as text.
    ASSERT_TRUE(rig.LoadForPrint(tmp / "markup.txt"));
    ASSERT_EQ(0, rig.Render(tmp / "ours.pdf", a4));
    // The entity must appear as typed: had the file been parsed as HTML, the tags would be gone
    // and &amp; would read as a single ampersand.
    EXPECT_NE(std::string::npos, Printed(tmp / "ours.pdf").second.find("<b>bold</b> &amp; <script>"));
}

// Line breaks depend on the page, so they must be worked out at each render and not kept from the
// load or from an earlier render.
TEST(PlainTextPrint, LinesFollowEachRendersPage)
{
    TempDir tmp;
    WebRig rig;
    const std::string file = tmp / "long.txt";
    WriteBytes(file, Fixtures()[1].bytes);
    // The widths left for text are 190, 249.4 and 99 mm, so the long lines have to break at
    // different places on each page. The second page also has unequal side margins.
    const PageSettings pages[] = {Page(210, 297, 10, 10, 10, 10), Page(279.4, 215.9, 25, 5, 15, 15),
                                  Page(105, 148, 3, 3, 3, 3)};
    std::vector<std::pair<int, std::string>> engine;
    ASSERT_TRUE(rig.Load(file));
    for (const PageSettings& p : pages) {
        ASSERT_EQ(0, rig.Render(tmp / "engine.pdf", p));
        engine.push_back(Printed(tmp / "engine.pdf"));
    }
    // One load printed on each page in turn, and a new load after the last.
    ASSERT_TRUE(rig.LoadForPrint(file));
    // No reload happens inside this loop; the results are matched by index with those of the
    // engine.
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(0, rig.Render(tmp / "ours.pdf", pages[i]));
        EXPECT_EQ(engine[i], Printed(tmp / "ours.pdf")) << "page " << i;
    }
    // The last render used the narrowest page. Going back to the first after a new load shows that
    // none of its line breaks remain.
    ASSERT_TRUE(rig.LoadForPrint(file));
    ASSERT_EQ(0, rig.Render(tmp / "ours.pdf", pages[0]));
    EXPECT_EQ(engine[0], Printed(tmp / "ours.pdf"));
}
