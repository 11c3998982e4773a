/*
 * Computes the import window's print resolution text, the preview's placement and the scroll
 * limits, all in plain arithmetic with no display involved.
 */
#include "editor/image_import_details.h"

#include <math.h>

#include <algorithm>

namespace {

// Pixels per inch along each side, the larger of the two, rounded half up: 3000 x 2000 on A4
// portrait gives max(362.8, 171.1), which is 363.
int dpi(gint32 pixels_a, double inches_a, gint32 pixels_b, double inches_b)
{
    return int(floor(std::max(pixels_a / inches_a, pixels_b / inches_b) + 0.5));
}

}  // namespace

char* image_import_get_print_resolution_text(gint32 width, gint32 height, ImageImportPaper paper)
{
    // The paper's short and long sides in inches.
    const double short_side = paper == ImageImportPaper::a4 ? 8.27 : 11.69;
    const double long_side = paper == ImageImportPaper::a4 ? 11.69 : 16.54;
    return g_strdup_printf("%d dpi / %d dpi", dpi(width, short_side, height, long_side),
                           dpi(width, long_side, height, short_side));
}

ImageImportPreviewPlace image_import_get_preview_place(gint32 display_width, gint32 display_height, gint32 width,
                                                       gint32 height, int zoom_out)
{
    ImageImportPreviewPlace place{};
    if (width <= 0 || height <= 0)
        return place;
    if (zoom_out) {
        // Compares aspect ratios in 64 bits: a 1000 x 500 result in a 400 x 400 display fits by
        // width as 400 x 200, centred at y 100.
        if (display_height < gint64(display_width) * height / width) {
            place.width = gint32(gint64(display_height) * width / height);
            place.height = display_height;
        } else {
            place.width = display_width;
            place.height = gint32(gint64(display_width) * height / width);
        }
    } else {
        place.width = std::min(display_width, width);
        place.height = std::min(display_height, height);
    }
    place.x = (display_width - place.width) / 2;
    place.y = (display_height - place.height) / 2;
    return place;
}

gint32 image_import_clamp_scroll_offset(gint32 offset, gint32 result_size, gint32 display_size)
{
    // Offset 900 on a 1000-pixel result in a 400-pixel display becomes 600; a result smaller than
    // the display pins the offset to 0.
    if (gint64(offset) + display_size > result_size)
        return std::max(0, result_size - display_size);
    return std::max(0, offset);
}
