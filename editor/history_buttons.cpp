// Undo and Redo of the drawing panel over a tool's own steps and the mark
// edit history.

#include "editor/history_buttons.h"

#include "editor/drawing_panel.h"
#include "editor/main_window_private.h"
#include "editor/tool.h"
#include "editor/undo.h"
#include "model/mark.h"

namespace {

// True when the tool exists, has the given optional query callback and that callback answers yes;
// the member pointer lets one helper serve both can_undo and can_redo.
bool tool_can(Tool* tool, int (*Tool::*query)(Tool*))
{
    return tool && tool->*query && (tool->*query)(tool);
}

void drop_tool_focus(Tool* tool)
{
    if (tool && tool->drop_focus)
        tool->drop_focus(tool);
}

// After a history step the panel shows the appearance's colour again.
void history_step_taken(EditorSession* session)
{
    ViewCanvas* canvas = main_window_canvas(session);
    KvMarkAppearance* appearance = view_canvas_get_edited_mark_appearance(canvas);
    // The colour is reset only while a mark appearance is edited; the canvas hears of the change
    // either way.
    if (appearance)
        drawing_panel_set_active_color(main_window_panel(session), static_cast<int>(appearance->color));
    view_canvas_notify_view_contents_changed(canvas);
    update_history_buttons(session);
}

}  // namespace

void update_history_buttons(EditorSession* session)
{
    // Without the main window there are no buttons to update.
    if (!session->main_window)
        return;
    const DrawingPanelChildren* c = drawing_panel_get_children(main_window_panel(session));
    // A tool's own steps count only while a mark is being edited; otherwise the mark history alone
    // decides.
    bool editing = view_canvas_is_editing_mark(main_window_canvas(session));
    Tool* tool = editing ? main_window_active_tool(session) : nullptr;
    gtk_widget_set_sensitive(c->undo_button, can_undo() || tool_can(tool, &Tool::can_undo));
    gtk_widget_set_sensitive(c->redo_button, can_redo() || tool_can(tool, &Tool::can_redo));
}

void undo_mark_step(EditorSession* session)
{
    Tool* tool = main_window_active_tool(session);
    // Undo takes the tool's own step first; the tool keeps its focus and only the buttons change.
    if (tool_can(tool, &Tool::can_undo) && tool->undo) {
        tool->undo(tool);
        update_history_buttons(session);
        return;
    }
    if (!can_undo())
        return;
    // The tool drops its focus before the history changes the mark under it.
    drop_tool_focus(tool);
    undo();
    history_step_taken(session);
}

void redo_mark_step(EditorSession* session)
{
    Tool* tool = main_window_active_tool(session);
    // Redo goes the other way: the mark history first, and the tool's own step only when the
    // history has nothing to redo.
    if (can_redo()) {
        drop_tool_focus(tool);
        redo();
        history_step_taken(session);
    } else if (tool_can(tool, &Tool::can_redo) && tool->redo) {
        tool->redo(tool);
        update_history_buttons(session);
    }
}
