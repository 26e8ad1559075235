// The configuration file reader: any bytes, decoded (byte-order marks, UTF-8, UTF-16, UTF-32),
// split into lines and read key by key into the settings record, with the checks that follow.
#include <cstdint>
#include <string>

#include "config/Configuration.h"
#include "config/PrintSetup.h"
#include "core/ErrorLog.h"
#include "core/TextFile.h"
#include "core/UserInterface.h"
#include "FuzzFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzFile file("vellox.ini");
    static bool ready = [] {
        ErrorLog::SetProgramDirectory(wxString::FromUTF8(file.dir().c_str()) + "/");
        return true;
    }();
    (void)ready;

    wxString text;
    if (DecodeText(std::string(reinterpret_cast<const char*>(data), size), text))
        (void)SplitLines(text);

    file.Write(data, size);
    PrintSetup setup;
    static ConsoleUserInterface ui;  // the configuration check's messages go to standard error
    LoadConfiguration(setup, wxString::FromUTF8(file.path().c_str()), ui);
    // The checks may have logged; a log that grows would make every later run slower.
    ::unlink((file.dir() + "/errorlog.txt").c_str());
    return 0;
}
