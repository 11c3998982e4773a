/*
 * Implements the freehand line and area tool and the trace behind it. mouse_down starts a
 * FreehandTrace with a new line figure, mouse_move feeds it pointer positions, and mouse_up
 * finishes it in view pixels and hands it to the shape-tool context. The trace holds the figure in
 * progress in device pixels. As each new point arrives it tests the previous point, so nearly
 * straight runs keep only their turning points. FreehandTool embeds Tool first, so the callbacks
 * cast the Tool pointer back, and the trace owns the figure until finish returns it.
 */
#include "editor/freehand_tool.h"

#include "editor/shape_tool_common.h"
#include "foundation/dlist.h"
#include "model/figure.h"

#include <glib.h>

#include <cmath>

namespace {

struct FreehandTool {
    Tool tool;
    ShapeToolContext context;
    FreehandTrace trace;
    int closed;
};

FreehandTool* freehand(Tool* tool)
{
    return reinterpret_cast<FreehandTool*>(tool);
}

// Whether the path turns sharply enough at `b`, coming from `a` and going
// on to (x, y), for `b` to stay. Long segments always keep their ends.
bool keeps_turning_point(const KvPoint* a, const KvPoint* b, int x, int y)
{
    const double d = std::hypot(x - b->x, y - b->y);
    if (d < 1)
        return false;
    if (d >= 10)
        return true;
    // The same two thresholds apply to the incoming segment, from a to b.
    const double l = std::hypot(a->x - b->x, a->y - b->y);
    if (l < 1)
        return false;
    if (l >= 10)
        return true;
    // The cosine of the angle at b is compared with a threshold that loosens as the incoming
    // segment grows. For l = 4 the threshold is cos(3.1416 × 0.66) ≈ -0.48, so b stays only when
    // the angle at b is about 119 degrees or sharper; a straight run gives a cosine of -1 and
    // drops b.
    const double cosine = ((x - b->x) / d) * ((a->x - b->x) / l) + ((y - b->y) / d) * ((a->y - b->y) / l);
    return cosine >= std::cos(3.1416 * (0.44 + 0.055 * l));
}

void freehand_mouse_down(Tool* tool, double x, double y, double, double)
{
    FreehandTool* self = freehand(tool);
    // A press first discards any trace left from an earlier press that had no release.
    freehand_trace_discard(&self->trace);
    // With no edited mark appearance no trace starts, so the move and release callbacks then do
    // nothing.
    if (!shape_tool_edited_mark(&self->context))
        return;
    KvFigure* figure = shape_tool_new_figure(self->context.panel, KV_FIGURE_KIND_LINE, self->closed);
    figure->closed = self->closed;
    freehand_trace_start(&self->trace, figure, x, y);
    view_canvas_tool_needs_redrawing(self->context.canvas);
}

void freehand_mouse_move(Tool* tool, double x, double y, double, double)
{
    FreehandTool* self = freehand(tool);
    if (freehand_trace_move(&self->trace, x, y))
        view_canvas_tool_needs_redrawing(self->context.canvas);
}

void freehand_mouse_up(Tool* tool)
{
    FreehandTool* self = freehand(tool);
    if (!self->trace.figure)
        return;
    double scale = 1;
    int scroll_x = 0;
    int scroll_y = 0;
    // Only scale and scroll are read, to convert the device-pixel points in freehand_trace_finish.
    view_canvas_get_scale_and_scroll_values(self->context.canvas, &scale, nullptr, nullptr, &scroll_x, &scroll_y,
                                            nullptr, nullptr);
    // A click without movement gives NULL; the canvas is still redrawn to clear the drawn starting
    // point.
    if (KvFigure* figure = freehand_trace_finish(&self->trace, scale, scroll_x, scroll_y))
        shape_tool_add_figure(&self->context, figure);
    else
        view_canvas_tool_needs_redrawing(self->context.canvas);
}

// The points are still device pixels.
void freehand_draw(Tool* tool, cairo_t* cr, double, int, int, double)
{
    FreehandTool* self = freehand(tool);
    if (self->trace.figure)
        shape_tool_draw_figure(&self->context, cr, self->trace.figure, 1, 0, 0);
}

}  // namespace

Tool* freehand_tool_new(EditorSession* session, DrawingPanel* panel, ViewCanvas* canvas, int closed)
{
    FreehandTool* self = g_new0(FreehandTool, 1);
    self->tool.clip_to_view = 1;
    self->tool.uses_line_type = 1;
    // Only closed traces use a fill pattern.
    self->tool.uses_pattern = closed != 0;
    self->tool.crosshair = 1;
    self->tool.draw = freehand_draw;
    self->tool.mouse_down = freehand_mouse_down;
    self->tool.mouse_move = freehand_mouse_move;
    self->tool.mouse_up = freehand_mouse_up;
    self->context = {session, panel, canvas};
    self->closed = closed != 0;
    return &self->tool;
}

void freehand_tool_destroy(Tool* tool)
{
    if (!tool)
        return;
    freehand_trace_discard(&freehand(tool)->trace);
    g_free(tool);
}

void freehand_trace_start(FreehandTrace* trace, KvFigure* figure, double x, double y)
{
    freehand_trace_discard(trace);
    // Positions are truncated to whole pixels, and later moves are measured from the last accepted
    // mouse position.
    trace->last_mouse_x = static_cast<int>(x);
    trace->last_mouse_y = static_cast<int>(y);
    trace->figure = figure;
    kv_figure_add_point(figure, kv_point_new(trace->last_mouse_x, trace->last_mouse_y));
}

int freehand_trace_move(FreehandTrace* trace, double x, double y)
{
    const int f = static_cast<int>(x);
    const int e = static_cast<int>(y);
    const int dx = f - trace->last_mouse_x;
    const int dy = e - trace->last_mouse_y;
    // A squared distance under 4 means less than two pixels: a move of (1,1) gives 2 and is
    // ignored, (2,0) gives 4 and counts. Ignored moves do not update the last position, so slow
    // drags still add up.
    if (dx * dx + dy * dy < 4)
        return 0;
    trace->last_mouse_x = f;
    trace->last_mouse_y = e;
    // Without a figure the position is still tracked, but no point is added.
    if (!trace->figure)
        return 0;
    // The last added point is always the figure's last, after the first.
    if (KvPoint* b = trace->last_added) {
        // b->prev is at least the first point, so the test always has its a. A b on a nearly
        // straight run is destroyed before the new point is appended.
        if (!keeps_turning_point(b->prev, b, f, e))
            kv_point_destroy(b);
    }
    trace->last_added = kv_point_new(f, e);
    kv_figure_add_point(trace->figure, trace->last_added);
    return 1;
}

KvFigure* freehand_trace_finish(FreehandTrace* trace, double scale, int scroll_x, int scroll_y)
{
    KvFigure* figure = trace->figure;
    // No point added after the first one means a click without movement.
    const bool single_point = !trace->last_added;
    // The trace is emptied before either outcome, so the caller owns a returned figure and a later
    // discard has nothing left to free.
    trace->figure = nullptr;
    trace->last_added = nullptr;
    if (!figure || single_point) {
        kv_figure_destroy(figure);
        return nullptr;
    }
    KV_DLIST_FOR(point, figure->points_head) {
        // For example, device x 150 with scroll_x 50 and scale 2 becomes view x 100.
        point->x = (point->x + scroll_x) / scale;
        point->y = (point->y + scroll_y) / scale;
    }
    return figure;
}

void freehand_trace_discard(FreehandTrace* trace)
{
    kv_figure_destroy(trace->figure);
    // Clearing both pointers stops a later start or discard from freeing the same figure twice.
    trace->figure = nullptr;
    trace->last_added = nullptr;
}
