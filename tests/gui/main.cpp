// GoogleTest main for the GUI tests: starts wx on GTK (a display is needed: run under xvfb-run),
// runs the tests inside an active event loop, and offers the loop pump of GuiTestSupport.h.
#include <gtest/gtest.h>

#include <memory>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/time.h>

#include "GuiTestSupport.h"

namespace {

class GuiTestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

wxGUIEventLoop* g_loop = nullptr;

}  // namespace

bool PumpUntil(const std::function<bool()>& cond, int timeoutMs)
{
    const wxLongLong deadline = wxGetLocalTimeMillis() + timeoutMs;
    while (!cond()) {
        if (wxGetLocalTimeMillis() > deadline)
            return cond();
        if (g_loop) {
            while (g_loop->Pending())
                g_loop->Dispatch();
            g_loop->DispatchTimeout(5);
        }
        if (wxTheApp) {
            wxTheApp->ProcessPendingEvents();
            wxTheApp->ProcessIdle();
        }
    }
    return true;
}

void PumpFor(int ms)
{
    const wxLongLong until = wxGetLocalTimeMillis() + ms;
    PumpUntil([&] { return wxGetLocalTimeMillis() >= until; }, ms + 1000);
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();  // test discovery at build time needs no display
    wxApp::SetInstance(new GuiTestApp);
    if (!wxEntryStart(argc, argv)) {
        fprintf(stderr, "cannot start the toolkit: is a display available (xvfb-run -a)?\n");
        return 2;
    }
    if (!wxTheApp->CallOnInit()) {
        wxEntryCleanup();
        return 2;
    }
    int rc = 0;
    {
        std::unique_ptr<wxGUIEventLoop> loop(new wxGUIEventLoop);
        wxEventLoopActivator activate(loop.get());
        g_loop = loop.get();
        rc = RUN_ALL_TESTS();
        g_loop = nullptr;
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return rc;
}
