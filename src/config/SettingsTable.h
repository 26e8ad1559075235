#pragma once
#include <cstddef>

#include <wx/string.h>

#include "config/PrintSetup.h"

// How a setting's stored text is read. A flag is stored as "1" or "0" in a bool field; the other
// kinds are kept as text exactly as stored. Number and Folder fields lose their leading blanks
// when the Printing Setup dialog takes them from its controls; Text fields are taken as typed.
enum class SettingKind { Text, Number, Folder, Flag };

// One stored setting: the key in the configuration file, the field of PrintSetup that holds it,
// the text a missing key reads as, and its kind.
struct Setting {
    Setting(const char* key, wxString PrintSetup::*field, const char* defaultText, SettingKind kind)
        : key(key), text(field), defaultText(defaultText), kind(kind)
    {
    }
    Setting(const char* key, bool PrintSetup::*field, const char* defaultText, SettingKind kind)
        : key(key), flag(field), defaultText(defaultText), kind(kind)
    {
    }

    const char* key;
    wxString PrintSetup::*text = nullptr;  // set for every kind but Flag
    bool PrintSetup::*flag = nullptr;      // set for Flag
    const char* defaultText;
    SettingKind kind;

    // The field's value as it is stored ("1"/"0" for a flag).
    wxString Get(const PrintSetup& setup) const;
    // Sets the field from stored text (a flag is true only for exactly "1").
    void Set(PrintSetup& setup, const wxString& stored) const;
};

// Every stored setting, in the order the configuration file is written. New keys go at the end.
struct SettingsList {
    const Setting* begin() const { return first; }
    const Setting* end() const { return first + count; }
    size_t size() const { return count; }
    const Setting* first;
    size_t count;
};
SettingsList Settings();

// The setting stored under `key` (exact spelling), nullptr when there is none.
const Setting* FindSetting(const wxString& key);
