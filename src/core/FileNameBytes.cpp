/*
 * Converts file names between raw bytes and wxString without loss, and renders such names for
 * other uses. FileNameFromBytes decodes sequence by sequence with Utf8Sequence and turns each byte
 * that does not decode into a code point from kRawBase up; FileNameBytes reverses this, using
 * AppendUtf8 for ordinary characters. The remaining functions recognise those code points through
 * IsRawByteCodePoint, and their results are no longer meant to be turned back into the original
 * bytes.
 */
#include "core/FileNameBytes.h"

namespace {

const wxUint32 kRawBase = 0x100000;
// One past the last value: byte 0xE9 is held as U+1000E9.
const wxUint32 kRawEnd = kRawBase + 0x100;

// The length of the valid UTF-8 sequence at p (at most n bytes), with its code point; 0 when
// the bytes there are not valid UTF-8.
size_t Utf8Sequence(const unsigned char* p, size_t n, wxUint32& cp)
{
    // Read before n is looked at, so the caller must have at least one byte left.
    const unsigned char c = p[0];
    size_t len;
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    // A stray continuation byte (0x80 to 0xBF) matches none of these. Lead bytes 0xF5 to 0xF7 do
    // pass here and are refused by the range check further down.
    if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; }
    else return 0;
    // A sequence cut off by the end of the name must not be read past it.
    if (len > n)
        return 0;
    for (size_t k = 1; k < len; ++k) {
        if ((p[k] & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: C3 A9 gives 0x03, then 0x03 << 6 | 0x29 = 0xE9.
        cp = (cp << 6) | (p[k] & 0x3F);
    }
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000))
        return 0;  // overlong
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    // F4 80 83 A9 encodes U+1000E9; accepted as a character, it would come back from FileNameBytes
    // as the single byte E9.
    if (cp >= kRawBase && cp < kRawEnd)
        return 0;  // held byte by byte, see the header
    return len;
}

// Does not check cp: the caller keeps out surrogates and values past U+10FFFF.
void AppendUtf8(std::string& out, wxUint32 cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

}  // namespace

wxString FileNameFromBytes(const char* bytes, size_t length)
{
    wxString name;
    if (!bytes)
        return name;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    name.reserve(length);
    size_t i = 0;
    while (i < length) {
        wxUint32 cp = 0;
        const size_t len = Utf8Sequence(p + i, length - i, cp);
        if (len == 0) {
            // Only one byte is consumed, so decoding resumes right after it: in C3 41 the C3 is
            // held raw and the "A" stays a character.
            name += wxUniChar(kRawBase + p[i]);
            ++i;
        } else {
            name += wxUniChar(cp);
            i += len;
        }
    }
    return name;
}

wxString FileNameFromBytes(const std::string& bytes) { return FileNameFromBytes(bytes.data(), bytes.size()); }

std::string FileNameBytes(const wxString& name)
{
    std::string out;
    out.reserve(name.length());
    for (wxUniChar c : name) {
        const wxUint32 cp = c.GetValue();
        // FileNameFromBytes never produces these values, but a name from elsewhere may hold them;
        // they have no UTF-8 form.
        if (cp >= kRawBase && cp < kRawEnd)
            out += char(cp - kRawBase);
        else if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            AppendUtf8(out, 0xFFFD);
        else
            AppendUtf8(out, cp);
    }
    return out;
}

bool IsRawByteCodePoint(wxUniChar c) { return c.GetValue() >= kRawBase && c.GetValue() < kRawEnd; }

bool HasRawBytes(const wxString& name)
{
    for (wxUniChar c : name)
        if (IsRawByteCodePoint(c))
            return true;
    return false;
}

wxString WithReplacementCharacters(const wxString& name)
{
    wxString out;
    out.reserve(name.length());
    for (wxUniChar c : name)
        out += IsRawByteCodePoint(c) ? wxUniChar(0xFFFD) : c;
    return out;
}

wxString RawBytesAsLatin1(const wxString& name)
{
    wxString out;
    out.reserve(name.length());
    // Byte 0xE9 becomes U+00E9, "é".
    for (wxUniChar c : name)
        out += IsRawByteCodePoint(c) ? wxUniChar(c.GetValue() - kRawBase) : c;
    return out;
}

wxString EscapedForDisplay(const wxString& text)
{
    static const char hex[] = "0123456789ABCDEF";
    wxString out;
    out.reserve(text.length());
    for (wxUniChar c : text) {
        wxUint32 cp = c.GetValue();
        // Back to the byte's own value, so U+1000E9 prints as \xE9. ErrorLog::FormatLine tests for
        // the same set of characters itself, so the two conditions must change together.
        if (IsRawByteCodePoint(c))
            cp -= kRawBase;
        else if (!(cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0) || cp == 0x2028 || cp == 0x2029)) {
            out += c;
            continue;
        }
        if (cp < 0x100) {
            out += "\\x";
            out += hex[cp >> 4];
            out += hex[cp & 15];
        } else {
            // Only U+2028 and U+2029 get here, so four digits are enough.
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += hex[(cp >> shift) & 15];
        }
    }
    return out;
}
