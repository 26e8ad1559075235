#pragma once
#include <wx/string.h>

#include "printing/ProgressText.h"

class wxWindow;
class wxFrame;
class wxGauge;
class wxButton;
class wxStaticText;

// The small window with a progress bar and a "&Cancel" button shown while an interactive print,
// a file printing list or a directory is in progress. The bar shows how far the work has come (or,
// pulsing, that work without an end goes on), the lines above and below it what is being done
// (SetText), and Cancel only sets a flag the callers read on their next timer tick.
//
// One window at a time; it belongs to its owner (the main frame) and has no close box, so it goes
// away only through Close or with its owner. GUI thread only.
class ProgressWindow {
public:
    explicit ProgressWindow(wxWindow* owner);
    ~ProgressWindow();
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    // Builds and shows a new window (closing one still open) with a bar from 0 to range, the range
    // taken as an unsigned 16-bit value. Clears CancelRequested and Closed.
    void Open(int range, const wxString& title);
    // Moves the bar to position (kept within the range). Does nothing once closed.
    void Advance(int position);
    // Destroys the window and sets Closed.
    void Close();
    // The bar moves to and fro, for work without an end in sight. Does nothing once closed.
    void Pulse();
    // The texts beside the bar (see ProgressText); Open clears them. Does nothing once closed.
    void SetText(const ProgressLines& lines);
    // The texts shown: the lines above the bar, then the line below it, each ending in "\n"
    // (empty lines left out); empty while no window is open.
    wxString Text() const;

    // Set when the user pressed Cancel; stays set until the next Open.
    bool CancelRequested() const { return cancelRequested_; }
    bool Closed() const { return closed_; }

    // For tests and callers that need to look at the window: nullptr while none is open.
    wxFrame* Window() const;
    wxButton* CancelButton() const { return button_; }
    int Range() const { return range_; }
    int Position() const { return position_; }

    // Window geometry.
    static constexpr int Width = 465, Height = 180;
    static constexpr int BarX = 97, BarY = 45, BarWidth = 270, BarHeight = 22;
    static constexpr int ButtonX = 199, ButtonY = 110, ButtonWidth = 66, ButtonHeight = 25;
    static constexpr int CancelButtonId = 1;
    static constexpr int TextX = 12, TextWidth = 425, LineHeight = 18, AboveY = 6, BelowY = 76;

private:
    class Frame;
    friend class Frame;
    void WindowGone();

    wxWindow* owner_;
    Frame* window_ = nullptr;
    wxGauge* gauge_ = nullptr;
    wxButton* button_ = nullptr;
    wxStaticText* above_[2] = {nullptr, nullptr};
    wxStaticText* below_ = nullptr;
    int range_ = 0;
    int position_ = 0;
    bool cancelRequested_ = false;
    bool closed_ = true;
};
