/*
 * Renders a view into an RGB24 raster that fits a box given in points at a given resolution, with
 * a frame of lines around it. region_of picks the part of the view to show: a closeup or the whole
 * view. fit_raster sizes the raster, and fit_drawing scales the whole view so that this region
 * fills the inside of the frame. decode_scale and photograph_for then get the photograph's pixels,
 * from a set of decodes made ahead, from the image's shared full decode, or from a decode made
 * here. The background, marks and closeups are painted onto the raster, and cairo's status decides
 * whether it is returned. The finished image can get JPEG data attached, be drawn into another
 * context at its size in points, and be freed.
 */
#include "gfx/gfx_view_raster.h"

#include "foundation/dlist.h"
#include "foundation/error.h"
#include "foundation/gfx_cairo.h"
#include "foundation/guards.h"
#include "foundation/image.h"
#include "foundation/jpeg.h"
#include "foundation/pixelbuf.h"
#include "gfx/gfx.h"
#include "gfx/gfx_background.h"
#include "gfx/gfx_display_list.h"
#include "gfx/gfx_internal.h"
#include "gfx/gfx_view_decode.h"
#include "model/closeup.h"
#include "model/object_file.h"
#include "model/view.h"

#include <cmath>
#include <memory>

namespace {

using kv::gfx::to_int;

// Lets std::unique_ptr free these objects with the library's own free functions, so early returns
// release them.
struct BackgroundDeleter {
    void operator()(KvGfxBackground* p) const { kv_gfx_background_free(p); }
};
struct MarkDisplayListDeleter {
    void operator()(KvMarkDisplayList* p) const { kv_mark_display_list_destroy(p); }
};
struct ViewImageDeleter {
    void operator()(KvGfxViewImage* p) const { kv_gfx_view_free_image(p); }
};

// The raster's size in pixels: the frame lines around the largest drawing
// of the region's aspect that fits the box.
struct RasterSize {
    // Width in pixels of the frame around the drawing, on each side.
    int frame;
    int width;
    int height;
    // Converts raster pixels to points when drawing; it is taken from the side that decided the
    // fit.
    double points_per_pixel;
};

// Example: box 144 x 72 points at resolution 300 gives e = 3, a = 594 and c = 294. A 400 x 100
// region has m = 4 ≥ a/c, so it fits by width: the inside is 594 x 149, the raster is 600 x 155,
// and points_per_pixel is 144/600 = 0.24. With report false, nothing is left in the error.
bool fit_raster(double region_width, double region_height, double box_width, double box_height, int resolution,
                RasterSize* size, bool report = true)
{
    // Non-finite or non-positive sizes, or a non-positive resolution, fall through to the failure
    // below.
    const bool box = std::isfinite(box_width) && std::isfinite(box_height) && box_width > 0 && box_height > 0
        && resolution > 0;
    if (box) {
        const int e = to_int(resolution / 120.0 + 0.5);
        const double a = box_width * resolution / 72 - 2.0 * e;
        const double c = box_height * resolution / 72 - 2.0 * e;
        const double m = region_width / region_height;
        const bool by_width = m >= a / c;
        // The side that decides the fit is rounded from the box, and the other side follows the
        // region's aspect.
        const double inner_width = by_width ? to_int(a + 0.5) : to_int(m * c + 0.5);
        const double inner_height = by_width ? to_int(a / m + 0.5) : to_int(c + 0.5);
        // A frame wider than the box, or a rounding down to zero, also fails.
        if (a > 0 && c > 0 && inner_width > 0 && inner_height > 0) {
            size->frame = e;
            size->width = to_int(2.0 * e + inner_width);
            size->height = to_int(2.0 * e + inner_height);
            size->points_per_pixel = by_width ? box_width / size->width : box_height / size->height;
            return true;
        }
    }
    if (report)
        kv_error_set("View image box is empty.");
    return false;
}

// An RGB24 raster, which the surface owns; its pixels are not cleared, as
// the drawing paints them all first.
KvGfxViewImage* new_raster(const RasterSize& size)
{
    // Returns NULL if the buffer is not allocated; the pixels are freed here only if the surface
    // is not made, because after that the surface owns them.
    guint32* pixels = kv_pixelbuf_try_alloc_uncleared(size.width, size.height);
    if (!pixels)
        return nullptr;
    cairo_surface_t* surface = kv_gfx_create_image_surface_for_data_and_take_ownership(
        CAIRO_FORMAT_RGB24, size.width, size.height, reinterpret_cast<unsigned char*>(pixels), size.width * 4);
    if (!surface) {
        g_free(pixels);
        return nullptr;
    }
    KvGfxViewImage* image = g_new0(KvGfxViewImage, 1);
    image->surface = surface;
    image->pixels = pixels;
    image->width = size.width;
    image->height = size.height;
    image->points_per_pixel = size.points_per_pixel;
    return image;
}

// The view scaled so that the region fills the inside of the frame lines.
struct Drawing {
    int inner_width;
    int inner_height;
    int drawn_width;
    int drawn_height;
};

// drawn_width and drawn_height are the whole view's size at the scale where the region fills the
// inside. Example: a 4000-pixel-wide view with a 1000-wide closeup and a 594-pixel inside gives
// 2376.
Drawing fit_drawing(const RasterSize& size, gint32 view_width, gint32 view_height, double region_width,
                    double region_height)
{
    const int e = size.frame;
    const int inner_width = size.width - 2 * e;
    const int inner_height = size.height - 2 * e;
    return {inner_width, inner_height, to_int(double(view_width) * inner_width / region_width + 0.5),
            to_int(double(view_height) * inner_height / region_height + 0.5)};
}

// The reduction the photograph is decoded at: as small as the decoder can
// make it while the raster still has no more pixels than it.
int decode_scale(const KvView* view, const Drawing& drawing)
{
    const KvImage* image = view->image;
    if (!image || image->width <= 0 || image->height <= 0)
        return 1;
    const double view_width = kv_view_get_width(view);
    const double view_height = kv_view_get_height(view);
    // Converts the drawn size to image pixels. Example: a 4000-wide image and view drawn at 594
    // needs 594, and 4000/4 = 1000 still covers it while 4000/8 = 500 does not, so the width
    // allows a scale of 4; the height must allow it too.
    return kv_gfx_view_decode_scale(image->width, image->height, drawing.drawn_width * image->width / view_width,
                                    drawing.drawn_height * image->height / view_height);
}

// The photograph's pixels for a raster: decoded ahead, else the image's
// shared copy at full size, else decoded here at the reduction. The size
// is that of a reduced decode, 0 for the full one.
struct Photograph {
    kv::ImageDecompressedRef shared;
    kv::GPtr<guint32> own;
    const guint32* pixels = nullptr;
    gint32 width = 0;
    gint32 height = 0;
};

bool photograph_for(KvImage* image, int scale, const KvGfxViewDecodes* decodes, Photograph* photograph)
{
    // decodes may be NULL, in which case nothing is found.
    photograph->pixels = kv_gfx_view_decodes_find(decodes, image, scale, &photograph->width, &photograph->height);
    // A full-size photograph reports size 0, whether it came from the decodes or from the shared
    // copy.
    if (scale == 1) {
        photograph->width = photograph->height = 0;
        if (!photograph->pixels) {
            // The reference keeps the shared copy alive for as long as the Photograph lives.
            photograph->shared.reset(kv_image_get_decompressed(image));
            photograph->pixels = photograph->shared ? photograph->shared->pixels : nullptr;
        }
    } else if (!photograph->pixels) {
        // This decode belongs to the Photograph and is freed with it.
        photograph->own.reset(
            kv_image_decompress_to_pixels_scaled(image, scale, &photograph->width, &photograph->height));
        photograph->pixels = photograph->own.get();
    }
    return photograph->pixels != nullptr;
}

// The region of the view a raster shows, or false with the error set.
bool region_of(const KvView* view, const KvCloseup* closeup, gint32* view_width, gint32* view_height,
               double* region_width, double* region_height, bool report = true)
{
    *view_width = view ? kv_view_get_width(view) : 0;
    *view_height = view ? kv_view_get_height(view) : 0;
    *region_width = closeup ? closeup->width : *view_width;
    *region_height = closeup ? closeup->height : *view_height;
    // Also catches a missing view, which leaves both view sizes at 0.
    if (*view_width <= 0 || *view_height <= 0 || *region_width <= 0 || *region_height <= 0) {
        if (report)
            kv_error_set("View image region is empty.");
        return false;
    }
    return true;
}

}  // namespace

// Returns 0 when the region or the box is empty, without setting an error. Otherwise it returns
// the reduction that kv_gfx_view_create_image_with_decodes would use, so the caller can ask for
// that decode ahead.
int kv_gfx_view_get_decode_scale(const KvViewAppearance* view_appearance, const KvCloseup* closeup, double width,
                                 double height, int resolution)
{
    const KvView* view = view_appearance->view;
    gint32 view_width, view_height;
    double region_width, region_height;
    RasterSize size;
    if (!region_of(view, closeup, &view_width, &view_height, &region_width, &region_height, false)
        || !fit_raster(region_width, region_height, width, height, resolution, &size, false))
        return 0;
    return decode_scale(view, fit_drawing(size, view_width, view_height, region_width, region_height));
}

KvGfxViewImage* kv_gfx_view_create_image(const KvObjectFile* object_file, const KvReportType* report_type,
                                         KvReport* report, KvViewAppearance* view_appearance,
                                         const KvCloseup* closeup, int show_erased_marks, int hide_unchanged_marks,
                                         int hide_all_marks, int hide_closeups, int background_mode, double width,
                                         double height, int resolution)
{
    // With no decodes made ahead, the photograph comes from the shared copy or from a decode made
    // for this call.
    return kv_gfx_view_create_image_with_decodes(object_file, report_type, report, view_appearance, closeup,
                                                 show_erased_marks, hide_unchanged_marks, hide_all_marks,
                                                 hide_closeups, background_mode, width, height, resolution, nullptr);
}

KvGfxViewImage* kv_gfx_view_create_image_with_decodes(const KvObjectFile* object_file,
                                                      const KvReportType* report_type, KvReport* report,
                                                      KvViewAppearance* view_appearance, const KvCloseup* closeup,
                                                      int show_erased_marks, int hide_unchanged_marks,
                                                      int hide_all_marks, int hide_closeups, int background_mode,
                                                      double width, double height, int resolution,
                                                      const KvGfxViewDecodes* decodes)
{
    const KvView* view = view_appearance->view;
    gint32 view_width, view_height;
    double region_width, region_height;
    if (!region_of(view, closeup, &view_width, &view_height, &region_width, &region_height))
        return nullptr;
    RasterSize size;
    if (!fit_raster(region_width, region_height, width, height, resolution, &size))
        return nullptr;
    const Drawing drawing = fit_drawing(size, view_width, view_height, region_width, region_height);

    // Declared before the raster and the background, so its pixels outlive both. It is fetched
    // before the raster is allocated, so a failed photograph returns before any raster exists.
    // White mode and views without an image skip it.
    Photograph photograph;
    if (background_mode != KV_GFX_BACKGROUND_MODE_WHITE && view->image
        && !photograph_for(view->image, decode_scale(view, drawing), decodes, &photograph))
        return nullptr;
    std::unique_ptr<KvGfxViewImage, ViewImageDeleter> image(new_raster(size));
    if (!image)
        return nullptr;
    kv::CairoPtr cr(kv_gfx_create_drawing_context(image->surface));
    if (!cr)
        return nullptr;
    // Paints every pixel, because the raster's buffer was not cleared.
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_paint(cr.get());

    const int e = size.frame;
    const int inner_width = drawing.inner_width;
    const int inner_height = drawing.inner_height;
    const int drawn_width = drawing.drawn_width;
    const int drawn_height = drawing.drawn_height;
    const double scale_x = double(drawn_width) / view_width;
    const double scale_y = double(drawn_height) / view_height;
    // The closeup's corner in drawn pixels, e.g. x = 1500 at scale 0.594 gives 891.
    const int origin_x = closeup ? to_int(closeup->x * scale_x + 0.5) : 0;
    const int origin_y = closeup ? to_int(closeup->y * scale_y + 0.5) : 0;
    std::unique_ptr<KvGfxBackground, BackgroundDeleter> background(kv_gfx_background_init_reduced(
        e, e, inner_width, inner_height, origin_x, origin_y, drawn_width, drawn_height, view_width, view_height,
        photograph.pixels, photograph.width, photograph.height, view->sides_size, view->frame_size, view->mount_size, background_mode,
        e));
    // The rectangle covers the whole raster, frame included.
    cairo_rectangle(cr.get(), 0, 0, size.width, size.height);
    kv_gfx_background_fill(cr.get(), background.get(), 0);

    double font_size = kv_object_file_get_view_font_size(object_file, inner_width, inner_height);
    // A closeup enlarges the text by the mean of its zoom on both sides, e.g. 2376/594 = 4 on both
    // sides gives four times the size.
    if (closeup)
        font_size *= (double(drawn_width) / inner_width + double(drawn_height) / inner_height) / 2;
    // From here on, (0, 0) is the inside corner of the frame, where marks and closeups are placed.
    cairo_translate(cr.get(), e, e);

    std::unique_ptr<KvMarkDisplayList, MarkDisplayListDeleter> marks(kv_mark_display_list_new());
    kv_mark_display_list_populate(marks.get(), report_type, view, report, hide_all_marks, show_erased_marks,
                                  hide_unchanged_marks, 0);
    // Mark drawing errors show in cairo's status, which alone decides.
    kv_gfx_view_draw_marks(cr.get(), object_file, marks.get(), 0, scale_x, scale_y, origin_x, origin_y, font_size,
                           resolution, background.get());
    if (!hide_closeups) {
        kv_gfx_view_draw_closeups(cr.get(), object_file, view_appearance, 0, scale_x, scale_y, origin_x, origin_y,
                                  font_size, resolution, background.get());
    }

    cairo_status_t status = cairo_status(cr.get());
    // The drawing context is released before the surface is flushed and its own status is read. On
    // failure the unique_ptr frees the raster.
    cr.reset();
    cairo_surface_flush(image->surface);
    if (status == CAIRO_STATUS_SUCCESS)
        status = cairo_surface_status(image->surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        kv_error_set_from_cairo_status(status);
        return nullptr;
    }
    return image.release();
}

void kv_gfx_view_free_image(KvGfxViewImage* image)
{
    if (!image)
        return;
    cairo_surface_destroy(image->surface);
    g_free(image);
}

int kv_gfx_view_generate_jpeg_data(KvGfxViewImage* image, int quality)
{
    // Flushes so that the pixels read below include all drawing.
    cairo_surface_flush(image->surface);
    gsize length = 0;
    // Encodes the raster's pixels and attaches the result to the surface as its JPEG mime data,
    // which cairo backends that support it can embed in place of the raw pixels. Returns 1 on
    // success and 0 on failure.
    guint8* data = kv_jpeg_compress_to_memory(image->pixels, image->width, image->height, quality, &length);
    if (!data)
        return 0;
    // On success the surface owns the data; on failure it is freed here.
    if (!kv_gfx_set_surface_mime_data_and_take_ownership(image->surface, CAIRO_MIME_TYPE_JPEG, data, length)) {
        g_free(data);
        return 0;
    }
    return 1;
}

void kv_gfx_view_draw_image(cairo_t* cr, double x, double y, const KvGfxViewImage* image)
{
    cairo_save(cr);
    // Drops any path the caller left open, so only the image's rectangle is filled.
    cairo_new_path(cr);
    cairo_translate(cr, x, y);
    // One raster pixel becomes points_per_pixel points, so a 600-pixel raster at 0.24 covers 144
    // points. The save and restore keep the caller's state.
    cairo_scale(cr, image->points_per_pixel, image->points_per_pixel);
    kv_gfx_reset_to_default_fill_style(cr);
    cairo_set_source_surface(cr, image->surface, 0, 0);
    cairo_rectangle(cr, 0, 0, image->width, image->height);
    cairo_fill(cr);
    cairo_restore(cr);
}

double kv_gfx_view_get_draw_width(const KvGfxViewImage* image)
{
    // The image's size in points: in the fit example, 600 × 0.24 = 144 for the width and 155 ×
    // 0.24 = 37.2 for the height.
    return image->width * image->points_per_pixel;
}

double kv_gfx_view_get_draw_height(const KvGfxViewImage* image)
{
    return image->height * image->points_per_pixel;
}

void kv_gfx_view_draw_marks(cairo_t* cr, const KvObjectFile* object_file, const KvMarkDisplayList* marks,
                            int no_asterisk, double scale_x, double scale_y, int origin_x, int origin_y,
                            double font_size, int line_scale, const KvGfxBackground* background)
{
    cairo_save(cr);
    // The clip from the background confines every mark. The save and restore remove the clip
    // again.
    kv_gfx_background_make_clip_for_marks(cr, background);
    KV_DLIST_FOR(item, marks->items_head) {
        kv_gfx_draw_mark(cr, object_file, item->mark_appearance, item->dimmed, item->erased, no_asterisk, scale_x,
                         scale_y, origin_x, origin_y, font_size, line_scale, background, 0);
    }
    cairo_restore(cr);
}

void kv_gfx_view_draw_closeups(cairo_t* cr, const KvObjectFile* object_file, KvViewAppearance* view_appearance,
                               int no_asterisk, double scale_x, double scale_y, int origin_x, int origin_y,
                               double font_size, int line_scale, const KvGfxBackground* background)
{
    cairo_save(cr);
    kv_gfx_background_make_clip_for_closeups(cr, background);
    // All closeup rectangles go into one path and are filled once. With the winding rule,
    // overlapping rectangles are whitened once as a union rather than cancelling or darkening
    // twice.
    KV_DLIST_FOR(item, view_appearance->closeups_head)
        kv_gfx_setup_closeup_rectangle(cr, item, scale_x, scale_y, origin_x, origin_y);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.5);
    cairo_fill(cr);
    // The closeups are drawn after the half-white wash, so they sit on top of it.
    KV_DLIST_FOR(item, view_appearance->closeups_head) {
        kv_gfx_draw_closeup(cr, object_file, item, no_asterisk, scale_x, scale_y, origin_x, origin_y, font_size,
                            line_scale, 1, 0);
    }
    cairo_restore(cr);
}
