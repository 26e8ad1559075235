#pragma once
#include <string>

#include <wx/string.h>

// File names are bytes: the file system gives and takes any bytes but "/" and NUL, UTF-8 or
// not. A name travels through the program as a wxString whose valid UTF-8 parts are its
// characters and whose other bytes are each held as one code point of the private range
// U+100000..U+1000FF (the same mapping the toolkit's own UTF-8 converter uses for such bytes).
// FileNameBytes gives back exactly the bytes FileNameFromBytes was given, so a name that is not
// UTF-8 (café in Latin-1, "caf\xE9.html") can be opened, listed, moved and deleted.
//
// A valid UTF-8 sequence for a code point of that private range is held byte by byte as well,
// so that the round trip stays exact for every byte string.

// The name for the bytes.
wxString FileNameFromBytes(const char* bytes, size_t length);
wxString FileNameFromBytes(const std::string& bytes);
// The bytes of a name, to hand to the file system (open, stat, rename...).
std::string FileNameBytes(const wxString& name);

// True when the code point holds one raw byte of a name.
bool IsRawByteCodePoint(wxUniChar c);
// Whether the name holds raw bytes (its bytes are not UTF-8).
bool HasRawBytes(const wxString& name);
// The name with each raw byte replaced by U+FFFD: a text every UTF-8 reader takes (the name it
// stands for cannot be opened by it).
wxString WithReplacementCharacters(const wxString& name);
// The name with each raw byte read as a Latin-1 character: for a text the user typed in a
// legacy encoding (a printer name), where the bytes themselves mean nothing to the receiver.
wxString RawBytesAsLatin1(const wxString& name);
// The name for a person to read, on one line: raw bytes as "\xHH", control characters (C0, DEL,
// C1 and the Unicode line and paragraph separators) as "\xHH" or "\uHHHH".
wxString EscapedForDisplay(const wxString& text);
