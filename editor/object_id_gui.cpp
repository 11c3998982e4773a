/*
 * Runs one modal window for entering either the object ID or an inventory ID; the mode picks the
 * title, an explanatory label and the field label. OK reads the spacifying entry and checks it
 * with entered_id_error. On an error it shows the message and keeps the window open; otherwise it
 * stores the text in the IdGui and destroys the window. Cancel only destroys the window.
 * run_id_window returns the stored text, which stays NULL unless an ID was accepted.
 */
#include "editor/object_id_gui.h"

#include "editor/editor_session.h"
#include "editor/main_window_gui.h"
#include "editor/object_file_config_rules.h"
#include "gui/gui.h"
#include "gui/gui_build_steps.h"
#include "gui/gui_shared_widgets.h"
#include "gui/message.h"
#include "gui/spacifying_entry.h"
#include "gui/window_stack.h"
#include "model/object_file.h"

namespace {

// Lives on run_id_window's stack. The button handlers get its address, which stays valid while the
// window stack runs the window.
struct IdGui {
    KvWindowStack* stack;
    GtkWidget* window;
    GtkWidget* entry;
    char* result;  // Latin-1, owned by the caller once returned
};

void on_ok_clicked(GtkButton*, gpointer data)
{
    auto* gui = static_cast<IdGui*>(data);
    char* id = kv_spacifying_entry_get_text(KV_SPACIFYING_ENTRY(gui->entry));
    // When no text can be read, the window stays open and no message is shown.
    if (!id)
        return;
    if (const char* error = entered_id_error(id)) {
        // Rejected text is freed here because it is not handed on.
        g_free(id);
        kv_message_show_error(gui->stack, error);
        return;
    }
    // Ownership of the text passes to gui.result, and destroying the window ends the run.
    gui->result = id;
    gtk_widget_destroy(gui->window);
}

void on_cancel_clicked(GtkButton*, gpointer data)
{
    gtk_widget_destroy(static_cast<IdGui*>(data)->window);
}

// The ID entered (Latin-1, new) or NULL when cancelled.
char* run_id_window(KvWindowStack* stack, int object_id_mode, const char* current_id)
{
    IdGui gui = {};
    gui.stack = stack;
    gui.window = kv_gui_create_window(object_id_mode ? "Enter object ID" : "Enter inventory ID");
    GtkWidget* vbox = kv_gui_add_vbox(gui.window, 1);
    if (object_id_mode) {
        kv_gui_pack_label(vbox,
                          "Please enter the object ID. This is the unique identifier for this\n"
                          "object, and should ideally be written exactly like the ID used in\n"
                          "any existing database.",
                          0.0f, 0.5f);
        kv_gui_pack_separator(vbox, GTK_ORIENTATION_HORIZONTAL);
    }
    kv_gui_pack_label_for_input_field(vbox, object_id_mode ? "Object ID" : "Inventory ID", 1, 0.0f, 0.5f);
    gui.entry = kv_gui_pack_spacifying_entry(vbox, 0, 1, current_id, 1);
    kv::gui::pack_ok_cancel_row(vbox, "OK", G_CALLBACK(on_ok_clicked), G_CALLBACK(on_cancel_clicked), &gui);
    gtk_widget_show_all(vbox);
    // Blocks until the window is destroyed, with the entry focused.
    kv_window_stack_run_window(stack, GTK_WINDOW(gui.window), 0, gui.entry, nullptr, nullptr);
    return gui.result;
}

}  // namespace

void object_file_gui_edit_object_id(EditorSession* session)
{
    char* id = run_id_window(session->window_stack, 1, session->object_file->id);
    if (id)
        change_object_id(session, id);
    // The ID is freed after change_object_id returns. NULL from a cancelled window goes through
    // here too.
    g_free(id);
}

char* object_file_gui_edit_inventory_id(EditorSession* session, const char* current_id)
{
    return run_id_window(session->window_stack, 0, current_id);
}
