#pragma once

#include <gtk/gtk.h>

// A button that paints an image from the resource archive, unscaled and
// centred in a reserved area at its left, faded while the button is
// insensitive or its window is in the background.

#define KV_TYPE_ICON_BUTTON (kv_icon_button_get_type())
G_DECLARE_FINAL_TYPE(KvIconButton, kv_icon_button, KV, ICON_BUTTON, GtkButton)

// Label or NULL; the PNG member of the resource archive or NULL. A missing
// image leaves the button without image, its error in the error chain.
GtkWidget* kv_icon_button_new(const char* label, const char* image_name);
