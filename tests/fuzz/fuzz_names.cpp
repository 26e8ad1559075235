// File names as bytes and the error log's line: any bytes come back exactly, and a logged line
// stays one line of at most 4 KiB.
#include <cstdint>
#include <string>

#include "core/ErrorLog.h"
#include "core/FileNameBytes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const wxString name = FileNameFromBytes(bytes);
    if (FileNameBytes(name) != bytes)
        __builtin_trap();
    const wxString line = ErrorLog::FormatLine(2, "12/31/26-10:00:00", "Cannot find file: " + name);
    const wxScopedCharBuffer utf8 = line.utf8_str();
    if (utf8.length() > ErrorLog::kMaxLineBytes)
        __builtin_trap();
    for (size_t i = 0; i < utf8.length(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8.data()[i]);
        if (c < 0x20 || c == 0x7F)
            __builtin_trap();
    }
    (void)RawBytesAsLatin1(name);
    return 0;
}
