/*
 * Tool that places a text tag or a remark tag on the mark appearance being edited, at the point
 * clicked in the view. It is built on the hover tool: the hover state supplies the ghost position
 * for draw, which paints the panel's selected text under the pointer, and mouse_down creates the
 * tag. Each placement may first place the mark's ID automatically, then records the tag in the
 * undo history and reports the change.
 */
#include "editor/text_tool.h"

#include "editor/tag_tools_shared.h"
#include "editor/undo.h"
#include "editor/view_painter.h"
#include "gfx/gfx.h"
#include "model/mark.h"
#include "model/tag.h"

#include <glib.h>

namespace {

struct TextTool {
    HoverTool base;
    EditorSession* session;
    DrawingPanel* panel;
    int remark_mode;
};

// Recovers the TextTool from the Tool pointer handed out by text_tool_new; this relies on that
// pointer being the struct's own address.
TextTool* own(Tool* tool)
{
    return reinterpret_cast<TextTool*>(tool);
}

void draw(Tool* tool, cairo_t* cr, double scale, int scroll_x, int scroll_y, double font_size)
{
    TextTool* t = own(tool);
    const char* text = drawing_panel_get_selected_text(t->panel);
    if (!tool_hover_is_shown(&t->base.hover) || !text)
        return;
    double x, y;
    hover_tool_ghost_position(&t->base, scale, scroll_x, scroll_y, &x, &y);
    kv_gfx_draw_view_text(cr, x, y, text, 0, 0, 0, 1, 0, font_size, 120, nullptr, nullptr);
}

// A remark list is empty when its head sentinel links straight to its tail sentinel. NULL also
// counts as empty.
bool has_remarks(const KvRemarkList* remarks)
{
    return remarks && remarks->head->next != remarks->tail;
}

void mouse_down(Tool* tool, double, double, double view_x, double view_y)
{
    TextTool* t = own(tool);
    KvMarkAppearance* appearance = view_canvas_get_edited_mark_appearance(t->base.canvas);
    t->base.hover.x = -1;
    // Without an edited mark appearance there is nothing to add a tag to, so the press does
    // nothing more.
    if (!appearance)
        return;
    KvView* view = tool_shown_view(t->base.canvas);
    if (t->remark_mode) {
        KvRemarkList* remarks = drawing_panel_get_selected_remarks(t->panel);
        KvRemarkList* list = t->session->edited_mark_remarks;
        // Checked first, so that no ID is placed for a tag that cannot be.
        if (!has_remarks(remarks) || !list || !kv_remark_list_remarks_are_mergeable(list, remarks))
            return;
        automatic_mark_id_maybe(t->session, view, appearance, nullptr, view_x, view_y);
        if (KvRemarktag* tag =
                kv_remark_list_add_remarktag(list, appearance, remarks, view_x, view_y))
            did_add_remarktag(tag);
    } else {
        const char* text = drawing_panel_get_selected_text(t->panel);
        if (!text)
            return;
        automatic_mark_id_maybe(t->session, view, appearance, nullptr, view_x, view_y);
        KvTexttag* tag = kv_texttag_new();
        // The tag gets its own copy of the text, because the panel keeps the original.
        tag->text = g_strdup(text);
        tag->x = view_x;
        tag->y = view_y;
        kv_mark_appearance_add_texttag(appearance, tag);
        did_add_texttag(tag);
    }
    tool_change_done(t->session, t->base.canvas);
}

}  // namespace

Tool* text_tool_new(EditorSession* session, DrawingPanel* panel, ViewCanvas* canvas, int remark_mode)
{
    TextTool* t = g_new0(TextTool, 1);
    hover_tool_init(&t->base, canvas, draw, mouse_down);
    t->session = session;
    t->panel = panel;
    t->remark_mode = remark_mode;
    return &t->base.tool;
}

void text_tool_destroy(Tool* tool)
{
    g_free(tool);
}
