#pragma once

// Where the preview display puts its pages: left to right in a strip at
// 10 pixels from the top, each scaled to the display's height less 10
// pixels above and below, 10 pixels apart and 10 from the strip's ends.
// A page of no height, or a display of 20 pixels or less, has no scale:
// such a page takes no room and is never painted.

#include <span>

struct KvPreviewPageSize {
    int width;  // points
    int height;
};

struct KvPreviewPagePlacement {
    double x;  // display pixels, after scrolling
    double y;
    double width;
    double height;
    double scale;  // 0: not painted
    int visible;   // overlaps the display's width
};

// The scale of a page, or 0 when it has none.
double kv_printing_gui_preview_get_scale(int allocation_height, int page_height);
// The strip's width in pixels: 10, and for each page its scaled width and 10.
double kv_printing_gui_preview_measure_strip(std::span<const KvPreviewPageSize> pages, int allocation_height);
// The place of each page, scrolled left by `scroll` pixels; `placements`
// has room for one per page.
void kv_printing_gui_preview_place_pages(std::span<const KvPreviewPageSize> pages, int allocation_width,
                                         int allocation_height, double scroll,
                                         KvPreviewPagePlacement* placements);

struct KvPreviewAdjustmentValues {
    double lower;
    double upper;
    double value;
    double page_size;
    double step_increment;
    double page_increment;
};

// The horizontal adjustment for a strip in a display of the width: upper
// the larger of both, a page of the width, steps of 10 % and pages of 90 %,
// and the old value kept within reach.
void kv_printing_gui_preview_compute_hadjustment(double strip_width, int allocation_width, double old_value,
                                                 KvPreviewAdjustmentValues* values);
