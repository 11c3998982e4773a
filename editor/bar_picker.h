#pragma once

// What the colour and pattern pickers share: a button that opens a bar in a
// drop-down panel at the pointer, and the bar's choice passed on as the
// picker's own "picked" once the panel is closed.

#include "editor/editor_session.h"

#include <gtk/gtk.h>

struct BarPicker {
    GtkWidget* owner;     // the picker widget
    guint picked_signal;  // the owner's "picked"
    EditorSession* session;
    GtkWindow* parent;
    GtkWidget* (*make_bar)(GtkWidget* owner);  // a new bar marked with the owner's value
    GtkWidget* button;    // own reference
    GtkWidget* panel;     // own reference, only while open
    GtkWidget* bar;       // own reference, only while open
    gulong clicked_handler;
    gulong panel_destroy_handler;
    gulong bar_picked_handler;
};

// Adds the button as the owner's child and connects to its "clicked".
void bar_picker_init(BarPicker* picker, GtkWidget* owner, guint picked_signal, EditorSession* session,
                     GtkWindow* parent, GtkWidget* button, GtkWidget* (*make_bar)(GtkWidget* owner));
// For the owner's destroy: drops the button and destroys an open panel.
void bar_picker_destroy(BarPicker* picker);
