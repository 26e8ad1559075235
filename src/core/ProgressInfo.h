#pragma once
#include <vector>

#include <wx/string.h>

// What a progress window says about the work under way, beside its bar.
struct ProgressInfo {
    std::vector<wxString> documents;    // the documents being printed now (names as given)
    int entry = 0, entries = 0;         // a list: the number of the entry started and how many
    std::vector<wxString> directories;  // a monitor: the directories watched
    int printed = -1;                   // a monitor: the files printed so far (-1: not counted)
};
