// A printer's Get-Printer-Attributes answer: any bytes, decoded by libcups as an IPP message and
// read into capabilities and default device settings; media keywords turned into sizes.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include <cups/ipp.h>

#include "spooler/IppPrinterAttributes.h"

namespace {
struct Input {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

ssize_t ReadInput(void* context, ipp_uchar_t* buffer, size_t bytes)
{
    Input* in = static_cast<Input*>(context);
    const size_t n = std::min(bytes, in->size - in->pos);
    std::memcpy(buffer, in->data + in->pos, n);
    in->pos += n;
    return ssize_t(n);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input in{data, size, 0};
    ipp_t* response = ippNew();
    ipp_state_t state;
    int rounds = 0;
    do {
        state = ippReadIO(&in, ReadInput, 1, nullptr, response);
    } while (state != IPP_STATE_DATA && state != IPP_STATE_ERROR && in.pos < in.size && ++rounds < 64);
    PrinterCapabilities caps;
    DeviceSettings defaults;
    ParsePrinterAttributes(response, caps, defaults);
    ippDelete(response);

    const std::string keyword(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    int width = 0, length = 0;
    MediaKeywordSize(keyword.c_str(), width, length);
    return 0;
}
