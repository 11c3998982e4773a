/*
 * A two-point drag tool plus helpers shared by shape tools. A press creates a figure with two
 * points at the pointer, motion moves the second point, and release hands the figure to
 * shape_tool_add_figure unless both points are the same. The helpers read the edited mark, build
 * figures from the drawing panel's line type and pattern, add a finished figure and refresh
 * history and canvas, and draw a figure in the edited mark's colour. Tool is DragShapeTool's first
 * member, so the Tool pointer handed out converts back to the whole struct.
 */
#include "editor/shape_tool_common.h"

#include "editor/history_buttons.h"
#include "editor/undo.h"
#include "editor/view_painter.h"
#include "foundation/error.h"
#include "gfx/gfx.h"
#include "model/figure.h"
#include "model/mark.h"
#include "model/view.h"

#include <glib.h>

namespace {

constexpr int line_scale = 120;

struct DragShapeTool {
    Tool tool;
    ShapeToolContext context;
    KvFigure* figure;  // in progress from press to release
    int kind;
    int arrow;
    int with_pattern;
};

DragShapeTool* drag_tool(Tool* tool)
{
    return reinterpret_cast<DragShapeTool*>(tool);
}

void drag_mouse_down(Tool* tool, double, double, double view_x, double view_y)
{
    DragShapeTool* self = drag_tool(tool);
    // A figure left from a press with no release is discarded first.
    kv_figure_destroy(self->figure);
    self->figure = nullptr;
    // Without an edited mark, no figure is made, so move and up do nothing.
    if (!shape_tool_edited_mark(&self->context))
        return;
    self->figure = shape_tool_new_figure(self->context.panel, self->kind, self->with_pattern);
    self->figure->arrow = self->arrow;
    kv_figure_add_point(self->figure, kv_point_new(view_x, view_y));
    kv_figure_add_point(self->figure, kv_point_new(view_x, view_y));
    view_canvas_tool_needs_redrawing(self->context.canvas);
}

void drag_mouse_move(Tool* tool, double, double, double view_x, double view_y)
{
    DragShapeTool* self = drag_tool(tool);
    if (!self->figure)
        return;
    // The points list starts at points_head->next, so this is the second point, the one that
    // follows the pointer.
    KvPoint* second = self->figure->points_head->next->next;
    second->x = view_x;
    second->y = view_y;
    view_canvas_tool_needs_redrawing(self->context.canvas);
}

void drag_mouse_up(Tool* tool)
{
    DragShapeTool* self = drag_tool(tool);
    KvFigure* figure = self->figure;
    if (!figure)
        return;
    // Cleared before the hand-off, because shape_tool_add_figure takes ownership and may destroy
    // the figure.
    self->figure = nullptr;
    const KvPoint* first = figure->points_head->next;
    const KvPoint* second = first->next;
    // A click with no movement leaves both points equal, and that figure is discarded.
    if (first->x == second->x && first->y == second->y) {
        kv_figure_destroy(figure);
        view_canvas_tool_needs_redrawing(self->context.canvas);
        return;
    }
    shape_tool_add_figure(&self->context, figure);
}

void drag_draw(Tool* tool, cairo_t* cr, double scale, int scroll_x, int scroll_y, double)
{
    DragShapeTool* self = drag_tool(tool);
    if (self->figure)
        shape_tool_draw_figure(&self->context, cr, self->figure, scale, scroll_x, scroll_y);
}

}  // namespace

KvMarkAppearance* shape_tool_edited_mark(const ShapeToolContext* context)
{
    // Returns null when no canvas is set.
    return context->canvas ? view_canvas_get_edited_mark_appearance(context->canvas) : nullptr;
}

KvFigure* shape_tool_new_figure(DrawingPanel* panel, int kind, int with_pattern)
{
    KvFigure* figure = kv_figure_new();
    figure->kind = kind;
    figure->line_type = drawing_panel_get_active_line_type(panel);
    if (with_pattern)
        shape_tool_take_pattern(figure, panel);
    return figure;
}

void shape_tool_take_pattern(KvFigure* figure, DrawingPanel* panel)
{
    figure->pattern_number = drawing_panel_get_active_pattern_nr(panel);
    figure->pattern_level = drawing_panel_get_active_pattern_level(panel);
}

// Takes ownership: the figure is destroyed when there is no edited mark or view appearance.
// Otherwise the first point's position goes to automatic_mark_id_maybe before the figure is added,
// did_add_figure is called, and the history buttons and canvas are refreshed.
void shape_tool_add_figure(const ShapeToolContext* context, KvFigure* figure)
{
    KvMarkAppearance* appearance = shape_tool_edited_mark(context);
    KvViewAppearance* view_appearance = view_canvas_get_view_appearance(context->canvas);
    if (!appearance || !view_appearance) {
        kv_figure_destroy(figure);
        return;
    }
    const KvPoint* first = figure->points_head->next;
    automatic_mark_id_maybe(context->session, view_appearance->view, appearance, figure, first->x, first->y);
    kv_mark_appearance_add_figure(appearance, figure);
    did_add_figure(figure);
    shape_tool_update_history_buttons(context);
    view_canvas_notify_view_contents_changed(context->canvas);
    view_canvas_tool_needs_redrawing(context->canvas);
}

void shape_tool_update_history_buttons(const ShapeToolContext* context)
{
    update_history_buttons(context->session);
}

void shape_tool_draw_figure(const ShapeToolContext* context, cairo_t* cr, const KvFigure* figure, double scale,
                            int origin_x, int origin_y)
{
    const KvMarkAppearance* appearance = shape_tool_edited_mark(context);
    // With no edited mark the figure is drawn with colour 0.
    const guint32 color = appearance ? appearance->color : 0;
    // A failed draw is not reported further; the error is cleared.
    if (!kv_gfx_draw_figure(cr, figure, color, 0, scale, scale, origin_x, origin_y, line_scale, 0, nullptr, 0, 1,
                            0, nullptr))
        kv_error_clear();
}

Tool* drag_shape_tool_new(EditorSession* session, DrawingPanel* panel, ViewCanvas* canvas, int kind, int arrow,
                          int with_pattern)
{
    // g_new0 zeroes the struct, so figure starts null and unset Tool fields are 0.
    DragShapeTool* self = g_new0(DragShapeTool, 1);
    self->tool.clip_to_view = 1;
    self->tool.uses_line_type = 1;
    self->tool.uses_pattern = with_pattern;
    self->tool.crosshair = 1;
    self->tool.draw = drag_draw;
    self->tool.mouse_down = drag_mouse_down;
    self->tool.mouse_move = drag_mouse_move;
    self->tool.mouse_up = drag_mouse_up;
    self->context = {session, panel, canvas};
    self->kind = kind;
    self->arrow = arrow;
    self->with_pattern = with_pattern;
    return &self->tool;
}

// Any figure still in progress is destroyed; the struct is then freed through the Tool pointer,
// which has the same address.
void drag_shape_tool_destroy(Tool* tool)
{
    if (!tool)
        return;
    kv_figure_destroy(drag_tool(tool)->figure);
    g_free(tool);
}
