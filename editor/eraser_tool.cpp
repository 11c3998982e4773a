/*
 * Implements the eraser as a Tool whose only callback is mouse_down: it picks the item of the
 * edited mark under the click, moves that item into the mark edit history and reports the change.
 * EraserTool embeds Tool as its first member, so the Tool pointer that eraser_tool_new hands out
 * is cast back in the callback and freed whole by eraser_tool_destroy.
 */
#include "editor/eraser_tool.h"

#include "editor/tag_tools_shared.h"
#include "editor/undo.h"
#include "foundation/langstr.h"
#include "gui/message.h"
#include "model/mark.h"

#include <glib.h>

namespace {

struct EraserTool {
    Tool tool;
    EditorSession* session;
    ViewCanvas* canvas;
};

// True when any node of the language-string list has non-empty text; a NULL list counts as no
// text.
bool has_text(const KvLangstr* langstr)
{
    for (const KvLangstr* node = langstr; node; node = node->next) {
        if (node->text && node->text[0])
            return true;
    }
    return false;
}

void mouse_down(Tool* tool, double x, double y, double view_x, double view_y)
{
    EraserTool* t = reinterpret_cast<EraserTool*>(tool);
    KvMarkAppearance* appearance = view_canvas_get_edited_mark_appearance(t->canvas);
    if (!appearance)
        return;
    KvFigure* figure;
    KvTexttag* text_tag;
    KvRemarktag* remark_tag;
    KvSymboltag* symbol_tag;
    int id;
    // No edited appearance or nothing under the pointer means no change and no redraw.
    if (!view_canvas_pick_in_edited_mark(t->canvas, x, y, view_x, view_y, &figure, &text_tag, &remark_tag,
                                         &symbol_tag, &id))
        return;
    if (figure) {
        move_figure_to_history(figure);
    } else if (text_tag) {
        move_texttag_to_history(text_tag);
    } else if (remark_tag) {
        move_remarktag_to_history(remark_tag);
    } else if (symbol_tag) {
        move_symboltag_to_history(symbol_tag);
    } else if (id) {
        if (has_text(appearance->description) &&
            !kv_message_ask_yes_no_question(t->session->window_stack, 0, 0,
                                            "Erasing the ID also erases the mark comment. Are you sure?"))
            return;
        move_id_to_history();
    } else {
        return;
    }
    // Reached only after one of the moves into history, so each erase is reported once.
    tool_change_done(t->session, t->canvas);
}

}  // namespace

Tool* eraser_tool_new(EditorSession* session, ViewCanvas* canvas)
{
    EraserTool* t = g_new0(EraserTool, 1);
    t->tool.crosshair = 1;
    t->tool.mouse_down = mouse_down;
    t->session = session;
    t->canvas = canvas;
    return &t->tool;
}

void eraser_tool_destroy(Tool* tool)
{
    g_free(tool);
}
