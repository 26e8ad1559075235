#pragma once
#include <memory>
#include <vector>

#include <wx/app.h>
#include <wx/string.h>

struct CommandOptions;
struct LaunchState;
struct PrintSetup;
class MyFrame;
class wxHtmlHelpController;
class wxFrame;
class wxWebControl;
namespace serve {
struct Job;
}
class Spooler;

// The application: turns one start of the program into one run. Start-up reads the command line
// and the configuration before the toolkit starts (PrepareLaunch, so that a run without a display
// can be given one); OnInit then starts the engine, the help book and the one main frame, which
// starts the run mode's work. The run ends when the frame closes; the exit status is
// LastErrorCode.
class MyApp : public wxApp {
public:
    bool OnInit() override;
    int OnRun() override;
    int OnExit() override;
    // Also bounds the time the end may take (RunEnd).
    void ExitMainLoop() override;

    // The one launch state and settings record of the process.
    static LaunchState& Launch();
    static PrintSetup& Setup();

private:
    // The run's own start: translations, the spooler, the engine, the main frame.
    void StartRun();
    // A job process of the resident engine: the engine and a web view ready before the job.
    void WarmUp();
    void TakeJob(const serve::Job& job);

    MyFrame* frame_ = nullptr;
    wxFrame* warmHolder_ = nullptr;
    wxWebControl* warmWeb_ = nullptr;
    wxHtmlHelpController* help_ = nullptr;
    std::unique_ptr<Spooler> spooler_;
};

wxDECLARE_APP(MyApp);

// Start-up steps that need no toolkit, in order: the program directory (and the error log's),
// the default configuration file beside the executable, the command line, the configuration file,
// the command line again (so that "/P" wins), the run mode. Messages the configuration check
// shows are kept and shown by OnInit once windows can be shown (a silent run writes them to
// standard error instead).
void PrepareLaunch(const CommandOptions& options);
// Non-zero when PrepareLaunch found that the run cannot start (the code to end with; its lines
// are in the error log and on standard error already).
int StartFailure();

// Where the message catalogues are: locale/ beside the program (a build tree), else the
// installation's share/locale.
wxString LocaleDirectory(const wxString& programDirectory);

// The texts of --help (in the user's language) and --version.
wxString UsageText();
wxString VersionText();
