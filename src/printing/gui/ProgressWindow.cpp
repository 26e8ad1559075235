#include "printing/gui/ProgressWindow.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/panel.h>
#include <wx/stattext.h>

// The window itself. Destroying it (with its owner, say) tells the ProgressWindow, so that no
// dangling pointer is kept.
class ProgressWindow::Frame : public wxFrame {
public:
    Frame(ProgressWindow* model, wxWindow* owner, const wxString& title)
        // A title bar and a border, no system menu and so no close box; kept above its owner.
        : wxFrame(owner, wxID_ANY, title, wxDefaultPosition,
                  wxSize(ProgressWindow::Width, ProgressWindow::Height),
                  wxCAPTION | wxFRAME_NO_TASKBAR | (owner ? wxFRAME_FLOAT_ON_PARENT : 0)),
          model_(model)
    {
        // The window manager's close request (Alt+F4) is refused: only Close ends the window.
        Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
            if (event.CanVeto() && model_)
                event.Veto();
            else
                wxFrame::Destroy();
        });
    }
    ~Frame() override
    {
        if (model_)
            model_->WindowGone();
    }
    void Detach() { model_ = nullptr; }

private:
    ProgressWindow* model_;
};

ProgressWindow::ProgressWindow(wxWindow* owner) : owner_(owner) {}

ProgressWindow::~ProgressWindow()
{
    if (window_) {
        window_->Detach();
        window_->Destroy();
        window_ = nullptr;
    }
}

void ProgressWindow::Open(int range, const wxString& title)
{
    if (window_)
        Close();
    cancelRequested_ = false;
    closed_ = false;
    range_ = int(unsigned(range) & 0xFFFFu);
    position_ = 0;

    window_ = new Frame(this, owner_, title);
    wxPanel* panel = new wxPanel(window_, wxID_ANY);
    gauge_ = new wxGauge(panel, wxID_ANY, range_, wxPoint(BarX, BarY), wxSize(BarWidth, BarHeight),
                         wxGA_HORIZONTAL | wxGA_SMOOTH);
    button_ = new wxButton(panel, CancelButtonId, _("&Cancel"), wxPoint(ButtonX, ButtonY),
                           wxSize(ButtonWidth, ButtonHeight));
    button_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { cancelRequested_ = true; });
    // Long names are shortened in the middle, where a path or address says least.
    for (int i = 0; i < 2; ++i)
        above_[i] = new wxStaticText(panel, wxID_ANY, wxEmptyString, wxPoint(TextX, AboveY + i * LineHeight),
                                     wxSize(TextWidth, LineHeight),
                                     wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_MIDDLE | wxALIGN_CENTRE_HORIZONTAL);
    below_ = new wxStaticText(panel, wxID_ANY, wxEmptyString, wxPoint(TextX, BelowY), wxSize(TextWidth, LineHeight),
                              wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END | wxALIGN_CENTRE_HORIZONTAL);
    window_->SetSize(wxSize(Width, Height));
    window_->CentreOnScreen();
    window_->Show();
}

void ProgressWindow::Advance(int position)
{
    if (closed_ || !window_)
        return;
    position_ = std::clamp(position, 0, range_);
    gauge_->SetValue(position_);
    button_->Refresh();
    window_->Update();
}

void ProgressWindow::Pulse()
{
    if (closed_ || !window_)
        return;
    gauge_->Pulse();
    window_->Update();
}

void ProgressWindow::SetText(const ProgressLines& lines)
{
    if (closed_ || !window_)
        return;
    const wxString above[2] = {lines.above.BeforeFirst('\n'), lines.above.AfterFirst('\n')};
    for (int i = 0; i < 2; ++i)
        if (above_[i]->GetLabelText() != above[i])
            above_[i]->SetLabelText(above[i]);
    if (below_->GetLabelText() != lines.below)
        below_->SetLabelText(lines.below);
    window_->Update();
}

wxString ProgressWindow::Text() const
{
    if (!window_)
        return wxString();
    wxString text;
    for (const wxStaticText* label : {above_[0], above_[1], below_})
        if (!label->GetLabelText().empty())
            text += label->GetLabelText() + "\n";
    return text;
}

void ProgressWindow::Close()
{
    closed_ = true;
    if (window_) {
        Frame* window = window_;
        window->Detach();
        WindowGone();
        // Gone from the screen at once; the toolkit deletes it when the current event is done.
        window->Hide();
        window->Destroy();
    }
}

void ProgressWindow::WindowGone()
{
    window_ = nullptr;
    gauge_ = nullptr;
    button_ = nullptr;
    above_[0] = above_[1] = below_ = nullptr;
    closed_ = true;
}

wxFrame* ProgressWindow::Window() const { return window_; }
