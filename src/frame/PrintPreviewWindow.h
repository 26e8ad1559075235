#pragma once
#include <functional>
#include <string>

#include <wx/bitmap.h>
#include <wx/frame.h>

struct _PopplerDocument;
class wxButton;
class wxChoice;
class wxScrolledWindow;
class wxStaticText;

// The pages of a PDF as they will print, one at a time, with page navigation, zoom and the page
// count, and Print / Close buttons. The window holds the document's bytes itself (nothing on
// disk). Print runs the given print and closes the window; nothing is printed otherwise.
class PrintPreviewWindow : public wxFrame {
public:
    static constexpr const char* kName = "print_preview";
    // The zoom steps; 1.0 shows a page at its printed size on a 96 dpi screen, 0 fits the
    // page's width into the window, -1 the whole page (the first step, shown at first).
    static const double kZooms[];
    static const int kZoomCount;

    PrintPreviewWindow(wxWindow* parent, const wxString& title, const std::string& pdf,
                       std::function<void()> print);
    ~PrintPreviewWindow() override;

    // Whether the PDF could be read; when not, Error() says why and the window shows nothing.
    bool IsOk() const { return document_ != nullptr; }
    const wxString& Error() const { return error_; }

    int PageCount() const { return pageCount_; }
    int CurrentPage() const { return page_; }  // 0-based
    void ShowPage(int index);
    // An index into kZooms.
    void SetZoom(int step);
    int ZoomStep() const { return zoomStep_; }
    // The text of a page as the PDF holds it (headers and footers included).
    wxString PageText(int index) const;
    // The page as drawn now.
    const wxBitmap& PageBitmap() const { return bitmap_; }

    wxStaticText* PageLabel() const { return pageLabel_; }
    wxButton* FirstButton() const { return first_; }
    wxButton* PreviousButton() const { return previous_; }
    wxButton* NextButton() const { return next_; }
    wxButton* LastButton() const { return last_; }
    wxChoice* ZoomChoice() const { return zoom_; }
    wxButton* PrintButton() const { return print_; }
    wxButton* CloseButton() const { return close_; }

private:
    void BuildWindow();
    void Render();
    void UpdateControls();
    void OnPaintCanvas();
    void OnKey(wxKeyEvent& event);

    _PopplerDocument* document_ = nullptr;
    wxString error_;
    std::function<void()> print_fn_;
    int pageCount_ = 0;
    int page_ = 0;
    int zoomStep_ = 0;
    wxBitmap bitmap_;

    wxScrolledWindow* canvas_ = nullptr;
    wxStaticText* pageLabel_ = nullptr;
    wxButton* first_ = nullptr;
    wxButton* previous_ = nullptr;
    wxButton* next_ = nullptr;
    wxButton* last_ = nullptr;
    wxChoice* zoom_ = nullptr;
    wxButton* print_ = nullptr;
    wxButton* close_ = nullptr;
};
