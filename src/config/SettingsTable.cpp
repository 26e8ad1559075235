/*
 * Ties each stored key to its field in the settings record through a member pointer, together with
 * a default text and a kind. Code that fills, saves or reads back settings walks these rows
 * instead of naming the fields, so their order is also the order of that work. The table is
 * constant and lasts for the whole run, so pointers to its rows stay valid.
 */
#include "config/SettingsTable.h"

namespace {

using K = SettingKind;
using S = PrintSetup;

// The order is the order of the groups in a configuration file written from scratch; "Duplex"
// comes first because its write decides whether the save goes on. "RightFoother" is the key the
// stored files use for RightFooter.
const Setting kSettings[] = {
    {"Duplex", &S::Duplex, "No", K::Text},
    {"SelectedPrinter", &S::SelectedPrinter, "Default", K::Text},
    {"NumCopies", &S::NumCopies, "1", K::Number},
    {"Collate", &S::Collate, "0", K::Flag},
    {"PrintFileName", &S::PrintFileName, "0", K::Flag},
    {"VisiblePList", &S::VisiblePList, "1", K::Flag},
    {"ConfigureEachJob", &S::ConfigureEachJob, "0", K::Flag},
    {"ShowFileListErrors", &S::ShowFileListErrors, "0", K::Flag},
    {"Margins_in_mm", &S::Margins_in_mm, "1", K::Flag},
    {"LeftMargin", &S::LeftMargin, "10", K::Number},
    {"RightMargin", &S::RightMargin, "10", K::Number},
    {"TopMargin", &S::TopMargin, "10", K::Number},
    {"BottomMargin", &S::BottomMargin, "15", K::Number},
    {"DirMonitor", &S::DirMonitor, "", K::Folder},
    {"DirMonitor2", &S::DirMonitor2, "", K::Folder},
    {"DirMonitor3", &S::DirMonitor3, "", K::Folder},
    {"DirMonitor4", &S::DirMonitor4, "", K::Folder},
    {"DirExt", &S::DirExt, "*.html;*.txt", K::Text},
    {"DirMove", &S::DirMove, "", K::Folder},
    {"PrintIncoming", &S::PrintIncoming, "0", K::Flag},
    {"MovePrinted", &S::MovePrinted, "1", K::Flag},
    {"LeftHeader", &S::LeftHeader, "--blank--", K::Text},
    {"CenterHeader", &S::CenterHeader, "--blank--", K::Text},
    {"RightHeader", &S::RightHeader, "--blank--", K::Text},
    {"PrintHeaders", &S::PrintHeaders, "0", K::Flag},
    {"LeftFooter", &S::LeftFooter, "--blank--", K::Text},
    {"CenterFooter", &S::CenterFooter, "--blank--", K::Text},
    {"RightFoother", &S::RightFooter, "--blank--", K::Text},
    {"PrintFooters", &S::PrintFooters, "0", K::Flag},
    {"Orientation", &S::Orientation, "Portrait", K::Text},
    {"PaperSize", &S::PaperSize, "", K::Text},
    {"PaperTray", &S::PaperTray, "Default", K::Text},
    {"PdfOutputDir", &S::PdfOutputDir, "", K::Folder},
    {"JobTimeout", &S::JobTimeout, "120", K::Number},
    {"TimerInterval", &S::TimerInterval, "2000", K::Number},
    {"IgnoreResourceErrors", &S::IgnoreResourceErrors, "0", K::Flag},
    {"MinFileAge", &S::MinFileAge, "2000", K::Number},
    {"LocalFileAccess", &S::LocalFileAccess, "folder", K::Text},
    {"ParallelJobs", &S::ParallelJobs, "1", K::Number},
};

}  // namespace

wxString Setting::Get(const PrintSetup& setup) const
{
    // Each constructor of Setting sets one of the two member pointers and leaves the other null,
    // so testing flag is enough to choose the field.
    return flag ? FlagToText(setup.*flag) : setup.*text;
}

void Setting::Set(PrintSetup& setup, const wxString& stored) const
{
    // Nothing is rejected here. A flag text such as "true" or "" gives false, and a Number field
    // takes "abc" unchanged; whoever reads the number later has to deal with it.
    if (flag)
        setup.*flag = TextToFlag(stored);
    else
        setup.*text = stored;
}

SettingsList Settings()
{
    // The count follows from the array's size, so a new row needs no second edit here.
    return {kSettings, sizeof kSettings / sizeof kSettings[0]};
}

const Setting* FindSetting(const wxString& key)
{
    // The comparison respects letter case, so "duplex" finds nothing. "RightFooter" finds nothing
    // either, because the table spells that key "RightFoother". The result points into the table
    // and must not be deleted.
    for (const Setting& s : Settings())
        if (key == s.key)
            return &s;
    return nullptr;
}
