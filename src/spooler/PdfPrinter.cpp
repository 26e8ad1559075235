/*
 * A printer that needs no print server: it answers queries from a fixed paper table and prints by
 * copying the finished PDF into the output folder. Submit writes the copy under a temporary name,
 * flushes and closes it, and only then gives it a free name derived from the document or title.
 * The paper numbers that the capability and default-settings queries report are positions in the
 * same table, so they agree with each other. A job is finished when Submit returns, which is why
 * the job list stays empty.
 */
#include "spooler/PdfPrinter.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "core/ErrorCodes.h"
#include "core/FileNameBytes.h"
#include "core/FileNames.h"
#include "core/FileWriting.h"
#include "core/LocalePaper.h"

namespace {

// Sizes are in millimetres, upright, with the shorter side as the width.
struct CommonPaper {
    const char* name;
    double width, height;
    const char* keyword;
};

// The order matters: a paper's number is its position here counted from 1, so inserting or moving
// a row renumbers papers and may require changing kA4.
const CommonPaper kPapers[] = {
    {"A3", 297, 420, "iso_a3_297x420mm"},
    {"A4", 210, 297, "iso_a4_210x297mm"},
    {"A5", 148, 210, "iso_a5_148x210mm"},
    {"B5", 176, 250, "iso_b5_176x250mm"},
    {"Letter", 215.9, 279.4, "na_letter_8.5x11in"},
    {"Legal", 215.9, 355.6, "na_legal_8.5x14in"},
    {"Executive", 184.15, 266.7, "na_executive_7.25x10.5in"},
};
constexpr int kA4 = 2;

// The printer's own paper: the locale's (Letter in en_US), A4 where the locale names none of ours.
int DefaultPaper()
{
    double width = 0, height = 0;
    if (LocalePaperSize(width, height)) {
        int number = 0;
        for (const CommonPaper& p : kPapers) {
            ++number;
            // The 1 mm tolerance absorbs rounding: a locale size of 216 x 279 differs from Letter
            // by 0.1 and 0.4 and gives number 5.
            if (std::fabs(p.width - width) <= 1 && std::fabs(p.height - height) <= 1)
                return number;
        }
    }
    return kA4;
}

// The last path component of a file name or URL, without its extension.
wxString DocumentStem(const wxString& document)
{
    wxString path = document;
    const bool isUrl = path.Find("://") != wxNOT_FOUND;
    if (isUrl) {
        path = path.Mid(size_t(path.Find("://")) + 3);
        // The query and fragment are cut before decoding, so a "?" or "#" that was percent-encoded
        // inside the name survives.
        const int cut = path.find_first_of("?#");
        if (cut != wxNOT_FOUND)
            path = path.Left(size_t(cut));
        while (path.EndsWith("/"))
            path.RemoveLast();
        wxString decoded;
        if (PercentDecode(path, decoded))  // else the name as it is
            path = decoded;
    }
    // A folder path such as "docs/" still gives "docs". One character is kept, so "/" ends up as
    // an empty stem and the caller falls back to the title.
    while (path.length() > 1 && (path.EndsWith("/") || path.EndsWith("\\")))
        path.RemoveLast();
    // wxNOT_FOUND is -1, so the maximum is the later of the two kinds of separator, or -1 when
    // there is neither.
    const int slash = std::max(path.Find('/', true), path.Find('\\', true));
    wxString name = slash == wxNOT_FOUND ? path : path.Mid(size_t(slash) + 1);
    const int dot = name.Find('.', true);
    // A dot in first place is not an extension: ".profile" stays whole, while "archive.tar.gz"
    // becomes "archive.tar".
    if (dot > 0)
        name = name.Left(size_t(dot));
    return name;
}

// Makes one path component out of any text. Separators and control characters become "_", and
// leading dots go, so the result is not a hidden file and "." or ".." become empty. The length is
// measured in bytes but shortened by whole characters, so a multibyte character is not split. The
// result may be empty, which callers must handle.
wxString Sanitised(const wxString& name)
{
    wxString out;
    for (wxUniChar c : name) {
        const wxUint32 v = c.GetValue();
        if (v < 0x20 || v == 0x7f || c == '/' || c == '\\')
            out += '_';
        else
            out += c;
    }
    out.Trim(true).Trim(false);
    while (out.StartsWith("."))
        out.Remove(0, 1);
    while (out.EndsWith("."))
        out.RemoveLast();
    // Removing dots can expose new blanks at the ends, as in ". report".
    out.Trim(true).Trim(false);
    // File names are limited to 255 bytes: keep room for " (NNN).pdf".
    while (FileNameBytes(out).size() > 200)
        out.RemoveLast();
    return out;
}

wxString ErrnoText(int err)
{
    return wxString::FromUTF8(std::strerror(err));
}

}  // namespace

std::vector<wxString> PdfPrinter::EnumeratePrinters()
{
    return {kPdfPrinterName};
}

bool PdfPrinter::GetDefaultPrinter(wxString&)
{
    return false;
}

bool PdfPrinter::SetDefaultPrinter(const wxString&)
{
    return false;
}

QueryResult PdfPrinter::GetCapabilities(const wxString& printer, PrinterCapabilities& caps)
{
    if (!IsPdfPrinter(printer))
        return QueryResult::NoSuchPrinter;
    // Starts from fresh values, so papers or trays from an earlier query do not remain. For an
    // unknown printer the caller's record is left untouched.
    caps = PrinterCapabilities();
    int number = 0;
    for (const CommonPaper& p : kPapers) {
        PaperInfo info;
        info.name = p.name;
        info.widthMm = p.width;
        info.heightMm = p.height;
        info.number = ++number;
        info.keyword = p.keyword;
        caps.papers.push_back(info);
    }
    // One tray, the "Default" every tray list starts with: no tray of its own.
    caps.duplexCapable = 0;
    caps.collateCapable = 0;
    caps.maxCopies = 1;
    caps.state = PrinterState::Idle;
    return QueryResult::Ok;
}

QueryResult PdfPrinter::GetDeviceSettings(const wxString& printer, DeviceSettings& settings)
{
    if (!IsPdfPrinter(printer))
        return QueryResult::NoSuchPrinter;
    settings = DeviceSettings();
    // Paper is the only field marked as supported; copies, two-sided mode, tray and collation keep
    // their defaults.
    settings.fields = DM_PAPERSIZE;
    settings.paperSize = DefaultPaper();
    return QueryResult::Ok;
}

bool PdfPrinter::SetDeviceSettings(const wxString&, const DeviceSettings&)
{
    return false;  // fixed defaults; the process's own choices live above this printer
}

bool PdfPrinter::GetJobs(const wxString& printer, std::vector<QueuedJob>& jobs)
{
    jobs.clear();
    return IsPdfPrinter(printer);
}

wxString PdfPrinter::BaseFileName(const JobTicket& ticket)
{
    // The result has no extension; Submit adds ".pdf" after any number. A document named "..." is
    // empty once cleaned, so the title is tried next.
    wxString name = Sanitised(DocumentStem(ticket.documentName));
    if (name.empty())
        name = Sanitised(ticket.title);
    if (name.empty())
        name = "document";
    return name;
}

int PdfPrinter::Submit(const JobTicket& ticket, const wxString& pdfPath, int& errorCode,
                       wxString& reason)
{
    errorCode = 0;
    reason.clear();
    // Fills both error outputs and returns 0, the failure value of Submit, so each error path is a
    // single return.
    auto fail = [&](int code, const wxString& why) {
        errorCode = code;
        reason = why;
        return 0;
    };

    const wxString dir = outputDir_.empty() ? wxString(".") : outputDir_;
    // The folder is held open and later calls name files relative to it, so the temporary and
    // final names stay in the same folder even if its path changes meanwhile.
    const int dirFd = ::open(FileNameBytes(dir).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return fail(ErrPdfWrite, "cannot open the folder " + dir + ": " + ErrnoText(errno));
    // Closes its descriptor on every return; setting fd to -1 turns that off.
    struct Closer {
        int fd;
        ~Closer() { if (fd >= 0) ::close(fd); }
    } dirCloser{dirFd};

    const int in = ::open(FileNameBytes(pdfPath).c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return fail(ErrPrintFailed, "cannot read " + pdfPath + ": " + ErrnoText(errno));
    Closer inCloser{in};

    // Write a temporary file in the folder, then give it its name without replacing anything.
    std::random_device rd;
    std::mt19937 rng(rd());
    std::string tmpName;
    int out = -1;
    // O_EXCL makes the open fail if the name exists, so a clash just draws another random number.
    // Any other error would recur with a new name and ends the job at once.
    for (int attempt = 0; attempt < 100 && out < 0; ++attempt) {
        tmpName = ".vellox-" + std::to_string(rng() % 100000000u) + ".pdf.tmp";
        out = ::openat(dirFd, tmpName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (out < 0 && errno != EEXIST)
            return fail(ErrPdfWrite, "cannot write in " + dir + ": " + ErrnoText(errno));
    }
    if (out < 0)
        return fail(ErrPdfWrite, "cannot create a file in " + dir);
    Closer outCloser{out};
    // Removes the temporary name. From here on each failing return must call it, or the partial
    // copy stays in the folder.
    auto discard = [&]() { ::unlinkat(dirFd, tmpName.c_str(), 0); };

    char buffer[65536];
    for (;;) {
        ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            // errno is saved first because the unlink in discard may overwrite it.
            const int err = errno;
            discard();
            return fail(ErrPrintFailed, "cannot read " + pdfPath + ": " + ErrnoText(err));
        }
        if (got == 0)
            break;
        if (!WriteAll(out, buffer, size_t(got))) {
            const int err = errno;
            discard();
            return fail(ErrPdfWrite, "cannot write in " + dir + ": " + ErrnoText(err));
        }
    }
    // Flushing before the rename brings out late write errors, such as a full disk, while the file
    // still has only its temporary name.
    if (::fsync(out) != 0 || ::close(out) != 0) {
        outCloser.fd = -1;
        const int err = errno;
        discard();
        return fail(ErrPdfWrite, "cannot write in " + dir + ": " + ErrnoText(err));
    }
    // Already closed: a second close could hit an unrelated file that has since been given the
    // same descriptor number.
    outCloser.fd = -1;

    const wxString base = BaseFileName(ticket);
    // Tries "report.pdf", then "report (2).pdf", up to "report (9999).pdf".
    for (int n = 1; n < 10000; ++n) {
        const wxString candidate = n == 1 ? base + ".pdf" : wxString::Format("%s (%d).pdf", base, n);
        const std::string target = FileNameBytes(candidate);
        // The existence check and the rename are one step in the kernel, so a file created by
        // another process in between is not replaced.
        int rc = ::renameat2(dirFd, tmpName.c_str(), dirFd, target.c_str(), RENAME_NOREPLACE);
        if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A file system without no-replace renames: a hard link never replaces either.
            rc = ::linkat(dirFd, tmpName.c_str(), dirFd, target.c_str(), 0);
            // The link gave the file a second name, so the temporary one has to be removed; a
            // rename leaves none behind.
            if (rc == 0)
                discard();
        }
        if (rc == 0) {
            lastWritten_ = JoinPath(outputDir_, candidate);
            // Numbers start at 1 and advance only on success, so a job id is never mistaken for
            // the failure value 0.
            return nextJobId_++;
        }
        // Only a taken name is worth another number; other errors end the job.
        if (errno != EEXIST) {
            const int err = errno;
            discard();
            return fail(ErrPdfWrite, "cannot name " + candidate + " in " + dir + ": " + ErrnoText(err));
        }
    }
    discard();
    return fail(ErrPdfWrite, "no free file name for " + base + " in " + dir);
}
