/*
 * These wrappers call the kv_gfx cairo creators and drawing routines; on failure they show the
 * error chain on the given window stack and return the failed value unchanged. A pixel-distance
 * test for knobs sits beside them.
 */
#include "editor/editor_gfx.h"

#include "foundation/error.h"
#include "foundation/gfx_cairo.h"
#include "gui/message.h"

#include <cmath>

namespace {

// Shows the error chain and passes the result through.
template <typename T>
T shown_if_failed(KvWindowStack* stack, T result)
{
    // Any falsy result counts as a failure, whether a null pointer or an int 0.
    if (!result)
        kv_message_show_error(stack, kv_error_get());
    return result;
}

}  // namespace

cairo_t* gfx_create_drawing_context(KvWindowStack* stack, cairo_surface_t* surface)
{
    return shown_if_failed(stack, kv_gfx_create_drawing_context(surface));
}

cairo_surface_t* gfx_create_image_surface(KvWindowStack* stack, cairo_format_t format, int width, int height)
{
    return shown_if_failed(stack, kv_gfx_create_image_surface(format, width, height));
}

cairo_surface_t* gfx_create_image_surface_for_data(KvWindowStack* stack, cairo_format_t format, int width,
                                                   int height, unsigned char* pixels, int stride)
{
    return shown_if_failed(stack, kv_gfx_create_image_surface_for_data(format, width, height, pixels, stride));
}

int gfx_draw_image(KvWindowStack* stack, cairo_t* cr, double x, double y, double width, double height,
                   const guint32* pixels, double src_x, double src_y, double src_width, double src_height,
                   int stride, double alpha)
{
    return shown_if_failed(stack, kv_gfx_draw_image(cr, x, y, width, height, pixels, src_x, src_y, src_width,
                                                    src_height, stride, alpha));
}

bool gfx_test_position_for_knob(double knob_x, double knob_y, double x, double y)
{
    // For a knob at (10.7, 20.2), the floored position is (10, 20). A press at (14, 16) hits
    // because both distances are at most 4, while a press at (14.5, 20) misses.
    return std::fabs(std::floor(knob_x) - x) <= 4 && std::fabs(std::floor(knob_y) - y) <= 4;
}
