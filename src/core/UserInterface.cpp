/*
 * Writes messages to standard error as UTF-8 for runs without windows.
 */
#include "core/UserInterface.h"

#include <cstdio>

void WriteMessageToStandardError(const wxString& text, const wxString& caption)
{
    std::fprintf(stderr, "%s: %s\n", caption.utf8_str().data(), text.utf8_str().data());
}

void WriteLineToStandardError(const wxString& line)
{
    std::fprintf(stderr, "%s\n", line.utf8_str().data());
    std::fflush(stderr);
}

void ConsoleUserInterface::ShowMessage(const wxString& text, const wxString& caption, bool)
{
    WriteMessageToStandardError(text, caption);
}

bool ConsoleUserInterface::AskYesNo(const wxString& text, const wxString& caption)
{
    // The question is still written out, so the log shows what was answered with No; nothing waits
    // for input.
    ShowMessage(text, caption, true);
    return false;
}
