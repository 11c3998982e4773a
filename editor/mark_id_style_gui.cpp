/*
 * Runs a modal choice of mark ID style with one radio button per label, all in one group. The
 * button's index is the style number stored in the object file's `mark_id_style`. The current
 * style's button starts active. OK writes the index of the active button and sets `result` to 1.
 * Cancel only destroys the window, so the stored style is left as it was.
 */
#include "editor/mark_id_style_gui.h"

#include "editor/config_gui_parts.h"
#include "editor/editor_session.h"
#include "gui/gui.h"
#include "gui/window_stack.h"
#include "model/object_file.h"

namespace {

// The order here is the numbering of the styles: index 0 is the first label.
constexpr const char* style_labels[] = {
    "A, B, C... AA, AB...",
    "M1, M2, M3... M10, M11...",
    "#1, #2, #3... #10, #11...",
};
constexpr int style_count = G_N_ELEMENTS(style_labels);

struct MarkIdStyleGui {
    EditorSession* session;
    GtkWidget* window;
    GtkWidget* buttons[style_count];
    int result;
};

void on_ok_clicked(GtkButton*, gpointer data)
{
    auto* gui = static_cast<MarkIdStyleGui*>(data);
    // The buttons share one radio group, so at most one is active; the style stays unchanged if
    // none is.
    for (int style = 0; style < style_count; ++style) {
        if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(gui->buttons[style])))
            gui->session->object_file->mark_id_style = style;
    }
    gui->result = 1;
    gtk_widget_destroy(gui->window);
}

void on_cancel_clicked(GtkButton*, gpointer data)
{
    gtk_widget_destroy(static_cast<MarkIdStyleGui*>(data)->window);
}

}  // namespace

int run_mark_id_style_dialog(EditorSession* session)
{
    MarkIdStyleGui gui = {};
    gui.session = session;
    gui.window = kv_gui_create_window("Mark ID style");
    GtkWidget* vbox = kv_gui_add_vbox(gui.window, 1);
    GtkWidget* frame = kv_gui_pack_vbox_in_frame(vbox, 0, "Mark ID style", 0);
    const int current = session->object_file->mark_id_style;
    // Every button after the first joins the group of the first one.
    for (int style = 0; style < style_count; ++style)
        gui.buttons[style] = kv_gui_pack_radio_button_from_widget(frame, style ? gui.buttons[0] : nullptr,
                                                                  style_labels[style], style == current);
    GtkWidget* ok = pack_ok_spacer_cancel_row(vbox, G_CALLBACK(on_ok_clicked), G_CALLBACK(on_cancel_clicked), &gui);
    gtk_widget_show_all(vbox);
    kv_window_stack_run_window(session->window_stack, GTK_WINDOW(gui.window), 0, ok, nullptr, nullptr);
    return gui.result;
}
