#pragma once
// A header/footer stamper for pipeline tests: records every call (with the PDF's bytes at that
// moment) and can be told to fail.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "printing/HeaderFooterStamper.h"

class FakeStamper : public HeaderFooterStamper {
public:
    struct Call {
        wxString pdf;
        std::string pdfBytes;
        wxString texts[6];
        HeaderFooterValues values;
        Margins margins;
    };
    std::vector<Call> calls;
    // When not empty, every stamp fails with this reason.
    wxString failure;
    // The PDFs whose fonts were to be subset, and the reason every subset fails with (if any).
    std::vector<wxString> subsets;
    wxString subsetFailure;

    bool SubsetFonts(const wxString& pdf, wxString& error) override
    {
        subsets.push_back(pdf);
        error = subsetFailure;
        return subsetFailure.empty();
    }

    bool StampPdf(const wxString& pdf, const wxString texts[6], const HeaderFooterValues& values,
                  const Margins& margins, wxString& error) override
    {
        Call c;
        c.pdf = pdf;
        std::ifstream in(pdf.utf8_string(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        c.pdfBytes = bytes.str();
        for (int i = 0; i < 6; ++i)
            c.texts[i] = texts[i];
        c.values = values;
        c.margins = margins;
        calls.push_back(c);
        if (!failure.empty()) {
            error = failure;
            return false;
        }
        return true;
    }
};
