/*
 * Counts the pages of a PDF with qpdf, or rewrites the file with its pages scaled and given a new
 * box. Standard exceptions, such as those qpdf throws on a damaged file, become return values. The
 * rewrite goes to a second file beside the original and is renamed over it only once the writer
 * has finished, so a failure on the way leaves the original as it was.
 */
#include "printing/gui/PdfPages.h"

#include <cmath>
#include <cstdio>
#include <exception>

#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

int PdfPageCount(const wxString& pdf)
{
    try {
        QPDF doc;
        doc.setSuppressWarnings(true);
        doc.processFile(pdf.fn_str());
        return int(QPDFPageDocumentHelper(doc).getAllPages().size());
    } catch (const std::exception&) {
        return -1;
    }
}

bool ScalePdfPages(const wxString& pdf, double scale, double width, double height, wxString& error)
{
    const wxString part = pdf + ".part";
    try {
        QPDF doc;
        doc.setSuppressWarnings(true);
        doc.processFile(pdf.fn_str());
        char matrix[96];
        std::snprintf(matrix, sizeof matrix, "q %.9f 0 0 %.9f 0 0 cm\n", scale, scale);
        // The page box to a hundredth of a point, as page sizes are written.
        const double w = std::round(width * 100) / 100, h = std::round(height * 100) / 100;
        const QPDFObjectHandle box = QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(0, 0, w, h));
        for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(doc).getAllPages()) {
            // The old content runs between this matrix and the closing Q added behind it: at scale
            // 0.5 a mark at (200, 100) lands at (100, 50).
            page.addPageContents(QPDFObjectHandle::newStream(&doc, matrix), true);
            page.addPageContents(QPDFObjectHandle::newStream(&doc, "\nQ\n"), false);
            QPDFObjectHandle dict = page.getObjectHandle();
            dict.replaceKey("/MediaBox", box);
            // These boxes are measured in the unscaled coordinates and would no longer fit the new
            // media box.
            for (const char* key : {"/CropBox", "/BleedBox", "/TrimBox", "/ArtBox"})
                dict.removeKey(key);
        }
        QPDFWriter writer(doc, part.fn_str());
        writer.write();
    } catch (const std::exception& e) {
        error = wxString::FromUTF8(e.what());
        std::remove(part.fn_str());
        return false;
    }
    if (std::rename(part.fn_str(), pdf.fn_str()) != 0) {
        error = wxString::Format("cannot replace %s", pdf);
        std::remove(part.fn_str());
        return false;
    }
    return true;
}
