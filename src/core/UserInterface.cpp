#include "core/UserInterface.h"

#include <cstdio>

void WriteMessageToStandardError(const wxString& text, const wxString& caption)
{
    std::fprintf(stderr, "%s: %s\n", caption.utf8_str().data(), text.utf8_str().data());
}

void WriteLineToStandardError(const wxString& line)
{
    std::fprintf(stderr, "%s\n", line.utf8_str().data());
    std::fflush(stderr);
}

namespace {

class ConsoleUserInterface final : public UserInterface {
public:
    void ShowMessage(const wxString& text, const wxString& caption, bool) override
    {
        WriteMessageToStandardError(text, caption);
    }
    bool AskYesNo(const wxString& text, const wxString& caption) override
    {
        ShowMessage(text, caption, true);
        return false;
    }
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

ConsoleUserInterface g_console;
UserInterface* g_ui = nullptr;

}  // namespace

UserInterface& AppUI() { return g_ui ? *g_ui : g_console; }
void SetAppUI(UserInterface* ui) { g_ui = ui; }
