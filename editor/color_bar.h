#pragma once

// The colour bar: the 18 mark colours in two rows; a press on a swatch
// reports its 0xRRGGBB value with "picked" (one int). The swatch equal to
// the active colour is marked; a click does not mark it by itself.

#include <gtk/gtk.h>

#define TYPE_COLOR_BAR (color_bar_get_type())
G_DECLARE_FINAL_TYPE(ColorBar, color_bar, EDITOR, COLOR_BAR, GtkWidget)

GtkWidget* color_bar_new(void);
void color_bar_set_active_color(ColorBar* bar, int color);
