#pragma once
// Helpers for driving the main frame in GUI tests: a nested event loop that runs until a
// condition holds, and a modal-dialog hook that answers every dialog the frame shows.
#include <functional>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>

// Runs the event loop until cond() holds or timeoutMs passed; returns cond().
inline bool PumpUntil(const std::function<bool()>& cond, long timeoutMs = 15000)
{
    if (cond())
        return true;
    wxGUIEventLoop loop;
    wxStopWatch watch;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (cond() || watch.Time() > timeoutMs)
            loop.Exit();
    });
    timer.Start(10);
    loop.Run();
    timer.Stop();
    return cond();
}

// Lets the event loop run for a while (for events that must not arrive).
inline void PumpFor(long ms)
{
    wxStopWatch watch;
    PumpUntil([&] { return watch.Time() >= ms; }, ms + 1000);
}

// Answers modal dialogs without showing them. Each answer gets the dialog and returns the
// result ShowModal gives back. Every dialog is recorded (title and, for message boxes, the text).
class DialogAnswers : public wxModalDialogHook {
public:
    struct Seen {
        std::string title;
        std::string message;
        long style = 0;
        wxDialog* dialog = nullptr;
    };
    using Answer = std::function<int(wxDialog*)>;

    DialogAnswers() { Register(); }
    ~DialogAnswers() override { Unregister(); }

    // Answers in order; when they run out, every further dialog is answered with wxID_CANCEL
    // (message boxes: wxID_NO for Yes/No, wxID_OK otherwise).
    void Then(Answer answer) { answers_.push_back(std::move(answer)); }
    void ThenReturn(int result)
    {
        Then([result](wxDialog*) { return result; });
    }

    std::vector<Seen> seen;

protected:
    int Enter(wxDialog* dialog) override
    {
        Seen s;
        s.title = dialog->GetTitle().utf8_string();
        s.dialog = dialog;
        if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog)) {
            s.message = box->GetMessage().utf8_string();
            s.style = box->GetMessageDialogStyle();
            s.title = box->GetCaption().utf8_string();
        }
        seen.push_back(s);
        if (next_ < answers_.size())
            return answers_[next_++](dialog);
        if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog))
            return (box->GetMessageDialogStyle() & wxYES_NO) ? wxID_NO : wxID_OK;
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}

private:
    std::vector<Answer> answers_;
    size_t next_ = 0;
};
