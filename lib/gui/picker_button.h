#pragma once

#include <gtk/gtk.h>

// The look shared by the pickers: inside the button a horizontal box with
// the current choice's label at the left and a drop-down arrow at the right.

// Adds the box (8-pixel spacing) with the label (left-aligned, vertically
// centred, start margin 3) to the button; returns the label and the box in
// `box`.
GtkWidget* kv_picker_button_add_label(GtkWidget* button, GtkWidget** box);
// Packs "pan-down-symbolic" at button size, right-aligned in the space left.
void kv_picker_button_pack_arrow(GtkWidget* box);
