#pragma once

#include <gtk/gtk.h>

// Builder functions for the shared widgets, made and placed like the
// builder family of gui.h: created widgets are shown at once, packed ones
// expand only where a comment says so.

// Spacifying entry: compact flag, initial ISO-8859-1 text or NULL; Enter
// activates the window's default when `activates_default` is set.
GtkWidget* kv_gui_create_spacifying_entry(int compact, const char* text, int activates_default);
GtkWidget* kv_gui_pack_spacifying_entry(GtkWidget* box, int expand, int compact, const char* text,
                                        int activates_default);

// Spacifying text view, wrapping at words and characters.
GtkWidget* kv_gui_create_spacifying_text_view(void);
GtkWidget* kv_gui_add_spacifying_text_view(GtkWidget* container);
