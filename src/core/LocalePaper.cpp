/*
 * Reads the paper size from a locale object of its own, leaving the process's global locale as it
 * is, and falls back to "C" when the environment's locale cannot be loaded.
 */
#include "core/LocalePaper.h"

#include <langinfo.h>
#include <locale.h>

namespace {

// glibc answers the paper items with the number itself in place of a string pointer.
unsigned PaperItem(nl_item item, locale_t locale)
{
    union {
        char* string;
        unsigned word;
    } answer;
    answer.string = nl_langinfo_l(item, locale);
    return answer.word;
}

}  // namespace

bool LocalePaperSize(double& widthMm, double& heightMm)
{
    locale_t locale = newlocale(LC_PAPER_MASK, "", static_cast<locale_t>(0));
    if (!locale)
        locale = newlocale(LC_PAPER_MASK, "C", static_cast<locale_t>(0));
    if (!locale)
        return false;
    const unsigned width = PaperItem(_NL_PAPER_WIDTH, locale);
    const unsigned height = PaperItem(_NL_PAPER_HEIGHT, locale);
    freelocale(locale);
    // Checked before either output is written, so the caller's values survive a false result.
    if (width == 0 || height == 0 || width > 10000 || height > 10000)
        return false;
    widthMm = width;
    heightMm = height;
    return true;
}
