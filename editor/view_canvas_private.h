#pragma once

// The view canvas's instance record and the helpers its source files share.

#include "editor/view_canvas.h"
#include "editor/view_canvas_geometry.h"
#include "editor/view_painter.h"

#include <cairo.h>

struct KvView;

struct _ViewCanvas {
    GtkWidget parent_instance;
    EditorSession* session;
    int outline;
    // The picture cache and what it was drawn with.
    cairo_surface_t* cache;
    int cache_dirty;
    ViewCanvasCacheKey cache_key;
    int cache_sides;  // the scaled sides band the painter returned
    ViewPainterState state;
    Tool* tool;
    int tool_cursor_disabled;
    int mouse_inside;
    double mouse_x;
    double mouse_y;
    int zoom_power;
    long long centre2_x;
    long long centre2_y;
    double centre_scale;
    int scroll_values_pending;
    int page_height;
    int page_visible_height;
    KvCloseup* edited_closeup;
    KvMarkAppearance* edited_mark_appearance;
};

// The view shown, or NULL (text page, no report).
KvView* view_canvas_shown_view(ViewCanvas* canvas);
// A view is drawn (not the summary or the text page).
bool view_canvas_shows_view(ViewCanvas* canvas);
ViewCanvasGeometryInput view_canvas_geometry_input(ViewCanvas* canvas);
ViewCanvasGeometry view_canvas_geometry(ViewCanvas* canvas);
// Remembers the centre of the visible part at the current scale, so that a
// change of scale keeps it.
void view_canvas_remember_centre(ViewCanvas* canvas);
// The centre of the view at scale 1 (the view is centred), or the top of a
// page.
void view_canvas_centre_view(ViewCanvas* canvas);
void view_canvas_scroll_page_to_top(ViewCanvas* canvas);
void view_canvas_emit_scroll_values_changed(ViewCanvas* canvas);
void view_canvas_drop_cache(ViewCanvas* canvas);
void view_canvas_redraw(ViewCanvas* canvas);
