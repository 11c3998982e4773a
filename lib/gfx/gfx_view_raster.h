#pragma once

// View rasters: a whole view, or one close-up of it, rendered with its
// background, marks and close-ups into an RGB image that fits a box given
// in points at a resolution, for printouts.

#include <cairo.h>
#include <glib.h>

struct KvCloseup;
struct KvGfxBackground;
struct KvGfxViewDecodes;
struct KvMarkDisplayList;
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
// The same, taking a photograph decoded at a reduced size from `decodes`
// (NULL allowed) when it is there. A raster that needs the photograph at
// half its size or less decodes it reduced (kv_gfx_view_get_decode_scale)
// and scales the rest of the way.
KvGfxViewImage* kv_gfx_view_create_image_with_decodes(const KvObjectFile* object_file,
                                                      const KvReportType* report_type, KvReport* report,
                                                      KvViewAppearance* view_appearance, const KvCloseup* closeup,
                                                      int show_erased_marks, int hide_unchanged_marks,
                                                      int hide_all_marks, int hide_closeups, int background_mode,
                                                      double width, double height, int resolution,
                                                      const KvGfxViewDecodes* decodes);
// The reduction (1, 2, 4 or 8, see kv_gfx_view_decode_scale) at which
// the raster of that view appearance or close-up in that box decodes its
// photograph; 0 with the error set for an empty region or box.
int kv_gfx_view_get_decode_scale(const KvViewAppearance* view_appearance, const KvCloseup* closeup, double width,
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

// The two layers a raster draws over its background, each inside the
// background's clip for it; the context's state is kept. The marks of
// `marks`, as they are listed; drawing errors show in cairo's status.
void kv_gfx_view_draw_marks(cairo_t* cr, const KvObjectFile* object_file, const KvMarkDisplayList* marks,
                            int no_asterisk, double scale_x, double scale_y, int origin_x, int origin_y,
                            double font_size, int line_scale, const KvGfxBackground* background);
// The view appearance's close-ups under one white veil, so that overlaps
// are veiled once, then each with its label and frame.
void kv_gfx_view_draw_closeups(cairo_t* cr, const KvObjectFile* object_file, KvViewAppearance* view_appearance,
                               int no_asterisk, double scale_x, double scale_y, int origin_x, int origin_y,
                               double font_size, int line_scale, const KvGfxBackground* background);
