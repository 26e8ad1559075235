#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include <wx/string.h>

#include "core/Browser.h"
#include "printing/SubmitTurns.h"

class DocumentRenderer;
class HeaderFooterStamper;
class PrintJobDriver;

// A view of its own for one of the documents printed at once: what loads it and what renders it
// (both null when the view cannot be made).
struct LaneView {
    Browser* browser = nullptr;
    DocumentRenderer* renderer = nullptr;
    // False while the new view still loads its own first page: its first document is loaded
    // once OnViewReady says the view is ready.
    bool ready = true;
};

// Prints several documents of a list or hot folder at once, each in a view of its own (a lane),
// and hands their jobs to the spooler in the order they were started.
//
// Each lane has its own print-job driver and print pipeline, so every rule of one document holds
// per document: its load and print, its time bound (a document that hangs ends only its own
// view's engine process), its printer preparation. The lanes' drivers report nothing themselves:
// the owner takes each document's outcome with TakeDone, oldest first, and reports it as its run
// says. A rendered document waits for every earlier one before it is submitted, and a failed one
// holds the later ones until the owner has dealt with it (Resume), so that a failure that ends the
// run keeps everything after it from the spooler, as if the documents had been printed one after
// another.
//
//   ParallelPrinting lanes(driver, stamper, 4, makeView);
//   while (lanes.HasRoom() && more) lanes.Start(next, prepareEach);
//   ParallelPrinting::Done done;
//   while (lanes.TakeDone(done)) { report(done); lanes.Resume(); }
//
// Views are made when first needed, never more than the count given. The frame routes each
// lane's browser events to the On... methods with the lane's number (LaneView's order).
class ParallelPrinting final : public SubmitTurns {
public:
    using MakeView = std::function<LaneView(int lane)>;

    struct Done {
        int entry = 0;           // 1 for the first document started, then 2, 3, ...
        wxString document;       // as it was started
        bool spooled = false;    // the job reached the spooler
        int errorCode = 0;       // why not (0: cancelled)
        bool logged = false;     // its failure has its line in the error log already
        bool notLoadable = false;  // added with AddFailed: never loaded
        wxString detail;         // the spooler's own words about its failure, if any
        wxString name;           // the document's name as its view had it last (failures are
                                 // logged under it)
    };

    // main: the run's own driver, whose settings, launch record, policy, user interface, spooler
    // and clock the lanes share. lanes: how many documents at once (at least 1).
    ParallelPrinting(PrintJobDriver& main, HeaderFooterStamper& stamper, int lanes, MakeView makeView);
    ~ParallelPrinting() override;
    ParallelPrinting(const ParallelPrinting&) = delete;
    ParallelPrinting& operator=(const ParallelPrinting&) = delete;

    int Lanes() const { return maxLanes_; }
    // A document can start now: a lane is free or one more can be made.
    bool HasRoom();
    // How many documents can start now.
    size_t Room() const;
    // Starts a document on a free lane. prepareEach: the printer is prepared for it and restored
    // right after its print; otherwise each lane prepares once and keeps it until
    // RestorePrinters. Returns the document's entry number, 0 when no lane could take it.
    int Start(const wxString& document, bool prepareEach);
    // A document that cannot be loaded at all, in its place among the others: it comes out of
    // TakeDone as failed with `code` (notLoadable), after every document started before it.
    int AddFailed(const wxString& document, int code);
    // The oldest document started, once its job reached the spooler or failed. False while it is
    // still loading or printing, or while a failure taken before waits for Resume.
    bool TakeDone(Done& done);
    // The failure taken last has been dealt with: the documents after it go on.
    void Resume();
    // Documents started and not taken yet.
    size_t InFlight() const { return entries_.size(); }
    // The documents being loaded or printed, oldest first.
    std::vector<wxString> Documents() const;

    // Ends the jobs whose JobTimeout ran out (each fails with ErrTimedOut). Called at every tick.
    void CheckTimeouts();
    // Stops every load and print in flight; their documents come out as failed with code 0.
    void CancelAll();
    // Undoes every lane's printer preparation.
    void RestorePrinters();
    // Hands every lane's browser the folders its documents must keep to (see Browser).
    void SetHotFolderFilter(const std::vector<wxString>& folders);

    // The oldest document is done and TakeDone would give it: called after the event that did it,
    // so that the owner's tick need not wait for the timer.
    std::function<void()> onProgress;

    // --- Browser events of lane `lane`.
    void OnLocationChange(int lane, const wxString& location);
    void OnTitleChange(int lane, const wxString& title);
    void OnDocumentLoaded(int lane);
    // The end of a load: failed (with the control's failure code) or finished.
    void OnLoadEnded(int lane, bool failed, int failureCode);
    // A view made not ready is ready now (its own first page is over).
    void OnViewReady(int lane);

    // SubmitTurns, for the lanes' pipelines.
    void WhenTurn(int lane, std::function<void()> submit) override;
    void Withdraw(int lane) override;

private:
    struct Lane;
    struct OutcomeGuard;
    struct Entry {
        int number = 0;
        int lane = -1;          // -1: added failed, with failedCode
        int failedCode = 0;
        int job = 0;
        wxString document;
        std::function<void()> submit;  // rendered, waiting for its turn
    };

    Lane* LaneAt(int lane);
    Entry* EntryOf(int lane);
    // Loads the lane's document (its entry, number `entry`).
    void LoadInLane(Lane& lane, int entry, const wxString& document, bool prepareEach);
    bool Finished(const Entry& entry) const;
    // Runs what the lanes' drivers do without letting them report to the run: LastErrorCode is
    // the owner's, unless the lane ended the run.
    void InLane(Lane& lane, const std::function<void(PrintJobDriver&)>& call);
    // Submits in turn while the oldest document is ready, then tells the owner.
    void Advance();
    // Around every print outcome a lane's driver hears: before (pre) and after it.
    void OnLaneOutcome(Lane& lane, bool pre);

    PrintJobDriver& main_;
    HeaderFooterStamper& stamper_;
    const int maxLanes_;
    MakeView makeView_;
    class LanePolicy;
    std::unique_ptr<LanePolicy> policy_;
    std::vector<std::unique_ptr<Lane>> lanes_;
    std::deque<Entry> entries_;
    int nextEntry_ = 0;
    bool held_ = false;       // a failure was taken and waits for Resume
    bool advancing_ = false;
    std::vector<int> outcomeSaved_;
};
