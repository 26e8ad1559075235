#pragma once
// A user interface that records the messages it is asked to show.
#include <vector>

#include "core/UserInterface.h"

class RecordingUI : public UserInterface {
public:
    struct Message {
        wxString text, caption;
        bool icon;
    };
    std::vector<Message> messages;

    RecordingUI() { SetAppUI(this); }
    ~RecordingUI() override { SetAppUI(nullptr); }

    void ShowMessage(const wxString& text, const wxString& caption, bool icon) override
    {
        messages.push_back({text, caption, icon});
    }
    bool AskYesNo(const wxString&, const wxString&) override { return false; }
    void OpenProgress(int, const wxString&) override {}
    void AdvanceProgress(int) override {}
    void CloseProgress() override {}
    bool CancelRequested() const override { return false; }
    void SetStatusText(const wxString&, int) override {}
    void CloseFrame() override {}
    void StartTimer(int) override {}
    void StopTimer(int) override {}
    bool IsTimerRunning(int) const override { return false; }
};
