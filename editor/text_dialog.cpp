/*
 * Asks for one line of text in a modal window on the session's window stack and returns it. The OK
 * handler rejects an empty entry with an error and keeps the window open; otherwise it hands the
 * entry's string over as the result and destroys the window, which ends the run. Cancel destroys
 * the window and leaves the result NULL.
 */
#include "editor/text_dialog.h"

#include "foundation/guards.h"
#include "gui/gui.h"
#include "gui/gui_build_steps.h"
#include "gui/gui_shared_widgets.h"
#include "gui/message.h"
#include "gui/spacifying_entry.h"

namespace {

struct TextDialog {
    KvWindowStack* stack;
    GtkWidget* window;
    GtkWidget* entry;
    char* result;
};

void on_ok_clicked(GtkButton*, gpointer data)
{
    auto* gui = static_cast<TextDialog*>(data);
    kv::GStr text(kv_spacifying_entry_get_text(KV_SPACIFYING_ENTRY(gui->entry)));
    if (!text)
        return;
    if (!text.get()[0]) {
        kv_message_show_error(gui->stack, "You forgot to enter the text.");
        return;
    }
    // Released so the string outlives this handler and reaches the caller of run_text_dialog as
    // its result.
    gui->result = text.release();
    gtk_widget_destroy(gui->window);
}

void on_cancel_clicked(GtkButton*, gpointer data)
{
    gtk_widget_destroy(static_cast<TextDialog*>(data)->window);
}

}  // namespace

char* run_text_dialog(EditorSession* session)
{
    // Zero-initialised so the result stays NULL unless OK accepted a non-empty text.
    TextDialog gui = {};
    gui.stack = session->window_stack;
    gui.window = kv_gui_create_window("Place text");
    GtkWidget* vbox = kv_gui_add_vbox(gui.window, 1);
    kv_gui_pack_label_for_input_field(vbox, "Text that you wish to place in the view", 0, 0.0f, 0.5f);
    gui.entry = kv_gui_pack_spacifying_entry(vbox, 0, 1, nullptr, 1);
    kv::gui::pack_ok_cancel_row(vbox, "OK", G_CALLBACK(on_ok_clicked), G_CALLBACK(on_cancel_clicked), &gui);
    kv_window_stack_run_window(gui.stack, GTK_WINDOW(gui.window), 0, gui.entry, nullptr, nullptr);
    return gui.result;
}
