// Export of the view on the canvas as a JPEG file.

#include "editor/view_canvas_private.h"
#include "foundation/error.h"
#include "foundation/gfx_cairo.h"
#include "foundation/guards.h"
#include "foundation/jpeg.h"
#include "foundation/pixelbuf.h"
#include "model/view.h"

#include <cstring>

int view_canvas_export_to_jpeg(ViewCanvas* canvas, const char* path)
{
    KvView* view = view_canvas_shown_view(canvas);
    if (!view) {
        kv_error_set("No view is selected.");
        return 0;
    }
    int width = kv_view_get_width(view);
    int height = kv_view_get_height(view);
    if (view_canvas_shows_view(canvas)) {
        ViewCanvasGeometry g = view_canvas_geometry(canvas);
        width = g.content_width;
        height = g.content_height;
    }
    kv::GPtr<guint32> pixels(kv_pixelbuf_try_alloc(width, height));
    if (!pixels) {
        // A view without pixels gets no message of the allocator's own.
        if (width <= 0 || height <= 0)
            kv_error_set_unknown();
        return 0;
    }
    kv::CairoSurfacePtr surface(kv_gfx_create_image_surface_for_data(
        CAIRO_FORMAT_RGB24, width, height, reinterpret_cast<unsigned char*>(pixels.get()), width * 4));
    if (!surface)
        return 0;
    kv::CairoPtr cr(kv_gfx_create_drawing_context(surface.get()));
    if (!cr)
        return 0;
    if (view->sides_size > 0) {
        cairo_set_source_rgb(cr.get(), 1, 1, 1);
        cairo_paint(cr.get());
    }
    // A copy that records no hit rectangles: those of the screen stay valid
    // for picking.
    ViewPainterState state;
    std::memcpy(static_cast<void*>(&state), &canvas->state, sizeof state);
    state.store_hit_rects = 0;
    view_painter_draw_view(canvas->session, cr.get(), &state, 0, 0, 0, 0, width, height, width, height);
    cr.reset();
    cairo_surface_flush(surface.get());
    return kv_jpeg_compress_to_file_path(path, pixels.get(), width, height, 100);
}
