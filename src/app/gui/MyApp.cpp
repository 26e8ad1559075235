#include "app/gui/MyApp.h"

#include <cstdio>
#include <cstdlib>

#include <wx/filename.h>
#include <wx/html/helpctrl.h>
#include <wx/msgdlg.h>

#include "app/CommandLine.h"
#include "app/ConfigLocation.h"
#include "app/DataFiles.h"
#include "app/Translations.h"
#include "app/HandOver.h"
#include "app/ServeProtocol.h"
#include "app/gui/EngineWorker.h"
#include "app/gui/PrivateDisplay.h"
#include "app/gui/RunEnd.h"
#include "browser/BrowserEngine.h"
#include "browser/WebControl.h"
#include "config/ConfigCheck.h"
#include "config/Configuration.h"
#include "config/MonitorCheck.h"
#include "config/PrintSetup.h"
#include "config/PrinterCatalogue.h"
#include "core/ErrorCodes.h"
#include "core/ErrorLog.h"
#include "core/FileNameBytes.h"
#include "core/SignalWatch.h"
#include "core/LaunchState.h"
#include "core/RunPolicy.h"
#include "core/TranslatedText.h"
#include "core/UserInterface.h"
#include "frame/MyFrame.h"
#include "frame/Version.h"
#include "printing/PrintJobDriver.h"
#include "spooler/CompositeSpooler.h"
#include "spooler/Spooler.h"

wxIMPLEMENT_APP_NO_MAIN(MyApp);

namespace {

LaunchState g_launch;
PrintSetup g_setup;

// Collects the messages shown before the toolkit runs, to be shown once it does.
class DeferredMessages final : public UserInterface {
public:
    struct Message {
        wxString text, caption;
        bool withIcon;
    };
    std::vector<Message> messages;

    void ShowMessage(const wxString& text, const wxString& caption, bool withIcon) override
    {
        messages.push_back({text, caption, withIcon});
    }
    bool AskYesNo(const wxString& text, const wxString& caption) override
    {
        ShowMessage(text, caption, true);
        return false;
    }
    void OpenProgress(int, const wxString&) override {}
    void AdvanceProgress(int) override {}
    void CloseProgress() override {}
    bool CancelRequested() const override { return false; }
    void SetStatusText(const wxString&, int) override {}
    void CloseFrame() override {}
    void StartTimer(int) override {}
    void StopTimer(int) override {}
    bool IsTimerRunning(int) const override { return false; }
};

DeferredMessages g_deferred;

// The help book beside the program, read when it is first shown; a missing book is reported
// only then.
class HelpBook final : public wxHtmlHelpController {
public:
    explicit HelpBook(const wxString& path) : wxHtmlHelpController(wxHF_DEFAULT_STYLE), path_(path) {}

    bool DisplayContents() override
    {
        if (!tried_) {
            tried_ = true;
            loaded_ = wxFileName::FileExists(path_) && AddBook(wxFileName(path_));
        }
        return loaded_ && wxHtmlHelpController::DisplayContents();
    }

private:
    wxString path_;
    bool tried_ = false;
    bool loaded_ = false;
};

// The data directories of this build: beside the program, and the installation's (given by the
// build as seen from the program's directory and as an absolute path).
DataDirectories InstalledDataDirectories(const wxString& programDirectory)
{
    DataDirectories dirs;
    dirs.ProgramDirectory = programDirectory;
#ifdef VELLOX_RELATIVE_DATADIR
    dirs.RelativeDataDirectory = VELLOX_RELATIVE_DATADIR;
#endif
#ifdef VELLOX_DATADIR
    dirs.InstalledDataDirectory = VELLOX_DATADIR;
#endif
    return dirs;
}

wxString HomeDirectory()
{
    const char* home = std::getenv("HOME");
    return home ? wxString::FromUTF8(home) : wxString();
}

}  // namespace

wxString LocaleDirectory(const wxString& programDirectory)
{
    return FindDataFile(InstalledDataDirectories(programDirectory), "locale/", "locale/");
}

namespace {

int g_startFailure = 0;

// vellox --monitor: every failure to the log and to standard error, the configuration checked
// without any window; a problem ends the run before it starts.
// A file named on the command line is used alone, and one that gives nothing is said once; it
// then names no folder, which ends the run. Without one, the system file with the user's over it.
void LoadConfigurationFor(const ConfigFiles& defaults, MonitorCheck check)
{
    const bool named = g_setup.ConfigFilePath != defaults.path;
    if (named) {
        const wxString warning = NamedConfigurationWarning(g_setup.ConfigFilePath);
        if (!warning.empty())
            std::fprintf(stderr, "vellox: %s\n", warning.utf8_str().data());
    }
    LoadLayeredConfiguration(g_setup, named ? wxString() : defaults.systemPath, g_setup.ConfigFilePath, g_deferred,
                             check);
}

void PrepareUnattendedMonitor(const CommandOptions& options, const ConfigFiles& defaults)
{
    ErrorLog::SetEchoToStandardError(true);
    LoadConfigurationFor(defaults, MonitorCheck::None);
    ApplyCommandLine(options, g_launch, g_setup);  // --printer wins over the file
    for (const MonitorProblem& problem : CheckUnattendedMonitor(g_setup)) {
        ErrorLog::Append(problem.text + ": " + g_setup.ConfigFilePath, problem.code);
        if (!g_startFailure)
            g_startFailure = problem.code;
    }
    DecideRunMode(g_launch, g_setup);
}

}  // namespace

int StartFailure() { return g_startFailure; }

LaunchState& MyApp::Launch() { return g_launch; }
PrintSetup& MyApp::Setup() { return g_setup; }

void PrepareLaunch(const CommandOptions& options)
{
    const std::vector<wxString>& words = options.words;
    g_launch.ProgramDirectory = ProgramDirectoryFor(words);
    ErrorLog::SetProgramDirectory(g_launch.ProgramDirectory);

    const ConfigFiles defaults = DefaultConfigFiles(ExecutablePath());
    g_setup.ConfigFilePath = defaults.path;
    ApplyCommandLine(options, g_launch, g_setup);
    if (g_launch.Unattended) {
        PrepareUnattendedMonitor(options, defaults);
        return;
    }
    // A named file that gives nothing: the run goes on with the defaults.
    LoadConfigurationFor(defaults, MonitorCheck::Interactive);
    ApplyCommandLine(options, g_launch, g_setup);
    DecideRunMode(g_launch, g_setup);
    // Nobody watches a silent run: each failure it logs is also a line on standard error.
    const bool reportsOnStreams = MakeRunPolicy(RunKindOf(g_launch))->ReportsOnStandardStreams();
    ErrorLog::SetEchoToStandardError(reportsOnStreams);

    // A silent run shows no windows: what the configuration check had to say goes to standard
    // error (it is in the error log as well).
    if (g_launch.Silent) {
        ConsoleUserInterface console;
        for (const auto& m : g_deferred.messages)
            console.ShowMessage(m.text, m.caption, m.withIcon);
        g_deferred.messages.clear();
    }
}

bool MyApp::OnInit()
{
    // The toolkit has its connection to the display now.
    PrivateDisplay::CloseProbe();
    if (EngineWorker::Active())
        WarmUp();
    else
        StartRun();
    return true;
}

void MyApp::WarmUp()
{
    BrowserEngine::StartEngine(g_launch.EngineDirectory);
    warmHolder_ = new wxFrame(nullptr, wxID_ANY, VELLOX_DISPLAY_NAME);
    warmWeb_ = new wxWebControl(warmHolder_, MyFrame::ID_WEB_CONTROL, wxPoint(0, 0), wxSize(800, 600));
    EngineWorker::SetJobHandler([this](const serve::Job& job) { TakeJob(job); });
}

void MyApp::TakeJob(const serve::Job& job)
{
    wxString reason;
    if (!EngineWorker::TakeCallersPlace(job, reason))
        EngineWorker::Decline(reason);
    std::vector<wxString> words;
    for (const std::string& word : job.words)
        words.push_back(FileNameFromBytes(word));
    const CommandOptions options = ParseOptions(words);
    if (!MayHandOver(options))
        EngineWorker::Decline("not a single-file or list run");
    PrepareLaunch(options);
    const bool silentRun = g_launch.Mode == RunMode::SingleFile || (g_launch.Mode == RunMode::FileList && g_launch.Silent);
    if (StartFailure() || !silentRun)
        EngineWorker::Decline("the run shows a window");
    EngineWorker::WatchCaller([](int signo) { RunEnd::Interrupted(signo); });
    SignalWatch::SetHandler(EngineWorker::OnSignal);
    StartRun();
    if (warmHolder_) {
        warmHolder_->Destroy();
        warmHolder_ = nullptr;
    }
    if (!frame_ || frame_->IsClosing())
        ExitMainLoop();
}

void MyApp::StartRun()
{
    SetUpTranslations(LocaleDirectory(g_launch.ProgramDirectory));

    // What the configuration check had to say, now that it can be shown.
    for (const auto& m : g_deferred.messages)
        wxMessageDialog(nullptr, TranslatedText(m.text), TranslatedText(m.caption), wxOK | wxCENTRE | wxICON_NONE)
            .ShowModal();
    g_deferred.messages.clear();

    // The places browser plug-ins are installed; the list is kept, the engine needs none.
    BrowserEngine::AddPluginDirectory("/usr/lib/mozilla/plugins");
    const wxString home = HomeDirectory();
    if (!home.empty())
        BrowserEngine::AddPluginDirectory(home + "/.mozilla/plugins");

    // The print server's printers and the built-in PDF printer.
    spooler_ = CreateSystemSpooler();
    spooler_->SetPdfOutputDir(g_setup.PdfOutputDir);
    // A silent run tells its caller where each job went, one line each, unless asked not to.
    if (ErrorLog::EchoesToStandardError() && !g_launch.Quiet) {
        if (auto* composite = dynamic_cast<CompositeSpooler*>(spooler_.get()))
            composite->SetAcceptedJobListener([](const wxString& line) {
                std::fprintf(stdout, "%s\n", line.utf8_str().data());
                std::fflush(stdout);
            });
    }
    // A job run for a resident engine's caller goes to the spooler only with the caller's go-ahead.
    if (EngineWorker::Active()) {
        if (auto* composite = dynamic_cast<CompositeSpooler*>(spooler_.get()))
            composite->SetBeforeSubmit(EngineWorker::AskGoAhead);
    }


    BrowserEngine::StartEngine(g_launch.EngineDirectory);

    // The frame first: its browser control starts the engine's page process, which gets ready
    // while the rest is set up.
    frame_ = new MyFrame(g_setup, g_launch, *spooler_, nullptr, wxID_ANY, VELLOX_DISPLAY_NAME, wxPoint(0, 0),
                         wxSize(1024, 768), wxDEFAULT_FRAME_STYLE | wxSUNKEN_BORDER, warmWeb_);
    warmWeb_ = nullptr;

    // The help book beside the program, or where an installation puts it.
    help_ = new HelpBook(FindDataFile(InstalledDataDirectories(g_launch.ProgramDirectory), "help/vellox.hhp", "vellox/help/vellox.hhp"));
    frame_->SetHelpController(help_);
    frame_->SetEndsRunWhenClosed(true);
    help_->SetParentWindow(frame_);
    SetTopWindow(frame_);
    frame_->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == frame_)
            frame_ = nullptr;
        event.Skip();
    });

    if (!g_launch.Silent && !g_launch.Unattended && !frame_->IsClosing()) {
        frame_->Maximize();
        frame_->Show();
    }
}

int MyApp::OnRun()
{
    // A run may already be over when the frame's start closed it (a missing file, say). A job
    // process waits for its job in the main loop.
    if (EngineWorker::Active() || (frame_ && !frame_->IsClosing()))
        wxApp::OnRun();
    // The engine's file printer put our PDFs into the user's recent files; the save GTK made as
    // its main loop ended may still hold some.
    BrowserEngine::ForgetPrintFilesNow();
    return LastErrorCode;
}

void MyApp::ExitMainLoop()
{
    RunEnd::ArmAfterExitRequest();
    wxApp::ExitMainLoop();
}

int MyApp::OnExit()
{
    delete help_;
    help_ = nullptr;
    // The spooler stays until the application object goes: the frame, whose drivers hold it, may
    // still be waiting for its deletion.
    return wxApp::OnExit();
}

wxString VersionText() { return wxString(VELLOX_DISPLAY_NAME " " VELLOX_VERSION_TEXT); }

wxString UsageText()
{
    return UsageLine() +
           "       vellox --list-printers [PRINTER] | --check-config FILE | --help | --version\n"
           "\n" +
           _("Prints DOCUMENT (an HTML or text file, a file: URL or an http(s) URL) silently with the\n"
             "settings of CONFIGFILE (default: vellox.ini beside the program, or the system's and\n"
             "your own, see vellox.ini(5)) and ends when the print spooler has the job. A DOCUMENT\n"
             "ending in .lis is a file printing list: one document per line. Without DOCUMENT the\n"
             "browser window opens. A document whose name begins with \"-\" is given as ./-name or\n"
             "after \"--\".\n") +
           "\n" + _("Options:") + "\n" +
           OptionsHelp() +
           "  /P:PRINTER                " +
           _("as --printer (quote names with blanks: \"/P:Laser 2\");\n"
             "                            \"Print to PDF\" is the built-in PDF printer\n") +
           "\n" +
           _("A run without a display starts a private Xvfb server for the run.\n"
             "Failures are appended to errorlog.txt in the program directory.\n") +
           "\n" + _("Exit status:") + "\n" +
           ExitStatusHelp();
}
