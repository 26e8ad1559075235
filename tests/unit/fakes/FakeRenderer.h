#pragma once
// A document renderer for pipeline tests: keeps every request, and lets the test play the
// engine's part by finishing renders (writing a small file where the PDF goes) or failing them.
//
//   FakeRenderer renderer;
//   PrintPipeline printer(setup, renderer, stamper, spooler);
//   printer.SetPageSettings(page);
//   printer.PrintPage(true);
//   renderer.Finish();                        // the PDF is written: stamp, submit, outcome
//   renderer.Fail(ErrLoadFailed, "why");      // or the render failed

#include <fstream>
#include <string>
#include <vector>

#include "printing/DocumentRenderer.h"

class FakeRenderer : public DocumentRenderer {
public:
    struct Pending {
        int id = 0;
        RenderRequest request;
        Done done;
    };

    // Renders asked for and not yet finished, failed or cancelled, oldest first.
    std::vector<Pending> pending;
    std::vector<RenderRequest> requests;   // every request, in order
    std::vector<int> cancelled;            // ids handed to CancelRender

    // When immediateError is not 0, every render fails at once inside Render with it.
    int immediateError = 0;
    wxString immediateMessage;

    // What a finished render reports of the document.
    wxString title = "A Title";
    wxString url = "file:///docs/a%20page.html";
    wxString documentName = "a page.html";
    int pageCount = 2;

    int Render(const RenderRequest& request, Done done) override
    {
        requests.push_back(request);
        if (immediateError != 0) {
            RenderResult r;
            r.errorCode = immediateError;
            r.message = immediateMessage;
            done(r);
            return 0;
        }
        pending.push_back({++lastId_, request, std::move(done)});
        return lastId_;
    }
    void CancelRender(int id) override
    {
        cancelled.push_back(id);
        for (auto it = pending.begin(); it != pending.end(); ++it) {
            if (it->id == id) {
                pending.erase(it);
                return;
            }
        }
    }

    // Writes the oldest pending render's PDF file and reports success.
    void Finish()
    {
        Pending p = Take();
        std::ofstream(p.request.pdfPath.utf8_string(), std::ios::binary) << "%PDF-1.4 rendered\n";
        RenderResult r;
        r.pageCount = pageCount;
        r.title = title;
        r.url = url;
        r.documentName = documentName;
        p.done(r);
    }
    // Reports the oldest pending render as failed.
    void Fail(int code, const wxString& message)
    {
        Pending p = Take();
        RenderResult r;
        r.errorCode = code;
        r.message = message;
        p.done(r);
    }
    // Calls the done of a render that was cancelled (a late engine answer); the caller keeps it.
    static void Late(Pending& p)
    {
        RenderResult r;
        r.pageCount = 1;
        p.done(r);
    }

private:
    Pending Take()
    {
        if (pending.empty())
            throw std::string("FakeRenderer: no render pending");
        Pending p = std::move(pending.front());
        pending.erase(pending.begin());
        return p;
    }

    int lastId_ = 0;
};
