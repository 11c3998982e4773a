/*
 * Wraps single GTK calls so builders can nest them: each helper performs one step on a widget and
 * returns that same widget for the next call. The button-row helpers build on the hbox and button
 * builders to lay out a confirm row.
 */
#include "gui/gui_build_steps.h"

#include "gui/gui.h"

namespace kv::gui {

GtkWidget* shown(GtkWidget* widget)
{
    gtk_widget_show(widget);
    return widget;
}

GtkWidget* added(GtkWidget* container, GtkWidget* widget)
{
    gtk_container_add(GTK_CONTAINER(container), widget);
    return widget;
}

GtkWidget* packed(GtkWidget* box, GtkWidget* widget, int expand)
{
    gtk_box_pack_start(GTK_BOX(box), widget, expand != 0, expand != 0, 0);
    return widget;
}

GtkWidget* pack_ok_cancel_row(GtkWidget* box, const char* ok_label, GCallback on_ok, GCallback on_cancel,
                              gpointer data)
{
    return pack_two_button_row(box, ok_label, "Cancel", on_ok, on_cancel, data);
}

GtkWidget* pack_two_button_row(GtkWidget* box, const char* ok_label, const char* cancel_label, GCallback on_ok,
                               GCallback on_cancel, gpointer data)
{
    GtkWidget* row = kv_gui_pack_hbox_in_alignment(box, 0, 0.0f, 1.0f, 1.0f, 0.0f, 1);
    GtkWidget* ok = kv_gui_pack_button(row, ok_label, 1);
    // Cancel goes in with expand 1, x_align 1.0 and zero scale, so it keeps its natural size at
    // the right end of the spare width while OK stays at the left.
    GtkWidget* cancel = kv_gui_pack_button_in_alignment(row, 1, 1.0f, 0.5f, 0.0f, 0.0f, cancel_label, 0);
    g_signal_connect(ok, "clicked", on_ok, data);
    g_signal_connect(cancel, "clicked", on_cancel, data);
    return ok;
}

}  // namespace kv::gui
