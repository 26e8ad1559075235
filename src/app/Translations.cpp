#include "app/Translations.h"

#include <clocale>

#include <wx/translation.h>

namespace {
const char* const kDomain = "vellox";
}

void SetUpTranslations(const wxString& localeDirectory)
{
    std::setlocale(LC_MESSAGES, "");
    if (!localeDirectory.empty())
        wxFileTranslationsLoader::AddCatalogLookupPathPrefix(localeDirectory);
    auto* translations = new wxTranslations;
    wxTranslations::Set(translations);
    // The toolkit's catalogue (stock button labels) only beside ours: alone it would turn the
    // labels the two share ("&File", "&Help") into a language the rest of the window lacks.
    if (translations->GetBestTranslation(kDomain, wxLANGUAGE_ENGLISH_US).empty())
        return;
    translations->AddStdCatalog();
    translations->AddCatalog(kDomain);
}

wxString TranslationLanguage()
{
    wxTranslations* translations = wxTranslations::Get();
    if (!translations || !translations->IsLoaded(kDomain))
        return wxString();
    return translations->GetBestTranslation(kDomain);
}
