#include "app/Informational.h"

#include <cstdio>

#include "app/CommandOptions.h"
#include "app/PrinterList.h"
#include "spooler/CompositeSpooler.h"

namespace {

void Write(const wxString& text, FILE* stream)
{
    if (!text.empty())
        std::fputs(text.utf8_str().data(), stream);
}

}  // namespace

int RunInformational(const CommandOptions& options)
{
    std::unique_ptr<Spooler> spooler = CreateSystemSpooler();
    wxString out, errors;
    int status = 0;
    switch (options.command) {
    case Command::ListPrinters:
        status = ListPrinters(*spooler, options.argument, out, errors);
        break;
    default:
        errors = "vellox: nothing to do\n";
        status = 1;
        break;
    }
    Write(out, stdout);
    std::fflush(stdout);
    Write(errors, stderr);
    return status;
}
