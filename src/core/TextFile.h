#pragma once
#include <vector>

#include <wx/string.h>

// A text file as a list of lines, each with the line end it was read with, so that rewriting a
// file keeps the lines it does not change exactly as they were.
//
// Reading: a byte-order mark selects UTF-8, UTF-16 or UTF-32 (either byte order); without one the
// file must be valid UTF-8. Lines end in CR LF, LF or CR; a last line without a line end is kept
// as such. Writing: UTF-8 without a byte-order mark, through a temporary file beside the target
// that is renamed into place, so a failed write leaves the old file as it was.
struct TextLine {
    enum Eol { None, CrLf, Lf, Cr };
    wxString text;
    Eol eol = CrLf;
};

enum class TextReadResult { Ok, Missing, Unreadable, Undecodable };

TextReadResult ReadTextLines(const wxString& path, std::vector<TextLine>& lines);

// Decodes a whole file's bytes (the same rules as ReadTextLines); false when undecodable.
bool DecodeText(const std::string& bytes, wxString& text);
// Splits decoded text into lines.
std::vector<TextLine> SplitLines(const wxString& text);

// Writes the lines; false when the file could not be written completely.
bool WriteTextLines(const wxString& path, const std::vector<TextLine>& lines);

// Reads a whole file into bytes; false when it cannot be opened or read.
bool ReadFileBytes(const wxString& path, std::string& bytes);
