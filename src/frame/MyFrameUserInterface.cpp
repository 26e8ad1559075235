// The frame as the user interface the drivers talk to: message boxes, questions, the progress
// window, the status bar, the four timers, and closing. Texts the drivers make are English; a
// window shows them in the user's language, standard error as they are.
#include <wx/app.h>
#include <wx/msgdlg.h>

#include "config/PrintSetup.h"
#include "core/LaunchState.h"
#include "core/TranslatedText.h"
#include "frame/MyFrame.h"
#include "frame/RunController.h"

void MyFrame::ShowMessage(const wxString& text, const wxString& caption, bool withIcon)
{
    // On the run's own display a box would wait for an answer that never comes; an unattended
    // run has nobody to answer on any display.
    if (launch_.PrivateDisplay || launch_.Unattended) {
        WriteMessageToStandardError(text, caption);
        return;
    }
    wxMessageDialog dialog(nullptr, TranslatedText(text), TranslatedText(caption),
                           wxOK | wxCENTRE | (withIcon ? wxICON_INFORMATION : wxICON_NONE));
    dialog.ShowModal();
}

bool MyFrame::AskYesNo(const wxString& text, const wxString& caption)
{
    if (launch_.PrivateDisplay || launch_.Unattended) {
        WriteMessageToStandardError(text, caption);
        return false;  // the question's default
    }
    wxMessageDialog dialog(IsShown() ? this : nullptr, TranslatedText(text), TranslatedText(caption),
                           wxYES_NO | wxNO_DEFAULT | wxICON_INFORMATION | wxCENTRE);
    return dialog.ShowModal() == wxID_YES;
}

// An unattended run shows no window at all, the progress window included.
void MyFrame::OpenProgress(int range, const wxString& title)
{
    if (!launch_.Unattended)
        progress_.Open(range, TranslatedText(title));
}
void MyFrame::AdvanceProgress(int position) { progress_.Advance(position); }
void MyFrame::CloseProgress() { progress_.Close(); }
bool MyFrame::CancelRequested() const { return progress_.CancelRequested(); }
void MyFrame::SetProgressInfo(const ProgressInfo& info) { progress_.SetText(ProgressText(info)); }
void MyFrame::PulseProgress(int) { progress_.Pulse(); }

void MyFrame::SetStatusText(const wxString& text, int field)
{
    if (GetStatusBar())
        wxFrame::SetStatusText(text, field);
}

void MyFrame::CloseFrame() { EndRun(); }

wxTimer* MyFrame::Timer(int id)
{
    switch (id) {
    case FileListTimerId: return &fileListTimer_;
    case MonitorTimerId: return &monitorTimer_;
    case SingleFileWaitTimerId: return &singleFileWaitTimer_;
    case PrintCommandWaitTimerId: return &printCommandWaitTimer_;
    default: return nullptr;
    }
}

const wxTimer* MyFrame::Timer(int id) const { return const_cast<MyFrame*>(this)->Timer(id); }

void MyFrame::StartTimer(int id)
{
    wxTimer* timer = Timer(id);
    if (timer && !closing_)
        timer->Start(setup_.TimerIntervalMs(), wxTIMER_CONTINUOUS);
}

void MyFrame::StopTimer(int id)
{
    if (wxTimer* timer = Timer(id))
        timer->Stop();
}

bool MyFrame::IsTimerRunning(int id) const
{
    const wxTimer* timer = Timer(id);
    return timer && timer->IsRunning();
}

// ---------------------------------------------------------------------------------------------
// Closing

void MyFrame::OnClose(wxCloseEvent&) { EndRun(); }

// Ends the frame: no more ticks, the progress window goes, the window is destroyed once the
// current event is handled and, for the program's own frame, the main loop ends. Closing from
// inside an engine callback works the same way.
void MyFrame::EndRun()
{
    if (closing_)
        return;
    closing_ = true;
    if (run_)
        run_->Stop();
    for (int id = FileListTimerId; id <= PrintCommandWaitTimerId; ++id)
        Timer(id)->Stop();
    progress_.Close();
    Hide();
    Destroy();
    if (endsRunWhenClosed_ && wxTheApp)
        wxTheApp->ExitMainLoop();
}
