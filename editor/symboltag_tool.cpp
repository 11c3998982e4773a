#include "editor/symboltag_tool.h"

#include "editor/tag_tools_shared.h"
#include "editor/undo.h"
#include "editor/view_painter.h"
#include "gfx/gfx.h"
#include "model/mark.h"
#include "model/tag.h"

#include <glib.h>

namespace {

struct SymboltagTool {
    Tool tool;
    EditorSession* session;
    DrawingPanel* panel;
    ViewCanvas* canvas;
    ToolHover hover;
};

SymboltagTool* own(Tool* tool)
{
    return reinterpret_cast<SymboltagTool*>(tool);
}

void draw(Tool* tool, cairo_t* cr, double scale, int scroll_x, int scroll_y, double font_size)
{
    SymboltagTool* t = own(tool);
    if (!tool_hover_is_shown(&t->hover))
        return;
    kv_gfx_draw_symbol(cr, tool_to_device(t->hover.x, scale, scroll_x), tool_to_device(t->hover.y, scale, scroll_y),
                       drawing_panel_get_active_symbol(t->panel), 1, 0, font_size, nullptr, nullptr);
}

void mouse_down(Tool* tool, double, double, double view_x, double view_y)
{
    SymboltagTool* t = own(tool);
    KvMarkAppearance* appearance = view_canvas_get_edited_mark_appearance(t->canvas);
    if (!appearance)
        return;
    automatic_mark_id_maybe(t->session, tool_shown_view(t->canvas), appearance, nullptr, view_x, view_y);
    KvSymboltag* tag = kv_symboltag_new(drawing_panel_get_active_symbol(t->panel), view_x, view_y);
    kv_mark_appearance_add_symboltag(appearance, tag);
    did_add_symboltag(tag);
    t->hover.x = -1;
    tool_change_done(t->session, t->canvas);
}

void mouse_move(Tool* tool, double, double, double view_x, double view_y)
{
    tool_hover_move(&own(tool)->hover, own(tool)->canvas, view_x, view_y);
}

void mouse_leave(Tool* tool)
{
    tool_hover_leave(&own(tool)->hover, own(tool)->canvas);
}

}  // namespace

Tool* symboltag_tool_new(EditorSession* session, DrawingPanel* panel, ViewCanvas* canvas)
{
    SymboltagTool* t = g_new0(SymboltagTool, 1);
    t->tool.uses_symbol = 1;
    t->tool.crosshair = 1;
    t->tool.draw = draw;
    t->tool.mouse_down = mouse_down;
    t->tool.mouse_leave = mouse_leave;
    t->tool.mouse_move = mouse_move;
    t->session = session;
    t->panel = panel;
    t->canvas = canvas;
    tool_hover_init(&t->hover);
    return &t->tool;
}

void symboltag_tool_destroy(Tool* tool)
{
    g_free(tool);
}
