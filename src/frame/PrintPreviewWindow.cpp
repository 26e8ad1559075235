/*
 * Loads a PDF from memory with poppler and shows one page at a time as a bitmap on a scrolling
 * canvas. The constructor opens the document, builds the controls, then draws; buttons, keys and
 * the zoom list all go through ShowPage or SetZoom, which clamp their argument, store it in page_
 * or zoomStep_ and call Render. Render turns that state into bitmap_, and painting only copies
 * bitmap_ to the screen. If the PDF cannot be read, the controls are still built, but document_
 * stays null and the canvas stays grey.
 */
#include "frame/PrintPreviewWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <cairo.h>
#include <poppler.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dcbuffer.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

// The order matters: zoomStep_ and the zoom list's selection are both indexes into this table, and
// the plus and minus keys move along it. Values of 0 and below are fitting modes, not factors.
const double PrintPreviewWindow::kZooms[] = {-1, 0, 0.5, 0.75, 1.0, 1.5, 2.0};
const int PrintPreviewWindow::kZoomCount = int(sizeof(kZooms) / sizeof(kZooms[0]));

namespace {

constexpr int kPageGap = 12;          // pixels of grey around the page
constexpr double kScreenDpi = 96.0;

// A page drawn by poppler at `scale` pixels per point, on white.
wxBitmap DrawPage(PopplerPage* page, double scale)
{
    double w = 0, h = 0;
    poppler_page_get_size(page, &w, &h);
    // Rounding up keeps a partly covered last pixel: an A4 page of 595 x 842 points at 96/72 gives
    // 793.3 x 1122.7, so 794 x 1123. The minimum of 1 avoids an empty image.
    const int pw = std::max(1, int(std::ceil(w * scale)));
    const int ph = std::max(1, int(std::ceil(h * scale)));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pw, ph);
    cairo_t* cr = cairo_create(surface);
    // A PDF page usually paints no background, and a new RGB24 surface is black, so the paper has
    // to be painted first.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_scale(cr, scale, scale);
    poppler_page_render_for_printing(page, cr);
    cairo_destroy(cr);
    // Cairo requires a flush before the pixels are read directly.
    cairo_surface_flush(surface);

    wxImage image(pw, ph, false);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    unsigned char* out = image.GetData();
    for (int y = 0; y < ph; ++y) {
        // Rows are found by the stride, since cairo may pad them beyond pw * 4 bytes.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < pw; ++x) {
            // RGB24 keeps a pixel in a native-endian 32-bit word with the top byte unused, so
            // shifts work on any byte order: 0x00FF8000 gives 255, 128, 0.
            const uint32_t p = row[x];
            *out++ = (p >> 16) & 0xff;
            *out++ = (p >> 8) & 0xff;
            *out++ = p & 0xff;
        }
    }
    cairo_surface_destroy(surface);
    return wxBitmap(image);
}

wxString ZoomLabel(double zoom)
{
    if (zoom < 0)
        return _("Whole Page");
    if (zoom == 0)
        return _("Fit Width");
    return wxString::Format("%d %%", int(std::lround(zoom * 100)));
}

}  // namespace

PrintPreviewWindow::PrintPreviewWindow(wxWindow* parent, const wxString& title, const std::string& pdf,
                                       std::function<void()> print)
    : wxFrame(parent, wxID_ANY, title, wxDefaultPosition, wxSize(760, 900), wxDEFAULT_FRAME_STYLE, kName),
      print_fn_(std::move(print))
{
    // g_bytes_new copies the data, so pdf need not outlive the constructor. The document keeps its
    // own reference, which is why this one is dropped at once.
    GBytes* bytes = g_bytes_new(pdf.data(), pdf.size());
    GError* error = nullptr;
    document_ = poppler_document_new_from_bytes(bytes, nullptr, &error);
    g_bytes_unref(bytes);
    if (!document_) {
        error_ = wxString::FromUTF8(error ? error->message : "the PDF cannot be read");
        g_clear_error(&error);
    } else {
        pageCount_ = poppler_document_get_n_pages(document_);
    }
    // BuildWindow has to come first: the other two use the canvas, label and buttons it creates,
    // even when no document was loaded.
    BuildWindow();
    Render();
    UpdateControls();
}

PrintPreviewWindow::~PrintPreviewWindow()
{
    if (document_)
        g_object_unref(document_);
}

void PrintPreviewWindow::BuildWindow()
{
    auto* panel = new wxPanel(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);

    // Page navigation and zoom.
    auto* bar = new wxBoxSizer(wxHORIZONTAL);
    first_ = new wxButton(panel, wxID_ANY, _("First"));
    previous_ = new wxButton(panel, wxID_BACKWARD, _("Previous"));
    pageLabel_ = new wxStaticText(panel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                  wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE, "page_label");
    // Room for the longest label it will show.
    pageLabel_->SetMinSize(wxSize(
        pageLabel_->GetTextExtent(wxString::Format(_("Page %d of %d"), 8888, 8888)).x + 16, -1));
    next_ = new wxButton(panel, wxID_FORWARD, _("Next"));
    last_ = new wxButton(panel, wxID_ANY, _("Last"));
    bar->Add(first_, wxSizerFlags().CenterVertical().Border(wxRIGHT, 4));
    bar->Add(previous_, wxSizerFlags().CenterVertical().Border(wxRIGHT, 4));
    bar->Add(pageLabel_, wxSizerFlags().CenterVertical().Border(wxLEFT | wxRIGHT, 4));
    bar->Add(next_, wxSizerFlags().CenterVertical().Border(wxLEFT, 4));
    bar->Add(last_, wxSizerFlags().CenterVertical().Border(wxLEFT, 4));
    bar->AddStretchSpacer();
    bar->Add(new wxStaticText(panel, wxID_ANY, _("Zoom")), wxSizerFlags().CenterVertical().Border(wxRIGHT, 6));
    zoom_ = new wxChoice(panel, wxID_ANY);
    for (int i = 0; i < kZoomCount; ++i)
        zoom_->Append(ZoomLabel(kZooms[i]));
    zoom_->SetSelection(zoomStep_);
    bar->Add(zoom_, wxSizerFlags().CenterVertical());
    sizer->Add(bar, wxSizerFlags().Expand().Border(wxALL, 6));

    // The page on grey.
    canvas_ = new wxScrolledWindow(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                   wxHSCROLL | wxVSCROLL | wxFULL_REPAINT_ON_RESIZE, "preview_canvas");
    // wxAutoBufferedPaintDC needs this style; the system then erases nothing, and OnPaintCanvas
    // fills the background.
    canvas_->SetBackgroundStyle(wxBG_STYLE_PAINT);
    canvas_->SetScrollRate(16, 16);
    sizer->Add(canvas_, wxSizerFlags(1).Expand().Border(wxLEFT | wxRIGHT, 6));

    auto* buttons = new wxStdDialogButtonSizer;
    print_ = new wxButton(panel, wxID_PRINT);
    close_ = new wxButton(panel, wxID_CLOSE);
    buttons->SetAffirmativeButton(print_);
    buttons->SetCancelButton(close_);
    buttons->Realize();
    sizer->Add(buttons, wxSizerFlags().Expand().Border(wxALL, 6));
    panel->SetSizer(sizer);
    print_->SetDefault();

    first_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowPage(0); });
    previous_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowPage(page_ - 1); });
    next_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowPage(page_ + 1); });
    last_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowPage(pageCount_ - 1); });
    zoom_->Bind(wxEVT_CHOICE, [this](wxCommandEvent& e) { SetZoom(e.GetSelection()); });
    print_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // The print is the window's own: it runs once, after the window has gone.
        std::function<void()> print = std::move(print_fn_);
        // A moved-from std::function has no guaranteed state, so it is emptied explicitly; a
        // second click then finds nothing to run. The local copy stays valid whatever Close does
        // to the window.
        print_fn_ = nullptr;
        Close();
        if (print)
            print();
    });
    close_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Close(); });
    canvas_->Bind(wxEVT_PAINT, [this](wxPaintEvent&) { OnPaintCanvas(); });
    canvas_->Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        e.Skip();
        // Only the fitted steps depend on the canvas size. Drawing is put off until the size event
        // is over, because Render sets the virtual size, which can itself change the scroll bars.
        if (kZooms[zoomStep_] <= 0)
            CallAfter([this] { Render(); });
    });
    // The hook sees keys before the focused child does, so paging works while a button or the zoom
    // list has the focus.
    Bind(wxEVT_CHAR_HOOK, &PrintPreviewWindow::OnKey, this);
}

void PrintPreviewWindow::OnKey(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    // Keys with modifiers are passed on, except Ctrl with plus, minus or equals, which zoom as
    // they do without it.
    if (event.HasAnyModifiers() && !(event.GetModifiers() == wxMOD_CONTROL && (key == '+' || key == '-' || key == '=')))
        return event.Skip();
    switch (key) {
    case WXK_ESCAPE: Close(); return;
    case WXK_PAGEDOWN: ShowPage(page_ + 1); return;
    case WXK_PAGEUP: ShowPage(page_ - 1); return;
    case WXK_HOME: ShowPage(0); return;
    case WXK_END: ShowPage(pageCount_ - 1); return;
    case '+':
    case '=': SetZoom(zoomStep_ + 1); return;
    case '-': SetZoom(zoomStep_ - 1); return;
    default: event.Skip();
    }
}

void PrintPreviewWindow::ShowPage(int index)
{
    // Without pages the clamp below would have an upper bound of -1, under its lower bound, which
    // std::clamp does not allow.
    if (pageCount_ <= 0)
        return;
    index = std::clamp(index, 0, pageCount_ - 1);
    // The same page is drawn again only if there is no bitmap yet.
    if (index == page_ && bitmap_.IsOk())
        return;
    page_ = index;
    Render();
    UpdateControls();
    canvas_->Scroll(0, 0);
}

void PrintPreviewWindow::SetZoom(int step)
{
    // Stepping past either end stays at the end: 7 becomes 6 and -1 becomes 0. SetSelection sends
    // no choice event, so this does not call itself.
    step = std::clamp(step, 0, kZoomCount - 1);
    zoomStep_ = step;
    zoom_->SetSelection(step);
    Render();
}

void PrintPreviewWindow::Render()
{
    if (!document_ || pageCount_ <= 0) {
        bitmap_ = wxBitmap();
        canvas_->Refresh();
        return;
    }
    PopplerPage* page = poppler_document_get_page(document_, page_);
    if (!page)
        return;
    double w = 0, h = 0;
    poppler_page_get_size(page, &w, &h);
    const double zoom = kZooms[zoomStep_];
    // PDF sizes are in points, 72 to the inch, so zoom 1.0 gives 1.333 pixels per point. The
    // fitting modes replace this value below.
    double scale = zoom * kScreenDpi / 72.0;
    if (zoom <= 0) {
        // Fitted to the room the canvas has, leaving a scroll bar's width for the fitted width.
        const wxSize client = canvas_->GetClientSize();
        const int across = client.x - 2 * kPageGap - (zoom == 0 ? wxSystemSettings::GetMetric(wxSYS_VSCROLL_X) : 0);
        // On a canvas of 760 x 800, A4 in whole-page mode allows 736/595 = 1.24 across and 776/842
        // = 0.92 down; the smaller wins, so both sides fit. The floor of 80 pixels keeps the scale
        // positive on a tiny canvas, and the 1.0 prevents division by zero.
        scale = std::max(80, across) / std::max(1.0, w);
        if (zoom < 0)
            scale = std::min(scale, std::max(80, client.y - 2 * kPageGap) / std::max(1.0, h));
    }
    bitmap_ = DrawPage(page, scale);
    g_object_unref(page);
    canvas_->SetVirtualSize(bitmap_.GetWidth() + 2 * kPageGap, bitmap_.GetHeight() + 2 * kPageGap);
    canvas_->Refresh();
}

void PrintPreviewWindow::UpdateControls()
{
    if (!document_)
        pageLabel_->SetLabel(_("No pages"));
    else
        pageLabel_->SetLabel(wxString::Format(_("Page %d of %d"), page_ + 1, pageCount_));
    // page_ counts from 0, so a one-page document disables all four buttons, as does an empty one.
    first_->Enable(page_ > 0);
    previous_->Enable(page_ > 0);
    next_->Enable(page_ + 1 < pageCount_);
    last_->Enable(page_ + 1 < pageCount_);
    print_->Enable(document_ != nullptr && print_fn_ != nullptr);
}

void PrintPreviewWindow::OnPaintCanvas()
{
    wxAutoBufferedPaintDC dc(canvas_);
    // Shifts the origin by the scroll position, so the drawing below uses coordinates of the whole
    // virtual area.
    canvas_->DoPrepareDC(dc);
    dc.SetBackground(wxBrush(wxColour(128, 128, 128)));
    dc.Clear();
    if (!bitmap_.IsOk())
        return;
    const wxSize client = canvas_->GetClientSize();
    // Centres a narrower page: 549 pixels in 760 start at 105. A wider one would give a negative
    // start, so it begins at the gap and scrolls.
    const int x = std::max(kPageGap, (client.x - bitmap_.GetWidth()) / 2);
    dc.DrawBitmap(bitmap_, x, kPageGap);
}

// Reads any page without touching the one shown. An index out of range, or a page that cannot be
// opened, gives an empty string.
wxString PrintPreviewWindow::PageText(int index) const
{
    if (!document_ || index < 0 || index >= pageCount_)
        return wxEmptyString;
    PopplerPage* page = poppler_document_get_page(document_, index);
    if (!page)
        return wxEmptyString;
    // The text is allocated for the caller, so it is freed here after the conversion has copied
    // it.
    char* text = poppler_page_get_text(page);
    const wxString result = wxString::FromUTF8(text ? text : "");
    g_free(text);
    g_object_unref(page);
    return result;
}
