#pragma once
#include <functional>

#include <wx/panel.h>

class wxStaticText;

// The bar over the page that says why a document the user asked for could not be shown: the
// failure's text and the address, with a Close button. The page below stays as it was; nothing
// is loaded or printed for the failure.
class LoadFailureBar : public wxPanel {
public:
    explicit LoadFailureBar(wxWindow* parent);

    // The texts shown: the failure's ("Unknown Host") and the address as it was asked for.
    void SetFailure(const wxString& failure, const wxString& address);
    wxString FailureText() const;
    wxString AddressText() const;

    // Called when the user closes the bar with its button.
    void SetOnClose(std::function<void()> onClose) { onClose_ = std::move(onClose); }

private:
    wxStaticText* failure_ = nullptr;
    wxStaticText* address_ = nullptr;
    std::function<void()> onClose_;
};
