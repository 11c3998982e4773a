#pragma once

#include <gtk/gtk.h>

// The buttons beside a list: "Move up" and "Move down" move the selected row
// of the list store, and an optional remove button removes it. A button is
// sensitive only where it can act on the selection.

#define KV_TYPE_LIST_CONTROL_PANEL (kv_list_control_panel_get_type())
G_DECLARE_FINAL_TYPE(KvListControlPanel, kv_list_control_panel, KV, LIST_CONTROL_PANEL, GtkBox)

// Asked before the selected row (`iter`) is removed; non-zero lets it go.
typedef int (*KvListControlPanelRemoveConfirmFunc)(KvListControlPanel* panel, GtkTreeIter* iter, gpointer data);

// The tree view shows the list store.
GtkWidget* kv_list_control_panel_new(GtkListStore* list_store, GtkTreeView* tree_view);
// Adds the remove button with the label; once, later calls do nothing. The
// confirmation may be NULL.
void kv_list_control_panel_pack_remove_button(KvListControlPanel* panel, const char* label,
                                              KvListControlPanelRemoveConfirmFunc confirm, gpointer data);
