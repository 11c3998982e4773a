#pragma once

#include <gtk/gtk.h>

// Shared styles: process-wide CSS providers, each made on first use, added
// to every widget that takes the style at application priority (600), and
// released by kv_gui_style_clean_up at shutdown. A style call after the
// clean-up makes its provider again.

void kv_gui_style_hscale(GtkWidget* scale);
// Grey background and white text: the current option of a popup menu.
void kv_gui_style_selected_menu_item(GtkWidget* menu_item);
// Half-transparent image.
void kv_gui_style_transparent_image(GtkWidget* widget);
// Gives a button that has an image the padding of a plain button: with a
// label the CSS class "kavelstrom-image-and-label-button", without one
// "kavelstrom-image-only-button". Buttons without an image are left alone.
void kv_gui_style_normalize_button_padding(GtkWidget* button);
void kv_gui_style_clean_up(void);

enum KvGuiStyleProvider {
    KV_GUI_STYLE_PROVIDER_HSCALE,
    KV_GUI_STYLE_PROVIDER_IMAGE_AND_LABEL_BUTTON_PADDING,
    KV_GUI_STYLE_PROVIDER_IMAGE_ONLY_BUTTON_PADDING,
    KV_GUI_STYLE_PROVIDER_SELECTED_MENU_ITEM,
    KV_GUI_STYLE_PROVIDER_TRANSPARENT_IMAGE,
    KV_GUI_STYLE_PROVIDER_COUNT
};
// The provider as it stands, borrowed, or NULL when it is not made yet.
GtkCssProvider* kv_gui_style_peek_provider(KvGuiStyleProvider which);
