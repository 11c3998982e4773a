#pragma once

// View rasters: a whole view, or one close-up of it, rendered with its
// background, marks and close-ups into an RGB image that fits a box given
// in points at a resolution, for printouts.

#include <cairo.h>
#include <glib.h>

struct KvCloseup;
struct KvObjectFile;
struct KvReport;
struct KvReportType;
struct KvViewAppearance;

struct KvGfxViewImage {
    cairo_surface_t* surface;  // RGB24 over `pixels`, owned; it frees the pixels
    guint32* pixels;
    gint32 width;              // pixels
    gint32 height;
    double points_per_pixel;
};

// The raster of the view appearance's view (or of the close-up's region of
// it) as large as fits a box of `width` x `height` points at `resolution`
// dots per inch, which is also the line scale: frame lines of
// int(resolution / 120 + 0.5) pixels around the drawing, the background in
// `background_mode` (KV_GFX_BACKGROUND_MODE_*), the marks of
// kv_mark_display_list_populate with the three mark choices, and the view
// appearance's close-ups unless hidden. NULL with the error set when the
// region, box or resolution is empty ("View image region is empty.",
// "View image box is empty."), or when decoding, allocation or drawing
// fails.
KvGfxViewImage* kv_gfx_view_create_image(const KvObjectFile* object_file, const KvReportType* report_type,
                                         KvReport* report, KvViewAppearance* view_appearance,
                                         const KvCloseup* closeup, int show_erased_marks, int hide_unchanged_marks,
                                         int hide_all_marks, int hide_closeups, int background_mode, double width,
                                         double height, int resolution);
// NULL is allowed.
void kv_gfx_view_free_image(KvGfxViewImage* image);
// Attaches the pixels JPEG-encoded at `quality` to the surface as
// "image/jpeg" data, so that PDF output embeds the JPEG. 0 with the error
// set on failure.
int kv_gfx_view_generate_jpeg_data(KvGfxViewImage* image, int quality);
// Paints the raster with its top-left corner at (x, y) points, scaled by
// its points per pixel, with the default fill style. The context's state
// is kept.
void kv_gfx_view_draw_image(cairo_t* cr, double x, double y, const KvGfxViewImage* image);
// The drawn size in points: pixels x points per pixel.
double kv_gfx_view_get_draw_width(const KvGfxViewImage* image);
double kv_gfx_view_get_draw_height(const KvGfxViewImage* image);
