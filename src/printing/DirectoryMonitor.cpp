#include "printing/DirectoryMonitor.h"

#include <wx/translation.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/log.h>

#include "config/PrintSetup.h"
#include "core/ErrorCodes.h"
#include "core/ErrorLog.h"
#include "core/FileNameBytes.h"
#include "core/FileNames.h"
#include "core/FileWriting.h"
#include "core/Utf8.h"
#include "core/UserInterface.h"
#include "printing/PrintJobDriver.h"

namespace {

const char* const kNoDirectory = "The specified directory does not exist.";

// Copies src to dst, replacing dst only once the copy is complete, so a failed copy leaves an
// older dst untouched.
bool CopyReplacing(const std::string& src, const std::string& dst)
{
    const int in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat st;
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return false;
    }
    ReplacingFile out(dst, ".vellox-move-XXXXXX");
    if (!out.Open()) {
        ::close(in);
        return false;
    }
    bool ok = true;
    char buf[65536];
    for (;;) {
        const ssize_t got = ::read(in, buf, sizeof buf);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        if (got == 0)
            break;
        if (!out.Write(buf, size_t(got))) {
            ok = false;
            break;
        }
    }
    ::close(in);
    // The original's permissions where possible.
    return ok && out.Commit(st.st_mode & 0777);
}

}  // namespace

DirectoryMonitor::DirectoryMonitor(PrintJobDriver& driver) : driver_(driver) {}

bool DirectoryMonitor::HasMonitoredExtension(const wxString& fileName, const wxString& extensions)
{
    const wxString lower = fileName.AfterLast('/').Lower();
    const size_t dot = lower.rfind('.');
    if (dot == wxString::npos)
        return false;
    const wxString extension = lower.Mid(dot, 99);
    return extensions.Find(extension) != wxNOT_FOUND;
}

wxString DirectoryMonitor::FindIncomingFile(const wxString& directory, const wxString& extensions,
                                            int& status, wxString* message)
{
    const wxString dir = WithSlash(directory);
    DIR* handle = directory.empty() ? nullptr : ::opendir(FileNameBytes(dir).c_str());
    if (!handle) {
        status = -1;
        if (message)
            *message = kNoDirectory;
        return wxString();
    }
    std::vector<std::string> names;
    while (const struct dirent* entry = ::readdir(handle)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        if (entry->d_type == DT_DIR)
            continue;
        names.emplace_back(name);
    }
    ::closedir(handle);
    std::sort(names.begin(), names.end());

    // A file is taken once it looks the same as at the previous look at this directory: a file
    // still being written changes its size or modification time between two looks.
    std::map<wxString, FileStamp>& previous = lastLook_[dir];
    std::map<wxString, FileStamp> now;
    wxString found;
    for (const std::string& name : names) {
        const wxString wname = FileNameFromBytes(name);
        if (!HasMonitoredExtension(wname, extensions))
            continue;
        const wxString path = dir + wname;
        struct stat st;
        if (::stat(FileNameBytes(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        FileStamp stamp;
        stamp.size = st.st_size;
        stamp.mtimeNs = (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
        auto skip = skipped_.find(path);
        if (skip != skipped_.end()) {
            if (skip->second == stamp)
                continue;
            skipped_.erase(skip);  // a new file of that name
        }
        now[wname] = stamp;
        if (found.empty()) {
            auto before = previous.find(wname);
            if (before != previous.end() && before->second == stamp) {
                found = path;
                incomingStamp_ = stamp;
            }
        }
    }
    previous = std::move(now);
    status = found.empty() ? 1 : 0;
    return found;
}

bool DirectoryMonitor::DisposeOfPrintedFile(const wxString& path, const wxString& targetDirectory,
                                            bool move)
{
    const std::string source = FileNameBytes(path);
    if (move) {
        // Moved into the folder it came from, the file would arrive again as a new one (or stay
        // as it is) and be printed at every look: it stays where it is, as a failed move.
        const wxString folder = path.BeforeLast('/');
        struct stat from {}, to {};
        if (::stat(FileNameBytes(folder.empty() ? wxString("/") : folder).c_str(), &from) == 0 &&
            ::stat(FileNameBytes(targetDirectory).c_str(), &to) == 0 && from.st_dev == to.st_dev &&
            from.st_ino == to.st_ino)
            return false;
        const wxString target = WithSlash(targetDirectory) + path.AfterLast('/').Lower();
        const std::string dest = FileNameBytes(target);
        if (::rename(source.c_str(), dest.c_str()) == 0)
            return true;
        // Another file system (or a rename refused): copy, then delete the original.
        if (!CopyReplacing(source, dest)) {
            wxLogError("Failed to copy the file '%s' to '%s'", path, target);
            return false;
        }
    }
    return ::unlink(source.c_str()) == 0;
}

void DirectoryMonitor::StartDirectoryMonitor()
{
    if (running_ || stopped_)
        return;
    UserInterface& ui = driver_.UI();
    ui.OpenProgress(4, wxTRANSLATE("Printing Files in Directory"));
    driver_.ProgressStep = 1;
    running_ = true;
    OnMonitorTimer();
    if (running_ && !driver_.Closing())
        ui.StartTimer(MonitorTimerId);
}

void DirectoryMonitor::AdvanceProgress()
{
    driver_.UI().AdvanceProgress(driver_.ProgressStep);
    if (++driver_.ProgressStep >= 5)
        driver_.ProgressStep = 1;
}

void DirectoryMonitor::DisposeOfIncoming()
{
    PrintSetup& setup = driver_.Setup();
    const PrintJobDriver::JobInfo job = driver_.Job(incomingJob_);
    if (job.state == PrintJobDriver::JobState::Spooled) {
        if (!DisposeOfPrintedFile(incomingFile_, setup.DirMove, setup.MovePrinted)) {
            driver_.UI().SetStatusText(incomingFile_, 1);
            // Printed already: printing it again at every look would never end.
            skipped_[incomingFile_] = incomingStamp_;
        }
    } else {
        // Its job did not reach the spooler: the file stays and is not tried again.
        if (!job.logged) {
            const int code = job.errorCode != 0 ? job.errorCode : int(ErrPrintFailed);
            ErrorLog::Append(ErrorText(code) + ": " + incomingFile_, code);
        }
        skipped_[incomingFile_] = incomingStamp_;
    }
    incomingFile_.clear();
    incomingJob_ = 0;
}

void DirectoryMonitor::OnMonitorTimer()
{
    if (!running_ || driver_.Closing())
        return;
    PrintSetup& setup = driver_.Setup();
    UserInterface& ui = driver_.UI();

    if (ui.CancelRequested()) {
        StopMonitor();
        return;
    }
    driver_.CheckJobTimeout();
    if (!driver_.IsPrinterIdle(true)) {
        AdvanceProgress();
        return;
    }

    // Every incoming file is printed with its own printer preparation and restore. Only a file
    // the monitor loads is printed (LoadForPrint asks for that): a page the user opens in the
    // window meanwhile is not an incoming file.
    driver_.PreparePrinterPending = true;
    driver_.RestorePrinterPending = true;

    if (!incomingFile_.empty())
        DisposeOfIncoming();

    const int count = std::min(setup.MonitorDirCount, 4);
    wxString directory;
    if (count <= 1) {
        directory = setup.DirMonitor;
    } else {
        int index = setup.MonitorDirIndex;
        if (index < 1 || index > count)
            index = 1;
        directory = *setup.MonitorDirectory(index);
        setup.MonitorDirIndex = index + 1 > count ? 1 : index + 1;
    }

    int status = 1;
    wxString message;
    incomingFile_ = FindIncomingFile(directory, setup.DirExt, status, &message);
    if (status == 0) {
        incomingJob_ = driver_.LoadForPrint(incomingFile_);
    } else if (status == -1) {
        ui.ShowMessage(message, "Message");
        incomingFile_.clear();
        StopMonitor();
        return;
    }
    if (driver_.Closing())
        return;
    AdvanceProgress();
}

void DirectoryMonitor::StopMonitor()
{
    UserInterface& ui = driver_.UI();
    if (ui.CancelRequested())
        driver_.CancelJob();
    ui.CloseProgress();
    driver_.RestorePrinterNow();
    ui.StopTimer(MonitorTimerId);
    running_ = false;
    stopped_ = true;
}
