/*
 * Prints several documents side by side while keeping their jobs in start order. Start queues an
 * entry and loads it in a lane, and browser events reach that lane's driver through InLane. A
 * rendered document parks its submit step with WhenTurn, and Advance walks the queue from the
 * front and runs the steps whose turn has come. TakeDone removes the finished head; a failure sets
 * held_, which stops further submits until Resume. LastErrorCode is shared with the owner, so it
 * is saved and put back around the drivers' work unless a lane ends the run.
 */
#include "printing/ParallelPrinting.h"

#include <algorithm>

#include "core/ErrorCodes.h"
#include "core/LaunchState.h"
#include "core/RunPolicy.h"
#include "printing/PrintJobDriver.h"
#include "printing/PrintPipeline.h"

// The run's policy, except that a lane reports no failure itself and waits for nothing after its
// print: the owner reports each document in its turn and waits for the spooler.
class ParallelPrinting::LanePolicy final : public RunPolicy {
public:
    explicit LanePolicy(const RunPolicy& run) : run_(run) {}
    RunKind Kind() const override { return run_.Kind(); }
    JobFailureReport OnJobFailure() const override { return JobFailureReport::LeaveToList; }
    PreparationFailure OnPreparationFailure() const override { return run_.OnPreparationFailure(); }
    PrinterInfoFailure OnPrinterInfoMissing() const override { return run_.OnPrinterInfoMissing(); }
    bool BoundsSpoolerWait() const override { return false; }
    PrintWait WaitAfterPrint() const override { return PrintWait::OwnTicks; }
    bool ReportsOnStandardStreams() const override { return run_.ReportsOnStandardStreams(); }
    bool ShowsListProgress() const override { return run_.ShowsListProgress(); }
    bool AsksAfterFailedEntry() const override { return run_.AsksAfterFailedEntry(); }
    bool RefusesDownloads() const override { return run_.RefusesDownloads(); }

private:
    // Held by reference: the main driver's policy must outlive the lanes.
    const RunPolicy& run_;
};

// Keeps LastErrorCode the owner's while a lane's driver hears a print outcome outside any call of
// ours (a render that failed, a job submitted in its turn), and tells the owner afterwards.
struct ParallelPrinting::OutcomeGuard final : PrintListener {
    OutcomeGuard(ParallelPrinting& owner, Lane& lane, bool pre) : owner(owner), lane(lane), pre(pre) {}
    void OnPrintFinished(const PrintOutcome&) override { owner.OnLaneOutcome(lane, pre); }
    ParallelPrinting& owner;
    Lane& lane;
    bool pre;
};

struct ParallelPrinting::Lane {
    LaneView view;
    LaunchState launch;  // its own document name
    std::unique_ptr<PrintPipeline> pipeline;
    std::unique_ptr<PrintJobDriver> driver;  // goes before the pipeline it listens to
    std::unique_ptr<OutcomeGuard> before, after;
    // Set by Start and cleared by TakeDone or CancelAll, so a lane whose document is finished
    // stays taken until its outcome has been read.
    bool busy = false;
    bool ready = true;
    // Started while the view was not ready: loaded once it is.
    int deferredEntry = 0;
    wxString deferredDocument;
    bool deferredPrepareEach = false;

    ~Lane()
    {
        // Members are destroyed in reverse order, which would end the two guards while the
        // pipeline still holds pointers to them. Driver and pipeline therefore go first, by hand.
        driver.reset();
        pipeline.reset();
    }
};

ParallelPrinting::ParallelPrinting(PrintJobDriver& main, HeaderFooterStamper& stamper, int lanes,
                                   MakeView makeView)
    : main_(main), stamper_(stamper), maxLanes_(std::max(1, lanes)), makeView_(std::move(makeView)),
      policy_(std::make_unique<LanePolicy>(main.Policy()))
{
}

ParallelPrinting::~ParallelPrinting()
{
    // The entries may hold submit steps that came from the lanes' pipelines, so they are dropped
    // while those pipelines still exist.
    entries_.clear();
    lanes_.clear();
}

ParallelPrinting::Lane* ParallelPrinting::LaneAt(int lane)
{
    // An unknown lane number gives null, and the event methods then ignore the event.
    return lane >= 0 && size_t(lane) < lanes_.size() ? lanes_[size_t(lane)].get() : nullptr;
}

// At most one entry matches, because a lane is not reused before its entry leaves the queue.
// Entries from AddFailed have lane -1 and match no real lane.
ParallelPrinting::Entry* ParallelPrinting::EntryOf(int lane)
{
    for (Entry& e : entries_)
        if (e.lane == lane)
            return &e;
    return nullptr;
}

bool ParallelPrinting::Finished(const Entry& entry) const
{
    if (entry.lane < 0)
        return true;
    // The job number is still 0 while the view is not ready and while LoadForPrint is running; the
    // driver has nothing to be asked about then.
    if (!entry.job)
        return false;
    const PrintJobDriver::JobState state = lanes_[size_t(entry.lane)]->driver->Job(entry.job).state;
    return state == PrintJobDriver::JobState::Spooled || state == PrintJobDriver::JobState::Failed;
}

// Every event and command that may change LastErrorCode in a lane's driver goes through here. On a
// closing driver the code is deliberately not put back, since it becomes the status of the run.
void ParallelPrinting::InLane(Lane& lane, const std::function<void(PrintJobDriver&)>& call)
{
    const int saved = LastErrorCode;
    call(*lane.driver);
    if (lane.driver->Closing()) {
        // The lane ended the run (a printer that cannot be prepared): its code is the status.
        main_.CloseFrame();
        return;
    }
    LastErrorCode = saved;
}

bool ParallelPrinting::HasRoom()
{
    if (main_.Closing())
        return false;
    for (const auto& lane : lanes_)
        if (!lane->busy)
            return true;
    return int(lanes_.size()) < maxLanes_;
}

size_t ParallelPrinting::Room() const
{
    if (main_.Closing())
        return 0;
    // Lanes not made yet count as free: with a limit of 4, two made and one of them idle, the
    // result is 2 + 1 = 3.
    size_t free = size_t(maxLanes_) - lanes_.size();
    for (const auto& lane : lanes_)
        if (!lane->busy)
            ++free;
    return free;
}

int ParallelPrinting::Start(const wxString& document, bool prepareEach)
{
    if (main_.Closing())
        return 0;
    // An idle lane is reused before a new view is made. Lanes are not removed before destruction,
    // so a lane's number stays its index in lanes_.
    int index = -1;
    for (size_t i = 0; i < lanes_.size() && index < 0; ++i)
        if (!lanes_[i]->busy)
            index = int(i);
    if (index < 0) {
        if (int(lanes_.size()) >= maxLanes_)
            return 0;
        // A view of its own, made when first needed.
        const int number = int(lanes_.size());
        LaneView view = makeView_ ? makeView_(number) : LaneView();
        // Nothing has been stored at this point, so a later Start can ask for the same lane number
        // again.
        if (!view.browser || !view.renderer)
            return 0;
        auto lane = std::make_unique<Lane>();
        lane->view = view;
        lane->ready = view.ready;
        // A copy, so that each lane can change the document name without touching the main record.
        // The driver gets a reference to it, which stays valid when lanes_ grows because each Lane
        // has its own allocation.
        lane->launch = main_.Launch();
        lane->pipeline = std::make_unique<PrintPipeline>(main_.Setup(), *view.renderer, stamper_, main_.TheSpooler());
        lane->pipeline->SetSubmitTurns(this, number);
        lane->before = std::make_unique<OutcomeGuard>(*this, *lane, true);
        lane->after = std::make_unique<OutcomeGuard>(*this, *lane, false);
        // The order matters: this guard is added before the driver exists and the other one after,
        // so that together they enclose the driver's own handling of an outcome. The first saves
        // LastErrorCode, the second puts it back.
        lane->pipeline->AddPrintListener(lane->before.get());
        PrintJobDriver& main = main_;
        lane->driver = std::make_unique<PrintJobDriver>(main_.Setup(), lane->launch, *policy_, *view.browser,
                                                        *lane->pipeline, main_.UI(), main_.TheSpooler(),
                                                        [&main] { return main.Now(); });
        lane->pipeline->AddPrintListener(lane->after.get());
        lanes_.push_back(std::move(lane));
        index = number;
    }
    Lane& lane = *lanes_[size_t(index)];
    lane.busy = true;
    lane.launch.CurrentDocumentName = document;

    Entry entry;
    entry.number = ++nextEntry_;
    entry.lane = index;
    entry.document = document;
    // The entry is queued before the load begins, so that WhenTurn can find it even if the submit
    // step arrives during the load.
    entries_.push_back(entry);
    const int number = entry.number;

    if (lane.ready) {
        LoadInLane(lane, number, document, prepareEach);
    } else {
        lane.deferredEntry = number;
        lane.deferredDocument = document;
        lane.deferredPrepareEach = prepareEach;
    }
    return number;
}

void ParallelPrinting::LoadInLane(Lane& lane, int entry, const wxString& document, bool prepareEach)
{
    int job = 0;
    InLane(lane, [&](PrintJobDriver& d) {
        d.PlanPreparation(prepareEach);
        job = d.LoadForPrint(document);
    });
    // The entry is searched again by number because the queue may have changed during the load. If
    // it is gone, the job number is dropped.
    for (Entry& e : entries_)
        if (e.number == entry)
            e.job = job;
    Advance();
}

void ParallelPrinting::OnViewReady(int lane)
{
    Lane* l = LaneAt(lane);
    if (!l || l->ready)
        return;
    l->ready = true;
    // Nothing is deferred if no document was started on the lane or if CancelAll came in between;
    // the view is then just marked ready.
    if (l->deferredEntry && !main_.Closing()) {
        const int entry = l->deferredEntry;
        l->deferredEntry = 0;
        LoadInLane(*l, entry, l->deferredDocument, l->deferredPrepareEach);
    }
}

// The entry keeps lane -1 and so counts as finished at once, but it still waits in the queue
// behind the documents started earlier. It occupies no lane.
int ParallelPrinting::AddFailed(const wxString& document, int code)
{
    Entry entry;
    entry.number = ++nextEntry_;
    entry.document = document;
    entry.failedCode = code;
    entries_.push_back(entry);
    Advance();
    return entry.number;
}

bool ParallelPrinting::TakeDone(Done& done)
{
    if (held_ || entries_.empty())
        return false;
    const Entry& head = entries_.front();
    if (!Finished(head))
        return false;
    if (head.lane < 0) {
        done = Done();
        done.entry = head.number;
        done.document = done.name = head.document;
        done.errorCode = head.failedCode;
        done.notLoadable = true;
        entries_.pop_front();
        // A document that could not be loaded holds the later ones just as a failed print does.
        held_ = true;
        return true;
    }
    Lane& lane = *lanes_[size_t(head.lane)];
    // The outcome and the name are copied before the lane is released, as the next Start
    // overwrites the name. `head` is a reference into the queue and is not used after pop_front.
    const PrintJobDriver::JobInfo info = lane.driver->Job(head.job);
    done = Done();
    done.entry = head.number;
    done.document = head.document;
    done.spooled = info.state == PrintJobDriver::JobState::Spooled;
    done.errorCode = info.errorCode;
    done.logged = info.logged;
    done.detail = info.detail;
    done.name = lane.launch.CurrentDocumentName;
    lane.busy = false;
    entries_.pop_front();
    // A spooled document lets the next ones continue at once; any other outcome waits for Resume.
    held_ = !done.spooled;
    return true;
}

void ParallelPrinting::Resume()
{
    // Without a held failure this does nothing, so the owner may call it after every document
    // taken.
    if (!held_)
        return;
    held_ = false;
    Advance();
}

std::vector<wxString> ParallelPrinting::Documents() const
{
    std::vector<wxString> out;
    for (const Entry& e : entries_)
        out.push_back(e.document);
    return out;
}

void ParallelPrinting::Advance()
{
    // A submit step can end in an outcome that calls Advance again. The inner call returns here,
    // and the outer loop sees the new state on its next turn.
    if (advancing_)
        return;
    advancing_ = true;
    // Submits in turn: each ready document once every earlier one reached the spooler. A failed
    // one stops the walk until the owner has dealt with it.
    for (size_t i = 0; i < entries_.size() && !main_.Closing();) {
        Entry& e = entries_[i];
        if (Finished(e)) {
            // With A spooled, B rendered and C still loading, the walk passes A, submits B, and
            // stops at B until its job is spooled. A failed entry stops it even before TakeDone
            // has read it.
            if (held_ || e.lane < 0 ||
                lanes_[size_t(e.lane)]->driver->Job(e.job).state != PrintJobDriver::JobState::Spooled)
                break;
            ++i;
            continue;
        }
        if (!e.submit || held_)
            break;
        // The step is moved out before it runs: it cannot be submitted twice, and it survives if
        // the call empties the queue. `e` may be invalid afterwards, so the loop looks it up again
        // by index.
        std::function<void()> submit = std::move(e.submit);
        e.submit = nullptr;
        InLane(*lanes_[size_t(e.lane)], [&](PrintJobDriver&) { submit(); });
    }
    // Cleared before onProgress, so that an owner who calls TakeDone and Resume from there can
    // start a new walk.
    advancing_ = false;
    // Only when the owner has something to take: a tick for nothing would only come back here.
    if (onProgress && !main_.Closing() && !held_ && !entries_.empty() && Finished(entries_.front()))
        onProgress();
}

void ParallelPrinting::OnLaneOutcome(Lane& lane, bool pre)
{
    if (pre) {
        // A stack, not a single value, because an outcome can arrive while another one is still
        // being handled.
        outcomeSaved_.push_back(LastErrorCode);
        return;
    }
    const int saved = outcomeSaved_.empty() ? LastErrorCode : outcomeSaved_.back();
    if (!outcomeSaved_.empty())
        outcomeSaved_.pop_back();
    // As in InLane, a lane that ends the run leaves its own code in place.
    if (lane.driver->Closing()) {
        main_.CloseFrame();
        return;
    }
    LastErrorCode = saved;
    Advance();
}

void ParallelPrinting::WhenTurn(int lane, std::function<void()> submit)
{
    Entry* e = EntryOf(lane);
    if (!e) {
        submit();  // nothing of ours waits before it
        return;
    }
    // If every earlier document is already spooled and no failure is held, Advance runs the step
    // before this call returns.
    e->submit = std::move(submit);
    Advance();
}

void ParallelPrinting::Withdraw(int lane)
{
    // Only the submit step is dropped. The entry keeps its place, and later documents still wait
    // for it.
    if (Entry* e = EntryOf(lane))
        e->submit = nullptr;
}

void ParallelPrinting::CheckTimeouts()
{
    // A document rendered and waiting for its turn waits for the ones before it, each bounded
    // itself: its own bound does not run meanwhile.
    for (size_t i = 0; i < lanes_.size() && !main_.Closing(); ++i) {
        const Entry* e = EntryOf(int(i));
        // A timeout can lead to onProgress and from there to Start, which may add a lane; the loop
        // goes by index so that it survives lanes_ growing.
        if (lanes_[i]->busy && !(e && e->submit))
            InLane(*lanes_[i], [](PrintJobDriver& d) { d.CheckJobTimeout(); });
    }
    Advance();
}

void ParallelPrinting::CancelAll()
{
    for (const auto& lane : lanes_)
        if (lane->busy)
            InLane(*lane, [](PrintJobDriver& d) { d.CancelJob(); });
    // This also discards waiting submit steps and failed entries not yet taken. The lanes
    // themselves stay for later documents.
    entries_.clear();
    held_ = false;
    for (const auto& lane : lanes_) {
        lane->busy = false;
        lane->deferredEntry = 0;
    }
}

void ParallelPrinting::RestorePrinters()
{
    // A driver that has already restored its printer, as after a document started with
    // prepareEach, is passed over.
    for (const auto& lane : lanes_)
        if (lane->driver->PrinterPrepared())
            lane->driver->RestorePrinterNow();
}

void ParallelPrinting::SetHotFolderFilter(const std::vector<wxString>& folders)
{
    // Reaches the views that exist at this moment; Start hands no folders to a view it makes
    // later.
    for (const auto& lane : lanes_)
        lane->view.browser->SetHotFolderFilter(folders);
}

// --- Browser events -----------------------------------------------------------------------------

void ParallelPrinting::OnLocationChange(int lane, const wxString& location)
{
    if (Lane* l = LaneAt(lane))
        InLane(*l, [&](PrintJobDriver& d) { d.OnLocationChange(location); });
}

void ParallelPrinting::OnTitleChange(int lane, const wxString& title)
{
    if (Lane* l = LaneAt(lane))
        InLane(*l, [&](PrintJobDriver& d) { d.OnTitleChange(title); });
}

void ParallelPrinting::OnDocumentLoaded(int lane)
{
    if (Lane* l = LaneAt(lane))
        InLane(*l, [](PrintJobDriver& d) { d.OnDocumentLoaded(); });
    // The event may have finished or failed the job, and InLane itself does not move the queue on.
    Advance();
}

void ParallelPrinting::OnLoadEnded(int lane, bool failed, int failureCode)
{
    Lane* l = LaneAt(lane);
    if (!l || main_.Closing())
        return;
    InLane(*l, [&](PrintJobDriver& d) {
        if (failed)
            d.OnLoadFailed(failureCode);
        else
            d.OnLoadFinished();
    });
    // Needed after a failed load too: if that document is the oldest, this is where the owner
    // hears of it.
    Advance();
}
