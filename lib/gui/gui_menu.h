#pragma once

#include <gtk/gtk.h>

// Popup menus. Every item carries a pointer-sized value (often an index) as
// object data under "kavelstrom_menu_item_data". A sensitivity argument
// follows kv_gui_set_sensitivity: 0 makes the item sensitive, any other
// value insensitive. Handlers are "activate" handlers of GtkMenuItem, or
// "toggled" handlers of GtkCheckMenuItem.

#define KV_GUI_MENU_ITEM_DATA_KEY "kavelstrom_menu_item_data"

GtkWidget* kv_gui_menu_create_item(const char* label, gpointer value, int sensitivity);
GtkWidget* kv_gui_menu_create_item_with_activate_callback(const char* label, gpointer value, int sensitivity,
                                                          GCallback handler, gpointer data);
GtkWidget* kv_gui_menu_append_item(GtkWidget* menu, const char* label, gpointer value, int sensitivity);
GtkWidget* kv_gui_menu_append_item_with_activate_callback(GtkWidget* menu, const char* label, gpointer value,
                                                          int sensitivity, GCallback handler, gpointer data);
// The label is ISO-8859-1 text.
GtkWidget* kv_gui_menu_append_latin1_item(GtkWidget* menu, const char* label, gpointer value, int sensitivity);
GtkWidget* kv_gui_menu_append_latin1_item_with_activate_callback(GtkWidget* menu, const char* label,
                                                                 gpointer value, int sensitivity,
                                                                 GCallback handler, gpointer data);
GtkWidget* kv_gui_menu_append_check_item(GtkWidget* menu, const char* label, gpointer value, int sensitivity,
                                         int is_active);
GtkWidget* kv_gui_menu_append_check_item_with_toggled_callback(GtkWidget* menu, const char* label,
                                                               gpointer value, int sensitivity, int is_active,
                                                               GCallback handler, gpointer data);
GtkWidget* kv_gui_menu_append_separator(GtkWidget* menu);
GtkWidget* kv_gui_menu_create_separator(void);
gpointer kv_gui_menu_get_item_data(GtkWidget* item);

// Pops the menu up and runs it in a nested main loop until it closes, then
// destroys it; the items' handlers run before it is destroyed. With a widget
// the menu drops down under the widget, left-aligned and as wide as it;
// without one it opens at the pointer.
void kv_gui_menu_run_and_destroy(GtkWidget* menu, GtkWidget* widget);
