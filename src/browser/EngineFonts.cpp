#include "browser/EngineFonts.h"

#include <cstring>
#include <initializer_list>
#include <set>
#include <string>

#include <gtk/gtk.h>
#include <pango/pangocairo.h>
#include <webkit2/webkit2.h>

namespace {

const std::set<std::string>& InstalledFamilies()
{
    static const std::set<std::string> families = [] {
        std::set<std::string> names;
        PangoFontFamily** list = nullptr;
        int count = 0;
        pango_font_map_list_families(pango_cairo_font_map_get_default(), &list, &count);
        for (int i = 0; i < count; ++i)
            names.insert(pango_font_family_get_name(list[i]));
        g_free(list);
        return names;
    }();
    return families;
}

// The first of the families that is installed; the generic name when none is.
const char* FirstInstalled(std::initializer_list<const char*> families, const char* generic)
{
    for (const char* family : families)
        if (InstalledFamilies().count(family))
            return family;
    return generic;
}

}  // namespace

void UseExactGlyphAdvances()
{
    GtkSettings* gtk = gtk_settings_get_default();
    if (!gtk)
        return;
    gchar* style = nullptr;
    gint antialias = -1;
    g_object_get(gtk, "gtk-xft-hintstyle", &style, "gtk-xft-antialias", &antialias, NULL);
    if (!style || (std::strcmp(style, "hintnone") != 0 && std::strcmp(style, "hintslight") != 0))
        g_object_set(gtk, "gtk-xft-hinting", 1, "gtk-xft-hintstyle", "hintslight", NULL);
    g_free(style);
    // Without antialiasing WebKit hints fully, whatever the style says.
    if (antialias == 0)
        g_object_set(gtk, "gtk-xft-antialias", 1, NULL);
}

void UseBrowserDefaultFonts(WebKitSettings* settings)
{
    const char* serif = FirstInstalled({"Liberation Serif", "DejaVu Serif"}, "serif");
    const char* sans = FirstInstalled({"Liberation Sans", "DejaVu Sans"}, "sans-serif");
    const char* mono = FirstInstalled({"DejaVu Sans Mono", "Liberation Mono"}, "monospace");
    webkit_settings_set_default_font_family(settings, serif);
    webkit_settings_set_serif_font_family(settings, serif);
    webkit_settings_set_sans_serif_font_family(settings, sans);
    webkit_settings_set_monospace_font_family(settings, mono);
    webkit_settings_set_default_font_size(settings, 16);
    webkit_settings_set_default_monospace_font_size(settings, 13);
}
