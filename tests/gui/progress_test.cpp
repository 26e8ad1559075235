// The progress window: its looks, the bar's range and positions, Cancel and the end of the window.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/gauge.h>

#include "printing/gui/ProgressWindow.h"

namespace {

// Takes a ProgressWindow through opening, advancing, cancelling and closing on a live wxWidgets
// frame, and compares what the object reports with what its widgets show. GaugeOf finds the bar in
// the widget tree, and PressCancel delivers the button's event without a mouse. The fixture builds
// a fresh owner frame before a test and destroys it afterwards, so a ProgressWindow is made inside
// the test body. Open and Close change what Window() returns, so the pointer has to be fetched
// again after them.
wxGauge* GaugeOf(wxWindow* window)
{
    for (wxWindow* child : window->GetChildren()) {
        if (auto* gauge = dynamic_cast<wxGauge*>(child))
            return gauge;
        // The search goes depth first, so a gauge inside a nested panel is found as well as a
        // direct child.
        if (wxGauge* inner = GaugeOf(child))
            return inner;
    }
    return nullptr;
}

void PressCancel(ProgressWindow& progress)
{
    wxButton* button = progress.CancelButton();
    ASSERT_NE(button, nullptr);
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    // The handler runs inside this call, so a caller can test the cancel flag on its next line
    // without running an event loop.
    button->ProcessWindowEvent(event);
}

class ProgressWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        owner_ = new wxFrame(nullptr, wxID_ANY, "owner");
    }
    void TearDown() override
    {
        owner_->Destroy();
        // Destroy on a top-level frame only schedules the deletion; the idle pass carries it out
        // now, before the next test makes its own frame.
        wxTheApp->ProcessIdle();
    }
    wxFrame* owner_ = nullptr;
};

TEST_F(ProgressWindowTest, OpensATitledCentredWindowWithoutCloseBoxOwnedByTheFrame)
{
    ProgressWindow progress(owner_);
    progress.Open(4, "Printing...");
    wxFrame* window = progress.Window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetTitle(), "Printing...");
    EXPECT_EQ(window->GetParent(), owner_);
    EXPECT_TRUE(window->IsShown());
    EXPECT_EQ(window->GetSize(), wxSize(ProgressWindow::Width, ProgressWindow::Height));
    EXPECT_EQ(wxSize(ProgressWindow::Width, ProgressWindow::Height), wxSize(465, 180));
    const long style = window->GetWindowStyleFlag();
    EXPECT_FALSE(style & wxCLOSE_BOX);
    EXPECT_FALSE(style & wxSYSTEM_MENU);
    EXPECT_TRUE(style & wxCAPTION);

    // Centred on the primary screen (the window manager may shift it by its decorations).
    const wxRect screen = wxDisplay(0u).GetGeometry();
    const wxPoint pos = window->GetPosition();
    // On a screen 1920 wide this is (1920 - 465) / 2 = 727, give or take 30.
    EXPECT_NEAR(pos.x, (screen.width - 465) / 2, 30);
    EXPECT_NEAR(pos.y, (screen.height - 180) / 2, 60);

    wxButton* button = progress.CancelButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetLabel(), "&Cancel");
    EXPECT_EQ(button->GetPosition(), wxPoint(199, 110));
    EXPECT_EQ(button->GetSize(), wxSize(66, 25));
    wxGauge* gauge = GaugeOf(window);
    ASSERT_NE(gauge, nullptr);
    EXPECT_EQ(gauge->GetPosition(), wxPoint(97, 45));
    EXPECT_EQ(gauge->GetRange(), 4);
    progress.Close();
}

TEST_F(ProgressWindowTest, BarFollowsTheEntriesAndTakesTheRangeAsSixteenBits)
{
    struct Case {
        int range;
        // The low 16 bits of the range survive: 65535 still fits, 65546 leaves 10 and 70000 leaves
        // 4464.
        int expected;
    } cases[] = {{3, 3}, {65535, 65535}, {65536 + 10, 10}, {70000, 70000 - 65536}};
    for (const Case& c : cases) {
        ProgressWindow progress(owner_);
        progress.Open(c.range, "Printing File List");
        EXPECT_EQ(progress.Range(), c.expected) << c.range;
        EXPECT_EQ(GaugeOf(progress.Window())->GetRange(), c.expected) << c.range;
        progress.Close();
    }

    ProgressWindow progress(owner_);
    progress.Open(3, "Printing File List");
    for (int step = 1; step <= 3; ++step) {
        progress.Advance(step);
        EXPECT_EQ(progress.Position(), step);
        EXPECT_EQ(GaugeOf(progress.Window())->GetValue(), step);
    }
    // A position past the end stays at the end.
    progress.Advance(9);
    EXPECT_EQ(GaugeOf(progress.Window())->GetValue(), 3);
    progress.Close();
}

TEST_F(ProgressWindowTest, AdvanceAfterCloseDoesNothing)
{
    ProgressWindow progress(owner_);
    progress.Open(4, "Printing Files in Directory");
    progress.Advance(2);
    progress.Close();
    EXPECT_TRUE(progress.Closed());
    EXPECT_EQ(progress.Window(), nullptr);
    progress.Advance(3);
    // The 3 sent after Close is dropped, so the last position reached while the window was open
    // remains.
    EXPECT_EQ(progress.Position(), 2);
    progress.Close();  // a second close is harmless
}

TEST_F(ProgressWindowTest, CancelSetsTheFlagUntilTheNextOpen)
{
    ProgressWindow progress(owner_);
    progress.Open(4, "Printing...");
    EXPECT_FALSE(progress.CancelRequested());
    PressCancel(progress);
    // A second press must leave the flag set and not toggle it back.
    PressCancel(progress);
    EXPECT_TRUE(progress.CancelRequested());
    progress.Close();
    EXPECT_TRUE(progress.CancelRequested()) << "stays set after the window closed";
    progress.Open(4, "Printing...");
    EXPECT_FALSE(progress.CancelRequested());
    EXPECT_FALSE(progress.Closed());
    progress.Close();
}

TEST_F(ProgressWindowTest, OpenReplacesAWindowStillOpenAndTheOwnerTakesItAlong)
{
    ProgressWindow progress(owner_);
    progress.Open(4, "first");
    progress.Open(4, "second");
    EXPECT_EQ(progress.Window()->GetTitle(), "second");
    int progressFrames = 0;
    // A replaced frame can stay among the children until its deferred deletion runs, so hidden
    // frames are not counted.
    for (wxWindow* child : owner_->GetChildren())
        if (child->IsShown() && dynamic_cast<wxFrame*>(child))
            ++progressFrames;
    EXPECT_EQ(progressFrames, 1);

    // Destroying the owner destroys the window; the model notices and stays usable.
    owner_->Destroy();
    wxTheApp->ProcessIdle();
    // TearDown destroys owner_ again, so it needs a living frame in place of the one just deleted.
    owner_ = new wxFrame(nullptr, wxID_ANY, "owner");
    EXPECT_EQ(progress.Window(), nullptr);
    progress.Advance(1);
}

}  // namespace
