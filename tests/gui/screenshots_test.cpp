// Not a check: with VELLOX_SCREENSHOTS=DIR (scripts/screenshots.sh sets it), writes a picture of
// each window a user meets, for a person to look at: the main window, every Printing Setup page,
// a progress window, the print preview, the source window and a message box.
#include <cstdlib>

#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <wx/notebook.h>
#include <wx/timer.h>

#include "config/gui/VelloxSettings.h"
#include "core/ProgressInfo.h"
#include "frame/PrintPreviewWindow.h"
#include "frame/TextWindow.h"
#include "frame_fixture.h"

namespace {

// Writes what the display shows of a GDK window as a PNG.
bool SaveGdkWindow(GdkWindow* window, const std::string& path)
{
    if (!window)
        return false;
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(window, 0, 0, gdk_window_get_width(window),
                                                   gdk_window_get_height(window));
    if (!pixbuf)
        return false;
    const bool saved = gdk_pixbuf_save(pixbuf, path.c_str(), "png", nullptr, nullptr);
    g_object_unref(pixbuf);
    return saved;
}

class Screenshots : public BrowsingFrameTest {
protected:
    void SetUp() override
    {
        const char* out = std::getenv("VELLOX_SCREENSHOTS");
        if (!out)
            GTEST_SKIP() << "VELLOX_SCREENSHOTS is not set";
        out_ = out;
        BrowsingFrameTest::SetUp();
    }

    // Shows the top-level window, lets it lay out and paint, and saves it as NAME.png.
    void Shoot(wxWindow* top, const std::string& name)
    {
        top->Show();
        top->Raise();
        top->Update();
        PumpFor(500);
        EXPECT_TRUE(SaveGdkWindow(gtk_widget_get_window(top->GetHandle()), out_ + "/" + name + ".png")) << name;
    }

    std::string out_;
};

TEST_F(Screenshots, EveryWindowAUserMeets)
{
    frame_->Show();
    Load(VELLOX_FIXTURES "/print/three-pages.html", "Vellox - Three Pages");
    Shoot(frame_, "main-window");

    // Printing Setup, each page, on the print server's printers.
    setup_.SelectedPrinter = "vellox-virtual";
    {
        VelloxSettings dialog(setup_, *spooler_, *frame_);
        for (size_t page = 0; page < dialog.Notebook()->GetPageCount(); ++page) {
            dialog.Notebook()->SetSelection(page);
            Shoot(&dialog, "setup-page" + std::to_string(page + 1));
        }
        dialog.Hide();
    }

    frame_->OpenProgress(10, "Printing File List");
    ProgressInfo info;
    info.documents = {"/srv/print/quarterly report with a long name.html"};
    info.entry = 3;
    info.entries = 10;
    frame_->SetProgressInfo(info);
    frame_->AdvanceProgress(3);
    ASSERT_NE(nullptr, frame_->Progress().Window());
    Shoot(frame_->Progress().Window(), "progress");
    frame_->CloseProgress();

    // The preview of the print to the built-in PDF printer, headers and footers on.
    setup_.SelectedPrinter = "Print to PDF";
    setup_.PrintHeaders = setup_.PrintFooters = true;
    setup_.LeftHeader = "Title";
    setup_.RightHeader = "Page # of #";
    setup_.LeftFooter = "URL";
    setup_.RightFooter = "Date/Time";
    Command(MyFrame::ID_PRINT_PREVIEW);
    ASSERT_TRUE(PumpUntil([&] { return Child<PrintPreviewWindow>() != nullptr; }, 20000));
    Shoot(Child<PrintPreviewWindow>(), "preview");
    Child<PrintPreviewWindow>()->Destroy();

    Command(MyFrame::ID_SHOW_SOURCE);
    ASSERT_TRUE(PumpUntil([&] { return Child<TextWindow>() != nullptr; }, 5000));
    Shoot(Child<TextWindow>(), "source");
    Child<TextWindow>()->Destroy();

    // A message box: taken while it waits for its answer, then answered.
    bool shot = false;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        GList* windows = gtk_window_list_toplevels();
        for (GList* w = windows; w; w = w->next) {
            if (!GTK_IS_MESSAGE_DIALOG(w->data) || !gtk_widget_get_visible(GTK_WIDGET(w->data)))
                continue;
            shot = SaveGdkWindow(gtk_widget_get_window(GTK_WIDGET(w->data)), out_ + "/message.png");
            gtk_dialog_response(GTK_DIALOG(w->data), GTK_RESPONSE_OK);
        }
        g_list_free(windows);
    });
    timer.StartOnce(800);
    frame_->ShowMessage("The Error Log file doesn't exist!", "Message");
    EXPECT_TRUE(shot);
}

}  // namespace
