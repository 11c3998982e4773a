#pragma once

// The small steps the builders chain: show a widget, add it to a container,
// pack it at the start of a box. Each hands the widget back. Also the OK and
// Cancel row that closes the suite's small windows.

#include <gtk/gtk.h>

namespace kv::gui {

GtkWidget* shown(GtkWidget* widget);
GtkWidget* added(GtkWidget* container, GtkWidget* widget);
// Packed without padding; `expand` non-zero expands and fills.
GtkWidget* packed(GtkWidget* box, GtkWidget* widget, int expand);

// Packs a row under the window's content: the OK button (labelled `ok_label`)
// at the left, Cancel at the far right, each connected to its handler with
// `data`. Returns the OK button.
GtkWidget* pack_ok_cancel_row(GtkWidget* box, const char* ok_label, GCallback on_ok, GCallback on_cancel,
                              gpointer data);
// The same row with its own right-hand label (an editing window's "Close").
GtkWidget* pack_two_button_row(GtkWidget* box, const char* ok_label, const char* cancel_label, GCallback on_ok,
                               GCallback on_cancel, gpointer data);

}  // namespace kv::gui
