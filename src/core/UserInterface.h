#pragma once
#include <vector>
#include <wx/string.h>

#include "core/ProgressInfo.h"

// Timer ids of the four frame-owned timers.
enum TimerId {
    FileListTimerId = 1000,
    MonitorTimerId = 1001,
    SingleFileWaitTimerId = 1002,
    PrintCommandWaitTimerId = 1003,
};

// What the logic layers ask of the user interface. The frame implements it with real windows;
// tests use a fake; without a frame a console implementation writes messages to standard error.
class UserInterface {
public:
    virtual ~UserInterface() = default;

    // A modal message box with an OK button. withIcon: the information icon.
    virtual void ShowMessage(const wxString& text, const wxString& caption, bool withIcon = false) = 0;
    // A modal Yes/No question, No being the default and the information icon shown; true for Yes.
    virtual bool AskYesNo(const wxString& text, const wxString& caption) = 0;

    // The progress window: one at a time.
    virtual void OpenProgress(int range, const wxString& title) = 0;
    virtual void AdvanceProgress(int position) = 0;
    virtual void CloseProgress() = 0;
    // Set when the user pressed Cancel; cleared by the next OpenProgress.
    virtual bool CancelRequested() const = 0;
    // What the open progress window says beside its bar (the documents, the list entry, the
    // directories watched); nothing without a window.
    virtual void SetProgressInfo(const ProgressInfo&) {}
    // Work without an end in sight (a monitor waiting for files): the bar shows activity rather
    // than how far the work has come. Without a window of its own, the position as Advance.
    virtual void PulseProgress(int position) { AdvanceProgress(position); }

    // Text of one field of the frame's status bar.
    virtual void SetStatusText(const wxString& text, int field) = 0;
    // Closes the frame, which ends the run with LastErrorCode as exit status.
    virtual void CloseFrame() = 0;

    // The frame's periodic timers (interval: the TimerInterval setting).
    virtual void StartTimer(int id) = 0;
    virtual void StopTimer(int id) = 0;
    virtual bool IsTimerRunning(int id) const = 0;
};

// A message for nobody's screen: "<caption>: <text>" on the standard error stream.
void WriteMessageToStandardError(const wxString& text, const wxString& caption);
// One line on the standard error stream, flushed.
void WriteLineToStandardError(const wxString& line);

// The user interface of a run without a frame: messages go to standard error, questions are
// answered with No, and there is no frame or timer.
class ConsoleUserInterface final : public UserInterface {
public:
    void ShowMessage(const wxString& text, const wxString& caption, bool withIcon = false) override;
    bool AskYesNo(const wxString& text, const wxString& caption) override;
    void OpenProgress(int, const wxString&) override { cancel_ = false; }
    void AdvanceProgress(int) override {}
    void CloseProgress() override {}
    bool CancelRequested() const override { return cancel_; }
    void SetStatusText(const wxString&, int) override {}
    void CloseFrame() override {}
    void StartTimer(int) override {}
    void StopTimer(int) override {}
    bool IsTimerRunning(int) const override { return false; }

private:
    bool cancel_ = false;
};
