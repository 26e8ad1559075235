#pragma once
#include <string>

#include <wx/string.h>

// Text as the C libraries (libcups, the file system) take and give it: UTF-8 bytes.
inline std::string Utf8(const wxString& s)
{
    return std::string(s.utf8_str().data());
}

// NULL gives the empty string.
inline wxString FromUtf8(const char* s)
{
    return s ? wxString::FromUTF8(s) : wxString();
}
