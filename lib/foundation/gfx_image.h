#pragma once

// Drawable images: a raster (a cairo surface with a pattern over it) or an
// SVG document, drawn with cairo by layouts, icons and printouts.

#include "foundation/formats.h"

#include <cairo.h>
#include <glib.h>
#include <zip.h>

#include <memory>

typedef struct _RsvgHandle RsvgHandle;

enum {
    KV_GFX_IMAGE_KIND_RASTER = 0,
    KV_GFX_IMAGE_KIND_SVG = 1,
};

enum {
    KV_GFX_IMAGE_FORMAT_ARGB32 = 0,
    KV_GFX_IMAGE_FORMAT_RGB24 = 1,
};

struct KvGfxImage {
    gint32 kind;
    // A raster's pixel size; an SVG document's unrounded size.
    double width;
    double height;
    cairo_surface_t* surface;  // raster, one reference owned
    RsvgHandle* svg;           // SVG, one reference owned
    cairo_pattern_t* pattern;  // raster, over the surface, owned
};

// Rasters that take over the caller's surface and pattern references.
KvGfxImage* kv_gfx_image_new_for_generic_surface(cairo_surface_t* surface, cairo_pattern_t* pattern, double width,
                                                 double height);
// The size is the image surface's.
KvGfxImage* kv_gfx_image_new_for_image_surface(cairo_surface_t* surface, cairo_pattern_t* pattern);
// Wraps the pixel buffer in an image surface of the format given
// (KV_GFX_IMAGE_FORMAT_*) that frees it when destroyed. On any failure the
// caller still owns the buffer. "Error transferring pixel buffer ownership
// to image surface."
KvGfxImage* kv_gfx_image_new_for_pixels(guint32* pixels, gint32 width, gint32 height, int format);
// Takes the caller's handle reference; the size is the document's own.
KvGfxImage* kv_gfx_image_new_for_svg(RsvgHandle* handle);
// Shares the surface and pattern, or the handle. "Invalid image type."
KvGfxImage* kv_gfx_image_clone(const KvGfxImage* image);
// A raster: a raster clone; an SVG: rendered once into a recording surface
// of its size. "Could not render SVG image."
KvGfxImage* kv_gfx_image_clone_to_surface_type(const KvGfxImage* image);
// Attaches compressed bytes (JPEG or PNG, by MIME type) to a raster's
// surface, which frees them; on failure the caller keeps them. "Error using
// compressed data with surface.", "MIME data not supported for SVG images."
int kv_gfx_image_set_mime_data_and_take_ownership(KvGfxImage* image, const char* mime_type, guint8* data,
                                                  gsize length);
// NULL is allowed.
void kv_gfx_image_destroy(KvGfxImage* image);

// Draws with the top-left corner at (x, y), scaled and with the alpha
// given; a zero or non-finite scale draws nothing. The context is restored.
// "Invalid image type.", "Could not render SVG image."
int kv_gfx_image_draw_scaled_with_alpha(KvGfxImage* image, cairo_t* cr, double x, double y, double scale_x,
                                        double scale_y, double alpha);
// Scaled to the target size.
int kv_gfx_image_draw_resized_with_alpha(KvGfxImage* image, cairo_t* cr, double x, double y, double width,
                                         double height, double alpha);
int kv_gfx_image_draw_resized(KvGfxImage* image, cairo_t* cr, double x, double y, double width, double height);
int kv_gfx_image_draw_scaled(KvGfxImage* image, cairo_t* cr, double x, double y, double scale_x, double scale_y);
int kv_gfx_image_draw_with_alpha(KvGfxImage* image, cairo_t* cr, double x, double y, double alpha);
int kv_gfx_image_draw(KvGfxImage* image, cairo_t* cr, double x, double y);

// Reads an image member of a zip archive: KV_FILE_TYPE_JPEG (an opaque
// raster), KV_FILE_TYPE_PNG (opaque or with alpha) or KV_FILE_TYPE_SVG.
// With `keep_compressed` a JPEG's or PNG's bytes are attached as MIME data
// and an SVG keeps its embedded image data. "Unsupported image file type:
// %s", "Could not load JPEG.", "Could not load PNG.", "Could not open SVG."
KvGfxImage* kv_gfx_image_io_read_from_zip_file_path(zip_t* archive, const char* path, KvFileType type,
                                                    int keep_compressed);

// Scope guards for use inside function bodies.
namespace kv {

struct GfxImageDeleter {
    void operator()(KvGfxImage* p) const { kv_gfx_image_destroy(p); }
};

using GfxImagePtr = std::unique_ptr<KvGfxImage, GfxImageDeleter>;

}  // namespace kv
