// Texts the frame shows in a window of their own: a page's source (the page and its history
// stay) and the error log when the desktop has no application for text files.
#include <wx/textctrl.h>

#include "frame/TextWindow.h"
#include "frame_fixture.h"

namespace {

using TextWindowsTest = BrowsingFrameTest;

TEST_F(TextWindowsTest, ShowSourceOpensAWindowAndLeavesThePageAndItsHistory)
{
    const std::string a = dir_ / "a.html";
    const std::string b = dir_ / "b.html";
    WriteBytes(a, "<html><head><title>Page A</title></head><body>a</body></html>");
    // Windows-1252 bytes declared by the page: the source reads them as the page does.
    WriteBytes(b, "<html><head><meta charset=\"windows-1252\"><title>Page B</title></head>"
                  "<body><p id=\"x\">caf\xe9 &amp; more</p></body></html>");
    Load(a, "Vellox - Page A");
    Load(b, "Vellox - Page B");
    const wxString location = frame_->LocationBox()->GetValue();
    const unsigned listed = frame_->LocationBox()->GetCount();

    Command(MyFrame::ID_SHOW_SOURCE);
    ASSERT_TRUE(PumpUntil([&] { return Child<TextWindow>() != nullptr; }, 5000));
    TextWindow* source = Child<TextWindow>();
    const wxString text = source->TextField()->GetValue();
    EXPECT_NE(wxNOT_FOUND, text.Find(wxString::FromUTF8("<p id=\"x\">caf\xc3\xa9 &amp; more</p>"))) << S(text);
    EXPECT_FALSE(source->TextField()->IsEditable());
    EXPECT_EQ("Source of " + S(location), S(source->GetTitle()));

    // The page is as it was: same location, title, list; nothing new loaded.
    PumpFor(200);
    EXPECT_EQ(S(location), S(frame_->LocationBox()->GetValue()));
    EXPECT_EQ(listed, frame_->LocationBox()->GetCount());
    EXPECT_EQ("Vellox - Page B", S(frame_->GetTitle()));
    EXPECT_NE(wxNOT_FOUND, frame_->WebControl()->GetCurrentURI().Find("b.html"));

    // Back goes to the page before, not past it.
    Command(MyFrame::ID_GO_BACK);
    ASSERT_TRUE(PumpUntil([&] { return S(frame_->GetTitle()) == "Vellox - Page A"; })) << S(frame_->GetTitle());

    // Closing the source window leaves the frame.
    source->Close();
    ASSERT_TRUE(PumpUntil([&] { return Child<TextWindow>() == nullptr; }, 3000));
    EXPECT_FALSE(frame_->IsClosing());
}

TEST_F(TextWindowsTest, TheErrorLogOpensInTheDesktopsApplicationOrElseInAWindow)
{
    DialogAnswers dialogs;
    std::vector<std::string> opened;
    bool registered = true;
    frame_->SetDocumentOpener([&](const wxString& path, const wxString& type) {
        opened.push_back(S(path) + " " + S(type));
        return registered;
    });

    // No log yet: says so, opens nothing.
    ::remove(S(ErrorLog::Path()).c_str());
    Command(MyFrame::ID_OPEN_ERROR_LOG);
    ASSERT_EQ(1u, dialogs.seen.size());
    EXPECT_EQ("The Error Log file doesn't exist!", dialogs.seen[0].message);
    EXPECT_TRUE(opened.empty());

    ErrorLog::Append("first failure", 2);
    ErrorLog::Append(wxString::FromUTF8("second failure in \xc3\xa9t\xc3\xa9.html"), 5);

    // An application for text files takes it; no window of our own.
    Command(MyFrame::ID_OPEN_ERROR_LOG);
    ASSERT_EQ(1u, opened.size());
    EXPECT_EQ(S(ErrorLog::Path()) + " text/plain", opened[0]);
    PumpFor(100);
    EXPECT_EQ(nullptr, Child<TextWindow>());

    // None registered: the log is shown read-only in a window, lines as written, no CR.
    registered = false;
    Command(MyFrame::ID_OPEN_ERROR_LOG);
    EXPECT_EQ(2u, opened.size());
    TextWindow* log = Child<TextWindow>();
    ASSERT_NE(nullptr, log);
    const std::string text = S(log->TextField()->GetValue());
    EXPECT_NE(std::string::npos, text.find("first failure\n")) << text;
    EXPECT_NE(std::string::npos, text.find("second failure in \xc3\xa9t\xc3\xa9.html")) << text;
    EXPECT_EQ(std::string::npos, text.find('\r'));
    EXPECT_FALSE(log->TextField()->IsEditable());
    EXPECT_NE(std::string::npos, S(log->GetTitle()).find(S(ErrorLog::Path())));
    EXPECT_EQ(1u, dialogs.seen.size());
}

}  // namespace
