// Header and footer texts: a stored choice mapped to its text, then its codes expanded with
// values that may hold codes themselves.
#include <cstdint>
#include <string>

#include "core/FileNameBytes.h"
#include "printing/PageSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    HeaderFooterValues values;
    values.page = data[0];
    values.pageCount = data[1];
    // The rest: text, title and address, separated by NUL bytes.
    const std::string rest(reinterpret_cast<const char*>(data) + 2, size - 2);
    wxString parts[3];
    size_t start = 0;
    for (int k = 0; k < 3 && start <= rest.size(); ++k) {
        size_t end = k < 2 ? rest.find('\0', start) : rest.size();
        if (end == std::string::npos)
            end = rest.size();
        parts[k] = FileNameFromBytes(rest.data() + start, end - start);
        start = end + 1;
    }
    wxString text = parts[0];
    MapHeaderFooterChoice(text);
    values.title = parts[1];
    values.url = parts[2];
    values.dateTime = "12/31/26 10:00:00";
    const wxString out = ExpandHeaderFooterCodes(text, values);
    // Each code grows the text by at most its longest value (page counts are short).
    const size_t longest = std::max({values.title.length(), values.url.length(), size_t(24)});
    if (out.length() > text.length() * (longest + 1) + 1)
        __builtin_trap();
    return 0;
}
