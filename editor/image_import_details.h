#pragma once

// The import window's arithmetic without a display: the approximate print
// resolutions of the result and where the preview shows it.

#include <glib.h>

enum class ImageImportPaper { a4, a3 };

// "%d dpi / %d dpi": portrait, then landscape, each the larger of the two
// sides' resolutions on the paper, rounded half up. A new text.
char* image_import_get_print_resolution_text(gint32 width, gint32 height, ImageImportPaper paper);

// Where a result of width x height appears in a display of display_width x
// display_height device pixels: zoomed out, the whole result fitted and
// centred; at 1:1, the part that fits, centred.
struct ImageImportPreviewPlace {
    gint32 x;
    gint32 y;
    gint32 width;
    gint32 height;
};
ImageImportPreviewPlace image_import_get_preview_place(gint32 display_width, gint32 display_height, gint32 width,
                                                       gint32 height, int zoom_out);

// A 1:1 scroll offset that shows nothing past the end of the result.
gint32 image_import_clamp_scroll_offset(gint32 offset, gint32 result_size, gint32 display_size);
