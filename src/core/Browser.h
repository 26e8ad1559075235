#pragma once
#include <vector>

#include <wx/string.h>

// Paper size and margins handed to the engine, in inches; a page wider than high means landscape.
struct PageSettings {
    double width = 0, height = 0;
    double left = 0, right = 0, top = 0, bottom = 0;
};

// How a print started by PagePrinter::PrintPage ended.
struct PrintOutcome {
    bool ok = false;      // the job reached the spooler
    int errorCode = 0;    // an ErrorCode when !ok
    wxString message;     // detail for the log (the spooler's or engine's reason)
    int jobId = 0;        // the spooler's job id when ok
};

// Receives the end of every print, on the GUI thread.
class PrintListener {
public:
    virtual ~PrintListener() = default;
    virtual void OnPrintFinished(const PrintOutcome& outcome) = 0;
};

// What the printing drivers ask of the browser control. Operations run in call order: a print
// requested after a DOM edit prints the edited document.
class Browser {
public:
    virtual ~Browser() = default;

    // Starts loading a plain path, a relative path or a URI; returns at once.
    virtual void LoadUri(const wxString& uri) = 0;
    // The same for a document loaded to be printed: the browser may lay it out for print.
    virtual void LoadUriForPrint(const wxString& uri) { LoadUri(uri); }
    virtual void StopLoading() = 0;
    // Ends the engine process of the page (one that no longer answers: a script that never
    // returns, a print that never ends); the next load starts a new one.
    virtual void EndEngineProcess() {}

    // Replaces the text of the document's TITLE element (the first one met in a depth-first walk
    // of each sibling list; an empty TITLE is left alone) with the given name.
    virtual void ReplaceTitleWithFileName(const wxString& fileName) = 0;

    // Documents that are files in one of these folders (hot folders, resolved paths) load local
    // files only from their folder and below and nothing from loopback or link-local addresses;
    // a load outside that fails as a sub-resource that cannot be had. An empty list lifts the
    // rule. False when the rule cannot be kept here (its filter is not installed).
    virtual bool SetHotFolderFilter(const std::vector<wxString>& folders) = 0;
};

// Prints the document the browser shows, without a dialog. The drivers talk to it beside the
// browser; the print pipeline implements it.
class PagePrinter {
public:
    virtual ~PagePrinter() = default;

    // Keeps the page settings for the following prints (orientation from width > height).
    virtual void SetPageSettings(const PageSettings& settings) = 0;
    // Prints the current document: render, draw headers and footers, hand the PDF to the spooler
    // with the job ticket taken at this call. Does nothing before any SetPageSettings. The
    // outcome reaches every print listener later, or at once on an immediate failure.
    virtual void PrintPage(bool silent) = 0;
    // Stops the prints that have not reached the spooler yet; each reports a failure.
    virtual void CancelPrinting() = 0;

    // Every listener hears of every outcome, in the order they were added. A listener removes
    // itself before it goes away.
    virtual void AddPrintListener(PrintListener* listener) = 0;
    virtual void RemovePrintListener(PrintListener* listener) = 0;
};
