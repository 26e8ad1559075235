#pragma once

struct PrintSetup;

// True when no job of the printer is still spooling: none of its queued jobs is still being
// received by the spooler and none of our own prints is still on its way. An unreachable spooler
// counts as not idle.
//
// The first call of the process resolves the printer name (ResolvePrinterName) and, when
// skipFirstPoll is set, returns true without asking the spooler. Later calls poll the printer
// resolved then, even when SelectedPrinter has changed since.
bool IsPrinterIdle(PrintSetup& setup, bool skipFirstPoll);

// Makes the next IsPrinterIdle the first call of the process again. For tests.
void ResetPrinterIdleState();
