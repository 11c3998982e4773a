/*
 * Shows a modal choice between two text size methods for the session's object file, preselecting
 * the one stored in font_size_by_height. The two radio buttons share one group, so only the
 * old-method button is kept: its state alone decides the stored flag. OK writes the flag and sets
 * the result to 1. Cancel, or closing the window, leaves the object file untouched and the result
 * 0.
 */
#include "editor/text_size_gui.h"

#include "editor/config_gui_parts.h"
#include "editor/editor_session.h"
#include "gui/gui.h"
#include "gui/window_stack.h"
#include "model/object_file.h"

namespace {

struct TextSizeGui {
    EditorSession* session;
    GtkWidget* window;
    GtkWidget* old_method;
    int result;
};

void on_ok_clicked(GtkButton*, gpointer data)
{
    auto* gui = static_cast<TextSizeGui*>(data);
    // The new method follows the longer side, the old one the height.
    gui->session->object_file->font_size_by_height =
        gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(gui->old_method)) ? 1 : 0;
    gui->result = 1;
    gtk_widget_destroy(gui->window);
}

void on_cancel_clicked(GtkButton*, gpointer data)
{
    gtk_widget_destroy(static_cast<TextSizeGui*>(data)->window);
}

}  // namespace

int run_view_text_size_dialog(EditorSession* session)
{
    // Zero-initialised so the result stays 0 unless OK ran.
    TextSizeGui gui = {};
    gui.session = session;
    // Normalised to 0 or 1 so it can serve directly as the initial active state of each radio
    // button.
    const int by_height = session->object_file->font_size_by_height != 0;
    gui.window = kv_gui_create_window("View text size method");
    GtkWidget* vbox = kv_gui_add_vbox(gui.window, 1);
    GtkWidget* frame = kv_gui_pack_vbox_in_frame(vbox, 0, nullptr, 1);
    kv_gui_pack_label(frame,
                      "Select how the software calculates the size of all text elements\n"
                      "in the views for this object file.",
                      0.0f, 0.5f);
    kv_gui_pack_label(frame, "The new method is the recommended choice:", 0.0f, 0.5f);
    GtkWidget* new_method = kv_gui_pack_radio_button(frame, nullptr, "New method", !by_height);
    kv_gui_pack_label(frame,
                      "The old method exists for compatibility with reports made\n"
                      "with old versions of Kavelstrom:",
                      0.0f, 0.5f);
    gui.old_method = kv_gui_pack_radio_button_from_widget(frame, new_method, "Old method", by_height);
    GtkWidget* ok = pack_ok_spacer_cancel_row(vbox, G_CALLBACK(on_ok_clicked), G_CALLBACK(on_cancel_clicked), &gui);
    gtk_widget_show_all(vbox);
    kv_window_stack_run_window(session->window_stack, GTK_WINDOW(gui.window), 0, ok, nullptr, nullptr);
    return gui.result;
}
