/*
 * Implements the polygon tool as a Tool whose function pointers are this file's functions, over a
 * PolygonTool that starts with that Tool. The first press creates a figure with the first corner
 * and a floating corner on the same spot, and later presses fix the floating corner and add a new
 * one. A press picked on the first corner closes the polygon once three corners are fixed: the
 * floating point is destroyed and the figure goes to shape_tool_add_figure. Undo moves the last
 * fixed corner to the front of the redo list, or parks the whole figure when only the first corner
 * is left; redo reverses one such step. A new polygon, a further press, a close or an end drops
 * all redo steps.
 */
#include "editor/polygon_tool.h"

#include "editor/shape_tool_common.h"
#include "editor/undo.h"
#include "foundation/dlist.h"
#include "model/figure.h"

#include <glib.h>

namespace {

// The polygon in progress is its fixed corners followed by one floating
// corner. Undone corners wait on the redo stack (newest first); a polygon
// undone down to nothing waits as the redo figure.
struct PolygonTool {
    // The first member, so a Tool pointer can be cast back to the whole struct.
    Tool tool;
    ShapeToolContext context;
    KvFigure* figure;
    // Both pointers point into the figure's own point list; floating is always its last point.
    KvPoint* last_fixed;
    KvPoint* floating;
    // redo_head->next is the most recently undone corner.
    KvPoint* redo_head;
    KvPoint* redo_tail;
    // A whole figure undone down to its first corner; NULL when there is none.
    KvFigure* redo_figure;
};

PolygonTool* polygon(Tool* tool)
{
    // Only valid for Tools made by polygon_tool_new, where the Tool is the first member.
    return reinterpret_cast<PolygonTool*>(tool);
}

void free_redo_steps(PolygonTool* self)
{
    // Both kinds of redo step are dropped together.
    kv::dlist::clear(self->redo_head, kv_point_destroy);
    kv_figure_destroy(self->redo_figure);
    self->redo_figure = nullptr;
}

void move_floating_to(PolygonTool* self, double x, double y)
{
    self->floating->x = x;
    self->floating->y = y;
}

// Takes the figure's last point as the floating corner, the one before it
// as the last fixed.
void resume(PolygonTool* self, KvFigure* figure)
{
    self->figure = figure;
    // points_tail->prev is the last point, so the figure needs at least two points; every figure
    // made here starts with two.
    self->floating = figure->points_tail->prev;
    self->last_fixed = self->floating->prev;
}

void forget_polygon(PolygonTool* self)
{
    self->figure = nullptr;
    self->last_fixed = nullptr;
    self->floating = nullptr;
}

void changed(PolygonTool* self)
{
    shape_tool_update_history_buttons(&self->context);
    view_canvas_tool_needs_redrawing(self->context.canvas);
}

void start_polygon(PolygonTool* self, double view_x, double view_y)
{
    free_redo_steps(self);
    KvFigure* figure = shape_tool_new_figure(self->context.panel, KV_FIGURE_KIND_POLYGON, 0);
    // Two points on the same spot: the first fixed corner, and the floating corner on top of it.
    kv_figure_add_point(figure, kv_point_new(view_x, view_y));
    kv_figure_add_point(figure, kv_point_new(view_x, view_y));
    resume(self, figure);
    // The shared redo history is cleared as well, since a new polygon begins.
    clear_redo_list();
    changed(self);
}

void close_polygon(PolygonTool* self)
{
    KvFigure* figure = self->figure;
    // The floating corner does not belong to the finished polygon.
    kv_point_destroy(self->floating);
    // The tool stops referring to the figure before handing it on.
    forget_polygon(self);
    free_redo_steps(self);
    shape_tool_take_pattern(figure, self->context.panel);
    shape_tool_add_figure(&self->context, figure);
}

void polygon_mouse_down(Tool* tool, double x, double y, double view_x, double view_y)
{
    PolygonTool* self = polygon(tool);
    // A press is ignored unless shape_tool_edited_mark allows it.
    if (!shape_tool_edited_mark(&self->context))
        return;
    if (!self->figure) {
        start_polygon(self, view_x, view_y);
        return;
    }
    // points_head->next is the first fixed corner.
    KvPoint* first = self->figure->points_head->next;
    if (view_canvas_pick_point_in_figure(self->context.canvas, self->figure, x, y) == first) {
        // The floating corner is not fixed.
        if (kv::dlist::count(self->figure->points_head) - 1 >= 3)
            close_polygon(self);
        return;
    }
    // A press on the last fixed corner's spot adds no corner, which avoids zero-length edges; the
    // redo steps are still dropped below.
    if (view_x != self->last_fixed->x || view_y != self->last_fixed->y) {
        // The floating point is fixed at the press position, and a new floating point starts on
        // the same spot.
        move_floating_to(self, view_x, view_y);
        self->last_fixed = self->floating;
        self->floating = kv_point_new(view_x, view_y);
        kv_figure_add_point(self->figure, self->floating);
    }
    free_redo_steps(self);
    changed(self);
}

void polygon_mouse_move(Tool* tool, double, double, double view_x, double view_y)
{
    PolygonTool* self = polygon(tool);
    if (!self->figure)
        return;
    move_floating_to(self, view_x, view_y);
    view_canvas_tool_needs_redrawing(self->context.canvas);
}

// The rubber band collapses onto the last fixed corner.
void polygon_mouse_leave(Tool* tool)
{
    PolygonTool* self = polygon(tool);
    if (!self->figure)
        return;
    move_floating_to(self, self->last_fixed->x, self->last_fixed->y);
    view_canvas_tool_needs_redrawing(self->context.canvas);
}

void polygon_line_type_changed(Tool* tool)
{
    PolygonTool* self = polygon(tool);
    if (!self->figure)
        return;
    // A changed line type applies at once to the polygon in progress.
    self->figure->line_type = drawing_panel_get_active_line_type(self->context.panel);
    view_canvas_tool_needs_redrawing(self->context.canvas);
}

int polygon_can_undo(Tool* tool)
{
    // Undo is possible whenever a polygon is in progress, even with only its first corner.
    return polygon(tool)->figure != nullptr;
}

void polygon_undo(Tool* tool)
{
    PolygonTool* self = polygon(tool);
    if (!self->figure)
        return;
    // Only the first corner is fixed: the whole figure goes to redo, replacing any earlier redo
    // figure.
    if (self->last_fixed == self->figure->points_head->next) {
        kv_figure_destroy(self->redo_figure);
        self->redo_figure = self->figure;
        forget_polygon(self);
    } else {
        KvPoint* corner = self->last_fixed;
        // The corner is unlinked and pushed onto the front of the redo list, and the floating
        // corner snaps back to the new last fixed corner.
        self->last_fixed = corner->prev;
        kv::dlist::unlink(corner);
        kv::dlist::prepend(self->redo_head, corner);
        move_floating_to(self, self->last_fixed->x, self->last_fixed->y);
    }
    changed(self);
}

int polygon_can_redo(Tool* tool)
{
    PolygonTool* self = polygon(tool);
    return self->redo_figure || !kv::dlist::is_empty(self->redo_head);
}

void polygon_redo(Tool* tool)
{
    PolygonTool* self = polygon(tool);
    // Restores the parked figure whole. Corners undone before it was parked stay in the redo list
    // and return with later redo steps.
    if (self->redo_figure) {
        KvFigure* figure = self->redo_figure;
        self->redo_figure = nullptr;
        resume(self, figure);
    } else if (self->figure && !kv::dlist::is_empty(self->redo_head)) {
        KvPoint* corner = self->redo_head->next;
        kv::dlist::unlink(corner);
        // The corner goes back just before the floating point and becomes the last fixed corner,
        // with the floating corner on top of it.
        kv::dlist::link_before(self->floating, corner);
        self->last_fixed = corner;
        move_floating_to(self, corner->x, corner->y);
    } else {
        return;
    }
    changed(self);
}

void polygon_end(Tool* tool)
{
    PolygonTool* self = polygon(tool);
    // A polygon in progress is discarded, not added to the mark.
    kv_figure_destroy(self->figure);
    forget_polygon(self);
    free_redo_steps(self);
    changed(self);
}

void polygon_draw(Tool* tool, cairo_t* cr, double scale, int scroll_x, int scroll_y, double)
{
    PolygonTool* self = polygon(tool);
    if (self->figure)
        shape_tool_draw_figure(&self->context, cr, self->figure, scale, scroll_x, scroll_y);
}

}  // namespace

Tool* polygon_tool_new(EditorSession* session, DrawingPanel* panel, ViewCanvas* canvas)
{
    PolygonTool* self = g_new0(PolygonTool, 1);
    self->tool.clip_to_view = 1;
    self->tool.uses_line_type = 1;
    self->tool.uses_pattern = 1;
    self->tool.crosshair = 1;
    self->tool.can_redo = polygon_can_redo;
    self->tool.can_undo = polygon_can_undo;
    self->tool.draw = polygon_draw;
    self->tool.end = polygon_end;
    self->tool.line_type_changed = polygon_line_type_changed;
    self->tool.mouse_down = polygon_mouse_down;
    self->tool.mouse_leave = polygon_mouse_leave;
    self->tool.mouse_move = polygon_mouse_move;
    self->tool.redo = polygon_redo;
    self->tool.undo = polygon_undo;
    // The session, panel and canvas that the shape-tool helpers work on.
    self->context = {session, panel, canvas};
    // Starts with an empty redo list.
    kv::dlist::init(self->redo_head, self->redo_tail);
    return &self->tool;
}

void polygon_tool_destroy(Tool* tool)
{
    if (!tool)
        return;
    PolygonTool* self = polygon(tool);
    // Frees a polygon still in progress and a parked redo figure along with the redo corners.
    kv_figure_destroy(self->figure);
    kv_figure_destroy(self->redo_figure);
    kv::dlist::free_list(self->redo_head, self->redo_tail, kv_point_destroy);
    g_free(self);
}
