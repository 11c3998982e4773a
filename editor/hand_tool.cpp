/*
 * Implements the hand tool. mouse_down selects one item of the edited mark, or a point of the
 * figure already selected; mouse_move drags it in view coordinates; mouse_up records the move in
 * the mark edit history. HandTool embeds Tool first, and its selection fields hold at most one
 * item. dragged_position maps that selection to the pair of coordinates that change, so the press,
 * the moves and the release all edit the same values. draw outlines the selection over the canvas,
 * and drop_focus and end clear it.
 */
#include "editor/hand_tool.h"

#include "editor/tag_tools_shared.h"
#include "editor/undo.h"
#include "editor/view_painter.h"
#include "foundation/dlist.h"
#include "foundation/guards.h"
#include "gfx/gfx.h"
#include "model/figure.h"
#include "model/mark.h"
#include "model/object_file.h"
#include "model/tag.h"

#include <glib.h>

#include <string>

namespace {

struct HandTool {
    Tool tool;
    EditorSession* session;
    ViewCanvas* canvas;
    // At most one of these is set.
    KvFigure* figure;
    KvTexttag* text_tag;
    KvRemarktag* remark_tag;
    KvSymboltag* symbol_tag;
    int id;
    KvPoint* point;  // of the selected figure
    // Set from a press that hit something until its release; while it is set, drop_focus leaves
    // the selection alone.
    int dragging;
    // press_*: the pointer at the press, in view coordinates; delta_*: its latest offset from
    // there; start_*: the dragged coordinates before the drag, passed to the history on release.
    double press_x, press_y;
    double delta_x, delta_y;
    double start_x, start_y;
};

HandTool* own(Tool* tool)
{
    return reinterpret_cast<HandTool*>(tool);
}

void clear_selection(HandTool* t)
{
    t->figure = nullptr;
    t->text_tag = nullptr;
    t->remark_tag = nullptr;
    t->symbol_tag = nullptr;
    t->id = 0;
    t->point = nullptr;
}

// The position of what is dragged, as a pair of references.
struct Position {
    double* x;
    double* y;
};

// The order matters: a picked point wins over its figure, a figure moves by its offset, and with
// no item set the ID label's position (the appearance's x and y) is used, which is how a picked ID
// is dragged.
Position dragged_position(HandTool* t, KvMarkAppearance* appearance)
{
    if (t->point)
        return {&t->point->x, &t->point->y};
    if (t->figure)
        return {&t->figure->offset_x, &t->figure->offset_y};
    if (t->text_tag)
        return {&t->text_tag->x, &t->text_tag->y};
    if (t->remark_tag)
        return {&t->remark_tag->x, &t->remark_tag->y};
    if (t->symbol_tag)
        return {&t->symbol_tag->x, &t->symbol_tag->y};
    return {&appearance->x, &appearance->y};
}

void start_drag(HandTool* t, KvMarkAppearance* appearance, double view_x, double view_y)
{
    Position p = dragged_position(t, appearance);
    t->dragging = 1;
    t->press_x = view_x;
    t->press_y = view_y;
    t->delta_x = 0;
    t->delta_y = 0;
    // Keeping the original values lets each move set start plus total delta instead of adding up
    // steps, and gives the history the old position.
    t->start_x = *p.x;
    t->start_y = *p.y;
}

void mouse_down(Tool* tool, double x, double y, double view_x, double view_y)
{
    HandTool* t = own(tool);
    KvMarkAppearance* appearance = view_canvas_get_edited_mark_appearance(t->canvas);
    if (!appearance)
        return;
    // A press on a point of the figure already selected drags just that point; a press anywhere
    // else replaces the selection.
    if (t->figure) {
        if (KvPoint* point = view_canvas_pick_point_in_figure(t->canvas, t->figure, x, y)) {
            t->point = point;
            start_drag(t, appearance, view_x, view_y);
            view_canvas_tool_needs_redrawing(t->canvas);
            return;
        }
    }
    clear_selection(t);
    // The pick writes straight into the cleared selection fields; a miss starts no drag, but the
    // redraw still runs so the old highlight disappears.
    const int hit = view_canvas_pick_in_edited_mark(t->canvas, x, y, view_x, view_y, &t->figure, &t->text_tag,
                                                    &t->remark_tag, &t->symbol_tag, &t->id);
    if (hit)
        start_drag(t, appearance, view_x, view_y);
    view_canvas_tool_needs_redrawing(t->canvas);
}

void mouse_move(Tool* tool, double, double, double view_x, double view_y)
{
    HandTool* t = own(tool);
    KvMarkAppearance* appearance = view_canvas_get_edited_mark_appearance(t->canvas);
    KvView* view = tool_shown_view(t->canvas);
    if (!t->dragging || !appearance || !view)
        return;
    // The pointer is kept inside the view first. For example, a press at (10,10), a pointer at
    // (25,40) and a start of (100,50) put the item at (115,80).
    move_point_inside_view_if_needed(view, &view_x, &view_y);
    t->delta_x = view_x - t->press_x;
    t->delta_y = view_y - t->press_y;
    Position p = dragged_position(t, appearance);
    *p.x = t->start_x + t->delta_x;
    *p.y = t->start_y + t->delta_y;
    view_canvas_tool_needs_redrawing(t->canvas);
}

void mouse_up(Tool* tool)
{
    HandTool* t = own(tool);
    if (!t->dragging)
        return;
    t->dragging = 0;
    // A click without movement changes nothing and adds no history step; it only redraws the
    // selection.
    if (t->delta_x == 0 && t->delta_y == 0) {
        view_canvas_tool_needs_redrawing(t->canvas);
        return;
    }
    // The same order as dragged_position, so the history step names the item that really moved,
    // with its old coordinates.
    if (t->point)
        did_move_point(t->point, t->start_x, t->start_y);
    else if (t->figure)
        did_move_figure(t->figure, t->start_x, t->start_y);
    else if (t->text_tag)
        did_move_texttag(t->text_tag, t->start_x, t->start_y);
    else if (t->remark_tag)
        did_move_remarktag(t->remark_tag, t->start_x, t->start_y);
    else if (t->symbol_tag)
        did_move_symboltag(t->symbol_tag, t->start_x, t->start_y);
    else
        did_move_id(t->start_x, t->start_y);
    tool_change_done(t->session, t->canvas);
}

// Joins the tag's codes with commas, a NULL code becoming empty: codes A, NULL, B give "A,,B".
std::string remark_codes(const KvRemarktag* tag)
{
    std::string codes;
    KV_DLIST_FOR(code, tag->codes_head) {
        if (!codes.empty())
            codes += ',';
        codes += code->code ? code->code : "";
    }
    return codes;
}

// The knob of the point being dragged.
void draw_active_knob(cairo_t* cr, double device_x, double device_y)
{
    // Three nested squares on the truncated point, 9, 7 and 5 pixels wide, in black, white and
    // black, leaving a one-pixel white ring.
    const int x = static_cast<int>(device_x);
    const int y = static_cast<int>(device_y);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_rectangle(cr, x - 4, y - 4, 9, 9);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, x - 3, y - 3, 7, 7);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_rectangle(cr, x - 2, y - 2, 5, 5);
    cairo_fill(cr);
}

void draw(Tool* tool, cairo_t* cr, double scale, int scroll_x, int scroll_y, double font_size)
{
    HandTool* t = own(tool);
    KvMarkAppearance* appearance = view_canvas_get_edited_mark_appearance(t->canvas);
    if (!appearance)
        return;
    auto dx = [&](double x) { return tool_to_device(x, scale, scroll_x); };
    auto dy = [&](double y) { return tool_to_device(y, scale, scroll_y); };
    if (t->figure) {
        kv_gfx_draw_figure(cr, t->figure, appearance->color, 0, scale, scale, scroll_x, scroll_y, 120, 0, nullptr,
                           0, 0, 1, nullptr);
        if (t->point && t->dragging)
            draw_active_knob(cr, dx(t->point->x + t->figure->offset_x), dy(t->point->y + t->figure->offset_y));
    } else if (t->text_tag) {
        kv_gfx_draw_view_text(cr, dx(t->text_tag->x), dy(t->text_tag->y), t->text_tag->text, 0, 0, 0, 0, 1,
                              font_size, 120, nullptr, nullptr);
    } else if (t->remark_tag) {
        kv_gfx_draw_view_text(cr, dx(t->remark_tag->x), dy(t->remark_tag->y), remark_codes(t->remark_tag).c_str(),
                              0, 0, 0, 0, 1, font_size, 120, nullptr, nullptr);
    } else if (t->symbol_tag) {
        kv_gfx_draw_symbol(cr, dx(t->symbol_tag->x), dy(t->symbol_tag->y), t->symbol_tag->symbol, 0, 1, font_size,
                           nullptr, nullptr);
    } else if (t->id && appearance->mark) {
        kv::GStr id(kv_object_file_get_item_id_string(t->session->object_file, appearance->mark->item_id));
        kv_gfx_draw_view_text(cr, dx(appearance->x), dy(appearance->y), id.get(), 0, 1, 0, 0, 1, font_size, 120,
                              nullptr, nullptr);
    }
}

void drop_focus(Tool* tool)
{
    HandTool* t = own(tool);
    // During a drag, drop_focus (called before an undo or redo step) keeps the item being moved
    // selected.
    if (t->dragging)
        return;
    clear_selection(t);
    view_canvas_tool_needs_redrawing(t->canvas);
}

void end(Tool* tool)
{
    HandTool* t = own(tool);
    // Unlike drop_focus, end clears the selection even mid-drag and also stops the drag.
    clear_selection(t);
    t->dragging = 0;
    view_canvas_tool_needs_redrawing(t->canvas);
}

}  // namespace

Tool* hand_tool_new(EditorSession* session, ViewCanvas* canvas)
{
    HandTool* t = g_new0(HandTool, 1);
    t->tool.clip_to_view = 1;
    t->tool.crosshair = 1;
    t->tool.draw = draw;
    t->tool.drop_focus = drop_focus;
    t->tool.end = end;
    t->tool.mouse_down = mouse_down;
    t->tool.mouse_move = mouse_move;
    t->tool.mouse_up = mouse_up;
    t->session = session;
    t->canvas = canvas;
    return &t->tool;
}

void hand_tool_destroy(Tool* tool)
{
    g_free(tool);
}
