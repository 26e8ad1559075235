/*
 * Decides which character encoding a document's bytes are read as, and which syntax and MIME type
 * the name of a local path implies. SettleCharset ties the encoding helpers together: a byte order
 * mark wins, then the label sent with the document, then a declaration inside it, and last a test
 * of the bytes themselves. The helpers report "nothing found" as an empty string, which is what
 * lets one source fall through to the next. No state is kept between calls.
 */
#include "core/DocumentEncoding.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "core/FileNames.h"

LocalSyntax LocalSyntaxOf(const wxString& path)
{
    // Only the last path segment counts: a folder named "x.html" says nothing of its files.
    const int slash = path.Find('/', true);
    const wxString name = slash == wxNOT_FOUND ? path : path.Mid(slash + 1);
    // The order of the two tests does not matter: "a.xhtml" has an x, not a dot, before "html", so
    // it does not end in ".html".
    if (HasSuffixNoCase(name, ".html") || HasSuffixNoCase(name, ".htm"))
        return LocalSyntax::Html;
    if (HasSuffixNoCase(name, ".xhtml") || HasSuffixNoCase(name, ".xht"))
        return LocalSyntax::Xhtml;
    return LocalSyntax::EngineDecides;
}

// Returns string literals, so the caller frees nothing; EngineDecides gives an empty string, not
// null.
const char* MimeTypeOf(LocalSyntax syntax)
{
    switch (syntax) {
    case LocalSyntax::Html:
        return "text/html";
    case LocalSyntax::Xhtml:
        return "application/xhtml+xml";
    case LocalSyntax::EngineDecides:
        break;
    }
    return "";
}

namespace {

// Changes letters in place and never the length, so an offset found in the lowered copy also fits
// the original text. The cast matters because tolower is undefined for negative char values.
std::string Lower(std::string s)
{
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Strips quotes as well as white space from both ends; text made only of these becomes empty.
std::string Trim(const std::string& s)
{
    size_t a = 0, b = s.size();
    while (a < b && (IsSpace(s[a]) || s[a] == '"' || s[a] == '\''))
        ++a;
    while (b > a && (IsSpace(s[b - 1]) || s[b - 1] == '"' || s[b - 1] == '\''))
        --b;
    return s.substr(a, b - a);
}

// The name browsers read a declared label as; empty for an empty label.
std::string CanonicalLabel(const std::string& label, bool inEightBitDocument)
{
    const std::string t = Trim(label);
    const std::string l = Lower(t);
    if (l.empty())
        return std::string();
    if (l == "utf-8" || l == "utf8" || l == "unicode-1-1-utf-8")
        return "UTF-8";
    // Browsers read Latin-1 and ASCII labels as windows-1252, which differs from Latin-1 only in
    // bytes 0x80 to 0x9F.
    if (l == "iso-8859-1" || l == "iso8859-1" || l == "latin1" || l == "l1" || l == "us-ascii" ||
        l == "ascii" || l == "windows-1252" || l == "cp1252" || l == "x-cp1252" || l == "iso_8859-1" ||
        l == "cp819" || l == "ibm819")
        return "windows-1252";
    // A declaration that could be read byte by byte as ASCII cannot stand in UTF-16 text, so
    // "utf-16", "utf-16le" and "utf-16be" all become UTF-8 here.
    if (inEightBitDocument && l.compare(0, 6, "utf-16") == 0)
        return "UTF-8";
    // An unlisted label passes through with its own spelling and case, unchecked.
    return t;
}

// The value of the "charset=" part of a content attribute or header; empty when there is none.
std::string CharsetIn(const std::string& text)
{
    const std::string l = Lower(text);
    size_t at = 0;
    while ((at = l.find("charset", at)) != std::string::npos) {
        size_t p = at + 7;
        while (p < l.size() && IsSpace(l[p]))
            ++p;
        // The word without an equals sign is no parameter; the search goes on behind it for a
        // later one.
        if (p >= l.size() || l[p] != '=') {
            at = p;
            continue;
        }
        ++p;
        while (p < l.size() && IsSpace(l[p]))
            ++p;
        if (p < l.size() && (l[p] == '"' || l[p] == '\'')) {
            const char quote = l[p];
            const size_t end = l.find(quote, p + 1);
            if (end == std::string::npos)
                return std::string();
            return text.substr(p + 1, end - p - 1);
        }
        size_t end = p;
        while (end < l.size() && !IsSpace(l[end]) && l[end] != ';')
            ++end;
        return text.substr(p, end - p);
    }
    return std::string();
}

// Reads one attribute of a tag at pos (just after the tag name or a previous attribute);
// false at the end of the tag.
bool NextAttribute(const std::string& s, size_t& pos, std::string& name, std::string& value)
{
    name.clear();
    value.clear();
    while (pos < s.size() && (IsSpace(s[pos]) || s[pos] == '/'))
        ++pos;
    if (pos >= s.size() || s[pos] == '>')
        return false;
    while (pos < s.size() && !IsSpace(s[pos]) && s[pos] != '=' && s[pos] != '>' && s[pos] != '/')
        name += char(std::tolower(static_cast<unsigned char>(s[pos++])));
    while (pos < s.size() && IsSpace(s[pos]))
        ++pos;
    if (pos >= s.size() || s[pos] != '=')
        return true;  // an attribute without a value
    ++pos;
    while (pos < s.size() && IsSpace(s[pos]))
        ++pos;
    if (pos < s.size() && (s[pos] == '"' || s[pos] == '\'')) {
        const char quote = s[pos++];
        const size_t end = s.find(quote, pos);
        // An unclosed quote takes the rest of the text and moves pos to the end, so the next call
        // returns false.
        value = s.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end == std::string::npos ? s.size() : end + 1;
    } else {
        // A slash does not end an unquoted value, so content=text/html is read whole.
        while (pos < s.size() && !IsSpace(s[pos]) && s[pos] != '>')
            value += s[pos++];
    }
    return true;
}

// The charset a <meta> element declares in the first 1024 bytes of an HTML document.
std::string MetaCharset(const std::string& bytes)
{
    const std::string head = bytes.substr(0, 1024);
    const std::string lower = Lower(head);
    size_t pos = 0;
    while (pos < head.size()) {
        // Comments are skipped so that a commented-out <meta> does not count; one left open within
        // the window ends the search.
        if (lower.compare(pos, 4, "<!--") == 0) {
            const size_t end = lower.find("-->", pos + 4);
            if (end == std::string::npos)
                return std::string();
            pos = end + 3;
            continue;
        }
        // The character after the name must be a space or slash, otherwise "<metadata" would
        // match.
        if (lower.compare(pos, 5, "<meta") == 0 && pos + 5 < head.size() &&
            (IsSpace(head[pos + 5]) || head[pos + 5] == '/')) {
            size_t p = pos + 5;
            std::string name, value, charset, content;
            bool contentType = false;
            while (NextAttribute(head, p, name, value)) {
                // The first charset and the first content win. They are only collected here, since
                // http-equiv may come after content in the tag.
                if (name == "charset" && charset.empty())
                    charset = value;
                else if (name == "content" && content.empty())
                    content = value;
                else if (name == "http-equiv")
                    contentType = Lower(Trim(value)) == "content-type";
            }
            if (!charset.empty())
                return charset;
            if (contentType) {
                const std::string c = CharsetIn(content);
                if (!c.empty())
                    return c;
            }
            pos = p;
            continue;
        }
        ++pos;
    }
    return std::string();
}

// The encoding named by an XML declaration at the very start of the document.
std::string XmlDeclaredEncoding(const std::string& bytes)
{
    // Even one space before "<?xml" makes the declaration not count.
    if (bytes.compare(0, 5, "<?xml") != 0)
        return std::string();
    const size_t end = bytes.find("?>");
    if (end == std::string::npos)
        return std::string();
    const std::string decl = bytes.substr(5, end - 5);
    size_t at = Lower(decl).find("encoding");
    if (at == std::string::npos)
        return std::string();
    size_t p = at + 8;
    while (p < decl.size() && IsSpace(decl[p]))
        ++p;
    if (p >= decl.size() || decl[p] != '=')
        return std::string();
    ++p;
    while (p < decl.size() && IsSpace(decl[p]))
        ++p;
    if (p >= decl.size() || (decl[p] != '"' && decl[p] != '\''))
        return std::string();
    const size_t close = decl.find(decl[p], p + 1);
    if (close == std::string::npos)
        return std::string();
    return decl.substr(p + 1, close - p - 1);
}

}  // namespace

// Strict check of the whole buffer; empty input is valid, and a sequence cut off at the end is
// not.
bool IsValidUtf8(const std::string& bytes)
{
    const unsigned char* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int len = 0;
        unsigned min = 0;
        unsigned cp = 0;
        // 0xC0 and 0xC1 could only start overlong forms, and bytes above 0xF4 would pass U+10FFFF,
        // so no branch accepts them.
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
            min = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
            min = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
            min = 0x10000;
        } else {
            return false;
        }
        if (i + len > n)
            return false;
        for (int k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Rejects what the lead byte alone cannot: E0 80 80 gives 0, below the minimum 0x800, and
        // ED A0 80 gives the surrogate 0xD800.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

// Looks only behind the first semicolon, so "text/html; charset=utf-8" gives "utf-8" and a bare
// type gives an empty string.
std::string CharsetParameter(const std::string& contentType)
{
    const size_t semi = contentType.find(';');
    if (semi == std::string::npos)
        return std::string();
    return Trim(CharsetIn(contentType.substr(semi + 1)));
}

std::string SettleCharset(const std::string& bytes, TextKind kind, const std::string& transportCharset)
{
    if (bytes.size() >= 3 && std::memcmp(bytes.data(), "\xEF\xBB\xBF", 3) == 0)
        return "UTF-8";
    if (bytes.size() >= 2 && std::memcmp(bytes.data(), "\xFF\xFE", 2) == 0)
        return "UTF-16LE";
    if (bytes.size() >= 2 && std::memcmp(bytes.data(), "\xFE\xFF", 2) == 0)
        return "UTF-16BE";
    // Passing false keeps a UTF-16 label from the transport as it is, because that label was not
    // read out of the bytes.
    std::string declared = CanonicalLabel(transportCharset, false);
    if (declared.empty() && kind == TextKind::Html)
        declared = CanonicalLabel(MetaCharset(bytes), true);
    // An XML declaration counts in XML, and in HTML that starts with one and has no <meta>.
    if (declared.empty() && kind != TextKind::Plain)
        declared = CanonicalLabel(XmlDeclaredEncoding(bytes), true);
    // A declared label is returned without testing the bytes against it.
    if (!declared.empty())
        return declared;
    // Pure ASCII and empty input pass as UTF-8; a lone 0xE9 followed by a letter fails and gives
    // windows-1252.
    return IsValidUtf8(bytes) ? "UTF-8" : "windows-1252";
}
