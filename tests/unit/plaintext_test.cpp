// Plain text decoded and broken into lines the way the engine wraps a text file.
#include <gtest/gtest.h>

#include <string>

#include "core/PlainTextLayout.h"

namespace {

// Feeds byte strings to DecodePlainText and whole texts to WrapPlainText and PlainTextDocument,
// and compares the exact output. This helper serves the decoding cases: a refused charset is
// reported without ending the test, and whatever was written is still compared. Columns gives the
// wrapping cases their metrics, counted in characters, so the expected breaks can be worked out by
// hand. Each test builds its own input and leaves nothing behind for the next.
std::string Decoded(const std::string& bytes, const std::string& charset)
{
    std::string out;
    EXPECT_TRUE(DecodePlainText(bytes, charset, out)) << charset;
    return out;
}

// Lines of `columns` characters, every printable ASCII character one unit wide; other
// characters two units (a wide ideograph, say).
PlainTextMetrics Columns(double columns)
{
    PlainTextMetrics m;
    m.lineWidth = columns;
    m.advance = 1;
    // One fixed answer, so a ten-column line holds ten ASCII letters or five ideographs. Combining
    // marks must get their zero width without this measure, which would give them two units as
    // well.
    m.widthOf = [](char32_t) { return 2.0; };
    return m;
}

}  // namespace

TEST(PlainTextDecode, EachCharsetAsBrowsersDecodeIt)
{
    struct Case {
        const char* what;
        // A std::string because some inputs hold NUL bytes and need an explicit length. Literals
        // are split where a hex escape is followed by a letter such as e, which the compiler would
        // otherwise read as part of the escape.
        std::string bytes;
        const char* charset;
        // The number of replacement characters matters too: E2 82 cut off at the end gives one for
        // both bytes, but ED A0 80 gives three, one per byte. In UTF-16LE the pair D83D DE00 joins
        // to U+1F600, hence F0 9F 98 80.
        std::string utf8;
    } cases[] = {
        {"UTF-8 keeps its text, drops its byte-order mark", "\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F" "e\n", "UTF-8",
         "Gr\xC3\xBC\xC3\x9F" "e\n"},
        {"a malformed sequence is one replacement character", "a\xC3(b\xE2\x82", "UTF-8",
         "a\xEF\xBF\xBD(b\xEF\xBF\xBD"},
        {"an overlong form and a surrogate are malformed", "\xC0\xAF|\xED\xA0\x80", "UTF-8",
         "\xEF\xBF\xBD\xEF\xBF\xBD|\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"NUL reads as a replacement character", std::string("a\0b", 3), "UTF-8", "a\xEF\xBF\xBD" "b"},
        {"UTF-16LE with a pair and a lone surrogate",
         std::string("\xFF\xFE" "A\0\x3D\xD8\x00\xDE\x00\xD8" "B\0", 12), "UTF-16LE",
         "A\xF0\x9F\x98\x80\xEF\xBF\xBD" "B"},
        {"UTF-16BE, an odd last byte", std::string("\xFE\xFF\0\xE9\0", 5), "UTF-16BE", "\xC3\xA9\xEF\xBF\xBD"},
        {"windows-1252: its own 0x80-0x9F, the five undefined bytes as C1 controls, Latin-1 above",
         "\x80\x93x\x94\x81\xE9\xFF", "windows-1252",
         "\xE2\x82\xAC\xE2\x80\x9Cx\xE2\x80\x9D\xC2\x81\xC3\xA9\xC3\xBF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.utf8, Decoded(c.bytes, c.charset)) << c.what;
    std::string out;
    // Refused although these bytes are plain ASCII: the charset's name decides, not the content.
    EXPECT_FALSE(DecodePlainText("abc", "ISO-8859-2", out));
}

TEST(PlainTextWrap, BreaksWhereTheEngineWraps)
{
    struct Case {
        const char* what;
        double columns;
        std::string in, out;
        // Set when a break was put in or white space dropped. Turning CR LF or CR into LF does not
        // count, so that case differs from its input and still expects false.
        bool changed;
    } cases[] = {
        {"lines that fit stay as they are", 10, "abc def\n\nghij\n", "abc def\n\nghij\n", false},
        {"the last line keeps having no line end", 10, "abc", "abc", false},
        {"CR LF and CR end lines too", 10, "a\r\nb\rc\n", "a\nb\nc\n", false},
        {"at the last space that keeps the line within the width", 10, "aaaa bbbb cccc dd",
         "aaaa bbbb \ncccc dd", true},
        {"a word longer than a line moves to a line of its own and is cut", 10,
         "short yyyyyyyyyyyyyyy end", "short \nyyyyyyyyyy\nyyyyy end", true},
        {"after a hyphen, never between letters", 10, "well-known-thing", "well-\nknown-\nthing", true},
        {"not after a slash between letters", 10, "aa/bbbbbbbbbbbb", "aa/bbbbbbb\nbbbbb", true},
        {"a hyphen before a digit breaks only after a letter or digit", 6, "(-12345 x-12345",
         "(-1234\n5 x-\n12345", true},
        {"after a question mark, before an opening bracket", 6, "ab?cdefg ab.(cdef", "ab?\ncdefg \nab.\n(cdef",
         true},
        {"white space past the width is dropped, not carried", 5, "abc        \nde", "abc  \nde", true},
        {"spaces between words stay at the end of the broken line", 6, "ab      cd", "ab    \ncd", true},
        {"tabs advance to multiples of eight", 10, "\tab\tc", "\tab\nc", true},
        {"zero-width marks take no room", 4, "e\xCC\x81" "e\xCC\x81" "e\xCC\x81" "e\xCC\x81",
         "e\xCC\x81" "e\xCC\x81" "e\xCC\x81" "e\xCC\x81", false},
        {"between ideographs by the Unicode rules", 10, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",
         "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE6\x97\xA5\xE6\x9C\xAC\n\xE8\xAA\x9E", true},
        {"a character wider than the line still gets one", 1.5, "\xE6\x97\xA5\xE6\x9C\xAC",
         "\xE6\x97\xA5\n\xE6\x9C\xAC", true},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of what is expected, so a call that leaves the flag alone fails.
        bool changed = !c.changed;
        EXPECT_EQ(c.out, WrapPlainText(c.in, Columns(c.columns), &changed)) << c.what;
        EXPECT_EQ(c.changed, changed) << c.what;
    }
}

TEST(PlainTextWrap, WithoutAWidthNothingIsBroken)
{
    PlainTextMetrics none;
    // Line ends are still made LF when nothing is wrapped, and the flag for changes may be left
    // out.
    EXPECT_EQ("a very long line\nb\n", WrapPlainText("a very long line\r\nb\n", none));
}

TEST(PlainTextWrap, CharacterWidths)
{
    PlainTextMetrics m = Columns(10);
    EXPECT_EQ(1, PlainCharWidth('x', m));
    EXPECT_EQ(2, PlainCharWidth(0x65E5, m));
    // Controls, soft hyphen, zero-width space, combining accent and byte-order mark: zero must win
    // even where the measure would answer two.
    for (char32_t zero : {char32_t(0x0C), char32_t(0x01), char32_t(0x85), char32_t(0xAD), char32_t(0x200B),
                          char32_t(0x0301), char32_t(0xFEFF)})
        EXPECT_EQ(0, PlainCharWidth(zero, m)) << std::hex << unsigned(zero);
    m.widthOf = nullptr;
    EXPECT_EQ(1, PlainCharWidth(0x65E5, m)) << "without a measure every character is one advance";
}

TEST(PlainTextDocument, EscapesTheTextAndKeepsItsFirstLineEnd)
{
    const std::string doc = PlainTextDocument("\n<b>bold</b> & more\n");
    // Position zero, because an HTML parser that meets text before the doctype ignores it and lays
    // the page out in quirks mode.
    EXPECT_EQ(0u, doc.find("<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\""));
    EXPECT_NE(std::string::npos, doc.find("<meta name=\"color-scheme\" content=\"light dark\">"));
    // The parser drops the line end right after <pre>: the text's own first one follows it.
    EXPECT_NE(std::string::npos, doc.find("\">\n\n&lt;b&gt;bold&lt;/b&gt; &amp; more\n</pre></body></html>"));
    // Finding the escaped form above does not rule out an unescaped copy elsewhere in the page.
    EXPECT_EQ(std::string::npos, doc.find("<b>"));
}
