#include "core/PlainTextLayout.h"

#include <cmath>
#include <cstring>
#include <memory>

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

namespace {

constexpr double kFitSlack = 0.01;  // px: what a line may exceed its width by and still fit

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

void AppendDecoded(std::string& out, char32_t c) { AppendUtf8(out, c == 0 ? 0xFFFD : c); }

// The decoder of the Encoding Standard: each maximal malformed part is one U+FFFD.
void DecodeUtf8(const std::string& bytes, size_t from, std::string& out)
{
    unsigned needed = 0, seen = 0;
    char32_t cp = 0;
    unsigned char lower = 0x80, upper = 0xBF;
    for (size_t i = from; i < bytes.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        if (needed == 0) {
            if (b < 0x80) {
                AppendDecoded(out, b);
            } else if (b >= 0xC2 && b <= 0xDF) {
                needed = 1;
                cp = b & 0x1F;
            } else if (b >= 0xE0 && b <= 0xEF) {
                if (b == 0xE0)
                    lower = 0xA0;
                if (b == 0xED)
                    upper = 0x9F;
                needed = 2;
                cp = b & 0x0F;
            } else if (b >= 0xF0 && b <= 0xF4) {
                if (b == 0xF0)
                    lower = 0x90;
                if (b == 0xF4)
                    upper = 0x8F;
                needed = 3;
                cp = b & 0x07;
            } else {
                AppendUtf8(out, 0xFFFD);
            }
            continue;
        }
        if (b < lower || b > upper) {
            needed = seen = 0;
            cp = 0;
            lower = 0x80;
            upper = 0xBF;
            AppendUtf8(out, 0xFFFD);
            --i;  // the byte starts anew
            continue;
        }
        lower = 0x80;
        upper = 0xBF;
        cp = (cp << 6) | (b & 0x3F);
        if (++seen == needed) {
            AppendDecoded(out, cp);
            needed = seen = 0;
            cp = 0;
        }
    }
    if (needed)
        AppendUtf8(out, 0xFFFD);
}

void DecodeUtf16(const std::string& bytes, bool bigEndian, std::string& out)
{
    const size_t units = bytes.size() / 2;
    auto unit = [&](size_t k) -> char32_t {
        const unsigned char a = static_cast<unsigned char>(bytes[2 * k]);
        const unsigned char b = static_cast<unsigned char>(bytes[2 * k + 1]);
        return bigEndian ? char32_t((a << 8) | b) : char32_t((b << 8) | a);
    };
    for (size_t k = 1; k < units; ++k) {  // unit 0 is the byte-order mark
        const char32_t u = unit(k);
        if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units) {
            const char32_t low = unit(k + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                ++k;
                continue;
            }
        }
        if (u >= 0xD800 && u <= 0xDFFF)
            AppendUtf8(out, 0xFFFD);
        else
            AppendDecoded(out, u);
    }
    if (bytes.size() % 2)
        AppendUtf8(out, 0xFFFD);
}

// windows-1252's 0x80-0x9F; the five bytes it leaves out stand for the C1 controls.
const char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void DecodeWindows1252(const std::string& bytes, std::string& out)
{
    for (const char ch : bytes) {
        const unsigned char b = static_cast<unsigned char>(ch);
        AppendDecoded(out, b >= 0x80 && b < 0xA0 ? char32_t(kCp1252High[b - 0x80]) : char32_t(b));
    }
}

// The code point at s[i] of well-formed UTF-8 and the offset after it.
char32_t NextCodePoint(const std::string& s, size_t i, size_t& next)
{
    const unsigned char b = static_cast<unsigned char>(s[i]);
    int len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    if (i + len > s.size())
        len = 1;
    char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k < len; ++k)
        c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    next = i + len;
    return c;
}

bool IsHangingSpace(char32_t c) { return c == ' ' || c == '\t'; }

bool IsAsciiAlphanumeric(unsigned char c) { return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'); }

bool IsIn(unsigned char c, const char* set) { return c != 0 && std::strchr(set, c) != nullptr; }

// The engine's own rule between two printable ASCII characters (a and b, after before): it breaks
// only after a hyphen (not before ',' '.' or a digit, except that a hyphen between a letter or
// digit and a digit breaks, as in long numbers of addresses), after a question mark (not before
// closing punctuation and a few others), and after closing and other punctuation before an
// opening bracket; never between letters, digits or other symbols.
bool AsciiBreakBetween(unsigned char before, unsigned char a, unsigned char b)
{
    if (a == '-' && b >= '0' && b <= '9')
        return IsAsciiAlphanumeric(before);
    if (a < 0x21 || b < 0x21 || a > 0x7F || b > 0x7F)
        return false;
    if (a == '-')
        return b != ',' && b != '.';
    if (a == '?')
        return !IsIn(b, "!\"'),./:;?]}\x7F");
    if (IsIn(a, "!\"#%&)*+,.:;=>\\]|}~"))
        return IsIn(b, "(<[{");
    return false;
}

// Where a line may wrap, as the engine decides it: after white space; between printable ASCII
// characters by the rule above; next to any other character by the Unicode line-breaking rules.
class LineBreaker {
public:
    LineBreaker()
    {
        UErrorCode status = U_ZERO_ERROR;
        iter_ = ubrk_open(UBRK_LINE, "", nullptr, 0, &status);
        if (U_FAILURE(status))
            iter_ = nullptr;
    }
    ~LineBreaker()
    {
        if (iter_)
            ubrk_close(iter_);
        if (text_)
            utext_close(text_);
    }
    LineBreaker(const LineBreaker&) = delete;
    LineBreaker& operator=(const LineBreaker&) = delete;

    void SetLine(const char* data, size_t length)
    {
        data_ = reinterpret_cast<const unsigned char*>(data);
        ready_ = false;
        if (!iter_)
            return;
        UErrorCode status = U_ZERO_ERROR;
        text_ = utext_openUTF8(text_, data, int64_t(length), &status);
        if (U_SUCCESS(status))
            ubrk_setUText(iter_, text_, &status);
        ready_ = U_SUCCESS(status);
    }

    // The last break opportunity after the line's start and at or before offset (a character's
    // start); 0 when there is none.
    size_t AtOrBefore(size_t offset)
    {
        for (size_t k = offset; k > 0; --k) {
            if ((data_[k] & 0xC0) == 0x80)
                continue;  // inside a character
            if (AllowedAt(k))
                return k;
        }
        return 0;
    }

private:
    bool AllowedAt(size_t k)
    {
        const unsigned char a = data_[k - 1], b = data_[k];
        if (IsHangingSpace(a))
            return !IsHangingSpace(b);
        if (IsHangingSpace(b))
            return false;
        if (a < 0x80 && b < 0x80)
            return AsciiBreakBetween(k >= 2 ? data_[k - 2] : 0, a, b);
        return ready_ && ubrk_isBoundary(iter_, int32_t(k));
    }

    UBreakIterator* iter_ = nullptr;
    UText* text_ = nullptr;
    const unsigned char* data_ = nullptr;
    bool ready_ = false;
};

class Wrapper {
public:
    explicit Wrapper(const PlainTextMetrics& m) : m_(m), tab_(8 * m.advance) {}

    double Advance(char32_t c, double x) const
    {
        if (c == '\t') {
            // To the next stop; a stop closer than half a space is skipped.
            if (!(tab_ > 0))
                return 0;
            const double delta = tab_ - std::fmod(x, tab_);
            return delta < m_.advance / 2 ? tab_ : delta;
        }
        return PlainCharWidth(c, m_);
    }

    double Width(const std::string& s, size_t from, size_t to) const
    {
        double x = 0;
        size_t next = 0;
        for (size_t i = from; i < to; i = next)
            x += Advance(NextCodePoint(s, i, next), x);
        return x;
    }

    bool Fits(double x) const { return x <= m_.lineWidth + kFitSlack; }

    // Appends s[from, to) as one line, without the white space at its end that does not fit.
    void Emit(const std::string& s, size_t from, size_t to, std::string& out, bool& changed) const
    {
        size_t end = to;
        while (end > from && IsHangingSpace(char32_t(static_cast<unsigned char>(s[end - 1]))) &&
               !Fits(Width(s, from, end)))
            --end;
        changed = changed || end != to;
        out.append(s, from, end - from);
        out += '\n';
    }

    void WrapLine(const std::string& s, size_t from, size_t to, std::string& out, bool& changed)
    {
        if (Fits(Width(s, from, to))) {
            out.append(s, from, to - from);
            out += '\n';
            return;
        }
        breaker_.SetLine(s.data() + from, to - from);
        size_t start = from;
        double x = 0;
        size_t i = from;
        while (i < to) {
            size_t next = 0;
            const char32_t c = NextCodePoint(s, i, next);
            const double w = Advance(c, x);
            if (IsHangingSpace(c) || w <= 0 || i == start || Fits(x + w)) {
                x += w;
                i = next;
                continue;
            }
            // c does not fit: the line ends at the last break opportunity within it, else here.
            size_t at = from + breaker_.AtOrBefore(i - from);
            if (at <= start || at > i)
                at = i;
            Emit(s, start, at, out, changed);
            changed = true;
            start = at;
            x = Width(s, start, i);
        }
        Emit(s, start, to, out, changed);
    }

private:
    const PlainTextMetrics& m_;
    double tab_;
    LineBreaker breaker_;
};

}  // namespace

bool DecodePlainText(const std::string& bytes, const std::string& charset, std::string& utf8)
{
    utf8.clear();
    utf8.reserve(bytes.size() + bytes.size() / 8);
    if (charset == "UTF-8") {
        const bool bom = bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
        DecodeUtf8(bytes, bom ? 3 : 0, utf8);
    } else if (charset == "UTF-16LE" || charset == "UTF-16BE") {
        DecodeUtf16(bytes, charset == "UTF-16BE", utf8);
    } else if (charset == "windows-1252") {
        DecodeWindows1252(bytes, utf8);
    } else {
        return false;
    }
    return true;
}

double PlainCharWidth(char32_t c, const PlainTextMetrics& metrics)
{
    if (c >= 0x20 && c < 0x7F)
        return metrics.advance;
    if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xAD || (c >= 0x200B && c <= 0x200F) ||
        (c >= 0x202A && c <= 0x202E) || c == 0xFEFF || c == 0xFFFC)
        return 0;
    const int8_t type = u_charType(UChar32(c));
    if (type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_FORMAT_CHAR)
        return 0;
    return metrics.widthOf ? metrics.widthOf(c) : metrics.advance;
}

std::string WrapPlainText(const std::string& utf8, const PlainTextMetrics& metrics, bool* changed)
{
    bool broke = false;
    std::string out;
    out.reserve(utf8.size() + utf8.size() / 16);
    Wrapper wrapper(metrics);
    const bool wraps = metrics.lineWidth > 0 && metrics.advance > 0;
    size_t from = 0;
    while (from < utf8.size()) {
        size_t end = utf8.find_first_of("\r\n", from);
        const bool last = end == std::string::npos;
        if (last)
            end = utf8.size();
        if (wraps) {
            wrapper.WrapLine(utf8, from, end, out, broke);
        } else {
            out.append(utf8, from, end - from);
            out += '\n';
        }
        if (last) {
            out.pop_back();  // the text's last line had no line end
            break;
        }
        from = end + 1;
        if (utf8[end] == '\r' && from < utf8.size() && utf8[from] == '\n')
            ++from;
    }
    if (changed)
        *changed = broke;
    return out;
}

std::string PlainTextDocument(const std::string& utf8)
{
    // The engine's text documents are in limited-quirks mode, with this colour-scheme.
    static const char kHead[] =
        "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
        "\"http://www.w3.org/TR/html4/loose.dtd\">"
        "<html><head><meta name=\"color-scheme\" content=\"light dark\"></head><body>"
        // Simple text is measured without kerning: the same glyph positions in a monospaced font,
        // and several times faster to lay out. The line end after the tag is the one the
        // parser drops.
        "<pre style=\"text-rendering: optimizeSpeed\">\n";
    static const char kTail[] = "</pre></body></html>";
    std::string out;
    out.reserve(utf8.size() + utf8.size() / 32 + sizeof kHead + sizeof kTail);
    out += kHead;
    for (const char c : utf8) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
    out += kTail;
    return out;
}
