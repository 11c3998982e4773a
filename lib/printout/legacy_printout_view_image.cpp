/*
 * Parses and serves the layout's view image requests. A name "prefix_W_H_F_ID.png" becomes a size
 * in centimetres, a font size in points and an image id, and the image is drawn at 300 dpi into a
 * PNG. The id selects the view entry (id / 2) and whether close-ups are drawn (odd ids), matching
 * the numbering the printout description uses. Drawing paints white, fills the background into the
 * area inside the margin and then draws the view's marks from a display list populated with the
 * description's filters.
 */
#include "printout/legacy_printout_generator.h"

#include "foundation/error.h"
#include "foundation/gfx_cairo.h"
#include "foundation/image.h"
#include "foundation/pixelbuf.h"
#include "gfx/gfx_background.h"
#include "gfx/gfx_display_list.h"
#include "gfx/gfx_view_raster.h"
#include "model/closeup.h"
#include "model/object_file.h"
#include "model/view.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Pixels at 300 dpi on a side; larger requests are refused before drawing.
constexpr double max_side = 16777216;
constexpr int margin = 3;
constexpr int resolution = 300;

// Accepts a non-empty field of at most 99 characters that g_ascii_strtod, which ignores the
// locale, consumes entirely as a finite number.
bool parse_number(const std::string& field, double* value)
{
    if (field.empty() || field.size() > 99)
        return false;
    char* end = nullptr;
    *value = g_ascii_strtod(field.c_str(), &end);
    return end && *end == '\0' && std::isfinite(*value);
}

struct BackgroundDeleter {
    void operator()(KvGfxBackground* p) const { kv_gfx_background_free(p); }
};
struct MarkListDeleter {
    void operator()(KvMarkDisplayList* p) const { kv_mark_display_list_destroy(p); }
};

}  // namespace

int kv_legacy_printout_parse_view_image_name(const char* name, KvLegacyViewImageRequest* request)
{
    std::string text = name;
    if (text.size() < 4 || text.compare(text.size() - 4, 4, ".png") != 0)
        return 0;
    text.resize(text.size() - 4);
    std::vector<std::string> fields;
    // Fields are split off from the right, so the prefix may itself hold underscores. Example:
    // "img_a_17.5_10_9_3.png" gives width 17.5, height 10, font 9 and id 3.
    for (int i = 0; i < 4; i++) {
        const size_t underscore = text.rfind('_');
        if (underscore == std::string::npos)
            return 0;
        fields.insert(fields.begin(), text.substr(underscore + 1));
        text.resize(underscore);
    }
    double id = 0;
    // The id must be a whole, non-negative number that fits an int before the cast.
    if (!parse_number(fields[0], &request->width_cm) || !parse_number(fields[1], &request->height_cm) ||
        !parse_number(fields[2], &request->font_points) || !parse_number(fields[3], &id) || id < 0 ||
        id != std::floor(id) || id > G_MAXINT)
        return 0;
    request->id = static_cast<int>(id);
    return 1;
}

int kv_legacy_printout_write_view_image(const KvLegacyPrintoutGeneratorParams* params,
                                        const KvLegacyViewImageRequest* request, FILE* file)
{
    // Centimetres to 300 dpi pixels at 2.54 cm per inch. Example: 17.5 cm gives round(2066.9) =
    // 2067 pixels.
    const double width_pixels = std::round(request->width_cm * resolution / 2.54);
    const double height_pixels = std::round(request->height_cm * resolution / 2.54);
    // The test is negated as a whole, so a NaN size also fails; each side must exceed both margins
    // together.
    if (!(width_pixels > 2 * margin && height_pixels > 2 * margin && width_pixels <= max_side &&
          height_pixels <= max_side)) {
        kv_error_set("View image size is out of range.");
        return 0;
    }
    // Example: id 5 is entry 2, and being odd it is the copy with close-ups.
    const int entry = request->id / 2;
    int count = 0;
    while (params->views && params->views[count])
        count++;
    if (entry >= count) {
        kv_error_set("No such view image.");
        return 0;
    }
    const bool without_closeups = request->id % 2 == 0;
    KvViewAppearance* appearance = params->views[entry];
    const KvCloseup* closeup = params->closeups ? params->closeups[entry] : nullptr;
    const KvView* view = appearance->view;
    const gint32 view_width = kv_view_get_width(view);
    const gint32 view_height = kv_view_get_height(view);
    if (view_width <= 0 || view_height <= 0 || (closeup && (closeup->width <= 0 || closeup->height <= 0))) {
        kv_error_set("View image region is empty.");
        return 0;
    }

    const int width = static_cast<int>(width_pixels);
    const int height = static_cast<int>(height_pixels);
    kv::ImageDecompressedRef photograph;
    // The photograph is only decompressed when the background is not plain white and the view has
    // an image.
    if (params->background_style != KV_GFX_BACKGROUND_MODE_WHITE && view->image) {
        photograph.reset(kv_image_get_decompressed(view->image));
        if (!photograph)
            return 0;
    }
    guint32* pixels = kv_pixelbuf_try_alloc(width, height);
    if (!pixels)
        return 0;
    // On success the surface owns the pixel buffer; it is freed here only when creating the
    // surface fails.
    kv::CairoSurfacePtr surface(kv_gfx_create_image_surface_for_data_and_take_ownership(
        CAIRO_FORMAT_RGB24, width, height, reinterpret_cast<unsigned char*>(pixels), width * 4));
    if (!surface) {
        g_free(pixels);
        return 0;
    }
    kv::CairoPtr cr(kv_gfx_create_drawing_context(surface.get()));
    if (!cr)
        return 0;
    // Paints white under everything, margins included.
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_paint(cr.get());

    // A whole view is stretched to the area; a close-up's rectangle fills it.
    const int area_width = width - 2 * margin;
    const int area_height = height - 2 * margin;
    // For a close-up, its rectangle is scaled to the area, so the whole view is drawn larger and
    // shifted by the close-up's origin. Example: area width 600, view width 1200 and a close-up
    // 300 wide at x 450 give scale 2, drawn width 2400 and origin 900.
    const double scale_x = double(area_width) / (closeup ? closeup->width : view_width);
    const double scale_y = double(area_height) / (closeup ? closeup->height : view_height);
    const int drawn_width = static_cast<int>(std::lround(view_width * scale_x));
    const int drawn_height = static_cast<int>(std::lround(view_height * scale_y));
    const int origin_x = closeup ? static_cast<int>(std::lround(closeup->x * scale_x)) : 0;
    const int origin_y = closeup ? static_cast<int>(std::lround(closeup->y * scale_y)) : 0;
    std::unique_ptr<KvGfxBackground, BackgroundDeleter> background(kv_gfx_background_init(
        margin, margin, area_width, area_height, origin_x, origin_y, drawn_width, drawn_height, view_width,
        view_height, photograph ? photograph->pixels : nullptr, view->sides_size, view->frame_size, view->mount_size,
        params->background_style, margin));
    if (!background)
        return 0;
    cairo_rectangle(cr.get(), 0, 0, width, height);
    kv_gfx_background_fill(cr.get(), background.get(), 0);

    // The object file's size for the area is the ceiling, and a request of at least half a point,
    // converted to pixels (9 pt gives 37.5), can only lower it. For a close-up it is then
    // multiplied by the mean magnification, so labels grow with the zoom.
    double font_size = kv_object_file_get_view_font_size(params->object_file, area_width, area_height);
    const double requested = request->font_points * resolution / 72;
    if (request->font_points >= 0.5 && requested < font_size)
        font_size = requested;
    if (closeup)
        font_size *= (double(drawn_width) / area_width + double(drawn_height) / area_height) / 2;
    cairo_translate(cr.get(), margin, margin);
    // sx and sy come from the rounded drawn size that the background also received, not from the
    // raw scales.
    const double sx = double(drawn_width) / view_width;
    const double sy = double(drawn_height) / view_height;

    std::unique_ptr<KvMarkDisplayList, MarkListDeleter> marks(kv_mark_display_list_new());
    kv_mark_display_list_populate(marks.get(), params->report_type, view, params->report, params->hide_all_marks,
                                  params->show_erased_marks, params->hide_unchanged_marks, 0);
    kv_gfx_view_draw_marks(cr.get(), params->object_file, marks.get(), 1, sx, sy, origin_x, origin_y, font_size,
                           resolution, background.get());
    // Close-ups are drawn only on the whole-view copy with the odd id, never inside a close-up
    // image, and not when they are hidden.
    if (!closeup && !without_closeups && !params->hide_closeups) {
        kv_gfx_view_draw_closeups(cr.get(), params->object_file, appearance, 1, sx, sy, origin_x, origin_y,
                                  font_size, resolution, background.get());
    }
    // The status is read before the context is released, and the context is released before the
    // surface is flushed and encoded.
    const cairo_status_t status = cairo_status(cr.get());
    cr.reset();
    if (status != CAIRO_STATUS_SUCCESS) {
        kv_error_set_from_cairo_status(status);
        return 0;
    }
    cairo_surface_flush(surface.get());
    return kv_gfx_write_image_to_png_file(file, surface.get());
}
