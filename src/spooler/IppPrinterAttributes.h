#pragma once
#include <cups/ipp.h>

#include "spooler/Spooler.h"

// Reading a printer's Get-Printer-Attributes answer, without any server.

// The printer's capabilities and default device settings from the answer's attributes:
// - papers: "media-supported" in the printer's order (sized keywords only), else the sizes of
//   "media-col-database"; the same name and size is listed once; numbered from 1 in that order;
// - trays: "media-source-supported" in order, each keyword once, display names of at most 24
//   characters;
// - two-sided: "sides-supported" offers a two-sided mode; collation: "multiple-document-handling-
//   supported" offers collated copies; copies: the upper end of "copies-supported";
// - state: "printer-state" and "printer-is-accepting-jobs";
// - defaults: paper from "media-default" (else the size of "media-col-default"), tray from
//   "media-col-default", "sides-default", "copies-default", "multiple-document-handling-default",
//   each only where the printer supports it.
// An empty or unrelated answer gives no papers, no trays, duplexCapable and collateCapable 0.
void ParsePrinterAttributes(ipp_t* response, PrinterCapabilities& caps, DeviceSettings& defaults);

// Width and height in hundredths of millimetres of a media keyword (PWG, legacy or PPD name);
// false for custom ranges and names without a size.
bool MediaKeywordSize(const char* keyword, int& width, int& length);
