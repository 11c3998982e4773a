#pragma once

// The small steps the builders chain: show a widget, add it to a container,
// pack it at the start of a box. Each hands the widget back. Only the
// builders' own sources include this header.

#include <gtk/gtk.h>

namespace kv::gui {

GtkWidget* shown(GtkWidget* widget);
GtkWidget* added(GtkWidget* container, GtkWidget* widget);
// Packed without padding; `expand` non-zero expands and fills.
GtkWidget* packed(GtkWidget* box, GtkWidget* widget, int expand);

}  // namespace kv::gui
