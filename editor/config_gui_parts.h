#pragma once

// Parts that the object-file configuration windows share: a list without
// column headers in a scrolled window, its selection, and the OK and Cancel
// row with a spacer between them.

#include <gtk/gtk.h>

// Packs a scrolled list of the size that shows the store's column 0 (text)
// under the column title; the list expands with the box. Returns the tree
// view.
GtkWidget* pack_config_list(GtkWidget* box, GtkListStore* store, int width, int height, const char* column);
// The selected row of a single-selection list; false when none is.
bool get_selected_row(GtkWidget* tree_view, GtkTreeIter* iter);
// The row's text in column 0, new.
char* get_row_text(GtkTreeModel* model, GtkTreeIter* iter);
// Selects the row and shows it.
void select_row(GtkWidget* tree_view, GtkTreeIter* iter);
// "OK", a spacer of 20 blanks, "Cancel"; returns the OK button.
GtkWidget* pack_ok_spacer_cancel_row(GtkWidget* box, GCallback on_ok, GCallback on_cancel, gpointer data);
