/*
 * Checks that a file name of arbitrary bytes survives as a wxString and can be turned back into
 * exactly those bytes. Valid UTF-8 becomes ordinary text, and a byte that does not fit is held as
 * one character of its own. The forms for display, Latin-1 and strict UTF-8 readers are derived
 * from that string, and the file helpers are then tried on a real file with such a name.
 */
#include <string>

#include <gtest/gtest.h>

#include "core/FileNameBytes.h"
#include "core/FileNames.h"
#include "support/TempDir.h"

namespace {

TEST(FileNameBytesTest, EveryByteStringComesBackExactly)
{
    // The U+100041 case is valid UTF-8 that falls in the range used for raw bytes. Taken as
    // ordinary text it would be mistaken for a held byte on the way back, so it too has to return
    // as its four original bytes.
    const std::string cases[] = {
        "plain.html",
        "caf\xE9.html",                       // Latin-1
        "r\xC3\xA9sum\xC3\xA9.html",          // UTF-8
        "\xC3",                               // a cut sequence
        "\xE0\x80\xAF",                       // overlong "/"
        "\xED\xA0\x80",                       // a surrogate
        "\xF4\x90\x80\x80",                   // beyond U+10FFFF
        "\xF4\x80\x80\x41 \xF4\x80\x83\xBF",  // U+100041, U+1000FF: the range raw bytes are held in
        std::string("\xFF\xFE\x80\x00", 4),
    };
    for (const std::string& bytes : cases) {
        const wxString name = FileNameFromBytes(bytes);
        EXPECT_EQ(FileNameBytes(name), bytes) << EscapedForDisplay(name);
    }
    // A valid name must equal the normal decoding, or it would not match the same name coming from
    // other text.
    EXPECT_EQ(FileNameFromBytes(std::string("r\xC3\xA9sum\xC3\xA9")), wxString::FromUTF8("r\xC3\xA9sum\xC3\xA9"));
    // Three letters and one held byte make four characters.
    EXPECT_EQ(FileNameFromBytes(std::string("caf\xE9")).length(), 4u);
}

TEST(FileNameBytesTest, DisplayAndLatin1Forms)
{
    const wxString name = FileNameFromBytes(std::string("caf\xE9\n.html"));
    // Both the undecodable byte and the line feed are escaped, so a name stays on one line in a
    // message.
    EXPECT_EQ(EscapedForDisplay(name), "caf\\xE9\\x0A.html");
    EXPECT_EQ(RawBytesAsLatin1(FileNameFromBytes(std::string("B\xFCro"))), wxString::FromUTF8("B\xC3\xBCro"));
    EXPECT_TRUE(HasRawBytes(name));
    EXPECT_FALSE(HasRawBytes(wxString::FromUTF8("caf\xC3\xA9.html")));
    // The stand-in form any UTF-8 reader takes: one U+FFFD per raw byte, the rest unchanged.
    EXPECT_EQ(WithReplacementCharacters(FileNameFromBytes(std::string("/d\xC3\xA9j\xE0/caf\xE9\xFF.html"))),
              wxString::FromUTF8("/d\xC3\xA9j\xEF\xBF\xBD/caf\xEF\xBF\xBD\xEF\xBF\xBD.html"));
}

TEST(FileNameBytesTest, FileSystemHelpersUseTheBytes)
{
    TempDir dir;
    const std::string raw = dir / "caf\xE9.html";
    WriteBytes(raw, "<p>x</p>");
    const wxString name = FileNameFromBytes(raw);
    EXPECT_TRUE(RegularFileExists(name));
    // The URL carries the byte as %E9, which must lead to the same file as the raw name.
    EXPECT_TRUE(IsLoadableName("file://" + FileNameFromBytes(dir.path()) + "/caf%E9.html"));
    EXPECT_EQ(FileUrlToPath("file://" + FileNameFromBytes(dir.path()) + "/caf%E9.html"), name);
}

}  // namespace
