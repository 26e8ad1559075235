#include "printing/DirectoryMonitor.h"

#include <wx/translation.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/log.h>

#include "config/Configuration.h"
#include "config/MonitorCheck.h"
#include "config/PrintSetup.h"
#include "core/ErrorCodes.h"
#include "core/ErrorLog.h"
#include "core/FileNameBytes.h"
#include "core/FileNames.h"
#include "core/FileWriting.h"
#include "core/Utf8.h"
#include "core/UserInterface.h"
#include "core/LaunchState.h"
#include "printing/ClaimRefresher.h"
#include "printing/MonitorRequests.h"
#include "printing/ParallelPrinting.h"
#include "printing/PrintJobDriver.h"
#include "spooler/Spooler.h"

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

// Names of our own working files (claims, moves in progress): never documents.
bool IsOwnWorkingName(const std::string& name) { return name.compare(0, 8, ".vellox-") == 0; }

}  // namespace

DirectoryMonitor::DirectoryMonitor(PrintJobDriver& driver)
    : driver_(driver), wholeFiles_([&driver] { return driver.Now(); }), claims_(std::make_unique<FolderClaims>())
{
}

DirectoryMonitor::~DirectoryMonitor()
{
    // Files still printing at once stay where they are, unclaimed.
    for (const Taken& taken : inFlight_) {
        MakeIncoming(taken);
        ReleaseIncoming();
    }
    MakeIncoming(Taken());
    refresher_.reset();  // before the claims it refreshes
    ReleaseIncoming();
}

void DirectoryMonitor::SetClaims(std::unique_ptr<FolderClaims> claims)
{
    refresher_.reset();
    claims_ = std::move(claims);
}

void DirectoryMonitor::LogOnce(const wxString& key, const wxString& line, int code)
{
    if (logged_.insert(key).second)
        ErrorLog::Append(line, code);
}

bool DirectoryMonitor::ClaimIncoming(const std::string& folder, const std::string& name, const FileStamp& stamp)
{
    std::string message;
    switch (claims_->Claim(folder, name, stamp, &message)) {
    case FolderClaims::Result::Claimed:
        if (!refresher_)
            refresher_ = std::make_unique<ClaimRefresher>(*claims_);
        refresher_->Add(folder, name);
        incomingClaimed_ = true;
        return true;
    case FolderClaims::Result::Busy:
    case FolderClaims::Result::Failed:
        return false;
    case FolderClaims::Result::Unusable:
        // Without a claims folder the file is printed as by a single instance.
        LogOnce("claims:" + wxString::FromUTF8(folder.c_str()),
                "Files of this directory are printed without claims: " + wxString::FromUTF8(message.c_str()),
                ErrMonitorDirectories);
        incomingClaimed_ = false;
        return true;
    }
    return false;
}

void DirectoryMonitor::ReleaseIncoming()
{
    if (!incomingClaimed_)
        return;
    if (refresher_)
        refresher_->Remove(incomingFolder_, incomingName_);
    claims_->Release(incomingFolder_, incomingName_);
    incomingClaimed_ = false;
}

void DirectoryMonitor::MarkIncomingFailed(int code)
{
    if (!incomingClaimed_ || incomingName_.empty())
        return;
    if (refresher_)
        refresher_->Remove(incomingFolder_, incomingName_);
    claims_->MarkFailed(incomingFolder_, incomingName_, code, incomingStamp_);
    incomingClaimed_ = false;
}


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
    const std::vector<Taken> taken = FindIncomingFiles(directory, extensions, 1, status, message);
    if (taken.empty())
        return wxString();
    MakeIncoming(taken.front());
    return taken.front().path;
}

void DirectoryMonitor::MakeIncoming(const Taken& taken)
{
    incomingStamp_ = taken.stamp;
    incomingFolder_ = taken.folder;
    incomingName_ = taken.name;
    incomingClaimed_ = taken.claimed;
}

std::vector<DirectoryMonitor::Taken> DirectoryMonitor::FindIncomingFiles(const wxString& directory,
                                                                         const wxString& extensions,
                                                                         size_t count, int& status,
                                                                         wxString* message)
{
    const wxString dir = WithSlash(directory);
    const std::string folder = FileNameBytes(dir);
    DIR* handle = directory.empty() ? nullptr : ::opendir(folder.c_str());
    if (!handle) {
        status = -1;
        if (message)
            *message = kNoDirectory;
        return {};
    }
    std::vector<std::string> names;
    while (const struct dirent* entry = ::readdir(handle)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        if (entry->d_type == DT_DIR || IsOwnWorkingName(name))
            continue;
        names.emplace_back(name);
    }
    ::closedir(handle);
    std::sort(names.begin(), names.end());

    // A file is taken once it looks the same as at the previous look at this directory and the
    // whole-file rule says its writer is done: a file still being written changes its size or
    // modification time between two looks, or is seen open for writing.
    wholeFiles_.SetMinAge(std::chrono::milliseconds(driver_.Setup().MinFileAgeMs()));
    wholeFiles_.BeginLook(folder);
    std::map<wxString, FileStamp>& previous = lastLook_[dir];
    std::map<wxString, FileStamp> now;
    std::vector<Taken> found;
    for (const std::string& name : names) {
        const wxString wname = FileNameFromBytes(name);
        if (!HasMonitoredExtension(wname, extensions))
            continue;
        const wxString path = dir + wname;
        FileStamp stamp;
        const HotEntryKind kind = LookAtEntry(folder + name, stamp);
        if (kind == HotEntryKind::SymbolicLink || kind == HotEntryKind::Other) {
            // A link could print any file the monitor may read; a FIFO or device would block.
            LogOnce("refused:" + path,
                    ErrorText(ErrFileNotFound) + ": " + path +
                        (kind == HotEntryKind::SymbolicLink ? " (a symbolic link: not printed)"
                                                            : " (not a regular file: not printed)"),
                    ErrFileNotFound);
            continue;
        }
        logged_.erase("refused:" + path);
        if (kind != HotEntryKind::Regular)
            continue;
        auto skip = skipped_.find(path);
        if (skip != skipped_.end()) {
            if (skip->second.size == stamp.size && skip->second.mtimeNs == stamp.mtimeNs)
                continue;
            skipped_.erase(skip);  // a new file of that name
        }
        now[wname] = stamp;
        const bool quiet = wholeFiles_.IsQuiet(folder, name, stamp);
        if (found.size() >= count || !quiet)
            continue;
        // Being printed already (several at once).
        if (std::any_of(inFlight_.begin(), inFlight_.end(), [&](const Taken& t) { return t.path == path; }))
            continue;
        auto before = previous.find(wname);
        if (before == previous.end() || before->second != stamp)
            continue;
        if (wholeFiles_.HeldByWriter(folder, name, stamp))
            continue;
        if (FolderClaims::FailedBefore(folder, name, stamp)) {
            skipped_[path] = stamp;  // failed before, in this run or another instance's
            continue;
        }
        if (!ClaimIncoming(folder, name, stamp))
            continue;
        // Another instance may have printed and removed it since the directory was read.
        FileStamp again;
        if (LookAtEntry(folder + name, again) != HotEntryKind::Regular || again != stamp) {
            incomingFolder_ = folder;
            incomingName_ = name;
            ReleaseIncoming();
            continue;
        }
        Taken taken;
        taken.path = path;
        taken.stamp = stamp;
        taken.folder = folder;
        taken.name = name;
        taken.claimed = incomingClaimed_;
        incomingClaimed_ = false;
        found.push_back(taken);
        wholeFiles_.Forget(folder, name);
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

bool DirectoryMonitor::ApplyLocalFileAccess()
{
    PrintSetup& setup = driver_.Setup();
    std::vector<wxString> folders;
    if (!setup.LocalFileAccessAny()) {
        char cwd[4096];
        const wxString here = ::getcwd(cwd, sizeof cwd) ? wxString::FromUTF8(cwd) : wxString("/");
        for (int i = 1; i <= std::min(setup.MonitorDirCount, 4); ++i) {
            const wxString& dir = *setup.MonitorDirectory(i);
            folders.push_back(dir.StartsWith("/") ? dir : WithSlash(here) + dir);
        }
    }
    if (lanes_)
        lanes_->SetHotFolderFilter(folders);
    return driver_.TheBrowser().SetHotFolderFilter(folders);
}

void DirectoryMonitor::StartDirectoryMonitor()
{
    if (running_ || stopped_ || driver_.Closing())
        return;
    UserInterface& ui = driver_.UI();
    if (!ApplyLocalFileAccess()) {
        // Without its filter a dropped page could read any file the monitor may read.
        const wxString line = ErrorText(ErrLoadFailed) +
                              ": incoming documents cannot be kept to their folder (LocalFileAccess "
                              "\"folder\"): the request filter vellox-hot-folder-filter.so is not installed";
        ErrorLog::Append(line, ErrLoadFailed);
        stopped_ = true;
        if (driver_.Launch().Unattended) {
            LastErrorCode = ErrLoadFailed;
            driver_.CloseFrame();
        } else {
            ui.ShowMessage(line, "Message");
        }
        return;
    }
    ui.OpenProgress(4, wxTRANSLATE("Printing Files in Directory"));
    driver_.ProgressStep = 1;
    running_ = true;
    printed_ = 0;
    ShowProgressInfo();
    OnMonitorTimer();
    if (running_ && !driver_.Closing())
        ui.StartTimer(MonitorTimerId);
}

wxString DirectoryMonitor::NextDirectory()
{
    PrintSetup& setup = driver_.Setup();
    const int count = std::min(setup.MonitorDirCount, 4);
    if (count <= 1)
        return setup.DirMonitor;
    int index = setup.MonitorDirIndex;
    if (index < 1 || index > count)
        index = 1;
    setup.MonitorDirIndex = index + 1 > count ? 1 : index + 1;
    return *setup.MonitorDirectory(index);
}

void DirectoryMonitor::AdvanceProgress()
{
    // Monitoring has no end in sight: the bar only shows that it goes on.
    driver_.UI().PulseProgress(driver_.ProgressStep);
    if (++driver_.ProgressStep >= 5)
        driver_.ProgressStep = 1;
}

void DirectoryMonitor::ShowProgressInfo()
{
    PrintSetup& setup = driver_.Setup();
    ProgressInfo info;
    for (int i = 1; i <= std::min(setup.MonitorDirCount, 4); ++i)
        info.directories.push_back(*setup.MonitorDirectory(i));
    if (lanes_)
        info.documents = lanes_->Documents();
    else if (!incomingFile_.empty())
        info.documents.push_back(incomingFile_);
    info.printed = printed_;
    driver_.UI().SetProgressInfo(info);
}

void DirectoryMonitor::DisposeOfIncoming()
{
    DisposeOfIncoming(driver_.Job(incomingJob_));
}

void DirectoryMonitor::DisposeOfIncoming(const PrintJobDriver::JobInfo& job)
{
    PrintSetup& setup = driver_.Setup();
    if (job.state == PrintJobDriver::JobState::Spooled) {
        ++printed_;
        if (DisposeOfPrintedFile(incomingFile_, setup.DirMove, setup.MovePrinted)) {
            ReleaseIncoming();
        } else {
            driver_.UI().SetStatusText(incomingFile_, 1);
            // Printed already: printing it again at every look (or by another instance) would
            // never end. Its marker says code 0: printed, but still there.
            skipped_[incomingFile_] = incomingStamp_;
            MarkIncomingFailed(0);
        }
    } else {
        // Its job did not reach the spooler: the file stays and is not tried again until it
        // changes.
        const int code = job.errorCode != 0 ? job.errorCode : int(ErrPrintFailed);
        if (!job.logged)
            ErrorLog::Append(PrintJobDriver::FailureLine(code, incomingFile_, job.detail), code);
        skipped_[incomingFile_] = incomingStamp_;
        MarkIncomingFailed(code);
    }
    incomingFile_.clear();
    incomingJob_ = 0;
    ShowProgressInfo();
}

void DirectoryMonitor::OnMonitorTimer()
{
    if (!running_ || driver_.Closing())
        return;
    if (lanes_) {
        OnParallelTick();
        return;
    }
    PrintSetup& setup = driver_.Setup();
    UserInterface& ui = driver_.UI();

    if (ui.CancelRequested()) {
        StopMonitor(true);
        return;
    }
    const bool unattended = driver_.Launch().Unattended;
    if (unattended && MonitorRequests::StopSignal()) {
        StopOnSignal(MonitorRequests::StopSignal());
        return;
    }
    driver_.CheckJobTimeout();
    if (!driver_.IsPrinterIdle(true)) {
        // Between jobs the configuration is read again even while the queue is busy with other
        // senders' jobs (or cannot be asked at all).
        if (unattended && incomingFile_.empty() && !driver_.JobInFlight() && MonitorRequests::TakeReload())
            ReloadConfiguration();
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
    if (unattended && MonitorRequests::TakeReload())
        ReloadConfiguration();

    const wxString directory = NextDirectory();

    int status = 1;
    wxString message;
    incomingFile_ = FindIncomingFile(directory, setup.DirExt, status, &message);
    if (status == 0) {
        incomingJob_ = driver_.LoadForPrint(incomingFile_);
        ShowProgressInfo();
    } else if (status == -1 && unattended) {
        // Unattended nobody could answer: logged once, looked for again at every look.
        LogOnce("missing:" + directory, message + ": " + directory, ErrMonitorDirectories);
        incomingFile_.clear();
    } else if (status == -1) {
        ui.ShowMessage(message, "Message");
        incomingFile_.clear();
        StopMonitor(false);
        return;
    }
    if (status != -1)
        logged_.erase("missing:" + directory);
    if (driver_.Closing())
        return;
    AdvanceProgress();
}

void DirectoryMonitor::StopOnSignal(int signal)
{
    if (lanes_)
        EndParallelFiles(true);
    if (!incomingFile_.empty()) {
        if (driver_.Job(incomingJob_).state == PrintJobDriver::JobState::Spooled) {
            DisposeOfIncoming();  // the spooler has it: it is printed
        } else {
            // Cancelled on its way: the file stays where it is, for a later run.
            driver_.CancelJob();
            ReleaseIncoming();
            incomingFile_.clear();
            incomingJob_ = 0;
        }
    }
    driver_.UI().StopTimer(MonitorTimerId);
    if (driver_.PrinterPrepared())
        driver_.RestorePrinterNow();
    running_ = false;
    stopped_ = true;
    const char* name = ::strsignal(signal);
    ErrorLog::Append(wxString::Format("Directory monitoring stopped by signal %d (%s)", signal,
                                      wxString::FromUTF8(name ? name : "?")),
                     0);
    LastErrorCode = 0;
    driver_.CloseFrame();
}

void DirectoryMonitor::ReloadConfiguration()
{
    PrintSetup& setup = driver_.Setup();
    PrintSetup fresh;
    fresh.SetDefaults();
    fresh.ConfigFilePath = setup.ConfigFilePath;
    // The same files as at the start: the named one alone, or the user's over the system's.
    LoadLayeredConfiguration(fresh, setup.SystemConfigFilePath, fresh.ConfigFilePath, driver_.UI(),
                             MonitorCheck::None);
    const std::vector<MonitorProblem> problems = CheckUnattendedMonitor(fresh);
    if (!problems.empty()) {
        for (const MonitorProblem& problem : problems)
            ErrorLog::Append(problem.text + ": " + fresh.ConfigFilePath +
                                 " (not read again: the previous settings stay)",
                             problem.code);
        return;
    }
    if (driver_.Launch().PrinterGiven)
        fresh.SelectedPrinter = driver_.Launch().PrinterArgument;
    const bool samePrinter = fresh.SelectedPrinter == setup.SelectedPrinter;
    PrinterCapabilities capabilities;
    if (!samePrinter && fresh.SelectedPrinter != "Default" &&
        driver_.TheSpooler().GetCapabilities(fresh.SelectedPrinter, capabilities) == QueryResult::NoSuchPrinter) {
        // Its queue would never be idle: nothing would print and no later reload would be read.
        ErrorLog::Append(ErrorText(ErrCannotOpenPrinter) + ": " + fresh.SelectedPrinter + " in " +
                             fresh.ConfigFilePath + " (not read again: the previous settings stay)",
                         ErrCannotOpenPrinter);
        return;
    }
    fresh.ResolvedPrinterName = setup.ResolvedPrinterName;
    setup = fresh;
    if (!samePrinter)
        driver_.ResolvePrinterName();
    driver_.TheSpooler().SetPdfOutputDir(setup.PdfOutputDir);
    if (!ApplyLocalFileAccess()) {
        ErrorLog::Append(ErrorText(ErrLoadFailed) + ": the request filter vellox-hot-folder-filter.so is "
                                                    "not installed: monitoring ends",
                         ErrLoadFailed);
        driver_.UI().StopTimer(MonitorTimerId);
        running_ = false;
        stopped_ = true;
        LastErrorCode = ErrLoadFailed;
        driver_.CloseFrame();
        return;
    }
    ErrorLog::Append("Configuration read again: " + setup.ConfigFilePath, 0);
}

void DirectoryMonitor::StopDirectoryMonitor()
{
    if (running_)
        StopMonitor(true);
}

// Monitoring can be started again afterwards (File > Start Monitoring); the next look disposes of
// a file whose job had reached the spooler.
void DirectoryMonitor::StopMonitor(bool cancel)
{
    UserInterface& ui = driver_.UI();
    if (lanes_)
        EndParallelFiles(!(cancel || ui.CancelRequested()));
    if (cancel || ui.CancelRequested()) {
        driver_.CancelJob();
        ReleaseIncoming();  // the file printed last stays, unclaimed
        if (driver_.Job(incomingJob_).state != PrintJobDriver::JobState::Spooled) {
            incomingFile_.clear();
            incomingJob_ = 0;
        }
    }
    ui.CloseProgress();
    driver_.RestorePrinterNow();
    ui.StopTimer(MonitorTimerId);
    running_ = false;
}
