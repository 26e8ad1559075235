#pragma once
// Helpers for driving the main frame in GUI tests: a modal-dialog hook that answers every dialog
// the frame shows (the event loop pump is GuiTestSupport.h's).
#include <functional>
#include <string>
#include <vector>

#include "GuiTestSupport.h"

#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/evtloop.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>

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
        if (auto* file = dynamic_cast<wxFileDialogBase*>(dialog))
            s.title = file->GetMessage().utf8_string();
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

#include <deque>
#include <optional>

#include "frame/MyFrame.h"

// Answers the frame's file dialogs: each answer is a path (confirmed) or nullopt (cancelled);
// when they run out, the dialog is cancelled. Every request is recorded.
class FileAnswers {
public:
    explicit FileAnswers(MyFrame& frame) : frame_(frame)
    {
        frame_.SetFileChooser([this](wxWindow*, const MyFrame::FileDialogSpec& request, wxString& path) {
            seen.push_back(request);
            if (answers_.empty())
                return false;
            std::optional<std::string> answer = answers_.front();
            answers_.pop_front();
            if (!answer)
                return false;
            path = wxString::FromUTF8(*answer);
            return true;
        });
    }
    ~FileAnswers() { frame_.SetFileChooser({}); }

    void Then(std::optional<std::string> answer) { answers_.push_back(std::move(answer)); }

    std::vector<MyFrame::FileDialogSpec> seen;

private:
    MyFrame& frame_;
    std::deque<std::optional<std::string>> answers_;
};
