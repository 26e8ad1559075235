#pragma once
#include <memory>
#include <vector>

#include <wx/string.h>

#include "printing/ParallelPrinting.h"

class wxWindow;
class wxWebControl;
class wxWebEvent;
struct PrintSetup;

// The hidden browser controls of a run that prints several documents at once, one per lane,
// made when the lanes first need them. Each control's events go to its lane of a ParallelPrinting
// (location, title, DOMContentLoaded, the end of each load); its questions are answered as the
// run's own control would answer them, without asking anybody: downloads are refused, and a
// page's own print request is left alone (the document prints anyway).
class LaneViews {
public:
    LaneViews(wxWindow* parent, const PrintSetup& setup);
    ~LaneViews();
    LaneViews(const LaneViews&) = delete;
    LaneViews& operator=(const LaneViews&) = delete;

    // The events of the controls go to these lanes (set before the first Make).
    void SetLanes(ParallelPrinting* lanes) { lanes_ = lanes; }
    // Makes the control of lane `lane` (0, 1, ... in turn).
    LaneView Make(int lane);
    size_t Count() const { return views_.size(); }

private:
    struct View;

    wxWindow* parent_;
    const PrintSetup& setup_;
    ParallelPrinting* lanes_ = nullptr;
    std::vector<std::unique_ptr<View>> views_;
};
