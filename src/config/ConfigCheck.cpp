/*
 * Tests a configuration file and collects what would go wrong with it. CheckConfiguration reads
 * the file into key and value pairs, and a Checker goes over them twice: first as raw text against
 * the settings table, then as a filled PrintSetup whose folders, printer, paper, tray and margins
 * are compared with the disk and the spooler. Both passes add to one ConfigCheckResult.
 * KnownKeyCount and NamedConfigurationWarning use the same reading to tell whether a file holds
 * any usable setting.
 */
#include "config/ConfigCheck.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <wx/utils.h>

#include "config/Configuration.h"
#include "config/MediaMatch.h"
#include "config/PrintSetup.h"
#include "config/PrinterCatalogue.h"
#include "config/SettingsTable.h"
#include "core/FileNames.h"
#include "core/TextFile.h"
#include "spooler/Spooler.h"

namespace {

struct StoredValue {
    wxString key, value;
};

// The settings as the file stores them: every "[Key]" line and the line after it, in order.
bool ReadStored(const wxString& path, std::vector<StoredValue>& stored)
{
    std::vector<TextLine> lines;
    // On failure stored is left as it was, so callers must go by the return value and not by an
    // empty list.
    if (ReadTextLines(path, lines) != TextReadResult::Ok)
        return false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const wxString& t = lines[i].text;
        // The length test drops "[]", which has brackets but no key between them.
        if (t.length() < 3 || !t.StartsWith("[") || !t.EndsWith("]"))
            continue;
        // A key on the last line has no value line and gets an empty value, as in
        // IniSnapshot::ReadValue.
        stored.push_back({t.Mid(1, t.length() - 2), i + 1 < lines.size() ? lines[i + 1].text : wxString()});
        // Together with the loop's own step this passes over the value line, so a value that is
        // itself in brackets is not taken for a key.
        ++i;
    }
    return true;
}

// A whole decimal number, blanks around it allowed ("10", " 2.5", "-1").
bool IsNumber(const wxString& text, double& value)
{
    wxString t(text);
    t.Trim(true).Trim(false);
    // ToCDouble wants a decimal point whatever the locale, and the isfinite test refuses texts
    // that convert to infinity or NaN.
    return !t.empty() && t.ToCDouble(&value) && std::isfinite(value);
}

// As IsNumber, but a fraction is refused: ToLong must use up the whole text, so "2.5" fails. The
// number in value counts only when the result is true.
bool IsWholeNumber(const wxString& text, long& value)
{
    wxString t(text);
    t.Trim(true).Trim(false);
    return !t.empty() && t.ToLong(&value);
}

wxString Quoted(const wxString& text) { return "\"" + text + "\""; }

// Holds references only: the spooler and the result must outlive it, and each check adds its
// findings straight to the caller's result.
class Checker {
public:
    Checker(Spooler& spooler, ConfigCheckResult& result) : spooler_(spooler), result_(result) {}

    void Add(const wxString& key, const wxString& text) { result_.problems.push_back({key, text}); }

    void Values(const std::vector<StoredValue>& stored)
    {
        // Keys met so far. Only the first value of a key is checked, because
        // IniSnapshot::ReadValue stops at the first match and later ones have no effect. Unknown
        // keys never get in here, so a repeated unknown key is reported each time.
        std::set<wxString> seen;
        for (const StoredValue& s : stored) {
            const Setting* setting = FindSetting(s.key);
            if (!setting) {
                Add(s.key, "unknown key" + Suggestion(s.key));
                continue;
            }
            if (!seen.insert(s.key).second)
                Add(s.key, "given more than once (the first one counts)");
            else
                Value(*setting, s.value);
        }
    }

    // Checks the text of one value by the kind of its setting. Four number keys have ranges of
    // their own and must be tested before the general branch, which takes any finite number from 0
    // up; a new number key lands there unless it gets its own branch.
    void Value(const Setting& setting, const wxString& value)
    {
        const wxString key = setting.key;
        double number = 0;
        long whole = 0;
        switch (setting.kind) {
        case SettingKind::Flag:
            // Compared exactly, without trimming, so " 1" is reported too.
            if (value != "0" && value != "1")
                Add(key, Quoted(value) + " is not a flag (1 or 0); it counts as 0");
            break;
        case SettingKind::Number:
            if (key == "NumCopies") {
                // Both tests are needed. CheckedCopies turns "2 " into "1" because of the trailing
                // blank, which IsWholeNumber would trim away; "0" and "-1" pass CheckedCopies
                // unchanged and are caught only by the lower bound.
                if (CheckedCopies(value) != value || !IsWholeNumber(value, whole) || whole < 1)
                    Add(key, Quoted(value) + " is not a number of copies; 1 is printed");
            } else if (key == "JobTimeout") {
                if (!IsWholeNumber(value, whole) || whole < 0)
                    Add(key, Quoted(value) + " is not a whole number of seconds (0 for no bound); 120 is used");
            } else if (key == "TimerInterval") {
                if (!IsWholeNumber(value, whole) || whole < 100 || whole > 60000)
                    Add(key, Quoted(value) + " is not a number of milliseconds from 100 to 60000; 2000 is used");
            } else if (key == "ParallelJobs") {
                // Text that is no whole number falls back to 1, while a number out of range goes
                // to the nearer bound: 0 gives 1, and anything above kMaxParallelJobs gives that
                // constant.
                if (!IsWholeNumber(value, whole))
                    Add(key, Quoted(value) + " is not a whole number of documents; 1 is used");
                else if (whole < 1 || whole > PrintSetup::kMaxParallelJobs)
                    Add(key, Quoted(value) + " is not a number from 1 to 16; " +
                                 wxString::Format("%d", whole < 1 ? 1 : PrintSetup::kMaxParallelJobs) + " is used");
            } else if (!IsNumber(value, number)) {
                Add(key, Quoted(value) + " is not a number");
            } else if (number < 0) {
                Add(key, Quoted(value) + " is negative");
            }
            break;
        // Any text is accepted here; folders are looked up later, in Folders, once the defaults
        // are filled in.
        case SettingKind::Folder:
        case SettingKind::Text:
            break;
        }
    }

    void Folders(PrintSetup setup)
    {
        // Monitored folders are checked even when PrintIncoming is off; an empty entry is an
        // unused slot and no problem.
        for (int n = 1; n <= 4; ++n) {
            const wxString dir = *setup.MonitorDirectory(n);
            if (!dir.empty() && !DirectoryExists(dir))
                Add(n == 1 ? wxString("DirMonitor") : wxString::Format("DirMonitor%d", n),
                    "the folder " + Quoted(dir) + " does not exist");
        }
        // The target folder and the file patterns matter only while monitoring is on, which is
        // also the only case in which an interactive load validates them.
        if (setup.PrintIncoming && setup.MovePrinted && !DirectoryExists(setup.DirMove))
            Add("DirMove", setup.DirMove.empty() ? wxString("no folder is named, and MovePrinted is 1")
                                                 : "the folder " + Quoted(setup.DirMove) + " does not exist");
        if (setup.PrintIncoming && setup.DirExt.empty())
            Add("DirExt", "no file patterns are named");
        if (!setup.PdfOutputDir.empty() && !DirectoryExists(setup.PdfOutputDir))
            Add("PdfOutputDir", "the folder " + Quoted(setup.PdfOutputDir) + " does not exist");
    }

    // Each step needs the one before: a reachable spooler, an existing printer, its capabilities,
    // then paper and tray, and last the margins on the paper found. A failure in the first three
    // ends the check, since the rest would have nothing to compare with.
    void Printer(const PrintSetup& setup)
    {
        wxString printer = setup.SelectedPrinter;
        const bool pdf = printer == kPdfPrinterName;
        // The PDF printer is checked even when the spooler cannot be reached. For other printers
        // this is noted as a flag and not as a problem, because the configuration itself may be
        // right.
        if (!pdf && !spooler_.Reachable()) {
            result_.spoolerUnreachable = true;
            return;
        }
        // From here on printer holds the real name in place of "Default", so that the later
        // queries and messages name the actual device.
        if (printer == "Default") {
            if (!spooler_.GetDefaultPrinter(printer) || printer.empty()) {
                Add("SelectedPrinter", "\"Default\" is asked for and there is no default printer");
                return;
            }
        } else if (!pdf) {
            const std::vector<wxString> names = spooler_.EnumeratePrinters();
            if (std::find(names.begin(), names.end(), printer) == names.end()) {
                Add("SelectedPrinter", "there is no printer named " + Quoted(printer) + Closest(names, printer));
                return;
            }
        }

        PrinterCapabilities caps;
        if (spooler_.GetCapabilities(printer, caps) != QueryResult::Ok) {
            Add("SelectedPrinter", "the papers and trays of " + Quoted(printer) + " cannot be had");
            return;
        }
        DeviceSettings defaults;
        // A failed query adds no problem, as the default paper serves only to choose the sheet for
        // the margin check.
        const int defaultPaper = spooler_.GetDeviceSettings(printer, defaults) == QueryResult::Ok ? defaults.paperSize : 0;

        std::vector<PaperChoice> papers;
        std::vector<wxString> paperTexts;
        // Index into papers of the sheet the margins are measured on. It stays -1, and the margins
        // go unchecked, when neither the printer's default nor the PaperSize setting is found.
        int paperIndex = -1;
        for (const PaperInfo& p : caps.papers) {
            // The text is built with PaperDescription just as in CataloguePaperChoices, so a
            // stored description can match exactly.
            papers.push_back({PaperDescription(p.widthMm, p.heightMm, p.name), p.name, p.keyword, p.widthMm, p.heightMm});
            paperTexts.push_back(papers.back().text);
            if (p.number == defaultPaper && paperIndex < 0)
                paperIndex = int(papers.size()) - 1;
        }
        // A paper that is not offered leaves the printer's own: the margins must fit that one.
        if (!setup.PaperSize.empty()) {
            const int named = MatchPaper(papers, setup.PaperSize);
            if (named >= 0)
                paperIndex = named;
            else
                Add("PaperSize", Quoted(setup.PaperSize) + " is not offered by " + Quoted(printer) +
                                     Closest(paperTexts, setup.PaperSize));
        }

        // "Default" stands for no particular tray and is not among the printer's trays, so it
        // skips the match; it is added to trayTexts only to be offered as a suggestion. An empty
        // PaperTray does get here and is reported, unlike an empty PaperSize.
        if (setup.PaperTray != "Default") {
            std::vector<TrayChoice> trays;
            std::vector<wxString> trayTexts = {"Default"};
            for (const TrayInfo& t : caps.trays) {
                trays.push_back({t.name.Left(kMaxTrayNameLength), t.keyword});
                trayTexts.push_back(trays.back().text);
            }
            if (MatchTray(trays, setup.PaperTray) < 0)
                Add("PaperTray", Quoted(setup.PaperTray) + " is not offered by " + Quoted(printer) +
                                     Closest(trayTexts, setup.PaperTray));
        }

        if (paperIndex >= 0)
            Margins(setup, papers[size_t(paperIndex)]);
    }

    // Compares each pair of opposite margins with the paper in millimetres. On a sheet 210 mm
    // wide, margins of 4 and 4.5 in make 8.5 * 25.4 = 215.9 mm and are reported; 4 and 4 in make
    // 203.2 mm and pass. A sum equal to the paper's size is reported too, as nothing would be left
    // to print on.
    void Margins(const PrintSetup& setup, const PaperChoice& paper)
    {
        double left = 0, right = 0, top = 0, bottom = 0;
        if (!IsNumber(setup.LeftMargin, left) || !IsNumber(setup.RightMargin, right) ||
            !IsNumber(setup.TopMargin, top) || !IsNumber(setup.BottomMargin, bottom))
            return;  // reported as values already
        const double unit = setup.Margins_in_mm ? 1.0 : 25.4;
        double width = paper.widthMm, height = paper.heightMm;
        // Any orientation other than "Portrait" is treated as turned, so the left and right
        // margins are then held against the paper's longer side on an upright sheet.
        if (setup.Orientation != "Portrait")
            std::swap(width, height);
        const wxString unitName = setup.Margins_in_mm ? "mm" : "in";
        if ((left + right) * unit >= width)
            Add("LeftMargin", wxString::Format("the left and right margins (%g + %g %s) leave no room on %s, %.1f mm wide",
                                               left, right, unitName, Quoted(paper.name), width));
        if ((top + bottom) * unit >= height)
            Add("TopMargin", wxString::Format("the top and bottom margins (%g + %g %s) leave no room on %s, %.1f mm high",
                                              top, bottom, unitName, Quoted(paper.name), height));
    }

private:
    static wxString Closest(const std::vector<wxString>& offered, const wxString& value)
    {
        const wxString closest = ClosestText(offered, value);
        return closest.empty() ? wxString() : " (closest offered: " + Quoted(closest) + ")";
    }

    // ClosestText sets no limit on the distance, so an unknown key gets the nearest known name
    // however little they have in common.
    static wxString Suggestion(const wxString& key)
    {
        std::vector<wxString> keys;
        for (const Setting& s : Settings())
            keys.push_back(s.key);
        const wxString closest = ClosestText(keys, key);
        return closest.empty() ? wxString() : " (did you mean " + closest + "?)";
    }

    Spooler& spooler_;
    ConfigCheckResult& result_;
};

}  // namespace

wxString FullPath(const wxString& path)
{
    return AbsolutePath(path);
}

// A key given twice counts twice. Callers must keep 0, a readable file without known keys, apart
// from -1.
int KnownKeyCount(const wxString& path)
{
    std::vector<StoredValue> stored;
    if (!ReadStored(path, stored))
        return -1;
    int count = 0;
    for (const StoredValue& s : stored)
        if (FindSetting(s.key))
            ++count;
    return count;
}

wxString NamedConfigurationWarning(const wxString& path)
{
    const wxString full = FullPath(path);
    // Existence is tested first because KnownKeyCount gives -1 for any failed read and could not
    // tell a missing file from an unreadable one.
    if (!RegularFileExists(path))
        return "warning: the configuration file " + full + " does not exist; the defaults are used";
    const int known = KnownKeyCount(path);
    if (known < 0)
        return "warning: the configuration file " + full + " cannot be read; the defaults are used";
    if (known == 0)
        return "warning: the configuration file " + full + " holds none of the known settings; the defaults are used";
    return wxString();
}

ConfigCheckResult CheckConfiguration(const wxString& path, Spooler& spooler)
{
    ConfigCheckResult result;
    Checker check(spooler, result);
    std::vector<StoredValue> stored;
    if (!RegularFileExists(path)) {
        // The empty key marks a problem of the file itself; nothing else is checked after it.
        check.Add("", "the file " + FullPath(path) + " does not exist");
        return result;
    }
    if (!ReadStored(path, stored)) {
        check.Add("", "the file " + FullPath(path) + " cannot be read (it must be UTF-8 text)");
        return result;
    }
    check.Values(stored);

    // The settings as a run has them: defaults for what is missing.
    PrintSetup setup;
    // The defaults must go in before the stored values, which then overwrite them. Only the first
    // value of each key is applied, matching what Values checked.
    setup.SetDefaults();
    std::set<wxString> applied;
    for (const StoredValue& s : stored)
        if (const Setting* setting = FindSetting(s.key))
            if (applied.insert(s.key).second)
                setting->Set(setup, s.value);
    check.Folders(setup);
    check.Printer(setup);
    return result;
}
