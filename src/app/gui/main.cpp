// The program's entry point: the decisions that must come before the toolkit starts GTK (the
// command line's --help and --version, the run mode, a display for a silent run), then wx.
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include <glib-unix.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/toplevel.h>

#include "app/CommandLine.h"
#include "app/CommandOptions.h"
#include "app/EngineSocket.h"
#include "app/HandOver.h"
#include "app/ServeEngine.h"
#include "app/gui/EngineWorker.h"
#include "app/Informational.h"
#include "app/Translations.h"
#include "app/gui/MyApp.h"
#include "app/gui/PrivateDisplay.h"
#include "app/gui/RunEnd.h"
#include "core/ErrorCodes.h"
#include "core/ErrorLog.h"
#include "core/FileNameBytes.h"
#include "core/LaunchState.h"
#include "core/PrivateFolders.h"
#include "core/SignalWatch.h"
#include "frame/Version.h"
#include "printing/MonitorRequests.h"

namespace {

// A word of the command line as the bytes it holds: a document name that is not UTF-8 still
// names its file.
wxString Word(const char* arg) { return FileNameFromBytes(arg, std::strlen(arg)); }

// A command line that cannot be read: why, the usage line and where to learn more on standard
// error, a line in the error log, status 31.
int RefuseCommandLine(const CommandOptions& options)
{
    ErrorLog::SetProgramDirectory(ProgramDirectoryFor(options.words));
    ErrorLog::Append(ErrorText(ErrInvalidCommandLine) + ": " + options.error, ErrInvalidCommandLine);
    const wxString text = "vellox: " + options.error + "\n" + UsageLine() + "see vellox --help\n";
    std::fputs(text.utf8_str().data(), stderr);
    return ErrInvalidCommandLine;
}

int NoDisplay(const wxString& detail)
{
    const wxString line = ErrorText(ErrNoDisplay) + ": " + detail;
    ErrorLog::Append(line, ErrNoDisplay);
    if (!ErrorLog::EchoesToStandardError())
        std::fprintf(stderr, "vellox: %s\n", line.utf8_str().data());
    return ErrNoDisplay;
}

// A silent run shows no window, so the toolkit and the engine need none of their on-screen
// machinery: no OpenGL (GDK probes GLX visuals when it opens the display, WebKit an EGL
// display and a DMA-BUF renderer for the view), and no session bus to be started when there is
// none (GLib would run dbus-launch for each of the engine's look-ups). The printed PDF does not
// depend on any of them. A caller's own choice in the environment stays as it is.
// WebKit also forces its complex text path on all text by default; its automatic choice
// shapes simple text the same way (the same glyph positions) but lets layout measure it much
// faster, which matters for long plain-text documents.
void PrepareSilentEnvironment()
{
    setenv("WEBKIT_FORCE_COMPLEX_TEXT", "0", 0);
    setenv("GDK_GL", "disable", 0);
    setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
    setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", 0);
    setenv("NO_AT_BRIDGE", "1", 0);
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        struct stat st;
        const std::string bus = runtime && *runtime ? std::string(runtime) + "/bus" : std::string();
        if (bus.empty() || stat(bus.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode))
            setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    }
}

// The window: a signal closes it as File > Exit would.
void CloseWindow(int)
{
    if (!wxTheApp)
        return;
    if (wxWindow* top = wxTheApp->GetTopWindow())
        top->Close(true);
    else
        wxTheApp->ExitMainLoop();
}

// Signals reach their handler through the main loop, nested loops (a dialog) included.
void WatchSignals()
{
    if (!SignalWatch::Install())
        return;
    g_unix_fd_add(SignalWatch::Fd(), G_IO_IN, [](gint, GIOCondition, gpointer) -> gboolean {
        SignalWatch::DispatchPending();
        return G_SOURCE_CONTINUE;
    }, nullptr);
}

int RunToolkit(char* program, bool silent, bool unattended, SignalWatch::Handler onSignal);

}  // namespace

int main(int argc, char** argv)
{
    // A job process of the resident engine learns its job only once it is warm.
    const int engineLink = TakeEngineWorkerLink();
    if (engineLink >= 0) {
        EngineWorker::Begin(engineLink);
        RunEnd::SetBeforeExit(EngineWorker::Finish);
        return RunToolkit(argv[0], true, false, EngineWorker::OnSignal);
    }

    std::vector<wxString> words;
    for (int i = 0; i < argc; ++i)
        words.push_back(Word(argv[i]));

    const CommandOptions options = ParseOptions(words);
    if (!options.error.empty())
        return RefuseCommandLine(options);
    switch (options.command) {
    case Command::Help: {
        // The help speaks the user's language. The toolkit's translation lookup wants an
        // application object; a console one needs no display.
        wxApp::SetInitializerFunction([]() -> wxAppConsole* { return new wxAppConsole; });
        wxInitializer toolkit;
        SetUpTranslations(LocaleDirectory(ProgramDirectoryFor(options.words)));
        std::fputs(UsageText().utf8_str().data(), stdout);
        return 0;
    }
    case Command::Version:
        std::fputs((VersionText() + "\n").utf8_str().data(), stdout);
        return 0;
    case Command::ListPrinters:
    case Command::CheckConfig:
        return RunInformational(options);
    case Command::Serve:
        return RunServe(enginesocket::OwnIdentity(VELLOX_VERSION_TEXT));
    case Command::Monitor:  // an unattended run of the directory monitor
    case Command::Run:
        break;
    }

    // The user's resident engine, when one runs, does the job for us.
    int handedOverStatus = 0;
    if (HandOverJob(options, std::vector<std::string>(argv, argv + argc), enginesocket::OwnIdentity(VELLOX_VERSION_TEXT),
                    handedOverStatus)) {
        std::fflush(nullptr);
        return handedOverStatus;
    }

    PrepareLaunch(options);
    if (StartFailure())
        return StartFailure();
    const bool unattended = MyApp::Launch().Unattended;
    if (unattended)
        MonitorRequests::InstallSignalHandlers();
    SignalWatch::Handler onSignal;
    const RunMode mode = MyApp::Launch().Mode;
    if (mode == RunMode::SingleFile || mode == RunMode::FileList)
        onSignal = RunEnd::Interrupted;
    else
        onSignal = CloseWindow;
    return RunToolkit(argv[0], MyApp::Launch().Silent, unattended, onSignal);
}

namespace {

int RunToolkit(char* program, bool silent, bool unattended, SignalWatch::Handler onSignal)
{
    if (silent || unattended)
        PrepareSilentEnvironment();

    // A crashing engine process never leaves a core file in the caller's folder.
    const struct rlimit noCore = {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);

    PrivateDisplay display;
    RunEnd::SetPrivateDisplay(&display);
    // The unattended monitor keeps its own handlers (finish or cancel, reread on SIGHUP).
    if (!unattended) {
        WatchSignals();
        SignalWatch::SetHandler(std::move(onSignal));
    }
    if (!PrivateDisplay::CurrentDisplayUsable()) {
        if (!silent && !unattended)
            return NoDisplay("the window cannot be shown without a display (DISPLAY is not usable)");
        const std::string xvfb = PrivateDisplay::FindXvfb();
        if (xvfb.empty())
            return NoDisplay("no usable DISPLAY and Xvfb is not installed");
        std::string reason;
        if (!display.Start(xvfb, reason))
            return NoDisplay(wxString::FromUTF8(reason.c_str()));
        MyApp::Launch().PrivateDisplay = true;
    }

    // The toolkit gets no arguments of ours: they are read already, and GTK would take words
    // such as "--display" for its own.
    int wxArgc = 1;
    char* wxArgv[] = {program, nullptr};
    const int status = wxEntry(wxArgc, wxArgv);
    // A profile folder made for this run alone, and anything a failed print left.
    PrivateFolders::RemoveAll();
    RunEnd::BeforeExit(status & 0xFF);

    std::fflush(nullptr);
    // The engine still holds its connection to the server: the process ends right after asking
    // the server to go, before the lost connection could change the exit status.
    display.Release();
    _exit(status & 0xFF);
}

}  // namespace
