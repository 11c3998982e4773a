#pragma once

// The colour picker: a colour button that opens the colour bar in a
// drop-down panel. The colour chosen there is reported with "picked" (one
// int, 0xRRGGBB); the button shows the colour set with the setter.

#include "editor/editor_session.h"

#include <gtk/gtk.h>

#define TYPE_COLOR_PICKER (color_picker_get_type())
G_DECLARE_FINAL_TYPE(ColorPicker, color_picker, EDITOR, COLOR_PICKER, GtkBin)

GtkWidget* color_picker_new(EditorSession* session, GtkWindow* parent);
// Shown by the button; an open bar keeps the colour it was opened with.
void color_picker_set_active_color(ColorPicker* picker, int color);
