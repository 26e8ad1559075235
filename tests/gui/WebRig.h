#pragma once
// A hidden frame with one wxWebControl, and helpers to load documents, render them, print them
// through a print pipeline of their own and inspect the PDFs with poppler's command-line tools
// (pdfinfo, pdftotext -bbox, pdftoppm).

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <wx/frame.h>

#include "GuiTestSupport.h"
#include "browser/WebControl.h"
#include "printing/PrintPipeline.h"
#include "printing/gui/PdfStamper.h"
#include "spooler/Spooler.h"

#ifndef VELLOX_FIXTURES
#define VELLOX_FIXTURES "tests/fixtures"
#endif

inline std::string PrintFixture(const std::string& name)
{
    return std::string(VELLOX_FIXTURES) + "/print/" + name;
}

inline std::string RunCommand(const std::string& cmd)
{
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}

inline std::string Quote(const std::string& s)
{
    std::string q = "'";
    for (char c : s) {
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}

struct PdfInfo {
    int pages = 0;
    double widthPt = 0, heightPt = 0;  // of the first page
};

inline PdfInfo ReadPdfInfo(const std::string& pdf)
{
    PdfInfo info;
    const std::string out = RunCommand("pdfinfo " + Quote(pdf) + " 2>/dev/null");
    std::smatch m;
    if (std::regex_search(out, m, std::regex("Pages:\\s+(\\d+)")))
        info.pages = std::stoi(m[1]);
    if (std::regex_search(out, m, std::regex("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"))) {
        info.widthPt = std::stod(m[1]);
        info.heightPt = std::stod(m[2]);
    }
    return info;
}

struct PdfWord {
    int page = 0;  // 1-based
    double xMin, yMin, xMax, yMax;  // points, from the top left corner
    std::string text;
};

inline std::vector<PdfWord> ReadPdfWords(const std::string& pdf)
{
    std::vector<PdfWord> words;
    const std::string out = RunCommand("pdftotext -bbox " + Quote(pdf) + " - 2>/dev/null");
    std::istringstream in(out);
    std::string line;
    int page = 0;
    const std::regex word("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">(.*)</word>");
    while (std::getline(in, line)) {
        if (line.find("<page ") != std::string::npos)
            ++page;
        std::smatch m;
        if (std::regex_search(line, m, word))
            words.push_back({page, std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), m[5]});
    }
    return words;
}

// Joins the words of one page whose boxes lie within [yFrom, yTo] (points from the top), line by
// line and left to right.
inline std::string WordsBetween(const std::vector<PdfWord>& words, int page, double yFrom, double yTo)
{
    std::vector<PdfWord> in;
    for (const auto& w : words)
        if (w.page == page && w.yMin >= yFrom && w.yMax <= yTo)
            in.push_back(w);
    std::stable_sort(in.begin(), in.end(), [](const PdfWord& a, const PdfWord& b) {
        if (std::fabs(a.yMax - b.yMax) > 2)
            return a.yMax < b.yMax;
        return a.xMin < b.xMin;
    });
    std::string s;
    for (const auto& w : in) {
        if (!s.empty())
            s += ' ';
        s += w.text;
    }
    return s;
}

// Bounding box of the dark pixels of a page, in millimetres from the top left corner.
struct InkBox {
    bool any = false;
    double left = 0, top = 0, right = 0, bottom = 0;
};

inline InkBox ReadInkBox(const std::string& pdf, int page, int dpi = 200)
{
    InkBox box;
    const std::string prefix = pdf + ".ink";
    RunCommand("pdftoppm -gray -singlefile -r " + std::to_string(dpi) + " -f " + std::to_string(page) +
               " -l " + std::to_string(page) + " " + Quote(pdf) + " " + Quote(prefix));
    std::ifstream in(prefix + ".pgm", std::ios::binary);
    std::string magic;
    int w = 0, h = 0, maxv = 0;
    in >> magic >> w >> h >> maxv;
    in.get();
    if (magic != "P5" || w <= 0 || h <= 0)
        return box;
    std::vector<unsigned char> px(size_t(w) * h);
    in.read(reinterpret_cast<char*>(px.data()), px.size());
    std::remove((prefix + ".pgm").c_str());
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (px[size_t(y) * w + x] < 128) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    if (x1 < 0)
        return box;
    const double mm = 25.4 / dpi;
    box.any = true;
    box.left = x0 * mm;
    box.top = y0 * mm;
    box.right = (x1 + 1) * mm;
    box.bottom = (y1 + 1) * mm;
    return box;
}

// Collects the outcomes of the prints, in order.
class Outcomes : public PrintListener {
public:
    void OnPrintFinished(const PrintOutcome& o) override { list.push_back(o); }
    std::vector<PrintOutcome> list;
};

// A hidden frame with the control; counts the ends of document loads.
class WebRig {
public:
    WebRig()
    {
        frame_ = new wxFrame(nullptr, wxID_ANY, "web test");
        web = new wxWebControl(frame_, 9001, wxPoint(0, 0), wxSize(800, 600));
        web->Bind(wxEVT_WEB_STATECHANGE, [this](wxWebEvent& e) {
            const int doc = wxWEB_STATE_STOP | wxWEB_STATE_IS_DOCUMENT;
            if ((e.GetState() & doc) == doc)
                ++finished;
            e.Skip();
        });
        web->Bind(wxEVT_WEB_DOMCONTENTLOADED, [this](wxWebEvent& e) {
            ++domLoaded;
            e.Skip();
        });
        web->Bind(wxEVT_WEB_TITLECHANGE, [this](wxWebEvent& e) {
            title = e.GetString();
            e.Skip();
        });
        PumpUntil([this] { return finished > 0; }, 10000);  // the start on about:blank
    }
    ~WebRig()
    {
        printer.reset();
        frame_->Destroy();
        PumpFor(20);
    }

    // Loads and waits for the end of the load; false when it did not end within the bound.
    bool Load(const std::string& uri, int timeoutMs = 10000)
    {
        const int before = finished;
        web->LoadUri(wxString::FromUTF8(uri));
        return PumpUntil([&] { return finished > before; }, timeoutMs);
    }

    // The same for a document loaded to be printed (LoadUriForPrint).
    bool LoadForPrint(const std::string& uri, int timeoutMs = 10000)
    {
        const int before = finished;
        web->LoadUriForPrint(wxString::FromUTF8(uri));
        return PumpUntil([&] { return finished > before; }, timeoutMs);
    }

    // Runs a script in the page and waits for its result as text.
    wxString Eval(const wxString& script, int timeoutMs = 5000)
    {
        bool done = false;
        wxString result;
        web->RunScript(script, [&](bool, const wxString& r) {
            result = r;
            done = true;
        });
        PumpUntil([&] { return done; }, timeoutMs);
        return result;
    }

    // Prints from now on through a pipeline of the control, the real stamper and the spooler,
    // with the settings given; every outcome goes to listener.
    void StartPrinting(const PrintSetup& setup, PrintListener& listener, Spooler& spooler)
    {
        printer = std::make_unique<PrintPipeline>(setup, *web, stamper, spooler);
        printer->AddPrintListener(&listener);
    }

    // Renders to pdf on the page's paper with its margins; returns the render's error code (-1
    // when it did not end within the bound).
    int Render(const std::string& pdf, const PageSettings& page, int timeoutMs = 15000)
    {
        bool done = false;
        int code = -1;
        RenderRequest request;
        request.page = page;
        request.paperWidth = page.width;
        request.paperHeight = page.height;
        request.pdfPath = wxString::FromUTF8(pdf);
        web->Render(request, [&](const RenderResult& r) {
            done = true;
            code = r.errorCode;
            pageCount = r.pageCount;
            rendered = r;
        });
        PumpUntil([&] { return done; }, timeoutMs);
        return code;
    }

    wxWebControl* web = nullptr;
    PdfStamper stamper;
    std::unique_ptr<PrintPipeline> printer;  // after StartPrinting
    int pageCount = 0;                       // of the last Render
    RenderResult rendered;                   // of the last Render
    int finished = 0;
    int domLoaded = 0;
    wxString title;

private:
    wxFrame* frame_ = nullptr;
};
