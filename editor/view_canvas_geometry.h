#pragma once

// The view canvas's arithmetic without a widget: the scale, content size,
// visible size and scroll offsets for a zoom power, the zoom steps with
// their 20000-pixel cap, the corner squares with the edge lines and clip
// between them, the size that fits a view into a rectangle, and the key
// that tells whether the cached picture is still valid. Sizes from damaged
// files reach the largest 32-bit values, so the arithmetic runs in wider
// types and its results saturate.

#include "editor/view_painter.h"
#include "foundation/rectangle.h"

#include <climits>

// Zoom powers: fit to the window, view summary mode, otherwise scale 2^p.
inline constexpr int VIEW_CANVAS_ZOOM_FIT = INT_MIN;
inline constexpr int VIEW_CANVAS_ZOOM_SUMMARY = INT_MAX;
// Zooming in stops before the content would pass this many pixels.
inline constexpr int VIEW_CANVAS_MAX_CONTENT_SIZE = 20000;

// Zoom kinds of view_canvas_zoom.
enum ViewCanvasZoomKind {
    VIEW_CANVAS_ZOOM_IN = 0,
    VIEW_CANVAS_ZOOM_OUT = 1,
    VIEW_CANVAS_ZOOM_TO_FIT = 2,
    VIEW_CANVAS_ZOOM_ONE_TO_ONE = 3,
};

struct ViewCanvasGeometryInput {
    int allocation_width;
    int allocation_height;
    int has_view;      // a view is shown (not the text page)
    int view_width;    // view-image pixels
    int view_height;
    int zoom_power;    // VIEW_CANVAS_ZOOM_FIT, VIEW_CANVAS_ZOOM_SUMMARY or p
    int page_height;   // the summary or text page's height the painter last returned
    long long centre2_x;  // twice the centre of the visible part, in content pixels at `centre_scale`
    long long centre2_y;
    double centre_scale;
};

struct ViewCanvasGeometry {
    double scale;
    int content_width;
    int content_height;
    int visible_width;
    int visible_height;
    int scroll_x;
    int scroll_y;
};

// True when a view is drawn (not the summary or the text page): it has the
// 1-pixel border around it.
bool view_canvas_geometry_shows_view(const ViewCanvasGeometryInput& in);
// The area the content may take: the allocation, less the border for a view.
void view_canvas_geometry_available_size(const ViewCanvasGeometryInput& in, int* width, int* height);
// The scale at which the whole view fits the available area; 0 without one.
double view_canvas_geometry_fit_scale(const ViewCanvasGeometryInput& in);
ViewCanvasGeometry view_canvas_geometry_compute(const ViewCanvasGeometryInput& in);

// The zoom power a step leads to (VIEW_CANVAS_ZOOM_FIT for fit), or false
// when the step is refused.
bool view_canvas_zoom_step(const ViewCanvasGeometryInput& in, int kind, int* new_power);

// A 1-pixel line along an edge of the view between its corner squares:
// from S - scroll to content - S + 2 - scroll, cut to 0 ... limit; from
// equals to when nothing of it is left.
void view_canvas_edge_span(int sides, int scroll, int content, int limit, int* from, int* to);

// The view less its corner squares of side `sides` (the whole view when 0),
// as up to three rectangles (top band, middle, bottom band) relative to the
// visible part's top left, each cut to `bounds`; empty ones are left out.
// Returns how many were written.
int view_canvas_view_clip_rectangles(const ViewCanvasGeometry& geometry, int sides, const KvRectangle& bounds,
                                     KvRectangle rectangles[3]);

// True when the view position lies in one of the four s x s corner squares
// of a view with sides band s.
bool view_canvas_is_in_corner(int view_width, int view_height, int sides, double view_x, double view_y);

// The widget size that shows a view fitted inside max_width x max_height.
void view_canvas_geometry_fit_in_rectangle(int view_width, int view_height, int max_width, int max_height,
                                           int* width, int* height);

// What the cached picture was drawn with. Zero-fill it (cache_key_clear)
// before filling it in: it is compared byte for byte, padding included.
struct ViewCanvasCacheKey {
    ViewPainterState state;
    int scroll_x;
    int scroll_y;
    int visible_width;
    int visible_height;
    int content_width;
    int content_height;
};

void view_canvas_cache_key_clear(ViewCanvasCacheKey* key);
// Fills the key from a painter state (copied whole, bytes and all) and the
// geometry.
void view_canvas_cache_key_set(ViewCanvasCacheKey* key, const ViewPainterState* state,
                               const ViewCanvasGeometry& geometry);
bool view_canvas_cache_key_equal(const ViewCanvasCacheKey* a, const ViewCanvasCacheKey* b);

// The cropped view display (a fixed rectangle w x h of a view): its
// preferred size within the maxima, and the inner size (without its
// 1-pixel frame) that keeps the rectangle's aspect in an allocation.
void cropped_view_display_preferred_size(int rectangle_width, int rectangle_height, int max_width,
                                         int max_height, int* width, int* height);
void cropped_view_display_inner_size(int rectangle_width, int rectangle_height, int allocation_width,
                                     int allocation_height, int* width, int* height);
