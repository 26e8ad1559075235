#pragma once
#include <wx/string.h>

#include "core/Browser.h"

class UserInterface;
class Spooler;
class CompositeSpooler;

// Tells the window's user where each print went: status field 0 says "Sent to office as job 12"
// for a print queue, "Saved ~/pdf/report.pdf" for the built-in PDF printer, or why nothing was
// printed. It hears the accepted jobs from the spooler (when that is the program's composite
// spooler) and the end of every print from the page printer, whose listener it is made.
class PrintReport final : public PrintListener {
public:
    PrintReport(UserInterface& ui, Spooler& spooler);
    ~PrintReport() override;
    PrintReport(const PrintReport&) = delete;
    PrintReport& operator=(const PrintReport&) = delete;

    void OnPrintFinished(const PrintOutcome& outcome) override;

    // The status text for a job a print queue accepted, and for a written PDF file (the home
    // folder shortened to "~").
    static wxString SentText(const wxString& printer, int jobId);
    static wxString SavedText(const wxString& path);
    // The status text for a print that did not reach the spooler.
    static wxString FailedText(int errorCode);

private:
    UserInterface& ui_;
    CompositeSpooler* spooler_;
    wxString accepted_;  // the text for the job accepted last, until its print's outcome
};
