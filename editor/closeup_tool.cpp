/*
 * A canvas tool for dragging a new rectangle for the close-up being edited. mouse_down records the
 * start point in view coordinates and the edited close-up. mouse_move clamps the other corner to
 * the view and asks for a redraw, and draw outlines the dragged rectangle. mouse_up writes the
 * fitted rectangle into the close-up. A drag is dropped once the canvas edits a different close-up
 * from the one it began on. CloseupTool starts with its Tool, so the Tool pointer passed to each
 * callback is cast back to it.
 */
#include "editor/closeup_tool.h"

#include "editor/tag_tools_shared.h"
#include "model/closeup.h"
#include "model/view.h"

#include <glib.h>

#include <algorithm>
#include <utility>

namespace {

constexpr int minimum_side = 100;

struct CloseupTool {
    Tool tool;
    ViewCanvas* canvas;
    int dragging;
    int x1, y1, x2, y2;
    // The close-up the drag was started on: a drag never reaches another.
    KvCloseup* dragged;
};

CloseupTool* own(Tool* tool)
{
    // The cast holds because tool is the first member and closeup_tool_new hands out &t->tool.
    return reinterpret_cast<CloseupTool*>(tool);
}

// One side of the rectangle: normalised, inside 0 ... size and at least
// minimum_side long where the size allows.
void fit_side(int a, int b, int size, int* start, int* length)
{
    // For example, a = 250, b = 200 and size = 1000 swap to 200 and 250. That is 50 long, so a
    // becomes 200 - 25 = 175 and b becomes 275. For a = 10 and b = 40, a becomes -25, which is
    // moved to 0 with b at 100.
    if (a > b)
        std::swap(a, b);
    a = std::max(a, 0);
    b = std::min(b, size);
    if (b - a < minimum_side) {
        a -= (minimum_side - (b - a)) / 2;
        b = a + minimum_side;
        if (a < 0) {
            a = 0;
            b = minimum_side;
        }
        if (b > size) {
            b = size;
            // A view shorter than minimum_side gets a side covering the whole view. For example,
            // size 60 gives start 0 and length 60.
            a = std::max(size - minimum_side, 0);
        }
    }
    *start = a;
    *length = b - a;
}

// Stops a drag that belongs to a close-up no longer edited.
bool drag_is_current(CloseupTool* t)
{
    // Checked on every event, so switching the edited close-up cancels the drag.
    if (t->dragging && view_canvas_get_edited_closeup(t->canvas) != t->dragged) {
        t->dragging = 0;
        t->dragged = nullptr;
    }
    return t->dragging;
}

void mouse_down(Tool* tool, double, double, double view_x, double view_y)
{
    CloseupTool* t = own(tool);
    t->dragged = view_canvas_get_edited_closeup(t->canvas);
    if (!t->dragged)
        return;
    t->dragging = 1;
    // Both corners start at the press, so a click without movement leaves a zero-size drag that
    // mouse_up ignores.
    t->x1 = t->x2 = static_cast<int>(view_x);
    t->y1 = t->y2 = static_cast<int>(view_y);
}

void mouse_move(Tool* tool, double, double, double view_x, double view_y)
{
    CloseupTool* t = own(tool);
    KvView* view = tool_shown_view(t->canvas);
    if (!drag_is_current(t) || !view)
        return;
    // Clamping keeps the second corner inside the view.
    view_x = std::clamp(view_x, 0.0, static_cast<double>(kv_view_get_width(view)));
    view_y = std::clamp(view_y, 0.0, static_cast<double>(kv_view_get_height(view)));
    const int x = static_cast<int>(view_x);
    const int y = static_cast<int>(view_y);
    // A redraw is requested only when the whole-pixel corner changes.
    if (x == t->x2 && y == t->y2)
        return;
    t->x2 = x;
    t->y2 = y;
    view_canvas_tool_needs_redrawing(t->canvas);
}

void mouse_up(Tool* tool)
{
    CloseupTool* t = own(tool);
    if (!drag_is_current(t))
        return;
    t->dragging = 0;
    KvCloseup* closeup = t->dragged;
    t->dragged = nullptr;
    KvView* view = tool_shown_view(t->canvas);
    // A drag with zero width or zero height leaves the close-up's frame as it was, but the canvas
    // is still told.
    if (view && t->x1 != t->x2 && t->y1 != t->y2)
        closeup_tool_rectangle(t->x1, t->y1, t->x2, t->y2, kv_view_get_width(view), kv_view_get_height(view),
                               &closeup->x, &closeup->y, &closeup->width, &closeup->height);
    view_canvas_notify_view_contents_changed(t->canvas);
    view_canvas_tool_needs_redrawing(t->canvas);
}

void draw(Tool* tool, cairo_t* cr, double scale, int scroll_x, int scroll_y, double)
{
    CloseupTool* t = own(tool);
    if (!drag_is_current(t))
        return;
    // Scales a view pixel, rounds it and subtracts the scroll. For example, v = 100, scale 1.5 and
    // scroll 20 give 150 - 20 = 130.
    auto device = [scale](int v, int scroll) { return static_cast<int>(v * scale + 0.5) - scroll; };
    const int left = device(std::min(t->x1, t->x2), scroll_x);
    const int right = device(std::max(t->x1, t->x2), scroll_x);
    const int top = device(std::min(t->y1, t->y2), scroll_y);
    const int bottom = device(std::max(t->y1, t->y2), scroll_y);
    cairo_save(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_dash(cr, nullptr, 0, 0);
    // The half-pixel offset and the +1 put the outline on the pixel centres of both edges. A wide
    // black stroke under a thin white one keeps the outline visible on any background.
    cairo_rectangle(cr, left - 0.5, top - 0.5, right - left + 1, bottom - top + 1);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 3.4);
    cairo_stroke_preserve(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_restore(cr);
}

}  // namespace

void closeup_tool_rectangle(int x1, int y1, int x2, int y2, int view_width, int view_height, int* x, int* y,
                            int* width, int* height)
{
    fit_side(x1, x2, view_width, x, width);
    fit_side(y1, y2, view_height, y, height);
}

Tool* closeup_tool_new(ViewCanvas* canvas)
{
    // g_new0 zeroes dragging and dragged, so no drag is current before the first press.
    CloseupTool* t = g_new0(CloseupTool, 1);
    t->tool.uses_corners = 1;
    t->tool.crosshair = 1;
    t->tool.draw = draw;
    t->tool.mouse_down = mouse_down;
    t->tool.mouse_move = mouse_move;
    t->tool.mouse_up = mouse_up;
    t->canvas = canvas;
    return &t->tool;
}

void closeup_tool_destroy(Tool* tool)
{
    // Frees the whole CloseupTool, since the Tool pointer is its first member.
    g_free(tool);
}
