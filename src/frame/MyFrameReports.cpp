// What the frame tells its user about the loads asked for in the window (a failed load of an
// address typed into the location box or given to Open Location is shown in a bar over the page
// and in the status bar; the page stays as it was and nothing is printed for it), and the
// commands that start and stop directory monitoring from the window.
#include <wx/aui/aui.h>

#include "browser/WebControl.h"
#include "core/ErrorCodes.h"
#include "frame/LoadFailureBar.h"
#include "frame/MyFrame.h"
#include "frame/RunController.h"
#include "config/PrintSetup.h"

void MyFrame::BuildFailureBar()
{
    failureBar_ = new LoadFailureBar(this);
    failureBar_->SetOnClose([this] { HideLoadFailure(); });
    aui_.AddPane(failureBar_, wxAuiPaneInfo()
                                  .Name("LoadFailure")
                                  .Top()
                                  .Layer(0)
                                  .CaptionVisible(false)
                                  .PaneBorder(false)
                                  .Floatable(false)
                                  .Movable(false)
                                  .Resizable(false)
                                  .DockFixed()
                                  .Hide());
}

void MyFrame::LoadAskedFor(const wxString& address)
{
    HideLoadFailure();
    askedFor_ = address;
    web_->LoadUri(address);
}

// The end of a document load: a failure of the load the user asked for is shown. A load stopped
// (or replaced by another) has no failure to show; the one that replaced it ends later.
void MyFrame::ReportLoadEnd()
{
    if (askedFor_.empty())
        return;
    if (!web_->LastLoadFailed()) {
        askedFor_.clear();
        return;
    }
    const int code = web_->LastLoadFailureCode();
    if (code == ErrNone)
        return;
    ShowLoadFailure(ErrorText(code), askedFor_);
    askedFor_.clear();
}

void MyFrame::ShowLoadFailure(const wxString& failure, const wxString& address)
{
    failureBar_->SetFailure(failure, address);
    wxAuiPaneInfo& pane = aui_.GetPane(failureBar_);
    pane.BestSize(failureBar_->GetBestSize()).MinSize(wxSize(-1, failureBar_->GetBestSize().y)).Show();
    aui_.Update();
    SetStatusText(failure + ": " + address, 0);
}

void MyFrame::HideLoadFailure()
{
    if (!failureBar_ || !aui_.GetPane(failureBar_).IsShown())
        return;
    aui_.GetPane(failureBar_).Hide();
    aui_.Update();
}

bool MyFrame::LoadFailureShown() const
{
    return failureBar_ && const_cast<wxAuiManager&>(aui_).GetPane(failureBar_).IsShown();
}

// ---------------------------------------------------------------------------------------------
// Monitoring from the window

void MyFrame::BindMonitoringCommands()
{
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        if (run_ && !closing_)
            run_->StartMonitoring();
    }, ID_START_MONITORING);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        if (run_ && !closing_)
            run_->StopMonitoring();
    }, ID_STOP_MONITORING);
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) {
        event.Enable(run_ && !closing_ && run_->CanStartMonitoring());
    }, ID_START_MONITORING);
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) {
        event.Enable(run_ && !closing_ && run_->Monitoring());
    }, ID_STOP_MONITORING);
}

void MyFrame::OfferMonitoring(bool printedIncomingBefore)
{
    if (!printedIncomingBefore && setup_.PrintIncoming && run_ && !closing_ && run_->CanStartMonitoring())
        run_->AskToStartMonitoring();
}
