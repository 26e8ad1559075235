#pragma once
// A browser control and page printer for driver tests: records every call of both in one list,
// and lets the test play the engine's part by firing print outcomes (at once inside PrintPage,
// or later).
//
//   FakeBrowser browser;
//   PrintJobDriver driver(setup, launch, policy, browser, browser, ui);  // adds itself as print listener
//   driver.LoadForPrint("/tmp/a.html");
//   EXPECT_EQ(browser.loads.back(), "/tmp/a.html");
//   ... driver.OnLoadFinished();                          // the engine finished loading
//   browser.FinishPrint();                                // the job reached the spooler
//   browser.FinishPrint(false, ErrJobRefused, "refused"); // or failed

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/Browser.h"

class FakeBrowser : public Browser, public PagePrinter {
public:
    // Every call in order: "LoadUri <uri>", "StopLoading", "ReplaceTitle <name>",
    // "SetPageSettings", "PrintPage", "CancelPrinting".
    std::vector<wxString> calls;
    std::vector<wxString> loads;
    std::vector<wxString> titles;
    std::vector<PageSettings> pageSettings;
    int prints = 0;           // PrintPage calls
    int cancels = 0;          // CancelPrinting calls
    int stops = 0;            // StopLoading calls
    int unfinishedPrints = 0; // prints whose outcome has not been fired yet
    std::vector<PrintListener*> listeners;

    // When set, PrintPage reports this outcome at once (inside the call).
    bool immediateOutcome = false;
    PrintOutcome immediate;

    // Called from LoadUri, so a test can play the engine's answer to a load.
    std::function<void(const wxString&)> onLoad;
    // Called from PrintPage before any outcome, e.g. to look at the spooler's state then.
    std::function<void()> onPrint;

    void LoadUri(const wxString& uri) override
    {
        calls.push_back("LoadUri " + uri);
        loads.push_back(uri);
        if (onLoad)
            onLoad(uri);
    }
    // The folders of the last SetHotFolderFilter; what it answers.
    std::vector<wxString> hotFolders;
    bool hotFolderFilterInstalled = true;
    bool SetHotFolderFilter(const std::vector<wxString>& folders) override
    {
        hotFolders = folders;
        return hotFolderFilterInstalled || folders.empty();
    }
    int engineEnds = 0;       // EndEngineProcess calls
    void EndEngineProcess() override
    {
        calls.push_back("EndEngineProcess");
        ++engineEnds;
    }
    void StopLoading() override
    {
        calls.push_back("StopLoading");
        ++stops;
    }
    void ReplaceTitleWithFileName(const wxString& fileName) override
    {
        calls.push_back("ReplaceTitle " + fileName);
        titles.push_back(fileName);
    }
    void SetPageSettings(const PageSettings& settings) override
    {
        calls.push_back("SetPageSettings");
        pageSettings.push_back(settings);
    }
    void PrintPage(bool silent) override
    {
        calls.push_back(silent ? "PrintPage" : "PrintPage(dialog)");
        ++prints;
        ++unfinishedPrints;
        if (onPrint)
            onPrint();
        if (immediateOutcome)
            FinishPrint(immediate.ok, immediate.errorCode, immediate.message);
    }
    void CancelPrinting() override
    {
        calls.push_back("CancelPrinting");
        ++cancels;
    }
    void AddPrintListener(PrintListener* l) override { listeners.push_back(l); }
    void RemovePrintListener(PrintListener* l) override
    {
        listeners.erase(std::remove(listeners.begin(), listeners.end(), l), listeners.end());
    }

    // Reports the outcome of the oldest unfinished print to the listener.
    void FinishPrint(bool ok = true, int errorCode = 0, const wxString& message = wxString())
    {
        if (unfinishedPrints > 0)
            --unfinishedPrints;
        PrintOutcome outcome;
        outcome.ok = ok;
        outcome.errorCode = errorCode;
        outcome.message = message;
        outcome.jobId = ok ? ++lastJobId_ : 0;
        const std::vector<PrintListener*> now = listeners;
        for (PrintListener* l : now)
            l->OnPrintFinished(outcome);
    }

    int CountCalls(const wxString& call) const
    {
        int n = 0;
        for (const wxString& c : calls)
            if (c == call)
                ++n;
        return n;
    }

private:
    int lastJobId_ = 0;
};
