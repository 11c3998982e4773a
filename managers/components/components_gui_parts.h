#pragma once

// What the windows of the components window share: the item list and the
// folder of shipped items.

#include <gtk/gtk.h>

// List store columns: the UI text (NULL for an incompatible file), then the
// file name or path.
enum { KV_COMPONENTS_COLUMN_TEXT = 0, KV_COMPONENTS_COLUMN_FILE = 1 };

// A new store of the two columns, sorted ascending on the text.
GtkListStore* kv_components_create_item_store(void);
// Packs a scrolled list of the store (300 x 250, sunken, no horizontal
// scroll bar, headers hidden) with the one column "Item": the text, or the
// file in red when there is none. Returns the tree view.
GtkWidget* kv_components_pack_item_list(GtkWidget* box, GtkListStore* store);
// Gives the list a cursor on its first row and no selection, so that
// focusing it selects nothing.
void kv_components_clear_list_selection(GtkWidget* list);
// The sub-folder of the shipped items as a new path, or NULL when the
// install folder is unknown.
char* kv_components_create_shipped_folder_path(const char* sub_folder);
