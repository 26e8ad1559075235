/*
 * Works through a file list as a timer-driven state machine. StartFileListPrinting decodes the
 * list, queues its entries in the driver's PendingListFiles and runs the first tick itself; later
 * ticks come from the timer. Without lanes, a tick first settles the previous entry, whose failure
 * arrives in the global LastErrorCode, and then loads the next one. With lanes, a tick collects
 * outcomes, fills free lanes and collects again. FinishList restores the printers and closes the
 * frame, and finished_ makes any later tick return at once.
 */
#include "printing/FileListPrinter.h"

#include <wx/translation.h>

#include <string>
#include <utility>

#include "config/PrintSetup.h"
#include "core/ErrorCodes.h"
#include "core/ErrorLog.h"
#include "core/FileNameBytes.h"
#include "core/FileNames.h"
#include "core/LaunchState.h"
#include "core/RunPolicy.h"
#include "core/TextFile.h"
#include "core/UserInterface.h"
#include "printing/ParallelPrinting.h"
#include "printing/PrintJobDriver.h"

namespace {

// Line breaks are absent here because ParseList has already split on them. Blanks outside ASCII,
// such as a no-break space, stay part of the name.
bool IsTrailingBlank(wxChar c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

wxString FailureQuestion(const wxString& document)
{
    return document + "\n" + wxTRANSLATE("could not be printed.") + "\n" +
           wxTRANSLATE("Do you want to continue printing the other files in the File list?");
}

}  // namespace

FileListPrinter::FileListPrinter(PrintJobDriver& driver) : driver_(driver) {}

// "a.pdf \r\n\r\nb.pdf" yields "a.pdf" and "b.pdf": the blank before the first break is cut, the
// second line is empty and adds nothing, and the last line needs no break.
void FileListPrinter::ParseList(const wxString& text, std::deque<wxString>& entries)
{
    const wxChar* const data = text.wx_str();
    const size_t n = text.length();
    size_t start = 0;
    auto take = [&](size_t end) {
        size_t last = end;
        // The bound at start keeps a line of blanks from running back into the line before; such a
        // line shrinks to nothing and is skipped.
        while (last > start && IsTrailingBlank(data[last - 1]))
            --last;
        if (last > start)
            entries.emplace_back(data + start, last - start);
    };
    for (size_t i = 0; i < n; ++i) {
        const wxChar c = data[i];
        if (c != '\n' && c != '\r')
            continue;
        take(i);
        if (c == '\r' && i + 1 < n && data[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // Picks up a last line that has no line break after it.
    if (start < n)
        take(n);
}

bool FileListPrinter::ReadListFile(const wxString& path, std::deque<wxString>& entries)
{
    std::string bytes;
    if (!ReadFileBytes(path, bytes))
        return false;
    wxString text;
    if (!DecodeText(bytes, text)) {
        // Without a byte-order mark of UTF-16 or UTF-32 the lines are file names as the file
        // system gives them, which need not be UTF-8.
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
        // FF FE also begins a little-endian UTF-32 mark, and 00 00 begins the big-endian one. Such
        // text, once decoding has failed, must not be read as file name bytes, since its zero
        // bytes would end up inside the names.
        const bool wide = bytes.size() >= 2 && ((p[0] == 0xFF && p[1] == 0xFE) || (p[0] == 0xFE && p[1] == 0xFF) ||
                                                (p[0] == 0 && p[1] == 0));
        if (wide)
            return false;
        // The UTF-8 mark is cut off so that it does not become part of the first file name. On a
        // file shorter than three bytes the comparison is simply unequal.
        const size_t bom = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
        text = FileNameFromBytes(bytes.data() + bom, bytes.size() - bom);
    }
    // Swapping with an empty string gives the buffer back before parsing, which clear() need not
    // do, so raw bytes, text and entries are not all held at once.
    std::string().swap(bytes);
    ParseList(text, entries);
    return true;
}

bool FileListPrinter::StartFileListPrinting()
{
    LaunchState& launch = driver_.Launch();
    UserInterface& ui = driver_.UI();
    const wxString head = wxTRANSLATE("The file printing list:") + wxString("\n") + launch.FileArgument;

    if (!RegularFileExists(launch.FileArgument)) {
        ui.ShowMessage(head + "\n" + wxTRANSLATE("Does not exist!"), wxTRANSLATE("Message"));
        return false;
    }
    std::deque<wxString> entries;
    if (!ReadListFile(launch.FileArgument, entries)) {
        ui.ShowMessage(head + "\n" + wxTRANSLATE("could not be opened!"), wxTRANSLATE("Message"));
        return false;
    }
    if (entries.empty()) {
        ui.ShowMessage(head + "\n" + wxTRANSLATE("is empty!"), wxTRANSLATE("Message"));
        return false;
    }
    // Taken before the move below, after which entries no longer holds the list.
    const size_t count = entries.size();
    if (driver_.PendingListFiles.empty())
        driver_.PendingListFiles = std::move(entries);
    else
        for (wxString& e : entries)
            driver_.PendingListFiles.push_back(std::move(e));

    finished_ = false;
    if (driver_.Policy().ShowsListProgress()) {
        driver_.ProgressStep = 1;
        ui.OpenProgress(int(count), wxTRANSLATE("Printing File List"));
    }
    // Running the first tick directly starts printing without waiting for a timer interval. That
    // tick may already end the list, so the timer is started afterwards and only if the list is
    // still going.
    OnFileListTimer();
    if (!finished_ && !driver_.Closing())
        ui.StartTimer(FileListTimerId);
    return true;
}

// CurrentDocumentName must already hold the failed entry, because the question names it. The timer
// restarts only on yes; on no, the callers go to FinishList, which stops it anyway.
bool FileListPrinter::AskToContinue(const wxString& caption)
{
    UserInterface& ui = driver_.UI();
    // A tick arriving while the question is open would re-enter the list and deal with the same
    // failure again.
    ui.StopTimer(FileListTimerId);
    const bool yes = ui.AskYesNo(FailureQuestion(driver_.Launch().CurrentDocumentName), caption);
    if (yes)
        ui.StartTimer(FileListTimerId);
    return yes;
}

void FileListPrinter::OnFileListTimer()
{
    if (finished_ || driver_.Closing())
        return;
    if (lanes_) {
        OnParallelTick();
        return;
    }
    PrintSetup& setup = driver_.Setup();
    LaunchState& launch = driver_.Launch();
    UserInterface& ui = driver_.UI();
    const RunPolicy& policy = driver_.Policy();

    // Tested before failures and the queue, so a cancelled run neither asks about a failed entry
    // nor loads another.
    if (ui.CancelRequested()) {
        FinishList();
        return;
    }
    // An entry that neither loads nor reaches the spooler within JobTimeout fails like a load.
    driver_.CheckJobTimeout();
    if (driver_.Closing())
        return;

    // The previous entry failed (load failure, error page, print failure, time-out).
    if (LastErrorCode != 0) {
        // LastErrorCode stays set while the question is open. On no it survives FinishList as the
        // run's result; on yes it is reset below, since the next tick would otherwise log the same
        // failure again.
        const int code = LastErrorCode;
        ErrorLog::Append(PrintJobDriver::FailureLine(code, launch.CurrentDocumentName, driver_.LastFailureDetail()),
                         code);
        if (policy.AsksAfterFailedEntry() && !AskToContinue(ErrorText(code))) {
            FinishList();
            return;
        }
        LastErrorCode = 0;
    }

    // The previous entry must have reached the spooler (or failed) and the spooler taken it.
    if (!driver_.IsPrinterIdle(true))
        return;

    // Looked at only after the printer was found idle, so the list does not end while its last
    // entry is still on its way to the spooler.
    if (driver_.PendingListFiles.empty()) {
        FinishList();
        return;
    }
    // Set before loading, because a failure is noticed on a later tick and is then logged under
    // this name.
    launch.CurrentDocumentName = std::move(driver_.PendingListFiles.front());
    driver_.PendingListFiles.pop_front();
    const wxString entry = launch.CurrentDocumentName;

    if (IsLoadableName(entry)) {
        // Without ConfigureEachJob one preparation serves the whole list; it is restored when the
        // list finishes.
        driver_.PlanPreparation(setup.ConfigureEachJob);
        driver_.LoadForPrint(entry);
    } else {
        // Nothing was loaded, so the failure is dealt with here and LastErrorCode stays 0 when the
        // list goes on. It is set just before FinishList if the user declines.
        ErrorLog::Append(ErrorText(ErrFileNotFound) + ": " + entry, ErrFileNotFound);
        if (!policy.ShowsListProgress())
            return;
        if (policy.AsksAfterFailedEntry() && !AskToContinue(ErrorText(ErrFileNotFound))) {
            LastErrorCode = ErrFileNotFound;
            FinishList();
            return;
        }
    }
    if (driver_.Closing())
        return;
    if (policy.ShowsListProgress()) {
        ProgressInfo info;
        info.documents.push_back(entry);
        info.entry = driver_.ProgressStep;
        // The total stays steady as the queue shrinks. With five entries, the first tick has step
        // 1 and 4 pending, giving 1 of 5; the second has step 2 and 3 pending, giving 2 of 5.
        info.entries = driver_.ProgressStep + int(driver_.PendingListFiles.size());
        ui.SetProgressInfo(info);
        ui.AdvanceProgress(driver_.ProgressStep);
        ++driver_.ProgressStep;
    }
}

// A false result tells OnParallelTick to stop at once: the list was finished, abandoned, or the
// frame is closing. Spooled entries need no handling; a failed one is logged where necessary, may
// prompt a question, and is followed by Resume if the list goes on.
bool FileListPrinter::TakeParallelOutcomes()
{
    LaunchState& launch = driver_.Launch();
    const RunPolicy& policy = driver_.Policy();
    ParallelPrinting::Done done;
    while (!driver_.Closing() && lanes_->TakeDone(done)) {
        if (done.spooled)
            continue;
        // AskToContinue takes the name for its question from here, and with several lanes the last
        // name stored may belong to another entry.
        launch.CurrentDocumentName = done.name;
        const int code = done.errorCode;
        if (done.notLoadable) {
            ErrorLog::Append(ErrorText(code) + ": " + done.name, code);
            if (policy.AsksAfterFailedEntry() && !AskToContinue(ErrorText(code))) {
                LastErrorCode = code;
                FinishList();
                return false;
            }
        } else if (code == ErrCannotOpenPrinter && done.logged) {
            // The printer cannot be prepared: the lane's driver said so and the list is abandoned.
            LastErrorCode = code;
            // FinishList is not called here. With the queue empty, a later tick reaches it through
            // the end test in OnParallelTick, once no lane is in flight and the printer is idle.
            driver_.PendingListFiles.clear();
            lanes_->CancelAll();
            ShowDocuments();
            return false;
        } else if (code != 0 && policy.EndsRunOnFailure()) {
            // The first failure ends the run; nothing after it reaches the spooler.
            const bool printFailure = code == ErrJobRefused || code == ErrPdfWrite || code == ErrTimedOut ||
                                      code == ErrPrintFailed;
            // The four print failure codes are logged under done.document, other codes under
            // done.name. An outcome already logged is not logged twice.
            if (!done.logged)
                ErrorLog::Append(
                    PrintJobDriver::FailureLine(code, printFailure ? done.document : done.name, done.detail), code);
            LastErrorCode = code;
            lanes_->CancelAll();
            driver_.CloseFrame();
            return false;
        } else if (code != 0) {
            ErrorLog::Append(PrintJobDriver::FailureLine(code, done.name, done.detail), code);
            if (policy.AsksAfterFailedEntry() && !AskToContinue(ErrorText(code))) {
                LastErrorCode = code;
                FinishList();
                return false;
            }
        }
        if (driver_.Closing())
            return false;
        lanes_->Resume();
    }
    return !driver_.Closing();
}

void FileListPrinter::ShowDocuments()
{
    if (!driver_.Policy().ShowsListProgress())
        return;
    // Every document printed at once, and the number of the entry started last.
    ProgressInfo info;
    info.documents = lanes_->Documents();
    // ProgressStep already points at the next entry. With ten entries and three started it is 4
    // and 7 are pending, so this shows entry 3 of 10.
    info.entry = driver_.ProgressStep - 1;
    info.entries = info.entry + int(driver_.PendingListFiles.size());
    driver_.UI().SetProgressInfo(info);
}

void FileListPrinter::OnParallelTick()
{
    PrintSetup& setup = driver_.Setup();
    UserInterface& ui = driver_.UI();
    const RunPolicy& policy = driver_.Policy();

    if (ui.CancelRequested()) {
        FinishList();
        return;
    }
    // Timeouts are checked before outcomes are collected, so a job that has just timed out can be
    // dealt with in this tick.
    lanes_->CheckTimeouts();
    if (!TakeParallelOutcomes())
        return;

    // Every free lane takes the next entry; one that cannot be loaded keeps its place in the order.
    bool started = false;
    while (!driver_.PendingListFiles.empty() && lanes_->HasRoom() && !driver_.Closing()) {
        const wxString entry = std::move(driver_.PendingListFiles.front());
        driver_.PendingListFiles.pop_front();
        if (IsLoadableName(entry)) {
            if (!lanes_->Start(entry, setup.ConfigureEachJob)) {
                // Put back at the front, not the end, so the list order holds when a later tick
                // tries again.
                driver_.PendingListFiles.push_front(entry);  // no view to be had now
                break;
            }
        } else {
            lanes_->AddFailed(entry, ErrFileNotFound);
        }
        // Set for entries that cannot be loaded as well, so the second collection below can report
        // them in this tick rather than the next.
        started = true;
        if (policy.ShowsListProgress() && !driver_.Closing()) {
            ui.AdvanceProgress(driver_.ProgressStep);
            ++driver_.ProgressStep;
        }
    }
    if (started && !TakeParallelOutcomes())
        return;
    ShowDocuments();
    // The list is over once every entry reached the spooler (or failed) and the spooler took them.
    if (driver_.PendingListFiles.empty() && lanes_->InFlight() == 0 && driver_.IsPrinterIdle(false))
        FinishList();
}

// Printers are restored and the queue emptied before the frame closes. On a cancel request, the
// lanes are cancelled before their printers are restored.
void FileListPrinter::FinishList()
{
    UserInterface& ui = driver_.UI();
    finished_ = true;
    if (lanes_) {
        if (ui.CancelRequested())
            lanes_->CancelAll();
        lanes_->RestorePrinters();
    }
    if (ui.CancelRequested())
        driver_.CancelJob();
    if (driver_.Policy().ShowsListProgress())
        ui.CloseProgress();
    driver_.RestorePrinterNow();
    ui.StopTimer(FileListTimerId);
    driver_.PendingListFiles.clear();
    driver_.CloseFrame();
}
