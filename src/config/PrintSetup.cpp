/*
 * Fills the settings record with its defaults, packs the monitored directories and reads numbers
 * out of text fields. The defaults come from the settings table, so a new stored field gets its
 * default from its row there. The number readers leave the stored text alone and return a fallback
 * when it does not parse.
 */
#include "config/PrintSetup.h"

#include "config/SettingsTable.h"

#include <algorithm>

wxString FlagToText(bool flag) { return flag ? "1" : "0"; }
bool TextToFlag(const wxString& text) { return text == "1"; }

void PrintSetup::SetDefaults()
{
    for (const Setting& setting : Settings())
        setting.Set(*this, setting.defaultText);
}

void PrintSetup::PackMonitorDirectories()
{
    // Copies come first because the last loop writes into the same fields. With "", "/a", "", "/b"
    // the fields become "/a", "/b", "", "" and the count is 2.
    const wxString dirs[4] = {DirMonitor, DirMonitor2, DirMonitor3, DirMonitor4};
    wxString packed[4];
    MonitorDirCount = 0;
    MonitorDirIndex = 1;
    for (const wxString& dir : dirs)
        if (!dir.empty())
            packed[MonitorDirCount++] = dir;
    for (int i = 0; i < 4; ++i)
        *MonitorDirectory(i + 1) = packed[i];
}

wxString* PrintSetup::MonitorDirectory(int number)
{
    switch (number) {
    case 1: return &DirMonitor;
    case 2: return &DirMonitor2;
    case 3: return &DirMonitor3;
    case 4: return &DirMonitor4;
    default: return nullptr;
    }
}

namespace {
// A whole decimal number made of digits only (no sign, no blanks), within [0, limit].
bool ParsePlainNumber(const wxString& text, long limit, long& value)
{
    // At most nine digits keep the value within 999999999, so the sum cannot overflow a 32-bit
    // long.
    if (text.empty() || text.length() > 9)
        return false;
    long v = 0;
    for (wxUniChar c : text) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c.GetValue() - '0');
    }
    if (v > limit)
        return false;
    value = v;
    return true;
}
}  // namespace

int PrintSetup::MinFileAgeMs() const
{
    long v = 0;
    if (ParsePlainNumber(MinFileAge, 3600000, v))
        return int(v);
    return 2000;
}

int PrintSetup::TimerIntervalMs() const
{
    long v = 0;
    // "99" parses but is below 100, so it gives 2000, not 100.
    if (ParsePlainNumber(TimerInterval, 60000, v) && v >= 100)
        return int(v);
    return 2000;
}

int PrintSetup::ParallelJobsCount() const
{
    // A whole number outside the range is taken to its nearer end; anything else is the default.
    wxString text(ParallelJobs);
    text.Trim(true).Trim(false);
    long v = 0;
    if (text.empty() || !text.ToLong(&v))
        return 1;
    // "40" gives 16 and "-3" gives 1.
    return int(std::clamp<long>(v, 1, kMaxParallelJobs));
}

int PrintSetup::JobTimeoutSeconds() const
{
    long v = 0;
    if (ParsePlainNumber(JobTimeout, 999999999, v))
        return int(v);
    return 120;
}
