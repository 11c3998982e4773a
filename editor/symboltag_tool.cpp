/*
 * Places the panel's active symbol as a symbol tag on the edited mark appearance where the canvas
 * is clicked. It is built on HoverTool, whose hover position places the symbol's ghost under the
 * pointer between clicks.
 */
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
    HoverTool base;
    EditorSession* session;
    DrawingPanel* panel;
};

SymboltagTool* own(Tool* tool)
{
    return reinterpret_cast<SymboltagTool*>(tool);
}

void draw(Tool* tool, cairo_t* cr, double scale, int scroll_x, int scroll_y, double font_size)
{
    SymboltagTool* t = own(tool);
    // The ghost is hidden while the pointer is off the canvas and after a click until it moves
    // again.
    if (!tool_hover_is_shown(&t->base.hover))
        return;
    double x, y;
    hover_tool_ghost_position(&t->base, scale, scroll_x, scroll_y, &x, &y);
    kv_gfx_draw_symbol(cr, x, y, drawing_panel_get_active_symbol(t->panel), 1, 0, font_size, nullptr, nullptr);
}

void mouse_down(Tool* tool, double, double, double view_x, double view_y)
{
    SymboltagTool* t = own(tool);
    KvMarkAppearance* appearance = view_canvas_get_edited_mark_appearance(t->base.canvas);
    // Without an edited mark appearance the click does nothing.
    if (!appearance)
        return;
    // The automatic ID step runs before the tag is added, at the click's view position.
    automatic_mark_id_maybe(t->session, tool_shown_view(t->base.canvas), appearance, nullptr, view_x, view_y);
    KvSymboltag* tag = kv_symboltag_new(drawing_panel_get_active_symbol(t->panel), view_x, view_y);
    kv_mark_appearance_add_symboltag(appearance, tag);
    did_add_symboltag(tag);
    // Hides the ghost at the spot just filled until the pointer moves again.
    t->base.hover.x = -1;
    tool_change_done(t->session, t->base.canvas);
}

}  // namespace

Tool* symboltag_tool_new(EditorSession* session, DrawingPanel* panel, ViewCanvas* canvas)
{
    SymboltagTool* t = g_new0(SymboltagTool, 1);
    // The symbol is read from the panel at each draw and click, so it follows the panel's choice.
    t->base.tool.uses_symbol = 1;
    hover_tool_init(&t->base, canvas, draw, mouse_down);
    t->session = session;
    t->panel = panel;
    return &t->base.tool;
}

void symboltag_tool_destroy(Tool* tool)
{
    g_free(tool);
}
