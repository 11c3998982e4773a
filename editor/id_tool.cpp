/*
 * Implements the ID tool on the shared hover tool: while the pointer hovers, draw shows the mark's
 * ID string as a ghost at the hover position, and a press places the ID label of the edited mark
 * appearance at the pointer. IdTool embeds HoverTool first, and the Tool inside it is what
 * id_tool_new hands out, so the callbacks cast that pointer back and id_tool_destroy frees the
 * whole block.
 */
#include "editor/id_tool.h"

#include "editor/tag_tools_shared.h"
#include "editor/undo.h"
#include "foundation/guards.h"
#include "gfx/gfx.h"
#include "model/mark.h"
#include "model/object_file.h"

#include <glib.h>

namespace {

struct IdTool {
    HoverTool base;
    EditorSession* session;
};

IdTool* own(Tool* tool)
{
    return reinterpret_cast<IdTool*>(tool);
}

void draw(Tool* tool, cairo_t* cr, double scale, int scroll_x, int scroll_y, double font_size)
{
    IdTool* t = own(tool);
    KvMarkAppearance* appearance = view_canvas_get_edited_mark_appearance(t->base.canvas);
    // The ghost needs a shown hover, an edited appearance and that appearance's mark to look up
    // the ID string.
    if (!tool_hover_is_shown(&t->base.hover) || !appearance || !appearance->mark)
        return;
    kv::GStr id(kv_object_file_get_item_id_string(t->session->object_file, appearance->mark->item_id));
    double x, y;
    hover_tool_ghost_position(&t->base, scale, scroll_x, scroll_y, &x, &y);
    kv_gfx_draw_view_text(cr, x, y, id.get(), 0, 1, 0, 1, 0, font_size, 120, nullptr, nullptr);
}

void mouse_down(Tool* tool, double, double, double view_x, double view_y)
{
    IdTool* t = own(tool);
    KvMarkAppearance* appearance = view_canvas_get_edited_mark_appearance(t->base.canvas);
    t->base.hover.x = -1;
    if (!appearance)
        return;
    const double old_x = appearance->x;
    const double old_y = appearance->y;
    // An ID already placed counts as a move and records its old position; the first placement
    // records an add instead.
    const bool placed = appearance->id_placed;
    appearance->x = view_x;
    appearance->y = view_y;
    appearance->id_placed = 1;
    if (placed)
        did_move_id(old_x, old_y);
    else
        did_add_id();
    // Both paths end in one change report, after the history step has been recorded.
    tool_change_done(t->session, t->base.canvas);
}

}  // namespace

Tool* id_tool_new(EditorSession* session, ViewCanvas* canvas)
{
    IdTool* t = g_new0(IdTool, 1);
    hover_tool_init(&t->base, canvas, draw, mouse_down);
    t->session = session;
    return &t->base.tool;
}

void id_tool_destroy(Tool* tool)
{
    g_free(tool);
}
