#pragma once
#include <wx/frame.h>

class wxTextCtrl;

// A window of its own that shows a text to read and copy from, and nothing else: a document's
// source, the error log. The text is fixed-pitch and cannot be edited; Escape or Close closes
// the window. It belongs to its parent (it goes when the parent goes) but stays beside it, so
// the parent's page and history stay as they were.
class TextWindow : public wxFrame {
public:
    // The window's name, for finding it among the parent's children.
    static constexpr const char* kName = "text_window";

    // Shows a new window with the given title and text.
    static TextWindow* Open(wxWindow* parent, const wxString& title, const wxString& text);

    wxTextCtrl* TextField() const { return text_; }

private:
    TextWindow(wxWindow* parent, const wxString& title, const wxString& text);

    wxTextCtrl* text_ = nullptr;
};
