#pragma once

// The Editor's cairo creators: the library's checked ones, and on failure
// the error text shown to the user on the given window stack before the
// failure is returned. Also the test of a press on a knob.

#include <cairo.h>
#include <glib.h>

struct KvWindowStack;

cairo_t* gfx_create_drawing_context(KvWindowStack* stack, cairo_surface_t* surface);
cairo_surface_t* gfx_create_image_surface(KvWindowStack* stack, cairo_format_t format, int width, int height);
// Wraps the caller's buffer, which must outlive the surface.
cairo_surface_t* gfx_create_image_surface_for_data(KvWindowStack* stack, cairo_format_t format, int width,
                                                   int height, unsigned char* pixels, int stride);
// As kv_gfx_draw_image; 0 when a surface or pattern cannot be made.
int gfx_draw_image(KvWindowStack* stack, cairo_t* cr, double x, double y, double width, double height,
                   const guint32* pixels, double src_x, double src_y, double src_width, double src_height,
                   int stride, double alpha);

// True when (x, y) lies within 4 pixels of the knob's floored position in
// both directions.
bool gfx_test_position_for_knob(double knob_x, double knob_y, double x, double y);
