#pragma once

// Parts that the object-file configuration windows share: a list without
// column headers in a scrolled window, its selection, the framed list with
// its column of buttons, and the OK and Cancel row with a spacer between
// them.

#include <gtk/gtk.h>

#include <initializer_list>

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
// Calls the handler with `data` whenever the list's selection changes, and
// once now.
void follow_selection(GtkWidget* tree_view, void (*handler)(GtkTreeSelection*, gpointer), gpointer data);

// A button packed at the start of the box, "clicked" connected to the
// handler with `data`.
GtkWidget* pack_clicked_button(GtkWidget* box, const char* label, GCallback handler, gpointer data);

struct ConfigListButton {
    const char* label;
    GCallback handler;
};

// The list of an editing window and the two buttons that work on its
// selected row.
struct ConfigListFrame {
    GtkWidget* list;
    GtkWidget* row_buttons[2];
};

// Packs a framed list of 300 x 200 that expands with the box and, at its
// right, a column with the row buttons at the top and the `foot` buttons
// (those that add rows) at the bottom in a box of `foot_spacing`. The
// handlers get `data`. The row buttons are sensitive only while a row is
// selected; `frame` is filled in and must live as long as the list.
void pack_config_list_frame(ConfigListFrame* frame, GtkWidget* box, const char* title, GtkListStore* store,
                            const char* column, const ConfigListButton (&row)[2],
                            std::initializer_list<ConfigListButton> foot, int foot_spacing, gpointer data);

// "OK", a spacer of 20 blanks, "Cancel"; returns the OK button.
GtkWidget* pack_ok_spacer_cancel_row(GtkWidget* box, GCallback on_ok, GCallback on_cancel, gpointer data);
