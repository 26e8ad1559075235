/*
 * Lays out an error icon, two lines of text and a Close button in one row, and refills the two
 * labels on every SetFailure call. The button only runs the callback it was given and does not
 * hide the bar itself.
 */
#include "frame/LoadFailureBar.h"

#include <functional>

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/intl.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

LoadFailureBar::LoadFailureBar(wxWindow* parent) : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                                           wxTAB_TRAVERSAL | wxBORDER_NONE, "loadFailure")
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK));
    SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOTEXT));

    failure_ = new wxStaticText(this, wxID_ANY, wxEmptyString);
    failure_->SetFont(failure_->GetFont().Bold());
    // A long address loses its middle, so its beginning and its file name stay readable.
    address_ = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                wxST_ELLIPSIZE_MIDDLE);
    wxButton* close = new wxButton(this, wxID_CLOSE);
    close->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (onClose_)
            onClose_();
    });

    wxBoxSizer* texts = new wxBoxSizer(wxVERTICAL);
    texts->Add(failure_, 0, wxEXPAND);
    texts->Add(address_, 0, wxEXPAND | wxTOP, 2);

    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetBitmap(wxART_ERROR, wxART_MESSAGE_BOX)), 0,
             wxALIGN_CENTER_VERTICAL | wxALL, 8);
    row->Add(texts, 1, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM, 8);
    row->Add(close, 0, wxALIGN_CENTER_VERTICAL | wxALL, 8);
    SetSizer(row);
}

void LoadFailureBar::SetFailure(const wxString& failure, const wxString& address)
{
    // SetLabelText escapes ampersands, so "?a=1&b=2" shows its "&" instead of turning it into a
    // mnemonic, and GetLabelText in the getters undoes the escaping.
    failure_->SetLabelText(failure);
    address_->SetLabelText(address);
    // The tooltip carries the whole address, since the label may be shortened.
    address_->SetToolTip(address);
    Layout();
}

wxString LoadFailureBar::FailureText() const { return failure_->GetLabelText(); }
wxString LoadFailureBar::AddressText() const { return address_->GetLabelText(); }
