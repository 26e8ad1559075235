// A page's own print request (window.print()) in the window: the frame runs its Print command, so
// the document prints once through the configured printer and no print dialog of the toolkit opens.
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dir.h>
#include <wx/statusbr.h>

#include "../unit/support/TempDir.h"
#include "browser/WebControl.h"
#include "config/PrintSetup.h"
#include "core/ErrorCodes.h"
#include "core/ErrorLog.h"
#include "core/LaunchState.h"
#include "frame/MyFrame.h"
#include "frame_support.h"
#include "spooler/CompositeSpooler.h"

namespace {

// Loads a page that calls window.print() as soon as it has loaded and checks that exactly one PDF
// results, with no message box and no error code. The whole run sits in one test: setup, spooler
// and frame are built on a temporary directory, the start page is awaited, and only then is the
// asking page loaded. The status bar text marks the end of the print, so the files are counted
// after it.
std::string S(const wxString& s) { return s.utf8_string(); }

TEST(FramePrintRequest, APagesWindowPrintRunsThePrintCommandOnce)
{
    TempDir dir;
    const std::string out = dir / "pdf";
    ASSERT_TRUE(wxMkdir(wxString::FromUTF8(out)));
    PrintSetup setup;
    setup.SetDefaults();
    setup.ConfigFilePath = wxString::FromUTF8(dir / "vellox.ini");
    setup.TimerInterval = "100";
    setup.SelectedPrinter = kPdfPrinterName;
    setup.PdfOutputDir = wxString::FromUTF8(out);
    LaunchState launch;
    launch.ProgramDirectory = wxString::FromUTF8(dir.path() + "/");
    launch.Mode = RunMode::Browse;
    ErrorLog::SetProgramDirectory(launch.ProgramDirectory);
    LastErrorCode = 0;
    std::unique_ptr<Spooler> spooler = CreateSystemSpooler();
    spooler->SetPdfOutputDir(setup.PdfOutputDir);

    MyFrame* frame = new MyFrame(setup, launch, *spooler, nullptr, wxID_ANY, "Vellox", wxPoint(0, 0),
                                 wxSize(1024, 768), wxDEFAULT_FRAME_STYLE);
    frame->Show();
    ASSERT_TRUE(PumpUntil([frame] {
        return frame->RunModeStarted() && !frame->WebControl()->IsLoading() && frame->ContentLoaded();
    }, 15000));

    const std::string page = dir / "asks.html";
    std::ofstream(page) << "<html><head><title>Asks to print</title></head>"
                           "<body onload=\"window.print()\"><p>Printed at the page's request</p></body></html>";
    // In place before the load, because the page asks to print from its onload handler and a
    // dialog could open at once.
    DialogAnswers answers;
    frame->WebControl()->LoadUri(wxString::FromUTF8(page));
    auto status = [frame] { return S(frame->GetStatusBar()->GetStatusText(0)); };
    // rfind with position 0 matches only at the start of the text, so this waits for a status that
    // begins with "Saved ".
    ASSERT_TRUE(PumpUntil([&] { return status().rfind("Saved ", 0) == 0; }, 30000)) << status();
    wxArrayString pdfs;
    // With the default flags the search also covers subdirectories, so a second PDF placed deeper
    // would be counted too.
    wxDir::GetAllFiles(wxString::FromUTF8(out), &pdfs, "*.pdf");
    EXPECT_EQ(pdfs.size(), 1u);
    for (const auto& seen : answers.seen)
        EXPECT_TRUE(seen.message.empty()) << "unexpected message: " << seen.message;
    EXPECT_EQ(LastErrorCode, 0);
    // The frame was built on the local setup, launch state and spooler, so it is closed, and
    // pending deletions are run, before these go out of scope.
    frame->CloseFrame();
    wxTheApp->ProcessIdle();
}

}  // namespace
