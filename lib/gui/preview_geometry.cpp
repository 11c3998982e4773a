/*
 * Layout arithmetic for the preview strip, shared by the display's drawing and its scrollbar so
 * that both agree on page positions and the strip's width.
 */
#include "gui/preview_geometry.h"

#include <algorithm>

namespace {

constexpr double margin = 10;

}  // namespace

// margin is a double, so this divides in floating point. Example: a height of 300 and a page 842
// high give 280 / 842, about 0.333.
double kv_printing_gui_preview_get_scale(int allocation_height, int page_height)
{
    if (allocation_height <= 2 * margin || page_height <= 0)
        return 0;
    return (allocation_height - 2 * margin) / page_height;
}

double kv_printing_gui_preview_measure_strip(std::span<const KvPreviewPageSize> pages, int allocation_height)
{
    double width = margin;
    for (const KvPreviewPageSize& page : pages) {
        double scale = kv_printing_gui_preview_get_scale(allocation_height, page.height);
        if (scale > 0)
            width += page.width * scale + margin;
    }
    return width;
}

void kv_printing_gui_preview_place_pages(std::span<const KvPreviewPageSize> pages, int allocation_width,
                                         int allocation_height, double scroll,
                                         KvPreviewPagePlacement* placements)
{
    // Pages with no scale keep an all-zero placement and do not advance x. measure_strip skips
    // them too, so both functions agree on the strip's width.
    double x = margin - scroll;
    for (const KvPreviewPageSize& page : pages) {
        KvPreviewPagePlacement& place = *placements++;
        place = {};
        place.scale = kv_printing_gui_preview_get_scale(allocation_height, page.height);
        if (place.scale <= 0)
            continue;
        place.x = x;
        place.y = margin;
        place.width = page.width * place.scale;
        place.height = page.height * place.scale;
        place.visible = place.x + place.width > 0 && place.x < allocation_width;
        x += place.width + margin;
    }
}

void kv_printing_gui_preview_compute_hadjustment(double strip_width, int allocation_width, double old_value,
                                                 KvPreviewAdjustmentValues* values)
{
    values->lower = 0;
    values->page_size = allocation_width;
    values->upper = std::max<double>(allocation_width, strip_width);
    values->step_increment = allocation_width * 0.1;
    values->page_increment = allocation_width * 0.9;
    // upper is never below page_size, so the clamp's bounds stay ordered. Example: strip 1200,
    // width 500 and old value 900 give upper 1200 and value 700.
    values->value = std::clamp(old_value, 0.0, values->upper - values->page_size);
}
