#pragma once
// A user interface for driver tests: records messages, questions, progress and status texts,
// answers questions from a script, keeps timers as flags and lets the test press Cancel.
//
//   FakeUserInterface ui;                 // handed to the code under test
//   ui.answers = {true, false};           // Yes, then No; No once the script is used up
//   ui.cancel = true;                     // the progress window's Cancel was pressed
//   EXPECT_TRUE(ui.IsTimerRunning(FileListTimerId));

#include <deque>
#include <map>
#include <set>
#include <vector>

#include "core/UserInterface.h"

class FakeUserInterface : public UserInterface {
public:
    struct Message {
        wxString text, caption;
        bool icon = false;
    };
    struct Question {
        wxString text, caption;
    };

    std::vector<Message> messages;
    std::vector<Question> questions;
    std::deque<bool> answers;      // scripted answers, Yes = true; No when empty

    // Progress window.
    int progressOpens = 0;
    int progressCloses = 0;
    bool progressOpen = false;
    int progressRange = 0;
    wxString progressTitle;
    std::vector<int> progressPositions;  // every AdvanceProgress since the last open
    bool cancel = false;                 // CancelRequested; cleared by OpenProgress

    std::map<int, wxString> statusTexts;
    int frameCloses = 0;

    std::set<int> runningTimers;
    std::map<int, int> timerStarts, timerStops;
    // Set while a question is asked: which timers ran during the modal dialog.
    std::vector<std::set<int>> timersDuringQuestions;

    FakeUserInterface() = default;
    FakeUserInterface(const FakeUserInterface&) = delete;
    FakeUserInterface& operator=(const FakeUserInterface&) = delete;

    void ShowMessage(const wxString& text, const wxString& caption, bool withIcon) override
    {
        messages.push_back({text, caption, withIcon});
    }
    bool AskYesNo(const wxString& text, const wxString& caption) override
    {
        questions.push_back({text, caption});
        timersDuringQuestions.push_back(runningTimers);
        if (answers.empty())
            return false;
        const bool yes = answers.front();
        answers.pop_front();
        return yes;
    }
    void OpenProgress(int range, const wxString& title) override
    {
        ++progressOpens;
        progressOpen = true;
        progressRange = range;
        progressTitle = title;
        progressPositions.clear();
        cancel = false;
    }
    void AdvanceProgress(int position) override
    {
        if (progressOpen)
            progressPositions.push_back(position);
    }
    // Every SetProgressInfo, in order.
    std::vector<ProgressInfo> progressInfos;
    void SetProgressInfo(const ProgressInfo& info) override { progressInfos.push_back(info); }
    void CloseProgress() override
    {
        ++progressCloses;
        progressOpen = false;
    }
    bool CancelRequested() const override { return cancel; }
    void SetStatusText(const wxString& text, int field) override { statusTexts[field] = text; }
    void CloseFrame() override { ++frameCloses; }
    void StartTimer(int id) override
    {
        runningTimers.insert(id);
        ++timerStarts[id];
    }
    void StopTimer(int id) override
    {
        runningTimers.erase(id);
        ++timerStops[id];
    }
    bool IsTimerRunning(int id) const override { return runningTimers.count(id) != 0; }

private:
};
