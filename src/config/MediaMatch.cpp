/*
 * Finds the paper or tray a setting means among those a printer offers, and the nearest text when
 * none fits. The match functions return an index into the list they were given, or -1, and try the
 * strictest comparison on the whole list before a looser one. The catalogue functions build such
 * lists from a stored printer catalogue.
 */
#include "config/MediaMatch.h"

#include <algorithm>
#include <cmath>

#include "config/PrinterCatalogue.h"
#include "core/LocalePaper.h"

namespace {

bool SameNoCase(const wxString& a, const wxString& b)
{
    // Two empty texts do not count as equal, so an entry without a keyword never matches by it.
    return !a.empty() && a.CmpNoCase(b) == 0;
}

// "210x297", "210 x 297 mm", "215.9X279.4mm".
bool ParseSize(const wxString& value, double& width, double& height)
{
    // Lower case and no blanks leave one form to split: "215.9 X 279.4 mm" becomes "215.9x279.4",
    // cut at the x into 215.9 and 279.4.
    wxString text = value.Lower();
    text.Replace(" ", "");
    if (text.EndsWith("mm"))
        text.RemoveLast(2);
    const size_t x = text.find('x');
    if (x == wxString::npos || x == 0 || x + 1 >= text.length())
        return false;
    return text.Left(x).ToCDouble(&width) && text.Mid(x + 1).ToCDouble(&height) && width > 0 && height > 0;
}

bool SameSize(const PaperChoice& paper, double width, double height)
{
    // Half a millimetre of play lets "216x279" find a paper of 215.9 x 279.4. The sides are not
    // swapped, so "297x210" does not find 210 x 297.
    return std::fabs(paper.widthMm - width) <= 0.5 && std::fabs(paper.heightMm - height) <= 0.5;
}

wxString Folded(const wxString& text)
{
    wxString out = text.Lower();
    out.Replace(" ", "");
    return out;
}

// Counts the single-character insertions, deletions and replacements that turn a into b, keeping
// one row of the table. After round i, row[j] is the distance between the first i characters of a
// and the first j of b; "tray1" and "tray2" are 1 apart.
size_t EditDistance(const wxString& a, const wxString& b)
{
    std::vector<size_t> row(b.length() + 1);
    for (size_t j = 0; j <= b.length(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.length(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.length(); ++j) {
            // The old row[j] must be saved before it is overwritten: it is the diagonal for the
            // next column.
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.length()];
}

}  // namespace

int MatchPaper(const std::vector<PaperChoice>& papers, const wxString& value)
{
    if (value.empty())
        return -1;
    // A full pass for exact text comes first, so an exact match late in the list beats a looser
    // one near its start.
    for (size_t i = 0; i < papers.size(); ++i)
        if (papers[i].text == value)
            return int(i);
    wxString trimmed(value);
    trimmed.Trim(true).Trim(false);
    for (size_t i = 0; i < papers.size(); ++i)
        if (SameNoCase(papers[i].name, trimmed) || SameNoCase(papers[i].keyword, trimmed))
            return int(i);
    double width = 0, height = 0;
    if (ParseSize(trimmed, width, height))
        for (size_t i = 0; i < papers.size(); ++i)
            if (SameSize(papers[i], width, height))
                return int(i);
    return -1;
}

int MatchTray(const std::vector<TrayChoice>& trays, const wxString& value)
{
    if (value.empty())
        return -1;
    for (size_t i = 0; i < trays.size(); ++i)
        if (trays[i].text == value)
            return int(i);
    wxString trimmed(value);
    trimmed.Trim(true).Trim(false);
    for (size_t i = 0; i < trays.size(); ++i)
        if (SameNoCase(trays[i].text, trimmed) || SameNoCase(trays[i].keyword, trimmed))
            return int(i);
    return -1;
}

wxString ClosestText(const std::vector<wxString>& offered, const wxString& value)
{
    wxString best;
    size_t bestDistance = size_t(-1);
    const wxString folded = Folded(value);
    for (const wxString& text : offered) {
        const size_t d = EditDistance(Folded(text), folded);
        // With equal distances the earlier entry stays; an empty list gives an empty text.
        if (d < bestDistance) {
            bestDistance = d;
            best = text;
        }
    }
    return best;
}

// Here printerDefault is an index into papers, not a paper number. One out of range falls through
// to the locale's size and then to the first paper.
int InitialPaper(const std::vector<PaperChoice>& papers, int printerDefault)
{
    if (papers.empty())
        return -1;
    if (printerDefault >= 0 && printerDefault < int(papers.size()))
        return printerDefault;
    double width = 0, height = 0;
    if (LocalePaperSize(width, height)) {
        // The locale gives whole millimetres (216x279 for Letter).
        for (size_t i = 0; i < papers.size(); ++i)
            if (std::fabs(papers[i].widthMm - width) <= 1 && std::fabs(papers[i].heightMm - height) <= 1)
                return int(i);
    }
    return 0;
}

std::vector<PaperChoice> CataloguePaperChoices(const CatalogueState& catalogue)
{
    std::vector<PaperChoice> out;
    for (const CataloguePaper& paper : catalogue.papers)
        out.push_back({PaperDescription(paper.widthMm, paper.heightMm, paper.name), paper.name,
                       paper.keyword, paper.widthMm, paper.heightMm});
    return out;
}

std::vector<TrayChoice> CatalogueTrayChoices(const CatalogueState& catalogue, const wxArrayString& trayList)
{
    std::vector<TrayChoice> out;
    // Entry 0 of trayList is left out and has no keyword, so the two lists are one apart:
    // trayList[1] goes with trayKeywords[0]. An index in the result is therefore one less than in
    // trayList.
    for (size_t k = 1; k < trayList.size(); ++k)
        out.push_back({trayList[k], k - 1 < catalogue.trayKeywords.size() ? catalogue.trayKeywords[k - 1] : wxString()});
    return out;
}
