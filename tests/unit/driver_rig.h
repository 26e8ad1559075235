#pragma once
// What the print-job driver tests share: a fake spooler with one printer, a fake browser and user
// interface, the settings and launch records, an error log in a temporary directory, and a clock
// the test moves by hand.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "config/PrintSetup.h"
#include "core/ErrorCodes.h"
#include "core/ErrorLog.h"
#include "core/LaunchState.h"
#include "core/RunPolicy.h"
#include "fakes/FakeBrowser.h"
#include "fakes/FakeSpooler.h"
#include "fakes/FakeUserInterface.h"
#include "printing/PrintJobDriver.h"
#include "printing/PrinterIdle.h"
#include "printing/PrinterPreparation.h"
#include "support/TempDir.h"

// The policy of the run the rig's launch record describes at the time of each question, so that a
// test sets Mode, Silent and ShowFileListErrors after the driver was built.
class RigPolicy final : public RunPolicy {
public:
    RigPolicy(const LaunchState& launch, const PrintSetup& setup) : launch_(launch), setup_(setup) {}
    RunKind Kind() const override { return Now()->Kind(); }
    JobFailureReport OnJobFailure() const override { return Now()->OnJobFailure(); }
    PreparationFailure OnPreparationFailure() const override { return Now()->OnPreparationFailure(); }
    PrinterInfoFailure OnPrinterInfoMissing() const override { return Now()->OnPrinterInfoMissing(); }
    bool BoundsSpoolerWait() const override { return Now()->BoundsSpoolerWait(); }
    bool ReportsOnStandardStreams() const override { return Now()->ReportsOnStandardStreams(); }
    PrintWait WaitAfterPrint() const override { return Now()->WaitAfterPrint(); }
    bool ShowsListProgress() const override { return Now()->ShowsListProgress(); }
    bool AsksAfterFailedEntry() const override { return Now()->AsksAfterFailedEntry(); }

private:
    std::unique_ptr<RunPolicy> Now() const
    {
        return MakeRunPolicy(RunKindOf(launch_), setup_.ShowFileListErrors);
    }
    const LaunchState& launch_;
    const PrintSetup& setup_;
};

struct DriverRig {
    TempDir tmp;
    FakeSpooler spooler;
    FakeUserInterface ui;
    FakeBrowser browser;
    PrintSetup setup;
    LaunchState launch;
    RigPolicy policy{launch, setup};
    std::unique_ptr<PrintJobDriver> driver;
    std::chrono::steady_clock::time_point now{};

    DriverRig()
    {
        setup.SetDefaults();
        spooler.AddPrinter("Laser", {{"A4", 210, 297}, {"Letter", 215.9, 279.4}},
                           {"Tray 1", "Tray 2"}, 1, 1);
        spooler.SetDefault("Laser");
        setup.SelectedPrinter = "Laser";
        LastErrorCode = 0;
        ErrorLog::SetProgramDirectory(wxString::FromUTF8(tmp.path()) + "/");
        driver = std::make_unique<PrintJobDriver>(setup, launch, policy, browser, browser, ui, spooler,
                                                  [this] { return now; });
    }
    ~DriverRig()
    {
        driver.reset();
        LastErrorCode = 0;
    }

    void SilentSingleFile(const wxString& file)
    {
        launch.Mode = RunMode::SingleFile;
        launch.Silent = true;
        launch.FileArgument = file;
        launch.CurrentDocumentName = file;
    }

    // The engine shows a document: location change, title change, DOMContentLoaded, load finished.
    void EngineLoads(const wxString& location, const wxString& title = "A page")
    {
        driver->OnLocationChange(location);
        driver->OnTitleChange(title);
        driver->OnDocumentLoaded();
        driver->OnLoadFinished();
    }

    void AdvanceSeconds(int s) { now += std::chrono::seconds(s); }

    FakeSpooler::Printer& Laser() { return spooler.At("Laser"); }
    // A job of someone else's still being received by the spooler.
    void SpoolerBusy(bool busy)
    {
        Laser().jobs.clear();
        if (busy)
            Laser().jobs.push_back({99, true});
    }

    // The messages of the error log, without code and time stamp, in order.
    std::vector<std::string> LogMessages() const
    {
        std::vector<std::string> out;
        const std::string text = ReadBytes(std::string(ErrorLog::Path().utf8_str().data()));
        size_t pos = 0;
        while (pos < text.size()) {
            size_t end = text.find('\n', pos);
            if (end == std::string::npos)
                end = text.size();
            std::string line = text.substr(pos, end - pos);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            // "#<code>  <date>-<time>  <message>"
            const size_t first = line.find("  ");
            const size_t second = first == std::string::npos ? first : line.find("  ", first + 2);
            if (second != std::string::npos)
                out.push_back(line.substr(0, line.find(' ')) + " " + line.substr(second + 2));
            else if (!line.empty())
                out.push_back(line);
            pos = end + 1;
        }
        return out;
    }
};
