#pragma once

struct CommandOptions;

// The runs that only inform (--list-printers, --check-config): no window, no display, no job.
// Their text goes to standard output, problems to standard error; nothing is printed, logged or
// changed. Returns the exit status.
int RunInformational(const CommandOptions& options);
