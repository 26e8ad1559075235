/*
 * Keeps text measured here in step with text the web engine lays out. One monospace family and
 * pixel size serve both the Pango measurements behind MonospaceTextMetrics and the WebKit settings
 * in UseBrowserDefaultFonts, while UseExactGlyphAdvances adjusts the GTK hinting settings. The
 * family list and the character widths are cached for the life of the process, so fonts installed
 * later go unnoticed.
 */
#include "browser/EngineFonts.h"

#include <cstring>
#include <initializer_list>
#include <set>
#include <unordered_map>
#include <string>

#include <gtk/gtk.h>
#include <pango/pangocairo.h>
#include <webkit2/webkit2.h>

#include "core/PlainTextLayout.h"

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
        // Only the array is the caller's to free; the families in it belong to the font map.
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

const char* MonospaceFamily() { return FirstInstalled({"DejaVu Sans Mono", "Liberation Mono"}, "monospace"); }

// Used for both measuring and the engine's setting; if the two differed, computed widths would no
// longer match the rendered text.
constexpr int kMonospacePx = 13;

// Widths of single characters in the monospace family at its size, unhinted, with the fonts
// fontconfig falls back on for characters the family lacks (as the engine does).
class GlyphWidths {
public:
    GlyphWidths()
    {
        context_ = pango_font_map_create_context(pango_cairo_font_map_get_default());
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        pango_cairo_context_set_font_options(context_, options);
        cairo_font_options_destroy(options);
        // With rounding on, each advance would snap to whole pixels, and the error would add up
        // along a line.
        pango_context_set_round_glyph_positions(context_, FALSE);
        layout_ = pango_layout_new(context_);
        PangoFontDescription* font = pango_font_description_from_string(MonospaceFamily());
        // An absolute size is in device units, so the screen resolution does not scale it: 13 px
        // is passed as 13 * 1024 = 13312.
        pango_font_description_set_absolute_size(font, kMonospacePx * PANGO_SCALE);
        pango_layout_set_font_description(layout_, font);
        pango_font_description_free(font);
    }
    ~GlyphWidths()
    {
        g_object_unref(layout_);
        g_object_unref(context_);
    }
    GlyphWidths(const GlyphWidths&) = delete;
    GlyphWidths& operator=(const GlyphWidths&) = delete;

    // Lays a character out once and answers from the cache afterwards. Pango counts in 1/1024
    // units, so a logical width of 8192 returns 8.0.
    double Of(char32_t c)
    {
        auto it = widths_.find(c);
        if (it != widths_.end())
            return it->second;
        // g_unichar_to_utf8 writes at most six bytes and no terminator; the zeroed buffer supplies
        // it.
        gchar text[8] = {0};
        g_unichar_to_utf8(gunichar(c), text);
        pango_layout_set_text(layout_, text, -1);
        PangoRectangle logical;
        pango_layout_get_extents(layout_, nullptr, &logical);
        const double w = double(logical.width) / PANGO_SCALE;
        widths_.emplace(c, w);
        return w;
    }

private:
    PangoContext* context_ = nullptr;
    PangoLayout* layout_ = nullptr;
    std::unordered_map<char32_t, double> widths_;
};

GlyphWidths& SharedGlyphWidths()
{
    static GlyphWidths widths;
    return widths;
}

}  // namespace

PlainTextMetrics MonospaceTextMetrics(double lineWidth)
{
    PlainTextMetrics m;
    m.lineWidth = lineWidth;
    m.advance = SharedGlyphWidths().Of('0');
    // Captures nothing and goes to the shared cache, so the metrics can be copied freely.
    m.widthOf = [](char32_t c) { return SharedGlyphWidths().Of(c); };
    return m;
}

void UseExactGlyphAdvances()
{
    GtkSettings* gtk = gtk_settings_get_default();
    if (!gtk)
        return;
    gchar* style = nullptr;
    gint antialias = -1;
    g_object_get(gtk, "gtk-xft-hintstyle", &style, "gtk-xft-antialias", &antialias, NULL);
    // "hintnone" and "hintslight" stay as they are; an unset style or a stronger one such as
    // "hintfull" becomes "hintslight".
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
    const char* mono = MonospaceFamily();
    webkit_settings_set_default_font_family(settings, serif);
    webkit_settings_set_serif_font_family(settings, serif);
    webkit_settings_set_sans_serif_font_family(settings, sans);
    webkit_settings_set_monospace_font_family(settings, mono);
    webkit_settings_set_default_font_size(settings, 16);
    webkit_settings_set_default_monospace_font_size(settings, kMonospacePx);
}
