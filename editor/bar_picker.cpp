/*
 * Opens a bar in a drop-down panel when the picker's button is clicked, and emits the bar's choice
 * as the owner's picked signal. The picker holds references to the panel and the bar only while
 * the panel is open. The panel's destroy handler disconnects both and drops them, so a click while
 * either is still set does nothing. bar_picker_init must run before any click, and
 * bar_picker_destroy runs on the owner's destroy.
 */
#include "editor/bar_picker.h"

#include "gui/dropdown_panel.h"

namespace {

void on_bar_picked(GtkWidget*, int value, BarPicker* picker)
{
    // The owner is referenced so it stays alive until the emission returns, whatever destroying
    // the panel or the signal's handlers release.
    GtkWidget* owner = GTK_WIDGET(g_object_ref(picker->owner));
    // Destroying the panel runs on_panel_destroyed, which clears panel and bar before the value is
    // emitted.
    gtk_widget_destroy(picker->panel);
    g_signal_emit(owner, picker->picked_signal, 0, value);
    g_object_unref(owner);
}

void on_panel_destroyed(GtkWidget*, BarPicker* picker)
{
    // Both handlers are disconnected before the references are dropped, so no callback reaches the
    // picker through this bar or panel again.
    g_signal_handler_disconnect(picker->bar, picker->bar_picked_handler);
    g_signal_handler_disconnect(picker->panel, picker->panel_destroy_handler);
    picker->bar_picked_handler = picker->panel_destroy_handler = 0;
    g_clear_object(&picker->bar);
    g_clear_object(&picker->panel);
}

void on_button_clicked(GtkButton*, BarPicker* picker)
{
    if (picker->panel || picker->bar)
        return;
    // The sink takes ownership of the floating panel. Without a session, no window stack is
    // passed.
    picker->panel = GTK_WIDGET(g_object_ref_sink(
        kv_dropdown_panel_new(picker->session ? picker->session->window_stack : nullptr, picker->parent, 0)));
    picker->panel_destroy_handler = g_signal_connect(picker->panel, "destroy", G_CALLBACK(on_panel_destroyed), picker);
    picker->bar = GTK_WIDGET(g_object_ref_sink(picker->make_bar(picker->owner)));
    picker->bar_picked_handler = g_signal_connect(picker->bar, "picked", G_CALLBACK(on_bar_picked), picker);
    gtk_container_add(GTK_CONTAINER(picker->panel), picker->bar);
    gtk_widget_show(picker->bar);
    kv_dropdown_panel_open(KV_DROPDOWN_PANEL(picker->panel));
}

}  // namespace

void bar_picker_init(BarPicker* picker, GtkWidget* owner, guint picked_signal, EditorSession* session,
                     GtkWindow* parent, GtkWidget* button, GtkWidget* (*make_bar)(GtkWidget* owner))
{
    picker->owner = owner;
    picker->picked_signal = picked_signal;
    picker->session = session;
    picker->parent = parent;
    picker->make_bar = make_bar;
    // Sinking gives the picker a reference of its own besides the one the owner container takes
    // below.
    picker->button = GTK_WIDGET(g_object_ref_sink(button));
    picker->clicked_handler = g_signal_connect(button, "clicked", G_CALLBACK(on_button_clicked), picker);
    gtk_widget_show(button);
    gtk_container_add(GTK_CONTAINER(owner), button);
}

void bar_picker_destroy(BarPicker* picker)
{
    if (picker->button) {
        g_signal_handler_disconnect(picker->button, picker->clicked_handler);
        g_clear_object(&picker->button);
    }
    // Destroying an open panel runs on_panel_destroyed, which releases the panel and the bar.
    if (picker->panel)
        gtk_widget_destroy(picker->panel);
}
