#pragma once

// The view background of one drawing area: the photograph of a view inside
// its three schematic border bands (sides, frame and mount, white bands
// parted by black lines), with the frame lines around the area. It is
// prepared once per drawing pass and then paints the view and knocks out
// the area under labels, symbols and patterned figures.
//
// Everything is in device units. Only the visible part of the decoded
// photograph is wrapped (never copied), so the cost of scaling follows the
// area drawn, not the size of the photograph. The visible image is scaled
// once, into a surface at device resolution, and every fill copies from
// it, so knock-outs cost no more than copying the pixels they cover.

#include <cairo.h>
#include <glib.h>

// Background modes.
enum {
    KV_GFX_BACKGROUND_MODE_NORMAL = 0,
    KV_GFX_BACKGROUND_MODE_MILKY = 1,  // the image under white at alpha 0.5
    KV_GFX_BACKGROUND_MODE_WHITE = 2,  // no image
};

struct KvGfxBackground {
    cairo_pattern_t* pattern;  // over the visible part of the image, owned; NULL for none
    cairo_pattern_t* device_image;  // the pattern's samples over the visible image
                                    // rectangle, device-aligned, owned; NULL when it
                                    // could not be made (fills then sample `pattern`)
    gint32 mode;               // KV_GFX_BACKGROUND_MODE_*
    double line_width;         // of the frame and band lines
    gint32 view_x;             // the view's top-left corner: area position minus origin
    gint32 view_y;
    gint32 drawn_width;        // the whole view as drawn
    gint32 drawn_height;
    double frame_x;            // frame-line rectangle: the area (limited to the drawn
    double frame_y;            // view) grown by the line width on every side
    double frame_width;
    double frame_height;
    gint32 sides;              // scaled band widths
    gint32 frame;
    gint32 mount;
    gint32 image_x;            // visible image rectangle; width and height 0 when
    gint32 image_y;            // the image lies outside the area
    gint32 image_width;
    gint32 image_height;
};

// A background for the area (area_x, area_y, area_width, area_height) of a
// view drawn at drawn_width x drawn_height whose top-left corner lies at
// the area position minus the origin. `pixels` (or NULL) is the decoded
// image of (view_width - 2 * (sides + frame + mount)) x (view_height - ...)
// opaque words 0xFFRRGGBB; it is referenced, not copied, and must outlive
// the background.
// The bands are in view pixels.
KvGfxBackground* kv_gfx_background_init(gint32 area_x, gint32 area_y, gint32 area_width, gint32 area_height,
                                        gint32 origin_x, gint32 origin_y, gint32 drawn_width, gint32 drawn_height,
                                        gint32 view_width, gint32 view_height, const guint32* pixels,
                                        gint32 sides, gint32 frame, gint32 mount, gint32 mode, double line_width);
// The same for a photograph decoded at a reduced size: `pixels` holds
// pixels_width x pixels_height words that stand for the whole image. Zero
// sizes mean the full size, as kv_gfx_background_init.
KvGfxBackground* kv_gfx_background_init_reduced(gint32 area_x, gint32 area_y, gint32 area_width,
                                                gint32 area_height, gint32 origin_x, gint32 origin_y,
                                                gint32 drawn_width, gint32 drawn_height, gint32 view_width,
                                                gint32 view_height, const guint32* pixels, gint32 pixels_width,
                                                gint32 pixels_height, gint32 sides, gint32 frame, gint32 mount,
                                                gint32 mode, double line_width);
// Fills the current path (in the current fill rule) with the background:
// bands, frame lines and image, within the frame-line rectangle. Works in
// device space whatever the context's matrix; the context's state is kept.
// With `keep_path` the path stays current, otherwise it is consumed.
void kv_gfx_background_fill(cairo_t* cr, const KvGfxBackground* background, int keep_path);
// Intersect the clip with the area inside the frame lines less the view's
// corner squares (marks), or with the frame-line rectangle (close-ups).
// The current path is cleared first.
void kv_gfx_background_make_clip_for_marks(cairo_t* cr, const KvGfxBackground* background);
void kv_gfx_background_make_clip_for_closeups(cairo_t* cr, const KvGfxBackground* background);
// NULL is allowed.
void kv_gfx_background_free(KvGfxBackground* background);
