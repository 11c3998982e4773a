/*
 * Wraps cairo's constructors so that a failure becomes an error-chain message and a NULL instead
 * of an object in an error state: `good` turns a status into a message, and `checked` pairs that
 * with destroying what failed. The ownership helpers attach g_free as a destroy callback, so a
 * surface frees a pixel buffer or compressed bytes only once the attach has succeeded. PNG output
 * passes the open FILE as the closure of a write function. kv_gfx_draw_image wraps part of a
 * caller's buffer in a temporary RGB24 surface, maps it with a pattern matrix, and drops it as the
 * source before returning.
 */
#include "foundation/gfx_cairo.h"

#include "foundation/error.h"

#include <cmath>

namespace {

// The key under which an image surface holds the pixel buffer it frees.
const cairo_user_data_key_t pixels_key{};

// True on success; any other status is recorded in the error chain first, so every caller only has
// to return 0 or NULL.
bool good(cairo_status_t status)
{
    if (status == CAIRO_STATUS_SUCCESS)
        return true;
    kv_error_set_from_cairo_status(status);
    return false;
}

// On failure cairo returns an object in an error state rather than NULL, so it is destroyed here
// and the caller only ever sees NULL or a usable object.
cairo_surface_t* checked(cairo_surface_t* surface)
{
    if (kv_gfx_assert_surface_is_good(surface))
        return surface;
    cairo_surface_destroy(surface);
    return nullptr;
}

cairo_pattern_t* checked(cairo_pattern_t* pattern)
{
    if (kv_gfx_assert_pattern_is_good(pattern))
        return pattern;
    cairo_pattern_destroy(pattern);
    return nullptr;
}

// Rejects NaN and the infinities as well as zero and negative sizes; all of them paint nothing.
bool drawable_size(double size)
{
    return std::isfinite(size) && size > 0;
}

}  // namespace

// Only these five statuses get their own text; every other status shares the generic sentence.
void kv_error_set_from_cairo_status(cairo_status_t status)
{
    switch (status) {
    case CAIRO_STATUS_NO_MEMORY:
        kv_error_set_out_of_memory();
        return;
    case CAIRO_STATUS_READ_ERROR:
        kv_error_set("Error reading data.");
        return;
    case CAIRO_STATUS_WRITE_ERROR:
        kv_error_set("Error writing data.");
        return;
    case CAIRO_STATUS_FILE_NOT_FOUND:
        kv_error_set("File not found error.");
        return;
    case CAIRO_STATUS_PNG_ERROR:
        kv_error_set("PNG error.");
        return;
    default:
        kv_error_set("An internal error in the graphics subsystem occurred.");
        return;
    }
}

int kv_gfx_assert_surface_is_good(cairo_surface_t* surface)
{
    return good(cairo_surface_status(surface));
}

int kv_gfx_assert_pattern_is_good(cairo_pattern_t* pattern)
{
    return good(cairo_pattern_status(pattern));
}

int kv_gfx_assert_context_is_good(cairo_t* cr)
{
    return good(cairo_status(cr));
}

// cairo_create does not return NULL; a context in an error state is destroyed so that callers can
// test for NULL.
cairo_t* kv_gfx_create_drawing_context(cairo_surface_t* surface)
{
    cairo_t* cr = cairo_create(surface);
    if (kv_gfx_assert_context_is_good(cr))
        return cr;
    cairo_destroy(cr);
    return nullptr;
}

cairo_surface_t* kv_gfx_create_image_surface(cairo_format_t format, int width, int height)
{
    return checked(cairo_image_surface_create(format, width, height));
}

cairo_surface_t* kv_gfx_create_image_surface_for_data(cairo_format_t format, int width, int height,
                                                      unsigned char* pixels, int stride)
{
    return checked(cairo_image_surface_create_for_data(pixels, format, width, height, stride));
}

cairo_surface_t* kv_gfx_create_image_surface_for_data_and_take_ownership(cairo_format_t format, int width,
                                                                         int height, unsigned char* pixels,
                                                                         int stride)
{
    // If the hand-over fails, the guard destroys the surface. It was made without owning the
    // buffer, so the buffer stays with the caller, as the header promises.
    kv::CairoSurfacePtr surface(kv_gfx_create_image_surface_for_data(format, width, height, pixels, stride));
    if (!surface || !kv_gfx_surface_take_pixels(surface.get(), pixels))
        return nullptr;
    return surface.release();
}

int kv_gfx_surface_take_pixels(cairo_surface_t* surface, void* pixels)
{
    // Only the address of pixels_key identifies the slot, and the stored pointer is never read
    // back. It exists so that destroying the surface calls g_free on the buffer. When the set
    // fails, cairo does not keep the pointer.
    if (cairo_surface_set_user_data(surface, &pixels_key, pixels, g_free) != CAIRO_STATUS_SUCCESS) {
        kv_error_set("Error transferring pixel buffer ownership to image surface.");
        return 0;
    }
    return 1;
}

cairo_surface_t* kv_gfx_create_similar_surface(cairo_surface_t* surface, cairo_content_t content, int width,
                                               int height)
{
    return checked(cairo_surface_create_similar(surface, content, width, height));
}

cairo_pattern_t* kv_gfx_create_pattern_for_rgba(double red, double green, double blue, double alpha)
{
    return checked(cairo_pattern_create_rgba(red, green, blue, alpha));
}

cairo_pattern_t* kv_gfx_create_pattern_for_surface(cairo_surface_t* surface)
{
    return checked(cairo_pattern_create_for_surface(surface));
}

void kv_gfx_destroy_drawing_context(cairo_t* cr)
{
    if (cr)
        cairo_destroy(cr);
}

void kv_gfx_destroy_surface(cairo_surface_t* surface)
{
    if (surface)
        cairo_surface_destroy(surface);
}

void kv_gfx_destroy_pattern(cairo_pattern_t* pattern)
{
    if (pattern)
        cairo_pattern_destroy(pattern);
}

void kv_gfx_destroy_font_options(cairo_font_options_t* options)
{
    if (options)
        cairo_font_options_destroy(options);
}

void kv_gfx_free_font_face(cairo_font_face_t* face)
{
    if (face)
        cairo_font_face_destroy(face);
}

int kv_gfx_set_surface_mime_data_and_take_ownership(cairo_surface_t* surface, const char* mime_type,
                                                    guint8* data, gsize length)
{
    // cairo calls the destroy function only once the data is attached.
    if (cairo_surface_set_mime_data(surface, mime_type, data, length, g_free, data) != CAIRO_STATUS_SUCCESS) {
        kv_error_set("Error using compressed data with surface.");
        return 0;
    }
    return 1;
}

cairo_status_t kv_gfx_cairo_file_write_func(void* closure, const unsigned char* data, unsigned int length)
{
    // fwrite with an item size of 0 returns 0, which the test below would read as a failed write;
    // an empty block is therefore reported as success before it gets there.
    if (length == 0)
        return CAIRO_STATUS_SUCCESS;
    auto* file = static_cast<FILE*>(closure);
    return fwrite(data, length, 1, file) == 1 ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

int kv_gfx_write_image_to_png_file(FILE* file, cairo_surface_t* surface)
{
    // A short write inside the stream becomes CAIRO_STATUS_WRITE_ERROR, which good records as
    // "Error writing data.".
    return good(cairo_surface_write_to_png_stream(surface, kv_gfx_cairo_file_write_func, file));
}

int kv_gfx_draw_image(cairo_t* cr, double x, double y, double width, double height, const guint32* pixels,
                      double src_x, double src_y, double src_width, double src_height, int stride, double alpha)
{
    // Any of these checks failing counts as success with nothing painted.
    if (!drawable_size(width) || !drawable_size(height) || !drawable_size(src_width) || !drawable_size(src_height)
        || !std::isfinite(src_x) || !std::isfinite(src_y))
        return 1;
    // The whole pixels under the part, from the one holding its corner.
    const int left = int(src_x);
    const int top = int(src_y);
    // Worked example: src_x 2.5 and src_width 3 give left 2, fraction 0.5 and columns ceil(3.5) =
    // 4, which are pixels 2 to 5, the ones the part touches.
    const double fraction_x = src_x - left;
    const double fraction_y = src_y - top;
    const int columns = int(std::ceil(fraction_x + src_width));
    const int rows = int(std::ceil(fraction_y + src_height));
    const guint32* start = pixels + gsize(top) * gsize(stride) + gsize(left);
    // cairo only reads the buffer of a source surface.
    auto* data = reinterpret_cast<unsigned char*>(const_cast<guint32*>(start));
    kv::CairoSurfacePtr source(
        kv_gfx_create_image_surface_for_data(CAIRO_FORMAT_RGB24, columns, rows, data, stride * 4));
    if (!source)
        return 0;
    kv::CairoPatternPtr pattern(kv_gfx_create_pattern_for_surface(source.get()));
    if (!pattern)
        return 0;
    cairo_matrix_t matrix;
    // cairo applies the last step first, so user point u maps to (u - x) * src_width / width +
    // fraction. With x 10, width 6, src_width 3 and fraction 0.5, u 10 reads pattern point 0.5 and
    // u 16 reads 3.5.
    cairo_matrix_init_translate(&matrix, fraction_x, fraction_y);
    cairo_matrix_scale(&matrix, src_width / width, src_height / height);
    cairo_matrix_translate(&matrix, -x, -y);
    cairo_pattern_set_matrix(pattern.get(), &matrix);
    // PAD repeats the edge pixels, so sampling near the border of the small surface does not fade
    // to transparent.
    cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);

    // Drops any path the caller left, so that only the rectangle is filled or clipped.
    cairo_new_path(cr);
    cairo_set_source(cr, pattern.get());
    cairo_rectangle(cr, x, y, width, height);
    if (alpha == 1) {
        cairo_fill(cr);
    } else {
        // fill has no alpha: the rectangle becomes a clip for paint_with_alpha, and restore
        // removes that clip again.
        cairo_save(cr);
        cairo_clip(cr);
        cairo_paint_with_alpha(cr, alpha);
        cairo_restore(cr);
    }
    // Releasing the source surface makes targets that record (PDF,
    // recordings) copy the pixels: the buffer is the caller's.
    cairo_set_source_rgb(cr, 0, 0, 0);
    return 1;
}
