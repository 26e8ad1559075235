#pragma once

struct PrintSetup;
class PrinterCatalogue;
class Spooler;

// Tells whether the printer has no job still spooling.
class PrinterIdle {
public:
    PrinterIdle(Spooler& spooler, PrinterCatalogue& catalogue) : spooler_(spooler), catalogue_(catalogue) {}

    // True when no job of the printer is still spooling: none of its queued jobs is still being
    // received by the spooler and none of our own prints is still on its way. An unreachable
    // spooler counts as not idle.
    //
    // The first call resolves the printer name (PrinterCatalogue::ResolvePrinterName) and, when
    // skipFirstPoll is set, returns true without asking the spooler. Later calls poll the printer
    // resolved then, even when SelectedPrinter has changed since.
    bool IsIdle(PrintSetup& setup, bool skipFirstPoll);

    // The latest poll could not reach the spooler (its job queue could not be had).
    bool SpoolerLost() const { return lost_; }

private:
    Spooler& spooler_;
    PrinterCatalogue& catalogue_;
    bool firstCall_ = true;
    bool lost_ = false;
};
