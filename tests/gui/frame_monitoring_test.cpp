// Monitoring started and stopped from the window (File > Start Monitoring / Stop Monitoring, and
// the question after Printing Setup), and what the progress windows of a print, a list and a
// monitor say. Everything prints to the built-in PDF printer, so no print server is needed.
#include <fstream>
#include <set>
#include <sys/stat.h>
#include <string>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dir.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include "../unit/support/TempDir.h"
#include "browser/WebControl.h"
#include "config/PrintSetup.h"
#include "config/gui/VelloxSettings.h"
#include "core/ErrorCodes.h"
#include "core/ErrorLog.h"
#include "core/LaunchState.h"
#include "frame/MyFrame.h"
#include "frame_support.h"
#include "spooler/CompositeSpooler.h"

namespace {

// Runs the main frame against the built-in PDF printer and follows directory monitoring, a single
// print and a file list through to the PDFs they leave behind. The fixture points setup and
// spooler at one temporary output folder, and each test calls Make itself, so it can change the
// settings or the run mode first. Commands and enabled states go through the frame's own event
// handlers, while finished work is awaited by pumping events until the progress text or the number
// of PDFs changes. A destroy handler sets frame_ to nullptr, which is how tests and TearDown learn
// that the window is gone.
std::string S(const wxString& s) { return s.utf8_string(); }

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string Page(const std::string& title)
{
    return "<html><head><title>" + title + "</title></head><body><p>" + title + "</p></body></html>";
}

size_t PdfCount(const std::string& dir)
{
    wxArrayString files;
    // Without wxDIR_DIRS the search stays in this one directory and does not descend into
    // subdirectories.
    wxDir::GetAllFiles(wxString::FromUTF8(dir), &files, "*.pdf", wxDIR_FILES);
    return files.size();
}

class FrameMonitoringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setup_.SetDefaults();
        setup_.ConfigFilePath = wxString::FromUTF8(dir_ / "vellox.ini");
        setup_.TimerInterval = "100";
        setup_.MinFileAge = "0";
        setup_.SelectedPrinter = kPdfPrinterName;
        ::mkdir((dir_ / "out").c_str(), 0700);
        ::mkdir((dir_ / "in").c_str(), 0700);
        setup_.PdfOutputDir = wxString::FromUTF8(dir_ / "out");
        // The spooler is told the output folder separately from the setup, so both must name the
        // same one for PdfCount to find the files.
        spooler_.SetPdfOutputDir(setup_.PdfOutputDir);
        launch_.ProgramDirectory = wxString::FromUTF8(dir_.path() + "/");
        ErrorLog::SetProgramDirectory(launch_.ProgramDirectory);
        launch_.Mode = RunMode::Browse;
        // The error code is global to the process; it is cleared here and in TearDown so that one
        // test's failure does not show up in the next.
        LastErrorCode = 0;
    }
    void TearDown() override
    {
        if (frame_ && !frame_->IsClosing())
            frame_->CloseFrame();
        // Waits for the destroy handler, which captures the fixture and must not run after it is
        // gone. The wait ends at once if the frame has already been destroyed.
        PumpUntil([&] { return frame_ == nullptr; }, 5000);
        LastErrorCode = 0;
    }
    void Make(bool waitForStart = true)
    {
        frame_ = new MyFrame(setup_, launch_, spooler_, nullptr, wxID_ANY, "Vellox", wxPoint(0, 0),
                             wxSize(1024, 768), wxDEFAULT_FRAME_STYLE);
        frame_->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
            // Destroy events of child windows travel up to the frame as well; without this
            // comparison the first child to go would clear frame_ while the frame still lives.
            if (event.GetEventObject() == frame_)
                frame_ = nullptr;
            event.Skip();
        });
        frame_->Show();
        if (!waitForStart)
            return;
        MyFrame* frame = frame_;
        ASSERT_TRUE(PumpUntil([frame] {
            return frame->RunModeStarted() && !frame->WebControl()->IsLoading() && frame->ContentLoaded();
        }, 15000));
    }
    void Command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(frame_);
        // ProcessEvent runs the handler before it returns, so a test can check the direct effects
        // of a command on the next line.
        frame_->GetEventHandler()->ProcessEvent(event);
    }
    bool Enabled(int id)
    {
        wxUpdateUIEvent event(id);
        event.SetEventObject(frame_);
        frame_->GetEventHandler()->ProcessEvent(event);
        // Asks as the menu does, with an update event. GetSetEnabled is false when no handler has
        // decided, so a command nobody answers for counts as disabled.
        return event.GetSetEnabled() && event.GetEnabled();
    }
    std::string ProgressText() { return S(frame_->Progress().Text()); }

    TempDir dir_;
    PrintSetup setup_;
    LaunchState launch_;
    std::unique_ptr<Spooler> systemSpooler_ = CreateSystemSpooler();
    Spooler& spooler_ = *systemSpooler_;
    MyFrame* frame_ = nullptr;
    DialogAnswers answers_;
};

TEST_F(FrameMonitoringTest, StartAndStopMonitoringFollowTheSettingsAndTheMonitor)
{
    const std::string in = dir_ / "in";
    Make();
    // Nothing to monitor: PrintIncoming is clear, then the directory named does not exist.
    EXPECT_FALSE(Enabled(MyFrame::ID_START_MONITORING));
    EXPECT_FALSE(Enabled(MyFrame::ID_STOP_MONITORING));
    setup_.PrintIncoming = true;
    setup_.DirMonitor = wxString::FromUTF8(dir_ / "missing");
    EXPECT_FALSE(Enabled(MyFrame::ID_START_MONITORING));
    setup_.DirMonitor2 = wxString::FromUTF8(in);
    EXPECT_TRUE(Enabled(MyFrame::ID_START_MONITORING)) << "one of the directories exists";
    // Leaves the existing directory as the only one set, the one the progress text is expected to
    // name.
    setup_.DirMonitor.clear();

    Command(MyFrame::ID_START_MONITORING);
    ASSERT_NE(frame_->Progress().Window(), nullptr);
    EXPECT_EQ(S(frame_->Progress().Window()->GetTitle()), "Printing Files in Directory");
    EXPECT_EQ(ProgressText(), "Watching: " + in + "\nFiles printed: 0\n");
    EXPECT_FALSE(Enabled(MyFrame::ID_START_MONITORING));
    EXPECT_TRUE(Enabled(MyFrame::ID_STOP_MONITORING));

    // A file dropped in is printed and counted; the bar pulses meanwhile.
    WriteText(in + "/dropped.html", Page("Dropped"));
    ASSERT_TRUE(PumpUntil([&] { return ProgressText().find("Files printed: 1") != std::string::npos; }, 20000))
        << ProgressText();
    EXPECT_EQ(PdfCount(dir_ / "out"), 1u);
    EXPECT_EQ(frame_->Progress().Position(), 0) << "the bar pulses: it is never moved to a position";

    Command(MyFrame::ID_STOP_MONITORING);
    EXPECT_EQ(frame_->Progress().Window(), nullptr);
    EXPECT_FALSE(Enabled(MyFrame::ID_STOP_MONITORING));
    EXPECT_TRUE(Enabled(MyFrame::ID_START_MONITORING));
    // Started again, it goes on with the next file.
    Command(MyFrame::ID_START_MONITORING);
    ASSERT_NE(frame_->Progress().Window(), nullptr);
    WriteText(in + "/second.html", Page("Second"));
    // The folder still holds the first file's PDF, so the second print brings the count from 1 to
    // 2.
    ASSERT_TRUE(PumpUntil([&] { return PdfCount(dir_ / "out") == 2; }, 20000));
    // Only dialogs that carried a message text fail the test; recorded ones with an empty message
    // pass.
    for (const auto& seen : answers_.seen)
        EXPECT_TRUE(seen.message.empty()) << seen.message;
}

TEST_F(FrameMonitoringTest, TickingPrintIncomingInSetupAsksWhetherToStartNow)
{
    const std::string in = dir_ / "in";
    Make();
    // The dialog answered as a user would: the box ticked, a directory named, OK.
    auto tickAndOk = [&](wxDialog* d) {
        // The same answer may meet a dialog of another kind, which is cancelled instead of being
        // filled in.
        auto* settings = dynamic_cast<VelloxSettings*>(d);
        if (!settings)
            return wxID_CANCEL;
        settings->PrintIncomingCheck()->SetValue(true);
        settings->MonitorDirField(0)->SetValue(wxString::FromUTF8(in));
        wxCommandEvent ok(wxEVT_BUTTON, settings->OkButton()->GetId());
        ok.SetEventObject(settings->OkButton());
        // Runs the OK button's own handler while the dialog is still there, before wxID_OK is
        // handed back as its answer.
        settings->OkButton()->ProcessWindowEvent(ok);
        return wxID_OK;
    };
    {
        DialogAnswers answers;
        answers.Then(tickAndOk);
        answers.ThenReturn(wxID_NO);
        Command(MyFrame::ID_PRINTING_SETUP);
        // Two dialogs are expected: entry 0 is the setup dialog, entry 1 the question whose title
        // and text are checked next.
        ASSERT_EQ(answers.seen.size(), 2u);
        EXPECT_EQ(answers.seen[1].title, "Directory Monitoring mode");
        EXPECT_EQ(answers.seen[1].message,
                  "Do you want to start printing any incoming files to the following directory?\n" + in + "\n\n\n");
    }
    EXPECT_TRUE(setup_.PrintIncoming);
    EXPECT_EQ(frame_->Progress().Window(), nullptr) << "answered No";
    EXPECT_TRUE(Enabled(MyFrame::ID_START_MONITORING));

    // Already ticked: OK asks nothing.
    {
        // PrintIncoming is still set from the block above, so ticking the box again changes
        // nothing and only the setup dialog appears. Each block has its own DialogAnswers, so its
        // count starts from zero.
        DialogAnswers answers;
        answers.Then(tickAndOk);
        Command(MyFrame::ID_PRINTING_SETUP);
        EXPECT_EQ(answers.seen.size(), 1u);
    }
    // Ticked anew and answered Yes: monitoring runs.
    setup_.PrintIncoming = false;
    {
        DialogAnswers answers;
        answers.Then(tickAndOk);
        answers.ThenReturn(wxID_YES);
        Command(MyFrame::ID_PRINTING_SETUP);
        ASSERT_EQ(answers.seen.size(), 2u);
    }
    EXPECT_NE(frame_->Progress().Window(), nullptr);
    EXPECT_TRUE(Enabled(MyFrame::ID_STOP_MONITORING));
}

TEST_F(FrameMonitoringTest, PrintAndListProgressWindowsNameTheDocumentAndTheEntry)
{
    Make();
    const std::string page = dir_ / "Annual report.html";
    WriteText(page, Page("Annual"));
    frame_->WebControl()->LoadUri(wxString::FromUTF8(page));
    ASSERT_TRUE(PumpUntil([&] { return S(frame_->GetTitle()) == "Vellox - Annual" && !frame_->WebControl()->IsLoading(); }));
    Command(MyFrame::ID_PRINT);
    // The Print command's window names the document at once.
    ASSERT_NE(frame_->Progress().Window(), nullptr);
    EXPECT_EQ(ProgressText(), "Annual report.html\n");
    ASSERT_TRUE(PumpUntil([&] { return PdfCount(dir_ / "out") == 1; }, 20000));
    frame_->CloseFrame();
    // Make overwrites frame_, so the first frame has to be gone before the list run creates its
    // own; otherwise nothing would be left to close it by.
    ASSERT_TRUE(PumpUntil([&] { return frame_ == nullptr; }, 5000));

    // A visible list of two entries: each entry's name and number as it starts.
    WriteText(dir_ / "one.html", Page("One"));
    WriteText(dir_ / "two.html", Page("Two"));
    // The list holds one full path per line, here with CR LF line ends.
    WriteText(dir_ / "batch.lis", dir_ / "one.html" + "\r\n" + dir_ / "two.html" + "\r\n");
    setup_.VisiblePList = true;
    launch_.Mode = RunMode::FileList;
    launch_.FileArgument = wxString::FromUTF8(dir_ / "batch.lis");
    launch_.CurrentDocumentName = launch_.FileArgument;
    std::set<std::string> texts;
    // The list run ends by closing the frame itself. Waiting for the start here would pump events
    // before the loop below begins to collect, and the first entry's text could be missed.
    Make(false);
    // Samples the progress text on each check until the frame is gone. The set drops repeats, but
    // any text besides the two expected, such as a half-filled one, makes the comparison fail.
    PumpUntil([&] {
        if (frame_ && frame_->Progress().Window())
            texts.insert(ProgressText());
        return frame_ == nullptr;
    }, 30000);
    EXPECT_EQ(texts, (std::set<std::string>{"one.html\n1 of 2\n", "two.html\n2 of 2\n"}));
    // One PDF from the Print command and two from the list make three.
    EXPECT_EQ(PdfCount(dir_ / "out"), 3u);
}

}  // namespace
