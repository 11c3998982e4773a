#pragma once

// Pixel probes of cairo image surfaces (A8 and ARGB32).

#include <cairo.h>
#include <glib.h>

#include <cstdint>

namespace kvtest {

// The 32-bit word of an ARGB32 pixel (premultiplied).
inline guint32 argb_at(cairo_surface_t* surface, int x, int y)
{
    cairo_surface_flush(surface);
    const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    return reinterpret_cast<const guint32*>(row)[x];
}

// The alpha byte of a pixel of an A8 or ARGB32 surface.
inline int alpha_at(cairo_surface_t* surface, int x, int y)
{
    if (cairo_image_surface_get_format(surface) == CAIRO_FORMAT_A8) {
        cairo_surface_flush(surface);
        return cairo_image_surface_get_data(surface)[y * cairo_image_surface_get_stride(surface) + x];
    }
    return int(argb_at(surface, x, y) >> 24);
}

// The sum of all alpha bytes: how much ink the surface holds.
inline double ink_of(cairo_surface_t* surface)
{
    double sum = 0;
    for (int y = 0; y < cairo_image_surface_get_height(surface); y++)
        for (int x = 0; x < cairo_image_surface_get_width(surface); x++)
            sum += alpha_at(surface, x, y);
    return sum;
}

}  // namespace kvtest
