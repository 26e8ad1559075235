#include "frame/TextWindow.h"

#include <wx/button.h>
#include <wx/font.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

TextWindow* TextWindow::Open(wxWindow* parent, const wxString& title, const wxString& text)
{
    auto* window = new TextWindow(parent, title, text);
    window->Show();
    window->Raise();
    return window;
}

TextWindow::TextWindow(wxWindow* parent, const wxString& title, const wxString& text)
    : wxFrame(parent, wxID_ANY, title, wxDefaultPosition, wxSize(760, 560), wxDEFAULT_FRAME_STYLE, kName)
{
    auto* panel = new wxPanel(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    text_ = new wxTextCtrl(panel, wxID_ANY, text, wxDefaultPosition, wxDefaultSize,
                           wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP);
    // Fixed pitch at the size of the desktop's own text, so that columns line up.
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetFamily(wxFONTFAMILY_TELETYPE);
    font.SetFaceName("Monospace");
    text_->SetFont(font);
    text_->SetInsertionPoint(0);
    sizer->Add(text_, wxSizerFlags(1).Expand().Border(wxALL, 6));

    auto* buttons = new wxStdDialogButtonSizer;
    auto* close = new wxButton(panel, wxID_CLOSE);
    buttons->SetCancelButton(close);
    buttons->Realize();
    sizer->Add(buttons, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM, 6));
    panel->SetSizer(sizer);

    close->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Close(); });
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE && !event.HasAnyModifiers())
            Close();
        else
            event.Skip();
    });
    text_->SetFocus();
}
