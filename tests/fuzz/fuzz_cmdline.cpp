// The command line: words separated by NUL bytes, taken as main() takes them (bytes, not
// necessarily UTF-8), the options parsed and applied, and turned into a run mode.
#include <cstdint>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/CommandOptions.h"
#include "config/PrintSetup.h"
#include "core/FileNameBytes.h"
#include "core/LaunchState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<wxString> words{"/usr/bin/vellox"};
    const char* p = reinterpret_cast<const char*>(data);
    size_t start = 0;
    for (size_t i = 0; i <= size; ++i) {
        if (i == size || p[i] == '\0') {
            words.push_back(FileNameFromBytes(p + start, i - start));
            start = i + 1;
        }
    }
    LaunchState launch;
    PrintSetup setup;
    const CommandOptions options = ParseOptions(words);
    ApplyCommandLine(options, launch, setup);
    ParseCommandLine(words, launch, setup);
    (void)FindProgramDirectory(words.size() > 1 ? words[1] : wxString(), "/tmp");
    (void)DefaultConfigFilePath(words.back());
    DecideRunMode(launch, setup);
    return 0;
}
