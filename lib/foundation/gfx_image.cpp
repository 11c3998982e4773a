/*
 * Images that are either raster (a cairo surface and a pattern over it) or SVG (a librsvg handle),
 * each with a size in pixels. new_image zeroes every field, so only the fields of the image's kind
 * are set, and destroy releases whichever ones are. Every draw call ends in
 * kv_gfx_image_draw_scaled_with_alpha, which saves the context, translates it, calls
 * draw_at_origin and restores it. The wrappers fill in 1 or derive scales from a target size.
 * Raster images are painted through their pattern with a matrix set on each call. An SVG drawn
 * with alpha is first rendered into a recording surface. Reading from a zip archive decodes JPEG
 * or PNG into pixels, can keep the compressed bytes for PDF output, and parses SVG into a handle.
 */
#include "foundation/gfx_image.h"

#include "foundation/error.h"
#include "foundation/gfx_cairo.h"
#include "foundation/guards.h"
#include "foundation/jpeg.h"
#include "foundation/png.h"
#include "foundation/stream.h"
#include "foundation/svg.h"
#include "foundation/zip.h"

#include <librsvg/rsvg.h>

#include <cmath>

namespace {

KvGfxImage* new_image(int kind, double width, double height)
{
    // g_new0 leaves surface, pattern and svg NULL, which kv_gfx_image_destroy relies on to tell
    // which fields to release.
    KvGfxImage* image = g_new0(KvGfxImage, 1);
    image->kind = kind;
    image->width = width;
    image->height = height;
    return image;
}

int fail_invalid_kind()
{
    // Returns 0 so that int-returning callers can pass the result straight on.
    kv_error_set("Invalid image type.");
    return 0;
}

// The document's intrinsic size in pixels; a document that gives none
// (no width and height, or percentages) gets the library's own idea of it.
void get_svg_size(RsvgHandle* handle, double* width, double* height)
{
    // Returns false when the document gives no size in pixels; the older dimensions query then
    // supplies a fallback.
    if (rsvg_handle_get_intrinsic_size_in_pixels(handle, width, height))
        return;
    RsvgDimensionData dimensions{};
    rsvg_handle_get_dimensions(handle, &dimensions);
    *width = dimensions.width;
    *height = dimensions.height;
}

int render_svg(RsvgHandle* handle, cairo_t* cr, double width, double height)
{
    // The whole document is fitted into a viewport of the image's size at the current origin, so
    // scaling the context beforehand scales the picture.
    const RsvgRectangle viewport{0, 0, width, height};
    GError* error = nullptr;
    // Both the library's result and the context status are checked; when the library gives no
    // GError, the context's status provides the message.
    if (!rsvg_handle_render_document(handle, cr, &viewport, &error) || cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        if (error)
            kv_error_set_from_gerror_and_free(error);
        else
            kv_error_set_from_cairo_status(cairo_status(cr));
        kv_error_append("Could not render SVG image.");
        return 0;
    }
    return 1;
}

KvGfxImage* render_svg_to_recording(const KvGfxImage* image)
{
    const cairo_rectangle_t extents{0, 0, image->width, image->height};
    // Neither surface nor context is checked here: an unusable one leaves cairo_status in error,
    // and render_svg catches that.
    kv::CairoSurfacePtr surface(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents));
    kv::CairoPtr cr(cairo_create(surface.get()));
    if (!render_svg(image->svg, cr.get(), image->width, image->height))
        return nullptr;
    // The context is released once rendering is done; only the recording surface and a pattern
    // over it go into the new image.
    cr.reset();
    kv::CairoPatternPtr pattern(kv_gfx_create_pattern_for_surface(surface.get()));
    if (!pattern)
        return nullptr;
    // The result is of the raster kind, so paint_raster can draw it, although the surface is a
    // recording and not an image surface.
    return kv_gfx_image_new_for_generic_surface(surface.release(), pattern.release(), image->width,
                                                image->height);
}

// Scales that cannot be inverted would put the shared pattern in a lasting
// error state; they draw nothing anyway.
bool drawable_scale(double scale)
{
    return std::isfinite(scale) && scale != 0;
}

int paint_raster(KvGfxImage* image, cairo_t* cr, double scale_x, double scale_y, double alpha)
{
    cairo_matrix_t matrix;
    // The pattern matrix maps user space to pattern space, so it holds the inverse scale: a
    // scale_x of 2 makes user x 10 read pattern x 5.
    if (scale_x == 1 && scale_y == 1)
        cairo_matrix_init_identity(&matrix);
    else
        cairo_matrix_init_scale(&matrix, 1 / scale_x, 1 / scale_y);
    // Set on every call, because clones share this pattern, and a matrix left from an earlier call
    // would otherwise apply.
    cairo_pattern_set_matrix(image->pattern, &matrix);
    cairo_set_source(cr, image->pattern);
    if (alpha == 1)
        cairo_paint(cr);
    else
        cairo_paint_with_alpha(cr, alpha);
    return kv_gfx_assert_context_is_good(cr);
}

// Draws at the context's origin.
int draw_at_origin(KvGfxImage* image, cairo_t* cr, double scale_x, double scale_y, double alpha)
{
    // Other kinds are refused before the scale check, so a bad kind fails even with a zero scale.
    if (image->kind != KV_GFX_IMAGE_KIND_RASTER && image->kind != KV_GFX_IMAGE_KIND_SVG)
        return fail_invalid_kind();
    // Zero or non-finite scales succeed with nothing drawn.
    if (!drawable_scale(scale_x) || !drawable_scale(scale_y))
        return 1;
    if (image->kind == KV_GFX_IMAGE_KIND_RASTER)
        return paint_raster(image, cr, scale_x, scale_y, alpha);
    if (alpha != 1) {
        // librsvg has no alpha of its own: go through a raster copy.
        kv::GfxImagePtr raster(kv_gfx_image_clone_to_surface_type(image));
        return raster && paint_raster(raster.get(), cr, scale_x, scale_y, alpha);
    }
    // The scale is undone by the caller's cairo_restore.
    cairo_scale(cr, scale_x, scale_y);
    return render_svg(image->svg, cr, image->width, image->height);
}

// A JPEG or PNG member; with `keep_compressed` read into memory first and
// its bytes attached to the surface.
KvGfxImage* read_raster(zip_t* archive, const char* path, KvFileType type, int keep_compressed)
{
    // Owns the compressed bytes until they are attached to the surface, and frees them on every
    // early return.
    kv::GPtr<guint8> bytes;
    gsize length = 0;
    if (keep_compressed) {
        guint8* data = nullptr;
        if (!kv_stream_copy_from_zip_file_path_to_memory(archive, path, &data, &length))
            return nullptr;
        bytes.reset(data);
    }
    gint32 width = 0;
    gint32 height = 0;
    // JPEG leaves this at 1, so JPEG images are always RGB24. PNG clears it when the picture has
    // transparency.
    int opaque = 1;
    kv::GPtr<guint32> pixels;
    if (type == KV_FILE_TYPE_JPEG) {
        pixels.reset(keep_compressed ? kv_jpeg_decompress_from_memory(bytes.get(), length, &width, &height)
                                     : kv_jpeg_decompress_from_zip_file_path(archive, path, &width, &height));
    } else {
        // Premultiplied, because cairo's ARGB32 surfaces expect premultiplied pixels.
        const int mode = KV_PNG_ALPHA_PREMULTIPLIED;
        pixels.reset(keep_compressed
                         ? kv_png_decompress_from_memory(bytes.get(), length, mode, &width, &height, &opaque)
                         : kv_png_decompress_from_zip_file_path(archive, path, mode, &width, &height, &opaque));
    }
    if (!pixels)
        return nullptr;
    const int format = opaque ? KV_GFX_IMAGE_FORMAT_RGB24 : KV_GFX_IMAGE_FORMAT_ARGB32;
    kv::GfxImagePtr image(kv_gfx_image_new_for_pixels(pixels.get(), width, height, format));
    if (!image)
        return nullptr;
    // Released only after the image exists: on failure kv_gfx_image_new_for_pixels leaves the
    // buffer with the caller, and the guard frees it.
    pixels.release();
    if (keep_compressed) {
        const char* mime_type = type == KV_FILE_TYPE_JPEG ? CAIRO_MIME_TYPE_JPEG : CAIRO_MIME_TYPE_PNG;
        // On failure the guard destroys the image and frees the bytes. On success the surface owns
        // them.
        if (!kv_gfx_image_set_mime_data_and_take_ownership(image.get(), mime_type, bytes.get(), length))
            return nullptr;
        bytes.release();
    }
    return image.release();
}

KvGfxImage* read_svg(zip_t* archive, const char* path, int keep_image_data)
{
    // The error chain gets this sentence when the member cannot be opened; parse failures are
    // reported by kv_svg_parse_from_zip_file.
    kv::ZipFilePtr file(kv_zip_open_file(archive, path));
    if (!file) {
        kv_error_append("Could not open SVG.");
        return nullptr;
    }
    RsvgHandle* handle = kv_svg_parse_from_zip_file(file.get(), keep_image_data);
    // The new image takes over the handle's reference.
    return handle ? kv_gfx_image_new_for_svg(handle) : nullptr;
}

}  // namespace

// Takes over one reference to each of surface and pattern without checking either. The size is
// passed in because a recording surface has no image size to read.
KvGfxImage* kv_gfx_image_new_for_generic_surface(cairo_surface_t* surface, cairo_pattern_t* pattern, double width,
                                                 double height)
{
    KvGfxImage* image = new_image(KV_GFX_IMAGE_KIND_RASTER, width, height);
    image->surface = surface;
    image->pattern = pattern;
    return image;
}

KvGfxImage* kv_gfx_image_new_for_image_surface(cairo_surface_t* surface, cairo_pattern_t* pattern)
{
    // The image-surface size getters work only for image surfaces; anything else must go through
    // the generic constructor.
    return kv_gfx_image_new_for_generic_surface(surface, pattern, cairo_image_surface_get_width(surface),
                                                cairo_image_surface_get_height(surface));
}

KvGfxImage* kv_gfx_image_new_for_pixels(guint32* pixels, gint32 width, gint32 height, int format)
{
    if (format != KV_GFX_IMAGE_FORMAT_ARGB32 && format != KV_GFX_IMAGE_FORMAT_RGB24) {
        kv_error_set_from_cairo_status(CAIRO_STATUS_INVALID_FORMAT);
        return nullptr;
    }
    const auto cairo_format = format == KV_GFX_IMAGE_FORMAT_RGB24 ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32;
    // The buffer must already use cairo's stride for this width: 12 bytes a row for a width of 3,
    // for example.
    const int stride = cairo_format_stride_for_width(cairo_format, width);
    kv::CairoSurfacePtr surface(kv_gfx_create_image_surface_for_data(
        cairo_format, width, height, reinterpret_cast<unsigned char*>(pixels), stride));
    if (!surface)
        return nullptr;
    kv::CairoPatternPtr pattern(kv_gfx_create_pattern_for_surface(surface.get()));
    // The hand-over last, so that every failure leaves the buffer with the
    // caller.
    if (!pattern || !kv_gfx_surface_take_pixels(surface.get(), pixels))
        return nullptr;
    return kv_gfx_image_new_for_generic_surface(surface.release(), pattern.release(), width, height);
}

KvGfxImage* kv_gfx_image_new_for_svg(RsvgHandle* handle)
{
    // Takes over the handle's reference; the size is read once, here.
    KvGfxImage* image = new_image(KV_GFX_IMAGE_KIND_SVG, 0, 0);
    image->svg = handle;
    get_svg_size(handle, &image->width, &image->height);
    return image;
}

KvGfxImage* kv_gfx_image_clone(const KvGfxImage* image)
{
    switch (image->kind) {
    case KV_GFX_IMAGE_KIND_RASTER:
        // A clone shares surface, pattern and handle through reference counts, so the pattern's
        // matrix is shared too; paint_raster sets it on each call.
        return kv_gfx_image_new_for_generic_surface(cairo_surface_reference(image->surface),
                                                    cairo_pattern_reference(image->pattern), image->width,
                                                    image->height);
    case KV_GFX_IMAGE_KIND_SVG: {
        KvGfxImage* clone = new_image(KV_GFX_IMAGE_KIND_SVG, image->width, image->height);
        clone->svg = RSVG_HANDLE(g_object_ref(image->svg));
        return clone;
    }
    default:
        fail_invalid_kind();
        return nullptr;
    }
}

KvGfxImage* kv_gfx_image_clone_to_surface_type(const KvGfxImage* image)
{
    // Renders an SVG into a recording at its own size; a raster image is only cloned.
    if (image->kind == KV_GFX_IMAGE_KIND_SVG)
        return render_svg_to_recording(image);
    return kv_gfx_image_clone(image);
}

int kv_gfx_image_set_mime_data_and_take_ownership(KvGfxImage* image, const char* mime_type, guint8* data,
                                                  gsize length)
{
    // SVG gets its own message before the generic kind check. On either failure the caller keeps
    // the data.
    if (image->kind == KV_GFX_IMAGE_KIND_SVG) {
        kv_error_set("MIME data not supported for SVG images.");
        return 0;
    }
    if (image->kind != KV_GFX_IMAGE_KIND_RASTER)
        return fail_invalid_kind();
    return kv_gfx_set_surface_mime_data_and_take_ownership(image->surface, mime_type, data, length);
}

void kv_gfx_image_destroy(KvGfxImage* image)
{
    if (!image)
        return;
    // Each field is tested because only the fields of the image's kind are set.
    if (image->pattern)
        cairo_pattern_destroy(image->pattern);
    if (image->surface)
        cairo_surface_destroy(image->surface);
    if (image->svg)
        g_object_unref(image->svg);
    g_free(image);
}

int kv_gfx_image_draw_scaled_with_alpha(KvGfxImage* image, cairo_t* cr, double x, double y, double scale_x,
                                        double scale_y, double alpha)
{
    // save and restore keep the translation, the scale and the source from leaking into the
    // caller's context.
    cairo_save(cr);
    cairo_translate(cr, x, y);
    const int ok = draw_at_origin(image, cr, scale_x, scale_y, alpha);
    cairo_restore(cr);
    return ok;
}

int kv_gfx_image_draw_resized_with_alpha(KvGfxImage* image, cairo_t* cr, double x, double y, double width,
                                         double height, double alpha)
{
    // A target of 200 over an image 100 wide gives a scale of 2. An image of zero size gives an
    // infinite or NaN scale, which draw_at_origin accepts as nothing to draw.
    return kv_gfx_image_draw_scaled_with_alpha(image, cr, x, y, width / image->width, height / image->height,
                                               alpha);
}

int kv_gfx_image_draw_resized(KvGfxImage* image, cairo_t* cr, double x, double y, double width, double height)
{
    return kv_gfx_image_draw_resized_with_alpha(image, cr, x, y, width, height, 1);
}

int kv_gfx_image_draw_scaled(KvGfxImage* image, cairo_t* cr, double x, double y, double scale_x, double scale_y)
{
    return kv_gfx_image_draw_scaled_with_alpha(image, cr, x, y, scale_x, scale_y, 1);
}

int kv_gfx_image_draw_with_alpha(KvGfxImage* image, cairo_t* cr, double x, double y, double alpha)
{
    return kv_gfx_image_draw_scaled_with_alpha(image, cr, x, y, 1, 1, alpha);
}

int kv_gfx_image_draw(KvGfxImage* image, cairo_t* cr, double x, double y)
{
    return kv_gfx_image_draw_scaled_with_alpha(image, cr, x, y, 1, 1, 1);
}

KvGfxImage* kv_gfx_image_io_read_from_zip_file_path(zip_t* archive, const char* path, KvFileType type,
                                                    int keep_compressed)
{
    switch (type) {
    case KV_FILE_TYPE_JPEG:
    case KV_FILE_TYPE_PNG: {
        // JPEG and PNG failures get a sentence naming the format. SVG failures are already
        // described by read_svg or the parser.
        KvGfxImage* image = read_raster(archive, path, type, keep_compressed);
        if (!image)
            kv_error_append(type == KV_FILE_TYPE_JPEG ? "Could not load JPEG." : "Could not load PNG.");
        return image;
    }
    case KV_FILE_TYPE_SVG:
        return read_svg(archive, path, keep_compressed);
    default:
        // Any other type fails with its name in the message.
        kv_error_set_utf8_printf("Unsupported image file type: %s", kv_file_type_get_name(type));
        return nullptr;
    }
}
