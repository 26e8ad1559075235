// The file printing list reader: any bytes, decoded or taken as file-name bytes, split into
// entries.
#include <cstdint>
#include <deque>

#include "core/FileNameBytes.h"
#include "printing/FileListPrinter.h"
#include "FuzzFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzFile file("jobs.lis");
    file.Write(data, size);
    std::deque<wxString> entries;
    if (FileListPrinter::ReadListFile(wxString::FromUTF8(file.path().c_str()), entries)) {
        for (const wxString& entry : entries) {
            if (entry.empty())
                __builtin_trap();  // empty lines are never entries
            (void)FileNameBytes(entry);
        }
    }
    return 0;
}
