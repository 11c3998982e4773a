/*
 * Fills and reads the context's colour, font and image tables, keyed by id strings. The define and
 * load functions replace any entry already under an id, so a later command with the same id wins.
 * The lookups turn an entry into a new cairo pattern or Pango font description, or lend out the
 * image itself. On a miss they set the error chain with a message naming the id and return NULL.
 * Font files go into the context's private fontconfig set, and the Pango font map is then told its
 * configuration changed.
 */
#include "printout/printout_painter_definitions.h"

#include "foundation/error.h"
#include "foundation/fs_utils.h"
#include "foundation/gfx_cairo.h"
#include "foundation/gfx_image.h"
#include "foundation/guards.h"
#include "foundation/resources.h"
#include "printout/printout_painter_fonts.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangofc-fontmap.h>

namespace {

// "Could not create a solid colour pattern."
cairo_pattern_t* create_solid_pattern(double red, double green, double blue, double alpha)
{
    cairo_pattern_t* pattern = kv_gfx_create_pattern_for_rgba(red, green, blue, alpha);
    if (!pattern)
        kv_error_set("Could not create a solid colour pattern.");
    return pattern;
}

}  // namespace

// ---- Lookups ----

cairo_pattern_t* kv_printout_painter_get_pattern_from_color_id(KvPrintoutPainterContext* context, const char* id)
{
    // A NULL id is looked up and reported as an empty string, so the message always has a string
    // to print.
    auto* color = static_cast<KvPrintoutPainterColor*>(g_hash_table_lookup(context->colors, id ? id : ""));
    if (!color) {
        kv_error_set_utf8_printf("No color defined with id: %s", id ? id : "");
        return nullptr;
    }
    // Each call builds a new pattern from the stored components; the table keeps the colour, and
    // the caller owns the pattern.
    return create_solid_pattern(color->red, color->green, color->blue, color->alpha);
}

cairo_pattern_t* kv_printout_painter_get_pattern_from_color_id_with_fallback(KvPrintoutPainterContext* context,
                                                                             const char* id)
{
    // Only a NULL id falls back; an id that names nothing still fails, e.g. an undefined "ink"
    // gives "No color defined with id: ink".
    if (id)
        return kv_printout_painter_get_pattern_from_color_id(context, id);
    return create_solid_pattern(0.0, 0.0, 0.0, 1.0);
}

PangoFontDescription* kv_printout_painter_get_font_description_from_font_id(KvPrintoutPainterContext* context,
                                                                            const char* id)
{
    auto* font = static_cast<KvPrintoutPainterFont*>(g_hash_table_lookup(context->fonts, id ? id : ""));
    if (!font) {
        kv_error_set_utf8_printf("No font defined with id: %s", id ? id : "");
        return nullptr;
    }
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, font->family);
    // Absolute size is in device units times PANGO_SCALE, so with point coordinates a font of size
    // 12 becomes 12 * 1024 = 12288 and is 12 points tall on the page.
    pango_font_description_set_absolute_size(description, font->size * PANGO_SCALE);
    pango_font_description_set_stretch(description, font->stretch);
    pango_font_description_set_style(description, font->style);
    pango_font_description_set_variant(description, font->variant);
    pango_font_description_set_weight(description, static_cast<PangoWeight>(font->weight));
    return description;
}

KvGfxImage* kv_printout_painter_get_image_from_id(KvPrintoutPainterContext* context, const char* id)
{
    // The image is handed out as it sits in the table, not copied.
    auto* image = static_cast<KvGfxImage*>(g_hash_table_lookup(context->images, id ? id : ""));
    if (!image)
        kv_error_set_utf8_printf("No image loaded with id: %s", id ? id : "");
    return image;
}

// ---- Definitions ----

int kv_printout_painter_define_color(KvPrintoutPainterContext* context, const char* id, double red, double green,
                                     double blue, double alpha)
{
    KvPrintoutPainterColor* color = g_new0(KvPrintoutPainterColor, 1);
    *color = {red, green, blue, alpha};
    // The id is duplicated for the key, so the caller keeps its own string; an existing id gets
    // the new colour.
    g_hash_table_replace(context->colors, g_strdup(id), color);
    return 1;
}

int kv_printout_painter_define_font(KvPrintoutPainterContext* context, const char* id, const char* family,
                                    double size, PangoStretch stretch, PangoStyle style, PangoVariant variant,
                                    int weight)
{
    KvPrintoutPainterFont* font = g_new0(KvPrintoutPainterFont, 1);
    font->family = g_strdup(family);
    font->size = size;
    font->stretch = stretch;
    font->style = style;
    font->variant = variant;
    font->weight = weight;
    g_hash_table_replace(context->fonts, g_strdup(id), font);
    return 1;
}

int kv_printout_painter_load_font_file(KvPrintoutPainterContext* context, KvPrintoutFontSource source,
                                       const char* file_name)
{
    kv::GStr path(kv_printout_painter_find_font_file(source, file_name, context->params->workspace_fonts_folder));
    // No message is set here when the file cannot be found.
    if (!path)
        return 0;
    // Fontconfig takes file names in the file-system encoding. A failed conversion reports the
    // same error as a failed load, with the UTF-8 path in the message.
    kv::GStr system_path(kv_fs_utils_convert_utf8_to_osfsenc(path.get()));
    if (!system_path ||
        !FcConfigAppFontAddFile(context->font_config, reinterpret_cast<const FcChar8*>(system_path.get()))) {
        kv_error_set_utf8_printf("Error when loading font file:\n\n%s", path.get());
        return 0;
    }
    // Without this the font map would not pick up the families in the newly added file.
    pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(context->font_map));
    return 1;
}

int kv_printout_painter_load_image_file(KvPrintoutPainterContext* context, const char* id,
                                        KvPrintoutImageSource source, const char* file_name, KvFileType type)
{
    KvGfxImage* image = nullptr;
    // Layout images come from the transformer result's archive, which may be absent; any other
    // source reads from the resources.
    if (source == KvPrintoutImageSource::layout) {
        KvPrintoutTransformerResult* result = context->params->transformer_result;
        if (!result || !result->layout_archive) {
            kv_error_set("Cannot load image from non-existing layout.");
            return 0;
        }
        image = kv_gfx_image_io_read_from_zip_file_path(result->layout_archive, file_name, type, 1);
    } else {
        image = kv_resources_load_image(file_name, type, 1);
    }
    // A failed read returns 0 and leaves any earlier image under the id in the table.
    if (!image)
        return 0;
    g_hash_table_replace(context->images, g_strdup(id), image);
    return 1;
}
