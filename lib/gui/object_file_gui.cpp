/*
 * Runs the window that asks for an object ID and creates an object file from it. The window's
 * state lives in a NewObjectFileGui on this function's stack. The OK and Cancel handlers receive
 * its address, and `result` is read from it after kv_window_stack_run_window returns; it stays
 * NULL unless OK created a file.
 */
#include "gui/object_file_gui.h"

#include "foundation/guards.h"
#include "gui/gui.h"
#include "gui/gui_build_steps.h"
#include "gui/gui_shared_widgets.h"
#include "gui/message.h"
#include "gui/spacifying_entry.h"
#include "model/object_file.h"

namespace {

struct NewObjectFileGui {
    KvWindowStack* stack;
    const KvSettings* settings;
    GtkWidget* window;
    GtkWidget* entry;
    KvObjectFile* result;
};

void on_ok_clicked(GtkButton*, gpointer data)
{
    auto* gui = static_cast<NewObjectFileGui*>(data);
    kv::GStr id(kv_spacifying_entry_get_text(KV_SPACIFYING_ENTRY(gui->entry)));
    // A NULL text leaves the window open and shows no message.
    if (!id)
        return;
    // An empty ID keeps the window open and shows an error instead of creating a file.
    if (!*id) {
        kv_message_show_error(gui->stack, "You forgot to enter an ID.");
        return;
    }
    // `result` is stored before the window is destroyed. Cancel destroys the window the same way
    // but leaves `result` NULL.
    gui->result = kv_util_create_object_file(id.get(), gui->settings);
    gtk_widget_destroy(gui->window);
}

void on_cancel_clicked(GtkButton*, gpointer data)
{
    gtk_widget_destroy(static_cast<NewObjectFileGui*>(data)->window);
}

}  // namespace

KvObjectFile* kv_object_file_gui_create_object_file(KvWindowStack* stack, const KvSettings* settings)
{
    NewObjectFileGui gui = {};
    gui.stack = stack;
    gui.settings = settings;
    gui.window = kv_gui_create_window("Create a new object file");
    gtk_window_set_position(GTK_WINDOW(gui.window), GTK_WIN_POS_CENTER_ON_PARENT);
    GtkWidget* vbox = kv_gui_add_vbox(gui.window, 1);
    kv_gui_pack_label(vbox,
                      "Please enter the object ID. This is the unique identifier for this\n"
                      "object, and should ideally be written exactly like the ID used in\n"
                      "any existing database.",
                      0.0f, 0.0f);
    kv_gui_pack_label(vbox,
                      "If the object does not have an ID from before, then you can\n"
                      "make something up. It can be changed later if needed.",
                      0.0f, 0.0f);
    kv_gui_pack_separator(vbox, GTK_ORIENTATION_HORIZONTAL);
    kv_gui_pack_label_for_input_field(vbox, "Object ID", 1, 0.0f, 0.5f);
    gui.entry = kv_gui_pack_spacifying_entry(vbox, 0, 1, nullptr, 1);

    kv::gui::pack_ok_cancel_row(vbox, "OK", G_CALLBACK(on_ok_clicked), G_CALLBACK(on_cancel_clicked),
                                &gui);

    kv_window_stack_run_window(stack, GTK_WINDOW(gui.window), 0, gui.entry, nullptr, nullptr);
    return gui.result;
}
