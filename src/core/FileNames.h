#pragma once
#include <wx/string.h>

// True when name, compared case-insensitively, ends with suffix.
bool HasSuffixNoCase(const wxString& name, const wxString& suffix);

// Whether a document name may be handed to the browser control: a "file:" URL only when it names
// an existing file that is not a directory; every other name (plain paths included) always.
bool IsLoadableName(const wxString& name);

// dir with a "/" at its end; the empty string (the working directory) stays empty.
wxString WithSlash(const wxString& dir);
// dir and name joined by one "/"; an empty dir gives name alone.
wxString JoinPath(const wxString& dir, const wxString& name);

// text with its "%XX" escapes decoded to the bytes they stand for ("b%20c" -> "b c"; a "%" not
// followed by two hex digits stays as it is); bytes that are not UTF-8 are kept as a file name's
// raw bytes (FileNameBytes.h). False when the decoded bytes hold a zero byte.
bool PercentDecode(const wxString& text, wxString& decoded);

// The local path of a "file:" URL ("file:///a/b%20c" → "/a/b c"); empty when it is not one or
// names another host.
wxString FileUrlToPath(const wxString& url);

// The path made absolute against the working directory (unchanged when it begins with "/").
wxString AbsolutePath(const wxString& path);

// True when path names an existing directory. Trailing separators are ignored, except for "/".
bool DirectoryExists(const wxString& path);
// True when path names an existing file that is not a directory.
bool RegularFileExists(const wxString& path);

// The temporary directory: TMPDIR, TMP, TEMP (first non-empty), else "/tmp".
wxString TemporaryDirectory();
// A new folder under the temporary directory that only we can enter (mode 0700), named prefix
// followed by six random characters; empty when none can be made.
wxString MakePrivateFolder(const wxString& prefix);
