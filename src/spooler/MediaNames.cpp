/*
 * Turns media and tray keywords into fixed English labels by string rules alone, keeping no state
 * between calls. A media keyword is split into class, name and size; a table of class and name
 * pairs is tried first, then custom sizes, and last a general rule that uppercases size codes and
 * capitalises other names. A tray keyword gets only the capitalising and a length limit.
 */
#include "spooler/MediaNames.h"

#include <wx/arrstr.h>
#include <wx/tokenzr.h>

namespace {

// "by-pass-tray" -> "By Pass Tray"
wxString CapitalisedWords(const wxString& text)
{
    wxString out;
    bool startOfWord = true;
    for (wxUniChar c : text) {
        if (c == '-' || c == '_' || c == ' ') {
            // A run of separators gives one space and leading ones give none, so "-a--b" becomes
            // "A B".
            if (!out.empty() && !out.EndsWith(" "))
                out += ' ';
            startOfWord = true;
            continue;
        }
        out += startOfWord ? wxString(c).Upper() : wxString(c);
        startOfWord = false;
    }
    out.Trim();
    return out;
}

// A short size code such as "a4", "b5", "c6", "ra3", "sra2", "dl", "2a0".
bool IsSizeCode(const wxString& name)
{
    if (name.empty() || name.length() > 4)
        return false;
    for (wxUniChar c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    const wxUniChar tail = name.Last();
    // Three or four characters must end in a digit, so "sra2" passes while a short word such as
    // "roll" is capitalised as a word instead.
    return name.length() <= 2 || (tail >= '0' && tail <= '9');
}

struct NamedMedia {
    const char* prefix;  // class and name, "na_number-10"
    const char* display;
};

// Looked up before the general rule, which would turn "iso_c5" into a bare "C5" and lose the word
// Envelope.
const NamedMedia kNamedMedia[] = {
    {"na_number-9", "Envelope #9"},   {"na_number-10", "Envelope #10"},
    {"na_number-11", "Envelope #11"}, {"na_number-12", "Envelope #12"},
    {"na_number-14", "Envelope #14"}, {"na_monarch", "Envelope Monarch"},
    {"na_personal", "Envelope Personal"},
    {"iso_dl", "Envelope DL"},        {"iso_c3", "Envelope C3"},
    {"iso_c4", "Envelope C4"},        {"iso_c5", "Envelope C5"},
    {"iso_c6", "Envelope C6"},        {"iso_c6c5", "Envelope C6/C5"},
    {"iso_c7", "Envelope C7"},        {"na_ledger", "Ledger"},
    {"na_govt-letter", "Government Letter"}, {"na_govt-legal", "Government Legal"},
    {"na_foolscap", "Foolscap"},      {"na_invoice", "Statement"},
    {"na_index-3x5", "Index Card 3x5"}, {"na_index-4x6", "Index Card 4x6"},
    {"na_5x7", "5x7"},                {"na_index-5x8", "Index Card 5x8"},
};

}  // namespace

wxString MediaDisplayName(const wxString& keyword)
{
    // Self-describing names: class "_" name "_" size, where the name itself may hold "_"
    // only in custom names.
    const int first = keyword.Find('_');
    // For "na_number-10_4.125x9.5in" the underscores are at 2 and 12, giving "na", "number-10" and
    // "4.125x9.5in".
    const int last = keyword.Find('_', true);
    if (first == wxNOT_FOUND || last == first)
        return keyword;
    const wxString cls = keyword.Left(first);
    const wxString name = keyword.Mid(first + 1, last - first - 1);
    const wxString size = keyword.Mid(last + 1);
    if (cls.empty() || name.empty() || !(size.EndsWith("mm") || size.EndsWith("in")))
        return keyword;

    const wxString prefix = cls + "_" + name;
    for (const NamedMedia& m : kNamedMedia)
        if (prefix == m.prefix)
            return m.display;

    if (cls == "custom") {
        // The name part is dropped: "custom_label_100x150mm" becomes "Custom 100 x 150 mm".
        wxString dims = size;
        dims.Replace("x", " x ");
        if (dims.EndsWith("mm"))
            dims = dims.Left(dims.length() - 2) + " mm";
        else
            dims = dims.Left(dims.length() - 2) + " in";
        return "Custom " + dims;
    }

    wxString display = IsSizeCode(name) ? name.Upper() : CapitalisedWords(name);
    // "iso_b5" and "jis_b5" are different sizes, so the class stays visible on size codes from
    // these regions.
    if (cls == "jis" || cls == "jpn" || cls == "prc" || cls == "roc") {
        if (IsSizeCode(name))
            display = cls.Upper() + " " + display;
    }
    return display;
}

wxString MediaSourceDisplayName(const wxString& keyword)
{
    wxString display = CapitalisedWords(keyword);
    // A keyword made only of separators leaves nothing, so it is shown as it is.
    if (display.empty())
        display = keyword;
    return display.Left(24);
}
