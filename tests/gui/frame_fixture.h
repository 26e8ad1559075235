#pragma once
// A browsing main frame on the real engine and the system spooler (the private CUPS server of
// the test run), with a program directory of its own, started and ready for commands.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/combobox.h>

#include "../unit/support/TempDir.h"
#include "browser/WebControl.h"
#include "config/PrintSetup.h"
#include "core/ErrorLog.h"
#include "core/LaunchState.h"
#include "frame/MyFrame.h"
#include "frame_support.h"
#include "spooler/CompositeSpooler.h"

class BrowsingFrameTest : public ::testing::Test {
protected:
    static std::string S(const wxString& s) { return s.utf8_string(); }

    void SetUp() override
    {
        setup_.SetDefaults();
        setup_.ConfigFilePath = wxString::FromUTF8(dir_ / "vellox.ini");
        launch_.ProgramDirectory = wxString::FromUTF8(dir_.path() + "/");
        ErrorLog::SetProgramDirectory(launch_.ProgramDirectory);
        launch_.Mode = RunMode::Browse;
        frame_ = new MyFrame(setup_, launch_, *spooler_, nullptr, wxID_ANY, "Vellox", wxPoint(0, 0),
                             wxSize(1024, 768), wxDEFAULT_FRAME_STYLE);
        MyFrame* frame = frame_;
        ASSERT_TRUE(PumpUntil([frame] {
            return frame->RunModeStarted() && !frame->WebControl()->IsLoading() && frame->ContentLoaded();
        }, 15000));
    }
    void TearDown() override
    {
        if (frame_ && !frame_->IsClosing())
            frame_->CloseFrame();
        frame_ = nullptr;
        wxTheApp->ProcessIdle();
    }

    // Loads a file and waits until the frame shows the title expected for it and the page is
    // ready for commands.
    void Load(const std::string& path, const std::string& title)
    {
        frame_->WebControl()->LoadUri(wxString::FromUTF8(path));
        ASSERT_TRUE(PumpUntil([&] {
            return S(frame_->GetTitle()) == title && !frame_->WebControl()->IsLoading() && frame_->ContentLoaded();
        })) << S(frame_->GetTitle()) << " for " << path;
    }

    void Command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(frame_);
        frame_->GetEventHandler()->ProcessEvent(event);
    }

    // The frame's first child window of type W, or nullptr.
    template <class W>
    W* Child() const
    {
        for (wxWindow* child : frame_->GetChildren())
            if (auto* w = dynamic_cast<W*>(child))
                if (!w->IsBeingDeleted())
                    return w;
        return nullptr;
    }

    TempDir dir_;
    PrintSetup setup_;
    LaunchState launch_;
    std::unique_ptr<Spooler> spooler_ = CreateSystemSpooler();
    MyFrame* frame_ = nullptr;
};
