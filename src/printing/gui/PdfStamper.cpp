/*
 * Stamps header and footer lines onto a PDF in two passes: cairo and pango draw one overlay page
 * per document page into a temporary file, then qpdf turns each overlay page into a form and
 * places it over its page. The two are matched by index, so both must have the same number of
 * pages. Fonts are subset last, when the overlays are already in place. The result is written
 * beside the output and then renamed over it, which lets input and output be the same path.
 */
#include "printing/gui/PdfStamper.h"
#include "printing/gui/FontSubsetter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <vector>

#define POINTERHOLDER_TRANSITION 4
#include <cairo-pdf.h>
#include <pango/pangocairo.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "printing/HeaderFooterLine.h"

namespace {

// Reached from a margin of 15.625 pt upwards, given the two factors below.
constexpr double kMaxFontPt = 10.0;
// A margin under 7.8125 pt would need a smaller font than this and gets no line.
constexpr double kMinFontPt = 5.0;
// Pango's line height for the sans face is about 1.17 em; keep some air above and below.
constexpr double kLineFactor = 1.25;
constexpr double kMarginUse = 0.8;

// Lower left corner and size of a media box, in points; the corner need not be at (0, 0).
struct PageBox {
    double x = 0, y = 0, width = 0, height = 0;
};

// Draws the three cells of one line into the band that starts marginTop below the top edge,
// cairo's y axis running down. Nothing is drawn when the margin is too low for a legible font, or
// when the line is narrower than three font sizes, such as 30 pt at size 10.
void DrawLine(cairo_t* cr, const wxString texts[3], const HeaderFooterValues& values, double x0,
              double x1, double marginTop, double marginHeight)
{
    const double size = PdfStamper::FontSizeForMargin(marginHeight);
    if (size <= 0 || x1 - x0 < 3 * size)
        return;
    // The cells share the line by how many of them have text on this page.
    wxString expanded[3];
    bool filled[3];
    for (int i = 0; i < 3; ++i) {
        expanded[i] = texts[i].empty() ? wxString() : ExpandHeaderFooterCodes(texts[i], values);
        // Judged after the codes are expanded, so a cell whose codes yield nothing on this page
        // takes no share.
        filled[i] = !expanded[i].empty();
    }
    CellShare shares[3];
    ShareHeaderFooterLine(filled, x0, x1, shares);
    PangoFontDescription* font = pango_font_description_from_string("Sans");
    // An absolute size counts in units of the surface, here points, so the resolution pango
    // assumes for the screen has no effect.
    pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
    for (int i = 0; i < 3; ++i) {
        if (!shares[i].used)
            continue;
        PangoLayout* layout = pango_cairo_create_layout(cr);
        pango_layout_set_font_description(layout, font);
        // Keeps a line break in the text from starting a second line.
        pango_layout_set_single_paragraph_mode(layout, TRUE);
        // Pango counts in 1/1024 of a unit; rounding up keeps a text that just fits from being
        // shortened.
        pango_layout_set_width(layout, int(std::ceil(shares[i].width * PANGO_SCALE)));
        // Shortened with an ellipsis only when it is wider than its share.
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        pango_layout_set_alignment(layout, shares[i].align == CellAlign::Left     ? PANGO_ALIGN_LEFT
                                           : shares[i].align == CellAlign::Center ? PANGO_ALIGN_CENTER
                                                                                  : PANGO_ALIGN_RIGHT);
        const wxScopedCharBuffer utf8 = expanded[i].utf8_str();
        pango_layout_set_text(layout, utf8.data(), -1);
        int w = 0, h = 0;
        pango_layout_get_size(layout, &w, &h);
        const double height = double(h) / PANGO_SCALE;
        // A line taller than the margin is left out rather than run into the page's content.
        // Otherwise it is centred: a height of 12 in a margin of 20 starts 4 below the margin's
        // top.
        if (height <= marginHeight) {
            cairo_move_to(cr, shares[i].x, marginTop + (marginHeight - height) / 2.0);
            pango_cairo_show_layout(cr, layout);
        }
        g_object_unref(layout);
    }
    pango_font_description_free(font);
}

}  // namespace

bool PdfStamper::StampPdf(const wxString& pdf, const wxString texts[6], const HeaderFooterValues& values,
                          const Margins& margins, wxString& error)
{
    return Stamp(pdf, pdf, texts, values, margins, error);
}

bool PdfStamper::SubsetFonts(const wxString& pdf, wxString& error)
{
    std::string reason;
    if (SubsetEmbeddedFontsInFile(std::string(pdf.fn_str()), std::string(pdf.fn_str()), reason))
        return true;
    error = wxString::FromUTF8(reason);
    return false;
}

// The line may take 80 % of the margin, and its height is reckoned as 1.25 times the font size. A
// margin of 12 pt gives 12 * 0.8 / 1.25 = 7.68 pt; one of 36 pt would give 23.04 and is capped at
// 10; one of 6 pt gives 3.84, which is too small, and so 0.
double PdfStamper::FontSizeForMargin(double marginPt)
{
    const double size = std::min(kMaxFontPt, marginPt * kMarginUse / kLineFactor);
    return size >= kMinFontPt ? size : 0.0;
}

bool PdfStamper::Stamp(const wxString& inPdf, const wxString& outPdf, const wxString texts[6],
                       const HeaderFooterValues& stampValues, const Margins& margins, wxString& error,
                       int* pageCount)
{
    // Both temporary files lie beside the output, so the final rename stays within one directory.
    const wxString overlayPath = outPdf + ".overlay.pdf";
    const wxString tmpOut = outPdf + ".part";
    // Removing a file that does not exist merely fails, so this can run at whatever stage the work
    // stopped.
    auto cleanup = [&] {
        std::remove(overlayPath.fn_str());
        std::remove(tmpOut.fn_str());
    };
    try {
        QPDF doc;
        doc.setSuppressWarnings(true);
        doc.processFile(inPdf.fn_str());
        std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(doc).getAllPages();
        const int count = int(pages.size());
        if (pageCount)
            *pageCount = count;
        if (count == 0) {
            error = "the PDF has no pages";
            return false;
        }

        // One overlay page per page, of the same size, with that page's lines.
        std::vector<PageBox> boxes;
        for (auto& page : pages) {
            QPDFObjectHandle::Rectangle r = page.getMediaBox(true).getArrayAsRectangle();
            boxes.push_back({r.llx, r.lly, r.urx - r.llx, r.ury - r.lly});
        }
        cairo_surface_t* surface =
            cairo_pdf_surface_create(overlayPath.fn_str(), boxes[0].width, boxes[0].height);
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
            error = wxString::Format("cannot create %s: %s", overlayPath,
                                     cairo_status_to_string(cairo_surface_status(surface)));
            cairo_surface_destroy(surface);
            cleanup();
            return false;
        }
        cairo_t* cr = cairo_create(surface);
        HeaderFooterValues values = stampValues;
        // The count comes from the document and replaces whatever the caller passed in
        // stampValues.
        values.pageCount = count;
        for (int i = 0; i < count; ++i) {
            const PageBox& b = boxes[i];
            // Has to come before anything is drawn on the page, since cairo applies the size to
            // the current page.
            cairo_pdf_surface_set_size(surface, b.width, b.height);
            values.page = i + 1;
            cairo_set_source_rgb(cr, 0, 0, 0);
            const double x0 = margins.left, x1 = b.width - margins.right;
            DrawLine(cr, &texts[0], values, x0, x1, 0.0, margins.top);
            // The footer band is measured from the top as well: on a page 792 high with a bottom
            // margin of 36 it starts at 756.
            DrawLine(cr, &texts[3], values, x0, x1, b.height - margins.bottom, margins.bottom);
            // Ends the page even when no line was drawn on it, which keeps the overlay's pages in
            // step with the document's.
            cairo_show_page(cr);
        }
        cairo_destroy(cr);
        // Finishing writes out the rest of the file, so a write error may show only now; the
        // status must be read after this and before the surface is released.
        cairo_surface_finish(surface);
        const cairo_status_t status = cairo_surface_status(surface);
        cairo_surface_destroy(surface);
        if (status != CAIRO_STATUS_SUCCESS) {
            error = wxString::Format("cannot write %s: %s", overlayPath, cairo_status_to_string(status));
            cleanup();
            return false;
        }

        // Has to outlive the writer below, because the data of streams copied from it may be read
        // only when the document is written.
        QPDF overlay;
        overlay.setSuppressWarnings(true);
        overlay.processFile(overlayPath.fn_str());
        std::vector<QPDFPageObjectHelper> overPages = QPDFPageDocumentHelper(overlay).getAllPages();
        if (int(overPages.size()) != count) {
            error = "the overlay has the wrong number of pages";
            cleanup();
            return false;
        }
        for (int i = 0; i < count; ++i) {
            QPDFPageObjectHelper& page = pages[i];
            QPDFObjectHandle form = doc.copyForeignObject(overPages[i].getFormXObjectForPage());
            // The dictionary is changed below; with true, one that is shared or inherited is first
            // copied to this page.
            QPDFObjectHandle resources = page.getAttribute("/Resources", true);
            if (!resources.isDictionary()) {
                resources = QPDFObjectHandle::newDictionary();
                page.getObjectHandle().replaceKey("/Resources", resources);
            }
            if (!resources.hasKey("/XObject") || !resources.getKey("/XObject").isDictionary())
                resources.replaceKey("/XObject", QPDFObjectHandle::newDictionary());
            int suffix = 0;
            // A name not yet used in the resources, so that no existing entry is replaced.
            const std::string name = resources.getUniqueResourceName("/Fx", suffix);
            resources.getKey("/XObject").replaceKey(name, form);
            const std::string placed =
                page.placeFormXObject(form, name, page.getMediaBox(true).getArrayAsRectangle());
            // The page's own content may leave its graphics state changed (WebKit's flips the
            // y axis): wrap it so that the overlay is drawn in the page's own coordinates.
            page.addPageContents(QPDFObjectHandle::newStream(&doc, "q\n"), true);
            // Q restores the state saved in front of the page's content; the overlay follows it
            // and is therefore drawn on top.
            page.addPageContents(QPDFObjectHandle::newStream(&doc, "\nQ\n" + placed + "\n"), false);
        }
        // The engine embeds nearly whole fonts: keep only the glyphs drawn. A font that cannot be
        // subset stays whole; the document prints either way.
        std::string subsetError;
        SubsetEmbeddedFonts(doc, subsetError);
        {
            // The inner scope ends the writer before its file is renamed.
            QPDFWriter writer(doc, tmpOut.fn_str());
            writer.write();
        }
        std::remove(overlayPath.fn_str());
        if (std::rename(tmpOut.fn_str(), outPdf.fn_str()) != 0) {
            error = wxString::Format("cannot replace %s", outPdf);
            cleanup();
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        error = wxString::FromUTF8(e.what());
        cleanup();
        return false;
    }
}
