#pragma once

// A button that shows a colour in a 24 x 24 square: the colour picker's.

#include <gtk/gtk.h>

#define TYPE_COLOR_BUTTON (color_button_get_type())
G_DECLARE_FINAL_TYPE(ColorButton, color_button, EDITOR, COLOR_BUTTON, GtkButton)

GtkWidget* color_button_new(void);
// 0xRRGGBB; a negative colour shows none.
void color_button_set_active_color(ColorButton* button, int color);
