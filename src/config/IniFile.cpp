/*
 * Looks up and replaces settings in the lines of one text file. Reading goes through an
 * IniSnapshot, which keeps the lines of a single read and searches them for each key. Writing
 * reads the lines afresh, changes or appends a group in memory and hands the whole list to
 * WriteTextLines, so a later write builds on the result of an earlier one.
 */
#include "config/IniFile.h"

#include <wx/translation.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/FileNames.h"
#include "core/FileNameBytes.h"
#include "core/TextFile.h"
#include "core/UserInterface.h"

// The message, and on its own line the file's full path.
void IniFile::ReportFailure(const wxString& message) const
{
    ui_.ShowMessage(wxGetTranslation(message) + "\n" + AbsolutePath(path_), wxTRANSLATE("File I/O error"), true);
}

bool IniFile::ReadValue(const wxString& key, const wxString& defaultValue, wxString& value) const
{
    return IniSnapshot(path_).ReadValue(key, defaultValue, value);
}

IniSnapshot::IniSnapshot(const wxString& path)
{
    if (ReadTextLines(path, lines_) != TextReadResult::Ok)
        lines_.clear();  // unreadable or undecodable: every value is its default
}

bool IniSnapshot::ReadValue(const wxString& key, const wxString& defaultValue, wxString& value) const
{
    value = defaultValue;
    const wxString keyLine = "[" + key + "]";
    for (size_t i = 0; i < lines_.size(); ++i) {
        // The whole line must equal "[Key]", case included; the first match wins.
        if (lines_[i].text == keyLine) {
            value = i + 1 < lines_.size() ? lines_[i + 1].text : wxString();
            return true;
        }
    }
    return false;
}

bool IniFile::WriteValue(const wxString& key, const wxString& value) const
{
    const wxString keyLine = "[" + key + "]";
    std::vector<TextLine> lines;
    const std::string path = FileNameBytes(path_);
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) {
        // An existing file that cannot be read stops the write; going on with no lines would
        // replace its content with a single group.
        if (ReadTextLines(path_, lines) != TextReadResult::Ok) {
            ReportFailure(wxTRANSLATE("Can not open .ini file"));
            return false;
        }
    } else {
        // O_EXCL makes this fail if the file has appeared since the stat. The new file is empty,
        // which agrees with the empty list of lines.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            ReportFailure(wxTRANSLATE("Can not create .ini file"));
            return false;
        }
        ::close(fd);
    }

    bool found = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].text != keyLine)
            continue;
        found = true;
        if (i + 1 < lines.size()) {
            lines[i + 1] = {value, TextLine::CrLf};
        } else {
            // The key was the last line and had no line end; without one the value would run on in
            // the same line.
            if (lines[i].eol == TextLine::None)
                lines[i].eol = TextLine::CrLf;
            lines.push_back({value, TextLine::CrLf});
        }
        // Keeps a value that looks like the key line from being taken for another group.
        ++i;  // go on after the new value
    }
    if (!found) {
        if (!lines.empty() && lines.back().eol == TextLine::None)
            lines.back().eol = TextLine::CrLf;
        lines.push_back({keyLine, TextLine::CrLf});
        lines.push_back({value, TextLine::CrLf});
        lines.push_back({wxString(), TextLine::CrLf});
    }

    if (!WriteTextLines(path_, lines)) {
        ReportFailure(wxTRANSLATE("Can not write .ini file"));
        return false;
    }
    return true;
}
