#pragma once

// Checked cairo creators: each checks cairo's status and, on an error,
// records it in the error chain, destroys what it made and returns NULL.
// Also the hand-over of pixel buffers and compressed bytes to surfaces, PNG
// output to an open file and the painting of part of a pixel buffer.

#include <cairo.h>
#include <glib.h>
#include <stdio.h>

#include <memory>

// Sets the error chain's text for a cairo status; no memory also sets the
// out-of-memory mark.
void kv_error_set_from_cairo_status(cairo_status_t status);

// 1 when the object is usable; else 0 after recording its status.
int kv_gfx_assert_surface_is_good(cairo_surface_t* surface);
int kv_gfx_assert_pattern_is_good(cairo_pattern_t* pattern);
int kv_gfx_assert_context_is_good(cairo_t* cr);

cairo_t* kv_gfx_create_drawing_context(cairo_surface_t* surface);
cairo_surface_t* kv_gfx_create_image_surface(cairo_format_t format, int width, int height);
// Wraps the caller's buffer, which must outlive the surface.
cairo_surface_t* kv_gfx_create_image_surface_for_data(cairo_format_t format, int width, int height,
                                                      unsigned char* pixels, int stride);
// As above, and the surface frees the buffer (g_free) when it is destroyed.
// On any failure the buffer stays the caller's. "Error transferring pixel
// buffer ownership to image surface."
cairo_surface_t* kv_gfx_create_image_surface_for_data_and_take_ownership(cairo_format_t format, int width,
                                                                         int height, unsigned char* pixels,
                                                                         int stride);
// The ownership step alone, for a surface made over `pixels`: from success
// on, the surface frees them. On failure the surface is left as it was and
// the caller keeps the buffer. Same message.
int kv_gfx_surface_take_pixels(cairo_surface_t* surface, void* pixels);
cairo_surface_t* kv_gfx_create_similar_surface(cairo_surface_t* surface, cairo_content_t content, int width,
                                               int height);
cairo_pattern_t* kv_gfx_create_pattern_for_rgba(double red, double green, double blue, double alpha);
cairo_pattern_t* kv_gfx_create_pattern_for_surface(cairo_surface_t* surface);

// NULL is allowed.
void kv_gfx_destroy_drawing_context(cairo_t* cr);
void kv_gfx_destroy_surface(cairo_surface_t* surface);
void kv_gfx_destroy_pattern(cairo_pattern_t* pattern);
void kv_gfx_destroy_font_options(cairo_font_options_t* options);
void kv_gfx_free_font_face(cairo_font_face_t* face);

// Attaches compressed bytes (JPEG or PNG, by MIME type) so that PDF output
// embeds them unchanged; the surface frees them (g_free). On failure the
// caller keeps them. "Error using compressed data with surface."
int kv_gfx_set_surface_mime_data_and_take_ownership(cairo_surface_t* surface, const char* mime_type,
                                                    guint8* data, gsize length);

// A cairo write function over an open FILE (the closure): one write of the
// whole block; a short write is cairo's write error.
cairo_status_t kv_gfx_cairo_file_write_func(void* closure, const unsigned char* data, unsigned int length);
// Writes the surface as PNG into the open file; 0 after recording cairo's
// status.
int kv_gfx_write_image_to_png_file(FILE* file, cairo_surface_t* surface);

// Paints the part (src_x, src_y, src_width, src_height) of a 32-bit RGB
// buffer, `stride` pixels a row, scaled into the rectangle (x, y, width,
// height), edges padded; with an alpha other than 1 through a clip of the
// rectangle. The buffer must hold every pixel of that part. Afterwards the
// source is black. Empty or non-finite sizes paint nothing. 0 when a
// surface or pattern cannot be made.
int kv_gfx_draw_image(cairo_t* cr, double x, double y, double width, double height, const guint32* pixels,
                      double src_x, double src_y, double src_width, double src_height, int stride, double alpha);

// Scope guards for use inside function bodies.
namespace kv {

struct CairoDeleter {
    void operator()(cairo_t* p) const { cairo_destroy(p); }
};
struct CairoSurfaceDeleter {
    void operator()(cairo_surface_t* p) const { cairo_surface_destroy(p); }
};
struct CairoPatternDeleter {
    void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
};
struct CairoPathDeleter {
    void operator()(cairo_path_t* p) const { cairo_path_destroy(p); }
};

using CairoPtr = std::unique_ptr<cairo_t, CairoDeleter>;
using CairoSurfacePtr = std::unique_ptr<cairo_surface_t, CairoSurfaceDeleter>;
using CairoPatternPtr = std::unique_ptr<cairo_pattern_t, CairoPatternDeleter>;
using CairoPathPtr = std::unique_ptr<cairo_path_t, CairoPathDeleter>;

}  // namespace kv
