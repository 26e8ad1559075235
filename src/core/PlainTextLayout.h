#pragma once
// Plain text laid out the way the engine shows a text file, at a fraction of its cost.
//
// The engine shows a text file as one preformatted block that wraps (`pre-wrap` with
// `break-word`); that wrapping costs it about three times the time and six times the memory of
// unwrapped preformatted text. So the text is decoded here, its long lines are broken where the
// engine would wrap them (at a break opportunity of the Unicode line-breaking rules that the
// engine uses, else inside a word that fills a whole line), and the result is handed to the
// engine as an unwrapped block in the same font, size and margins.

#include <functional>
#include <string>

// Decodes a plain text file's bytes in charset ("UTF-8", "UTF-16LE", "UTF-16BE" or
// "windows-1252", as SettleCharset gives them; UTF-16 only with its byte-order mark) to UTF-8 as
// browsers decode them: a leading byte-order mark dropped, malformed sequences and NUL characters as U+FFFD. False for another
// charset.
bool DecodePlainText(const std::string& bytes, const std::string& charset, std::string& utf8);

// What a line of the text may take, in CSS px.
struct PlainTextMetrics {
    double lineWidth = 0;  // the width of a line
    double advance = 0;    // one character of the font (every printable ASCII character)
    // The width of any other character that takes room; empty: advance.
    std::function<double(char32_t)> widthOf;
};

// The width of a character as the engine draws it: 0 for the characters it draws as nothing
// (controls, combining marks, format characters, zero-width spaces), else metrics' width. Tabs
// are not characters of their own width (see WrapPlainText).
double PlainCharWidth(char32_t c, const PlainTextMetrics& metrics);

// utf8 with every line wider than metrics.lineWidth broken into lines that fit: at the last
// break opportunity that keeps the line within the width, else before the first character that
// does not fit. White space at the end of a line takes no room in the engine's wrapping; here
// what of it does not fit is dropped. Tabs advance to the next multiple of eight spaces from the start
// of their line. Lines end in "\n" (CR LF and CR become LF); a line that fits is kept as it is.
// *changed (when given) tells whether any line was broken or shortened.
std::string WrapPlainText(const std::string& utf8, const PlainTextMetrics& metrics, bool* changed = nullptr);

// The HTML document that shows text (UTF-8) as the engine shows a text file: the same mode,
// block, font, size and margins, the text escaped and unwrapped (`white-space: pre`).
std::string PlainTextDocument(const std::string& utf8);
