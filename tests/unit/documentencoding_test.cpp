// How local documents are typed by name and which character set their bytes are read in.
#include <gtest/gtest.h>

#include "core/DocumentEncoding.h"

TEST(DocumentEncoding, LocalFilesAreTypedByTheirNameAsBrowsersDo)
{
    // The last extension of the last path component decides, in any letter case: archive.html.gz
    // ends in gz and site.html/readme has no extension, so both are left to the engine. A name
    // that is nothing but .html still counts as HTML.
    struct Case {
        const char* path;
        LocalSyntax syntax;
    } cases[] = {
        {"/docs/manual.html", LocalSyntax::Html},
        {"/docs/MANUAL.HTM", LocalSyntax::Html},
        {"relative/Index.Html", LocalSyntax::Html},
        {"/docs/page.xhtml", LocalSyntax::Xhtml},
        {"/docs/page.XHT", LocalSyntax::Xhtml},
        {"/docs/notes.txt", LocalSyntax::EngineDecides},
        {"/docs/README", LocalSyntax::EngineDecides},
        {"/docs/web123.tmp", LocalSyntax::EngineDecides},
        {"/docs/archive.html.gz", LocalSyntax::EngineDecides},
        {"/docs/site.html/readme", LocalSyntax::EngineDecides},  // only the file's own name counts
        {"/docs/.html", LocalSyntax::Html},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.syntax, LocalSyntaxOf(c.path));
    }
    EXPECT_STREQ("text/html", MimeTypeOf(LocalSyntax::Html));
    EXPECT_STREQ("application/xhtml+xml", MimeTypeOf(LocalSyntax::Xhtml));
    // EngineDecides gives an empty string, not a null pointer; EXPECT_STREQ tells the two apart.
    EXPECT_STREQ("", MimeTypeOf(LocalSyntax::EngineDecides));
}

// The cases fix an order of precedence: a byte order mark, the server's charset, meta (in HTML),
// then the XML declaration. Without any of these, well-formed UTF-8 is read as UTF-8 and other
// bytes as windows-1252. The labels ISO-8859-1 and latin1 also come out as windows-1252, as in the
// WHATWG Encoding Standard. A meta naming UTF-16 gives UTF-8, since a document whose meta can be
// read as single bytes is not UTF-16.
TEST(DocumentEncoding, CharsetIsSettledAsBrowsersSettleIt)
{
    const std::string utf8 = "Ren\xC3\xA9 \xD0\x9F\xD1\x91\xD1\x82\xD1\x80";  // René Пётр
    // Not valid as UTF-8: E9 opens a three-byte sequence, but a blank follows.
    const std::string latin = "Ren\xE9 M\xFCller";                               // windows-1252
    struct Case {
        const char* name;
        // A std::string, because the UTF-16 cases hold zero bytes. They are built with an explicit
        // length (6 and 4), as a plain literal would end at its first zero.
        std::string bytes;
        TextKind kind;
        // The charset named by the server, empty when it named none.
        std::string transport;
        std::string expected;
    } cases[] = {
        {"UTF-8 text without a charset", utf8, TextKind::Plain, "", "UTF-8"},
        {"windows-1252 text without a charset", latin, TextKind::Plain, "", "windows-1252"},
        {"plain ASCII", "just ascii", TextKind::Plain, "", "UTF-8"},
        {"empty", "", TextKind::Plain, "", "UTF-8"},
        {"UTF-8 BOM beats the server", "\xEF\xBB\xBFok", TextKind::Plain, "iso-8859-1", "UTF-8"},
        {"UTF-16LE BOM", std::string("\xFF\xFEh\0i\0", 6), TextKind::Plain, "", "UTF-16LE"},
        {"UTF-16BE BOM beats meta", std::string("\xFE\xFF\0<", 4) + "<meta charset=latin1>", TextKind::Html, "",
         "UTF-16BE"},
        {"server charset beats meta", "<meta charset=utf-8>" + latin, TextKind::Html, "ISO-8859-1", "windows-1252"},
        {"server charset on valid UTF-8", utf8, TextKind::Plain, "koi8-r", "koi8-r"},
        {"meta charset", "<html><head><meta charset=\"windows-1251\">" + latin, TextKind::Html, "", "windows-1251"},
        {"meta http-equiv", "<META HTTP-EQUIV='Content-Type' CONTENT='text/html; charset=ISO-8859-2'>",
         TextKind::Html, "", "ISO-8859-2"},
        {"meta without charset falls through", "<meta name=x content='charset=koi8-r'>" + utf8, TextKind::Html, "",
         "UTF-8"},
        {"meta inside a comment is no declaration", "<!-- <meta charset=koi8-r> -->" + latin, TextKind::Html, "",
         "windows-1252"},
        {"meta past 1024 bytes is not seen", std::string(1100, ' ') + "<meta charset=koi8-r>", TextKind::Html, "",
         "UTF-8"},
        {"meta UTF-16 in an 8-bit document", "<meta charset=utf-16>" + utf8, TextKind::Html, "", "UTF-8"},
        {"meta latin1 alias", "<meta charset=latin1>", TextKind::Html, "", "windows-1252"},
        {"meta is not read in plain text", "<meta charset=koi8-r>" + utf8, TextKind::Plain, "", "UTF-8"},
        {"XML declaration", "<?xml version='1.0' encoding=\"ISO-8859-15\"?><r/>", TextKind::Xml, "", "ISO-8859-15"},
        {"XML declaration in HTML without meta", "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<html>" + utf8,
         TextKind::Html, "", "windows-1252"},
        {"meta beats the XML declaration in HTML",
         "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><html><meta charset=utf-8>", TextKind::Html, "", "UTF-8"},
        {"XML without a declaration, not UTF-8", "<r>" + latin + "</r>", TextKind::Xml, "", "windows-1252"},
        {"truncated UTF-8 sequence", "abc\xC3", TextKind::Plain, "", "windows-1252"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, SettleCharset(c.bytes, c.kind, c.transport));
    }
}

TEST(DocumentEncoding, OnlyWellFormedUtf8IsValid)
{
    // What the rejected sequences would decode to shows the rule: C0 AF gives 2F, which fits in
    // one byte; ED A0 80 gives D800, a surrogate; F4 90 80 80 gives 110000, one past the last code
    // point, which F4 8F BF BF just reaches.
    struct Case {
        std::string bytes;
        bool valid;
    } cases[] = {
        {"", true},
        {"\xE4\xB8\xAD\xE6\x96\x87", true},         // 中文
        {"\xF0\x9F\x98\x80", true},                 // U+1F600
        {"\xF4\x8F\xBF\xBF", true},                 // U+10FFFF
        {"\xC0\xAF", false},                        // overlong "/"
        {"\xE0\x80\xAF", false},                    // overlong, three bytes
        {"\xED\xA0\x80", false},                    // a surrogate
        {"\xF4\x90\x80\x80", false},                // past U+10FFFF
        {"\x80", false},                            // a lone continuation byte
        {"\xE4\xB8", false},                        // cut short
        {"\xE9t\xE9", false},                       // Latin-1 "été"
    };
    for (const auto& c : cases) {
        // PrintToString escapes the bytes, many of which are not readable text on their own.
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(c.valid, IsValidUtf8(c.bytes));
    }
}

TEST(DocumentEncoding, CharsetParameterOfAContentType)
{
    EXPECT_EQ("utf-8", CharsetParameter("text/plain; charset=utf-8"));
    // The parameter's name matches in any letter case, the blank after the semicolon may be
    // missing, quotes are dropped, and the value ends before the next parameter. The value keeps
    // its own letter case.
    EXPECT_EQ("ISO-8859-1", CharsetParameter("text/html;Charset=\"ISO-8859-1\"; q=1"));
    EXPECT_EQ("", CharsetParameter("text/plain"));
    // Another parameter is not taken for the charset; the result is empty, as with no parameter.
    EXPECT_EQ("", CharsetParameter("text/plain; format=flowed"));
}
