/*
 * Turns a Get-Printer-Attributes response into the capabilities and default settings the rest of
 * the spooler works with. ParsePrinterAttributes builds the paper and tray lists first, numbering
 * the entries from 1, then reads the abilities, and last expresses the printer's defaults as
 * numbers in those lists. That order is needed because the defaults are matched against the
 * finished lists and limited by the abilities. Sizes arrive in hundredths of a millimetre and are
 * stored in millimetres.
 */
#include "spooler/IppPrinterAttributes.h"

#include <cups/pwg.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "core/Utf8.h"
#include "spooler/MediaNames.h"

namespace {

bool Contains(ipp_attribute_t* attr, const char* value)
{
    return attr && ippContainsString(attr, value);
}

// A missing or unknown keyword falls back to one-sided printing.
int DuplexFromSides(const char* sides)
{
    if (!sides)
        return DMDUP_SIMPLEX;
    if (!std::strcmp(sides, "two-sided-long-edge"))
        return DMDUP_VERTICAL;
    if (!std::strcmp(sides, "two-sided-short-edge"))
        return DMDUP_HORIZONTAL;
    return DMDUP_SIMPLEX;
}

// For A4, 21000 by 29700 is stored as 210 by 297 mm.
void AddPaper(PrinterCapabilities& caps, const wxString& keyword, int width, int length)
{
    PaperInfo paper;
    paper.keyword = keyword;
    paper.name = MediaDisplayName(keyword);
    paper.widthMm = width / 100.0;
    paper.heightMm = length / 100.0;
    // Two keywords can stand for one paper, such as an old name and its standard one. Both the
    // display name and the size must match, so variants of equal size but different name stay
    // separate.
    for (const PaperInfo& known : caps.papers)
        if (known.name == paper.name && std::fabs(known.widthMm - paper.widthMm) < 0.01 &&
            std::fabs(known.heightMm - paper.heightMm) < 0.01)
            return;  // the same paper once
    // Assigned after the duplicate test, so the number is always the position plus one.
    // NewCreateJobRequest relies on this when it indexes papers by number.
    paper.number = int(caps.papers.size()) + 1;
    caps.papers.push_back(paper);
}

bool MediaColSize(ipp_t* col, int& width, int& length)
{
    ipp_attribute_t* sizeAttr = ippFindAttribute(col, "media-size", IPP_TAG_BEGIN_COLLECTION);
    if (!sizeAttr)
        return false;
    // The collection still belongs to its attribute and must not be deleted here.
    ipp_t* size = ippGetCollection(sizeAttr, 0);
    ipp_attribute_t* x = ippFindAttribute(size, "x-dimension", IPP_TAG_INTEGER);
    ipp_attribute_t* y = ippFindAttribute(size, "y-dimension", IPP_TAG_INTEGER);
    if (!x || !y)
        return false;  // ranges (custom sizes) are not papers
    width = ippGetInteger(x, 0);
    length = ippGetInteger(y, 0);
    return width > 0 && length > 0;
}

}  // namespace

// Returns false without touching width and length when no size is known, which lets callers fall
// back on another source.
bool MediaKeywordSize(const char* keyword, int& width, int& length)
{
    // These keywords give the limits of custom sizes; they would otherwise parse as real papers
    // with the smallest and largest dimensions.
    if (!keyword || !std::strncmp(keyword, "custom_min_", 11) ||
        !std::strncmp(keyword, "custom_max_", 11))
        return false;
    // Tries the standard names first, then the older IPP names, then PPD names. "iso_a4_210x297mm"
    // is found at once and gives 21000 and 29700.
    pwg_media_t* media = pwgMediaForPWG(keyword);
    if (!media)
        media = pwgMediaForLegacy(keyword);
    if (!media)
        media = pwgMediaForPPD(keyword);
    if (!media || media->width <= 0 || media->length <= 0)
        return false;
    width = media->width;
    length = media->length;
    return true;
}

void ParsePrinterAttributes(ipp_t* response, PrinterCapabilities& caps, DeviceSettings& defaults)
{
    caps = PrinterCapabilities();
    defaults = DeviceSettings();

    // Papers: media-supported in the printer's order, else the sizes of media-col-database.
    if (ipp_attribute_t* media = ippFindAttribute(response, "media-supported", IPP_TAG_ZERO)) {
        for (int i = 0, n = ippGetCount(media); i < n; ++i) {
            const char* keyword = ippGetString(media, i, nullptr);
            int width = 0, length = 0;
            // Keywords without a known size are skipped, since a paper cannot be listed without
            // its dimensions.
            if (MediaKeywordSize(keyword, width, length))
                AddPaper(caps, FromUtf8(keyword), width, length);
        }
    }
    // Used only when no keyword above gave a paper, so the two sources never mix in one list.
    if (caps.papers.empty()) {
        if (ipp_attribute_t* db =
                ippFindAttribute(response, "media-col-database", IPP_TAG_BEGIN_COLLECTION)) {
            for (int i = 0, n = ippGetCount(db); i < n; ++i) {
                int width = 0, length = 0;
                if (!MediaColSize(ippGetCollection(db, i), width, length))
                    continue;
                // The database entry has a size but no keyword, and a job needs one for "media".
                // The name comes from the nearest known size, while the printer's own dimensions
                // are kept.
                pwg_media_t* pwg = pwgMediaForSize(width, length);
                if (pwg && pwg->pwg)
                    AddPaper(caps, FromUtf8(pwg->pwg), width, length);
            }
        }
    }

    // Trays: media-source-supported in the printer's order.
    if (ipp_attribute_t* sources = ippFindAttribute(response, "media-source-supported", IPP_TAG_ZERO)) {
        std::set<std::string> seen;
        for (int i = 0, n = ippGetCount(sources); i < n; ++i) {
            const char* keyword = ippGetString(sources, i, nullptr);
            // Repeats are dropped before numbering, so tray numbers have no gaps and can be used
            // as positions.
            if (!keyword || !seen.insert(keyword).second)
                continue;
            TrayInfo tray;
            tray.keyword = FromUtf8(keyword);
            tray.name = MediaSourceDisplayName(tray.keyword);
            tray.number = int(caps.trays.size()) + 1;
            caps.trays.push_back(tray);
        }
    }

    ipp_attribute_t* sides = ippFindAttribute(response, "sides-supported", IPP_TAG_KEYWORD);
    caps.duplexCapable = (Contains(sides, "two-sided-long-edge") || Contains(sides, "two-sided-short-edge")) ? 1 : 0;
    ipp_attribute_t* mdh =
        ippFindAttribute(response, "multiple-document-handling-supported", IPP_TAG_KEYWORD);
    caps.collateCapable = Contains(mdh, "separate-documents-collated-copies") ? 1 : 0;
    caps.maxCopies = 1;
    // The attribute may come as a range or as a single integer, and the lookup depends on the
    // type. A range of 1 to 99 gives 99; without either form the limit stays at 1.
    if (ipp_attribute_t* copies = ippFindAttribute(response, "copies-supported", IPP_TAG_RANGE)) {
        int upper = 1;
        ippGetRange(copies, 0, &upper);
        caps.maxCopies = upper > 0 ? upper : 1;
    } else if (ipp_attribute_t* copiesInt =
                   ippFindAttribute(response, "copies-supported", IPP_TAG_INTEGER)) {
        caps.maxCopies = std::max(1, ippGetInteger(copiesInt, 0));
    }

    if (ipp_attribute_t* state = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM)) {
        switch (ippGetInteger(state, 0)) {
        case IPP_PSTATE_IDLE: caps.state = PrinterState::Idle; break;
        case IPP_PSTATE_PROCESSING: caps.state = PrinterState::Processing; break;
        case IPP_PSTATE_STOPPED: caps.state = PrinterState::Stopped; break;
        default: break;
        }
    }
    if (ipp_attribute_t* accepting = ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
        caps.acceptingJobs = ippGetBoolean(accepting, 0) != 0;

    // Defaults.
    defaults.fields = 0;
    // Each bit marks a setting this printer really offers; a printer limited to one copy gets no
    // DM_COPIES.
    if (!caps.papers.empty())
        defaults.fields |= DM_PAPERSIZE;
    if (!caps.trays.empty())
        defaults.fields |= DM_DEFAULTSOURCE;
    if (caps.duplexCapable == 1)
        defaults.fields |= DM_DUPLEX;
    if (caps.maxCopies > 1)
        defaults.fields |= DM_COPIES;
    if (caps.collateCapable == 1)
        defaults.fields |= DM_COLLATE;

    // Borrowed from the response, so it is valid only as long as the response is and is not freed
    // here.
    ipp_t* mediaColDefault = nullptr;
    if (ipp_attribute_t* mcd =
            ippFindAttribute(response, "media-col-default", IPP_TAG_BEGIN_COLLECTION))
        mediaColDefault = ippGetCollection(mcd, 0);

    // 0 stands for no match. It lies outside the valid numbers, so a job carrying it names no
    // paper.
    defaults.paperSize = 0;
    if (ipp_attribute_t* md = ippFindAttribute(response, "media-default", IPP_TAG_ZERO)) {
        const wxString keyword = FromUtf8(ippGetString(md, 0, nullptr));
        // The keyword must match exactly. It can miss when the default uses another name for a
        // listed paper, or one that AddPaper dropped as a duplicate; the size comparison below
        // then finds it.
        for (const PaperInfo& paper : caps.papers)
            if (paper.keyword == keyword) {
                defaults.paperSize = paper.number;
                break;
            }
    }
    int width = 0, length = 0;
    if (defaults.paperSize == 0 && mediaColDefault && MediaColSize(mediaColDefault, width, length)) {
        // The tolerance of under 0.02 mm absorbs rounding: 21590 matches 21591 but not 21595.
        for (const PaperInfo& paper : caps.papers)
            if (std::fabs(paper.widthMm * 100 - width) < 2 && std::fabs(paper.heightMm * 100 - length) < 2) {
                defaults.paperSize = paper.number;
                break;
            }
    }

    defaults.defaultSource = 0;
    // The default tray is read only from media-col-default; without that collection, or with a
    // source that is not in the list, the number stays 0.
    if (mediaColDefault) {
        if (ipp_attribute_t* src = ippFindAttribute(mediaColDefault, "media-source", IPP_TAG_ZERO)) {
            const wxString keyword = FromUtf8(ippGetString(src, 0, nullptr));
            for (const TrayInfo& tray : caps.trays)
                if (tray.keyword == keyword) {
                    defaults.defaultSource = tray.number;
                    break;
                }
        }
    }

    if (ipp_attribute_t* sd = ippFindAttribute(response, "sides-default", IPP_TAG_KEYWORD))
        defaults.duplex = DuplexFromSides(ippGetString(sd, 0, nullptr));
    // Overrides a two-sided default on a printer that does not list a two-sided mode as supported,
    // so the defaults never contradict the capabilities.
    if (caps.duplexCapable != 1)
        defaults.duplex = DMDUP_SIMPLEX;

    defaults.copies = 1;
    // A zero or negative count from the server becomes 1.
    if (ipp_attribute_t* cd = ippFindAttribute(response, "copies-default", IPP_TAG_INTEGER))
        defaults.copies = std::max(1, ippGetInteger(cd, 0));

    defaults.collate = 0;
    if (ipp_attribute_t* mdd =
            ippFindAttribute(response, "multiple-document-handling-default", IPP_TAG_KEYWORD)) {
        const char* value = ippGetString(mdd, 0, nullptr);
        defaults.collate = value && !std::strcmp(value, "separate-documents-collated-copies") ? 1 : 0;
    }
    // As with duplex, the ability has the last word over the reported default.
    if (caps.collateCapable != 1)
        defaults.collate = 0;
}

