// Editing a close-up: the close-up tool frames it on the canvas; finishing
// keeps a close-up with a size, cancelling restores the old frame.

#include "editor/closeup_editing.h"

#include "editor/closeup_gui.h"
#include "editor/editor_session.h"
#include "editor/main_window_layout.h"
#include "editor/main_window_private.h"
#include "gui/message.h"
#include "model/closeup.h"
#include "model/object_file.h"
#include "model/view.h"

namespace {

bool has_size(const KvCloseup* closeup) { return closeup->width != 0 && closeup->height != 0; }

}  // namespace

void add_closeup(EditorSession* session)
{
    MainWindowLayoutInput state = main_window_layout_input(session);
    // Nothing is added when the layout state does not allow changing the view.
    if (!main_window_can_modify_view(&state))
        return;
    KvCloseup* closeup = kv_closeup_new();
    // The next ID is taken but not yet recorded. stop_editing_closeup raises last_item_id only
    // when the close-up is kept with a size, so a cancelled new one leaves the counter as it was.
    closeup->item_id = session->object_file->last_item_id + 1;
    kv_view_appearance_add_closeup(view_canvas_get_view_appearance(main_window_canvas(session)), closeup);
    start_editing_closeup(session, closeup);
}

void start_editing_closeup(EditorSession* session, KvCloseup* closeup)
{
    MainWindowGui* gui = session->main_window;
    gtk_widget_set_sensitive(gui->finish_closeup_button, has_size(closeup));
    // The saved frame lets stop_editing_closeup restore it on cancel. A new close-up saves a zero
    // size, so cancelling destroys it.
    gui->saved_closeup_x = closeup->x;
    gui->saved_closeup_y = closeup->y;
    gui->saved_closeup_width = closeup->width;
    gui->saved_closeup_height = closeup->height;
    ViewCanvas* canvas = main_window_canvas(session);
    view_canvas_start_editing_closeup(canvas, closeup);
    view_canvas_set_tool(canvas, gui->tools[MAIN_WINDOW_CLOSEUP_TOOL]);
    layout_gui(session);
}

void stop_editing_closeup(EditorSession* session)
{
    MainWindowGui* gui = session->main_window;
    ViewCanvas* canvas = main_window_canvas(session);
    KvCloseup* closeup = view_canvas_get_edited_closeup(canvas);
    // The canvas stops editing and drops the tool before the close-up may be destroyed below.
    view_canvas_stop_editing_closeup(canvas);
    view_canvas_set_tool(canvas, nullptr);
    // There are three outcomes. A close-up with a size is kept and marked modified. One without a
    // size whose saved frame had a size gets that frame back. Any other close-up is destroyed; for
    // example, a new one saved as 0 x 0 and then cancelled.
    if (closeup && has_size(closeup)) {
        session->is_modified = 1;
        // The counter is only ever raised, so keeping an older close-up never lowers it.
        if (closeup->item_id > session->object_file->last_item_id)
            session->object_file->last_item_id = closeup->item_id;
    } else if (closeup && gui->saved_closeup_width != 0 && gui->saved_closeup_height != 0) {
        closeup->x = gui->saved_closeup_x;
        closeup->y = gui->saved_closeup_y;
        closeup->width = gui->saved_closeup_width;
        closeup->height = gui->saved_closeup_height;
    } else {
        kv_closeup_destroy(closeup);
    }
    layout_gui(session);
}

void finish_closeup_clicked(EditorSession* session)
{
    ViewCanvas* canvas = main_window_canvas(session);
    KvCloseup* closeup = view_canvas_get_edited_closeup(canvas);
    // Editing stops only when the finish window returns 1. Otherwise framing goes on.
    if (closeup && closeup_gui_finish(session, view_canvas_get_report_type(canvas), view_canvas_get_report(canvas),
                                      view_canvas_get_view_appearance(canvas), closeup))
        stop_editing_closeup(session);
}

void cancel_closeup_clicked(EditorSession* session)
{
    MainWindowGui* gui = session->main_window;
    KvCloseup* closeup = view_canvas_get_edited_closeup(main_window_canvas(session));
    if (!closeup)
        return;
    // With a saved size, cancelling only drops the changes; without one, it drops the whole new
    // close-up.
    const char* question = gui->saved_closeup_width != 0 && gui->saved_closeup_height != 0
                               ? "Do you really want to cancel the changes made to this close-up?"
                               : "Do you really want to cancel this close-up?";
    if (kv_message_ask_yes_no_question(session->window_stack, 0, 0, question)) {
        // A zero width makes stop_editing_closeup see no size, so it restores the saved frame or
        // destroys a new close-up.
        closeup->width = 0;
        stop_editing_closeup(session);
    }
}
