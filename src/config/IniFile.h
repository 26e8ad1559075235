#pragma once
#include <vector>

#include <wx/string.h>

#include "core/TextFile.h"

class UserInterface;

// Reads and writes single values of the configuration file. A value is the line right after the
// line "[Key]"; a group written here is the key line, the value and an empty line, each ending in
// CR LF. Every call reads the whole file and (when writing) replaces it through a temporary file.
class IniFile {
public:
    // ui shows the failures of a write.
    IniFile(const wxString& path, UserInterface& ui) : path_(path), ui_(ui) {}

    // Sets value to the default first; true when the file holds the key.
    bool ReadValue(const wxString& key, const wxString& defaultValue, wxString& value) const;
    // Stores value under every group of the key, or appends a group; false after a failure was
    // shown to the user (title "File I/O error").
    bool WriteValue(const wxString& key, const wxString& value) const;

    const wxString& Path() const { return path_; }

private:
    void ReportFailure(const wxString& message) const;

    wxString path_;
    UserInterface& ui_;
};

// The configuration file as read once, for reading many values (a whole configuration) without
// reading the file again for each; the same rules as IniFile::ReadValue.
class IniSnapshot {
public:
    explicit IniSnapshot(const wxString& path);
    bool ReadValue(const wxString& key, const wxString& defaultValue, wxString& value) const;

private:
    std::vector<TextLine> lines_;
};
