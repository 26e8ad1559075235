#pragma once
// What the print pipeline asks of the browser: the document it shows, rendered to a PDF file.

#include <functional>

#include <wx/string.h>

#include "core/Browser.h"

struct RenderRequest {
    PageSettings page;       // the margins (inches) as handed to SetPageSettings
    // The paper in inches, turned as it prints; 0 by 0: the renderer's own default paper, turned
    // to landscape when landscape is set.
    double paperWidth = 0, paperHeight = 0;
    bool landscape = false;
    wxString pdfPath;        // where the PDF goes (a private folder of the caller)
};

struct RenderResult {
    int errorCode = 0;       // ErrorCode; 0 = the PDF was written to the request's path
    wxString message;        // reason for the log
    int pageCount = 0;
    // The document as it printed.
    wxString title;          // its title, empty when it has none
    wxString url;            // its address
    wxString documentName;   // the last segment of its address's path, unescaped
};

class DocumentRenderer {
public:
    using Done = std::function<void(const RenderResult&)>;
    virtual ~DocumentRenderer() = default;

    // Renders the document shown now once its load has finished, without headers and footers.
    // done runs exactly once on the GUI thread: later, or at once when the render cannot start,
    // and with a failure when the renderer goes away first. Returns the render's id.
    virtual int Render(const RenderRequest& request, Done done) = 0;
    // Stops a render that has not finished; its done never runs. Unknown ids are ignored.
    virtual void CancelRender(int id) = 0;
};
