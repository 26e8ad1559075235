/*
 * Gathers the whole answer of a listing or checking run in two strings, one per output stream, and
 * writes them only at the end. One spooler is made first and lent to whichever command runs, and
 * that command's result becomes the exit status. Another command writes nothing and ends with 0.
 */
#include "app/Informational.h"

#include <cstdio>

#include "app/CommandOptions.h"
#include "app/PrinterList.h"
#include "config/ConfigCheck.h"
#include "core/ErrorCodes.h"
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
    case Command::CheckConfig: {
        const ConfigCheckResult check = CheckConfiguration(options.argument, *spooler);
        for (const ConfigProblem& problem : check.problems)
            out += (problem.key.empty() ? problem.text : problem.key + ": " + problem.text) + "\n";
        // The problems found so far are still written, but the unreachable server decides the
        // status, because the check is then incomplete.
        if (check.spoolerUnreachable) {
            errors += "vellox: the print server cannot be reached (" + ErrorText(ErrSpoolerUnreachable) +
                      "): the printer, paper, tray and margins are not checked\n";
            status = ErrSpoolerUnreachable;
        } else {
            status = check.problems.empty() ? 0 : ErrConfigProblems;
        }
        break;
    }
    default:
        break;
    }
    Write(out, stdout);
    // Flushed before the errors are written, so that the text comes first when both streams share
    // a terminal or file.
    std::fflush(stdout);
    Write(errors, stderr);
    return status;
}
