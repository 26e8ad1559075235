#pragma once
// How a document is read the way browsers read it: the syntax a local file is parsed in, chosen
// by its name, and the character set its bytes are decoded with.

#include <string>

#include <wx/string.h>

// The syntax a local file is parsed in, by its name as browsers go: ".html" and ".htm" (any
// case) as HTML whatever their first line says, ".xhtml" and ".xht" as XHTML, everything else
// (".txt", unknown or no extension) as the engine decides from the content.
enum class LocalSyntax { Html, Xhtml, EngineDecides };

LocalSyntax LocalSyntaxOf(const wxString& path);

// The MIME type a file of that syntax is handed to the engine with; empty for EngineDecides.
const char* MimeTypeOf(LocalSyntax syntax);

// What kind of text a document is, for the declarations that count in it.
enum class TextKind {
    Html,   // <meta charset> and <meta http-equiv="Content-Type">, in the first 1024 bytes;
            // without one, the encoding of a leading <?xml ...?> declaration
    Xml,    // the encoding of the <?xml ...?> declaration
    Plain,  // no declaration of its own
};

// The character set a document's bytes are read in, as browsers settle it:
//  1. a byte-order mark wins ("UTF-8", "UTF-16LE", "UTF-16BE");
//  2. then the transport's charset (an HTTP Content-Type parameter), when given;
//  3. then the document's own declaration (see TextKind);
//  4. otherwise "UTF-8" when the bytes are valid UTF-8, else "windows-1252".
// Declared labels come back trimmed, with the common aliases of UTF-8 and of Latin-1 / ASCII
// named "UTF-8" and "windows-1252" (as browsers read them); other labels as declared. A UTF-16
// label declared inside an 8-bit document reads as "UTF-8", as browsers do.
std::string SettleCharset(const std::string& bytes, TextKind kind, const std::string& transportCharset = "");

// True when bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsValidUtf8(const std::string& bytes);

// The charset parameter of a Content-Type value ("text/plain; charset=utf-8" gives "utf-8"),
// unquoted and trimmed; empty when there is none.
std::string CharsetParameter(const std::string& contentType);
