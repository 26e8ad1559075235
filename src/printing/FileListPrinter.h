#pragma once
#include <deque>

#include <wx/string.h>

class PrintJobDriver;
class ParallelPrinting;

// Prints the entries of a file printing list (".lis") one after another through the print-job
// driver, waiting for the spooler between entries.
//
// The frame calls StartFileListPrinting() once at start-up of a FileList run (it returns false
// after showing its own message when the list is missing, unreadable or empty) and
// OnFileListTimer() on every tick of timer 1000 (FileListTimerId), which
// StartFileListPrinting starts itself. The list ends by closing the frame.
class FileListPrinter {
public:
    explicit FileListPrinter(PrintJobDriver& driver);

    bool StartFileListPrinting();
    void OnFileListTimer();

    bool Finished() const { return finished_; }

    // Prints several entries at once through these lanes (ParallelJobs above 1): an entry starts
    // as soon as a lane is free, and each entry's outcome is dealt with in list order, as one
    // tick would deal with it after the entry before. Null: one entry per tick.
    void SetParallel(ParallelPrinting* lanes) { lanes_ = lanes; }

    // Reads a list file: a byte-order mark selects UTF-8, UTF-16 or UTF-32, without one the file
    // must be valid UTF-8. False when it cannot be read or decoded.
    static bool ReadListFile(const wxString& path, std::deque<wxString>& entries);
    // Appends the entries of decoded list text: lines end in CR LF, LF or CR; trailing ASCII
    // white space is cut, leading white space kept; empty lines are skipped.
    static void ParseList(const wxString& text, std::deque<wxString>& entries);

private:
    void FinishList();
    void OnParallelTick();
    // Deals with the entries done, in list order; false when that ended the list.
    bool TakeParallelOutcomes();
    void ShowDocuments();
    // Asks whether to go on after a failed entry; the timer is stopped meanwhile.
    bool AskToContinue(const wxString& caption);

    PrintJobDriver& driver_;
    ParallelPrinting* lanes_ = nullptr;
    bool finished_ = false;
};
