#include "printing/gui/PdfPages.h"

#include <exception>

#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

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
