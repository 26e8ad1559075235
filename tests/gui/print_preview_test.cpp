// File > Print Preview on the real engine and stamper: the pages of the PDF the print would send
// (headers included), page navigation and zoom, and nothing printed until Print.
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dir.h>
#include <wx/menu.h>
#include <wx/stattext.h>

#include "frame/PrintPreviewWindow.h"
#include "frame_fixture.h"

namespace {

class PrintPreviewTest : public BrowsingFrameTest {
protected:
    void SetUp() override
    {
        BrowsingFrameTest::SetUp();
        if (HasFatalFailure())
            return;
        // The built-in PDF printer writes each job into a folder of the test's own.
        pdfDir_ = wxString::FromUTF8(dir_ / "pdf");
        ASSERT_TRUE(wxMkdir(pdfDir_));
        setup_.PdfOutputDir = pdfDir_;
        spooler_->SetPdfOutputDir(pdfDir_);
        setup_.SelectedPrinter = "Print to PDF";
        setup_.PrintHeaders = true;
        setup_.LeftHeader = "Title";
        setup_.CenterHeader = "--blank--";
        setup_.RightHeader = "Page # of #";
        setup_.PrintFooters = false;
    }

    // The PDF files the built-in printer wrote.
    int Printed() const
    {
        wxArrayString files;
        return int(wxDir::GetAllFiles(pdfDir_, &files, "*.pdf", wxDIR_FILES));
    }

    static void Click(wxButton* button)
    {
        ASSERT_TRUE(button->IsEnabled()) << S(button->GetLabel());
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        button->ProcessWindowEvent(event);
    }

    wxString pdfDir_;
};

TEST_F(PrintPreviewTest, ShowsThePagesOfThePrintAndPrintsOnlyOnPrint)
{
    // Beside Print in the File menu, with its own key.
    wxMenuItem* item = frame_->GetMenuBar()->FindItem(MyFrame::ID_PRINT_PREVIEW);
    ASSERT_NE(nullptr, item);
    EXPECT_EQ("Ctrl+Shift+P", S(item->GetAccel()->ToString()));

    Load(VELLOX_FIXTURES "/print/three-pages.html", "Vellox - Three Pages");
    Command(MyFrame::ID_PRINT_PREVIEW);
    ASSERT_TRUE(PumpUntil([&] { return Child<PrintPreviewWindow>() != nullptr; }, 20000));
    PrintPreviewWindow* preview = Child<PrintPreviewWindow>();
    ASSERT_TRUE(preview->IsOk()) << S(preview->Error());
    EXPECT_EQ("Print Preview - Three Pages", S(preview->GetTitle()));

    // The print's pages, headers stamped in.
    ASSERT_EQ(3, preview->PageCount());
    EXPECT_EQ("Page 1 of 3", S(preview->PageLabel()->GetLabel()));
    const std::string first = S(preview->PageText(0));
    EXPECT_NE(std::string::npos, first.find("Alpha one")) << first;
    EXPECT_NE(std::string::npos, first.find("Three Pages")) << first;
    EXPECT_NE(std::string::npos, first.find("Page 1 of 3")) << first;
    EXPECT_NE(std::string::npos, S(preview->PageText(2)).find("Page 3 of 3"));
    EXPECT_FALSE(preview->PreviousButton()->IsEnabled());

    // Navigation.
    Click(preview->NextButton());
    EXPECT_EQ(1, preview->CurrentPage());
    EXPECT_EQ("Page 2 of 3", S(preview->PageLabel()->GetLabel()));
    Click(preview->LastButton());
    EXPECT_EQ("Page 3 of 3", S(preview->PageLabel()->GetLabel()));
    EXPECT_FALSE(preview->NextButton()->IsEnabled());
    Click(preview->FirstButton());
    EXPECT_EQ(0, preview->CurrentPage());

    // Zoom: 200 % draws the page twice as wide as 100 %.
    int hundred = -1, twoHundred = -1;
    for (int i = 0; i < PrintPreviewWindow::kZoomCount; ++i) {
        if (PrintPreviewWindow::kZooms[i] == 1.0)
            hundred = i;
        if (PrintPreviewWindow::kZooms[i] == 2.0)
            twoHundred = i;
    }
    ASSERT_GE(hundred, 0);
    ASSERT_GE(twoHundred, 0);
    preview->SetZoom(hundred);
    const int width = preview->PageBitmap().GetWidth();
    EXPECT_NEAR(8.27 * 96, width, 8);  // A4 at a 96 dpi screen
    preview->SetZoom(twoHundred);
    EXPECT_NEAR(2 * width, preview->PageBitmap().GetWidth(), 2);
    EXPECT_EQ(twoHundred, preview->ZoomChoice()->GetSelection());

    // Nothing reached the spooler so far.
    PumpFor(200);
    EXPECT_EQ(0, Printed());

    // Print prints the document and closes the preview.
    Click(preview->PrintButton());
    ASSERT_TRUE(PumpUntil([&] { return Printed() == 1; }, 20000));
    EXPECT_TRUE(PumpUntil([&] { return Child<PrintPreviewWindow>() == nullptr; }, 3000));
}

TEST_F(PrintPreviewTest, CloseAndAFailingPrinterPrintNothing)
{
    Load(VELLOX_FIXTURES "/print/three-pages.html", "Vellox - Three Pages");
    Command(MyFrame::ID_PRINT_PREVIEW);
    ASSERT_TRUE(PumpUntil([&] { return Child<PrintPreviewWindow>() != nullptr; }, 20000));
    Click(Child<PrintPreviewWindow>()->CloseButton());
    ASSERT_TRUE(PumpUntil([&] { return Child<PrintPreviewWindow>() == nullptr; }, 3000));

    // A printer that does not exist: said so, no window.
    DialogAnswers dialogs;
    setup_.SelectedPrinter = "no-such-printer";
    Command(MyFrame::ID_PRINT_PREVIEW);
    ASSERT_TRUE(PumpUntil([&] { return !dialogs.seen.empty(); }, 5000));
    EXPECT_NE(std::string::npos, dialogs.seen[0].message.find("no-such-printer")) << dialogs.seen[0].message;
    EXPECT_EQ(nullptr, Child<PrintPreviewWindow>());
    PumpFor(200);
    EXPECT_EQ(0, Printed());
}

}  // namespace
