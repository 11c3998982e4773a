#pragma once

// Small builders of the Editor's windows: a horizontal scale and the
// icon-only menu button.

#include <gtk/gtk.h>

// A horizontal scale over [minimum, maximum] with step and page increments,
// set to `value`; the value is drawn left of the trough when `show_value` is
// set. `width` is its width request. Shown.
GtkWidget* gui_create_hscale(double minimum, double maximum, double step, double value, double page, int show_value,
                             int width);
// The same scale attached to a GtkTable cell with default options.
GtkWidget* gui_attach_hscale(GtkWidget* table, guint left, guint right, guint top, guint bottom, double minimum,
                             double maximum, double step, double value, double page, int show_value, int width);
// Packs a 3 x 3 space, then a relief-less "menu.png" button centred and not
// stretched, with the tooltip. Returns the button.
GtkWidget* gui_pack_menu_button(GtkWidget* box, const char* tooltip);
