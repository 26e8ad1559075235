#include "config/Configuration.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "config/IniFile.h"
#include "core/ErrorCodes.h"
#include "core/ErrorLog.h"
#include "core/FileNames.h"
#include "core/UserInterface.h"

namespace {

// One stored setting: its key and where it lives in the record.
struct TextKey {
    const char* key;
    wxString PrintSetup::*field;
};
struct FlagKey {
    const char* key;
    bool PrintSetup::*field;
};

void ReadText(const IniFile& ini, const char* key, const char* def, wxString& field)
{
    ini.ReadValue(key, def, field);
}

void ReadFlag(const IniFile& ini, const char* key, const char* def, bool& field)
{
    wxString text;
    ini.ReadValue(key, def, text);
    field = TextToFlag(text);
}

void ValidateDirectoryMonitor(PrintSetup& s)
{
    s.MonitorDirCount = 0;
    s.MonitorDirIndex = 1;
    wxString problem;

    wxString dirs[4] = {s.DirMonitor, s.DirMonitor2, s.DirMonitor3, s.DirMonitor4};
    wxString packed[4];
    for (const wxString& dir : dirs) {
        if (dir.empty())
            continue;
        packed[s.MonitorDirCount++] = dir;
        if (problem.empty() && !DirectoryExists(dir))
            problem = ErrorText(ErrMonitorDirectories) + "\n";
    }
    if (s.MonitorDirCount > 0) {
        for (int i = 0; i < 4; ++i)
            *s.MonitorDirectory(i + 1) = packed[i];
    } else {
        s.PrintIncoming = false;
    }
    if (!problem.empty())
        ErrorLog::Append(ErrorText(ErrMonitorDirectories), ErrMonitorDirectories);
    if (s.MovePrinted && !DirectoryExists(s.DirMove)) {
        problem += ErrorText(ErrMoveDirectory) + "\n";
        ErrorLog::Append(ErrorText(ErrMoveDirectory), ErrMoveDirectory);
    }
    if (s.DirExt.empty()) {
        problem += ErrorText(ErrMonitorExtensions);
        ErrorLog::Append(ErrorText(ErrMonitorExtensions), ErrMonitorExtensions);
    }
    if (!problem.empty()) {
        s.PrintIncoming = false;
        AppUI().ShowMessage("Directory Monitoring was disabled because:\n" + problem, "Message");
    }
}

}  // namespace

wxString CheckedCopies(const wxString& text)
{
    const std::string s = text.utf8_str().data();
    if (s.empty())
        return "1";
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(s.c_str(), &end, 10);
    // strtol skips leading white space and takes a sign; it must consume digits and the whole text.
    size_t firstDigit = s.find_first_of("0123456789");
    if (errno == ERANGE || end == s.c_str() || *end != '\0' || firstDigit == std::string::npos ||
        value > INT_MAX || value < INT_MIN)
        return "1";
    return text;
}

bool LoadConfiguration(PrintSetup& s, const wxString& path)
{
    IniFile ini(path);
    ReadText(ini, "Duplex", "No", s.Duplex);
    ReadText(ini, "SelectedPrinter", "Default", s.SelectedPrinter);
    ReadText(ini, "NumCopies", "1", s.NumCopies);
    s.NumCopies = CheckedCopies(s.NumCopies);
    ReadFlag(ini, "Collate", "0", s.Collate);
    ReadFlag(ini, "PrintFileName", "0", s.PrintFileName);
    ReadFlag(ini, "VisiblePList", "1", s.VisiblePList);
    ReadFlag(ini, "ConfigureEachJob", "0", s.ConfigureEachJob);
    ReadFlag(ini, "ShowFileListErrors", "0", s.ShowFileListErrors);
    s.ShowFileListErrors = s.ShowFileListErrors && s.VisiblePList;
    ReadFlag(ini, "Margins_in_mm", "1", s.Margins_in_mm);
    ReadText(ini, "LeftMargin", "10", s.LeftMargin);
    ReadText(ini, "RightMargin", "10", s.RightMargin);
    ReadText(ini, "TopMargin", "10", s.TopMargin);
    ReadText(ini, "BottomMargin", "15", s.BottomMargin);
    ReadText(ini, "DirExt", "*.html;*.txt", s.DirExt);
    ReadText(ini, "DirMove", "", s.DirMove);
    ReadFlag(ini, "MovePrinted", "1", s.MovePrinted);
    ReadFlag(ini, "PrintIncoming", "0", s.PrintIncoming);
    ReadText(ini, "DirMonitor", "", s.DirMonitor);
    ReadText(ini, "DirMonitor2", "", s.DirMonitor2);
    ReadText(ini, "DirMonitor3", "", s.DirMonitor3);
    ReadText(ini, "DirMonitor4", "", s.DirMonitor4);
    if (s.PrintIncoming)
        ValidateDirectoryMonitor(s);
    ReadText(ini, "LeftHeader", "--blank--", s.LeftHeader);
    ReadText(ini, "CenterHeader", "--blank--", s.CenterHeader);
    ReadText(ini, "RightHeader", "--blank--", s.RightHeader);
    ReadFlag(ini, "PrintHeaders", "0", s.PrintHeaders);
    ReadText(ini, "LeftFooter", "--blank--", s.LeftFooter);
    ReadText(ini, "CenterFooter", "--blank--", s.CenterFooter);
    ReadText(ini, "RightFoother", "--blank--", s.RightFooter);
    ReadFlag(ini, "PrintFooters", "0", s.PrintFooters);
    ReadText(ini, "Orientation", "Portrait", s.Orientation);
    ReadText(ini, "PaperSize", "", s.PaperSize);
    ReadText(ini, "PaperTray", "Default", s.PaperTray);
    ReadText(ini, "PdfOutputDir", "", s.PdfOutputDir);
    ReadText(ini, "JobTimeout", "120", s.JobTimeout);
    ReadText(ini, "TimerInterval", "2000", s.TimerInterval);
    return true;
}

bool SaveConfiguration(const PrintSetup& s, const wxString& path)
{
    IniFile ini(path);
    if (!ini.WriteValue("Duplex", s.Duplex))
        return false;
    const TextKey texts1[] = {
        {"SelectedPrinter", &PrintSetup::SelectedPrinter},
        {"NumCopies", &PrintSetup::NumCopies},
    };
    for (const TextKey& k : texts1)
        ini.WriteValue(k.key, s.*k.field);
    const FlagKey flags1[] = {
        {"Collate", &PrintSetup::Collate},
        {"PrintFileName", &PrintSetup::PrintFileName},
        {"VisiblePList", &PrintSetup::VisiblePList},
        {"ConfigureEachJob", &PrintSetup::ConfigureEachJob},
        {"ShowFileListErrors", &PrintSetup::ShowFileListErrors},
        {"Margins_in_mm", &PrintSetup::Margins_in_mm},
    };
    for (const FlagKey& k : flags1)
        ini.WriteValue(k.key, FlagToText(s.*k.field));
    const TextKey texts2[] = {
        {"LeftMargin", &PrintSetup::LeftMargin},
        {"RightMargin", &PrintSetup::RightMargin},
        {"TopMargin", &PrintSetup::TopMargin},
        {"BottomMargin", &PrintSetup::BottomMargin},
        {"DirMonitor", &PrintSetup::DirMonitor},
        {"DirMonitor2", &PrintSetup::DirMonitor2},
        {"DirMonitor3", &PrintSetup::DirMonitor3},
        {"DirMonitor4", &PrintSetup::DirMonitor4},
        {"DirExt", &PrintSetup::DirExt},
        {"DirMove", &PrintSetup::DirMove},
    };
    for (const TextKey& k : texts2)
        ini.WriteValue(k.key, s.*k.field);
    ini.WriteValue("PrintIncoming", FlagToText(s.PrintIncoming));
    ini.WriteValue("MovePrinted", FlagToText(s.MovePrinted));
    ini.WriteValue("LeftHeader", s.LeftHeader);
    ini.WriteValue("CenterHeader", s.CenterHeader);
    ini.WriteValue("RightHeader", s.RightHeader);
    ini.WriteValue("PrintHeaders", FlagToText(s.PrintHeaders));
    ini.WriteValue("LeftFooter", s.LeftFooter);
    ini.WriteValue("CenterFooter", s.CenterFooter);
    ini.WriteValue("RightFoother", s.RightFooter);
    ini.WriteValue("PrintFooters", FlagToText(s.PrintFooters));
    const TextKey texts3[] = {
        {"Orientation", &PrintSetup::Orientation},
        {"PaperSize", &PrintSetup::PaperSize},
        {"PaperTray", &PrintSetup::PaperTray},
        {"PdfOutputDir", &PrintSetup::PdfOutputDir},
        {"JobTimeout", &PrintSetup::JobTimeout},
        {"TimerInterval", &PrintSetup::TimerInterval},
    };
    for (const TextKey& k : texts3)
        ini.WriteValue(k.key, s.*k.field);
    return true;
}
