#pragma once
#include <wx/string.h>

// The one record of every printing and directory-monitoring setting. Text settings hold the text
// as stored; flags are booleans. One instance per process, owned by the application and handed
// to the subsystems by reference; touched only on the GUI thread.
struct PrintSetup {
    // Stored in the configuration file under the key of the same name ("RightFoother" for
    // RightFooter).
    wxString SelectedPrinter;
    wxString NumCopies;
    bool Collate = false;
    wxString Duplex;
    wxString Orientation;
    wxString PaperSize;
    wxString PaperTray;
    wxString LeftMargin;
    wxString RightMargin;
    wxString TopMargin;
    wxString BottomMargin;
    bool Margins_in_mm = false;
    bool PrintHeaders = false;
    wxString LeftHeader;
    wxString CenterHeader;
    wxString RightHeader;
    bool PrintFooters = false;
    wxString LeftFooter;
    wxString CenterFooter;
    wxString RightFooter;
    bool PrintFileName = false;
    bool VisiblePList = false;
    bool ConfigureEachJob = false;
    bool ShowFileListErrors = false;
    bool PrintIncoming = false;
    wxString DirMonitor;
    wxString DirMonitor2;
    wxString DirMonitor3;
    wxString DirMonitor4;
    wxString DirExt;
    bool MovePrinted = false;
    wxString DirMove;
    // Settings of this platform, stored after the others.
    wxString PdfOutputDir;   // folder of the built-in "Print to PDF" printer; empty: working directory
    wxString JobTimeout;     // seconds a silent run waits at most; "0" no bound
    wxString TimerInterval;  // milliseconds between timer ticks, 100 to 60000
    bool IgnoreResourceErrors = false;  // a failed image, style sheet, script or frame fails no job
    wxString MinFileAge;       // ms a hot-folder file must stay unchanged before it is taken
    wxString LocalFileAccess;  // hot-folder documents: "folder" (local files of their folder only) or "any"
    wxString ParallelJobs;     // documents of a list or hot folder printed at once, 1 to 16

    // Not stored.
    wxString ConfigFilePath;
    // Non-empty when ConfigFilePath is the user's own file read over this system file: saving
    // then writes only what differs from the system file.
    wxString SystemConfigFilePath;
    int MonitorDirCount = 0;
    int MonitorDirIndex = 0;
    wxString ResolvedPrinterName;

    // Defaults of every stored field (what a missing key gives).
    void SetDefaults();

    // DirMonitor..DirMonitor4 by 1-based number; nullptr outside 1..4.
    wxString* MonitorDirectory(int number);
    // Moves the non-empty monitored directories to the front, in their order, and counts them
    // (MonitorDirCount); the next look starts with the first (MonitorDirIndex 1).
    void PackMonitorDirectories();

    // TimerInterval as milliseconds: 100..60000, anything else 2000.
    int TimerIntervalMs() const;
    // MinFileAge as milliseconds: 0..3600000, anything else 2000.
    int MinFileAgeMs() const;
    // LocalFileAccess is "any" (hot-folder documents may load local files from anywhere).
    bool LocalFileAccessAny() const { return LocalFileAccess == "any"; }
    static constexpr int kMaxParallelJobs = 16;
    // ParallelJobs as a count: a whole number (blanks around it allowed) clamped to 1..16;
    // anything else 1.
    int ParallelJobsCount() const;
    // JobTimeout as seconds: a whole number >= 0, anything else 120; 0 means no bound.
    int JobTimeoutSeconds() const;
};

// Flag <-> text: true is "1", false is "0"; only exactly "1" reads as true.
wxString FlagToText(bool flag);
bool TextToFlag(const wxString& text);
