/*
 * Shows the check-in choices in up to two toggle lists and writes the user's keep and export picks
 * back into the caller's array. check_in_window_run sorts the choices into two list stores by
 * in_archive. It packs a view only for a store that has rows and runs the window on the stack. The
 * handlers receive the address of its local CheckInWindow. Cell toggles and the "all" buttons edit
 * the stores and keep each other in step through the updating flag. Proceed reads both stores back
 * through check_in_copy_rows, and after each view is realized an idle pass shrinks that list to
 * fit its rows.
 */
#include "organiser/check_in_window.h"

#include "foundation/convert.h"
#include "foundation/guards.h"
#include "gui/gui.h"
#include "gui/message.h"
#include "organiser/check_in.h"
#include "organiser/check_in_rules.h"

#include <algorithm>
#include <vector>

namespace {

// Model column numbers shared by both stores; each toggle renderer carries the keep or export
// number as its "column" data.
enum { COLUMN_ID = 0, COLUMN_KEEP = 1, COLUMN_EXPORT = 2 };
// Index into stores, rows, scrolled and views.
enum { LIST_NEW = 0, LIST_EXISTING = 1 };

struct CheckInWindow {
    KvWindowStack* stack;
    CheckInChoice* choices;
    int count;
    int with_export;
    // Both stores are always made, even for a list that has no rows and so no view; the
    // whole-column walks then find no rows in it.
    GtkListStore* stores[2];
    // Row count per list, counted while the stores are filled and later used for the list heights.
    int rows[2];
    GtkWidget* window;
    // Both this and views stay null for a list without rows, since pack_list is not called for it.
    GtkWidget* scrolled[2];
    GtkWidget* views[2];
    GtkWidget* keep_all;
    // Null without export, so all_button yields null for the export column.
    GtkWidget* export_all;
    int updating;  // the window is setting an "all" button itself
    // Stays 0 unless Proceed copied the rows back successfully.
    int result;
};

// Any column other than keep maps to the export button.
GtkWidget* all_button(CheckInWindow* w, int column)
{
    return column == COLUMN_KEEP ? w->keep_all : w->export_all;
}

// True when no row of either store has the column off, and so also when both stores are empty.
bool column_all_active(CheckInWindow* w, int column)
{
    for (GtkListStore* store : w->stores) {
        GtkTreeModel* model = GTK_TREE_MODEL(store);
        GtkTreeIter iter;
        for (gboolean more = gtk_tree_model_get_iter_first(model, &iter); more;
             more = gtk_tree_model_iter_next(model, &iter)) {
            gboolean active = FALSE;
            gtk_tree_model_get(model, &iter, column, &active, -1);
            if (!active)
                return false;
        }
    }
    return true;
}

void on_cell_toggled(GtkCellRendererToggle* renderer, gchar* path_text, gpointer data)
{
    auto* w = static_cast<CheckInWindow*>(data);
    // The list and column were attached to the renderer in add_toggle_column; the path is relative
    // to that list's store.
    const int list = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(renderer), "list"));
    const int column = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(renderer), "column"));
    GtkTreeModel* model = GTK_TREE_MODEL(w->stores[list]);
    GtkTreeIter iter;
    if (!gtk_tree_model_get_iter_from_string(model, &iter, path_text))
        return;
    gboolean active = FALSE;
    gtk_tree_model_get(model, &iter, column, &active, -1);
    active = !active;
    gtk_list_store_set(w->stores[list], &iter, column, active, -1);
    // Turning a cell off always clears the all button; turning it on checks the button only when
    // every row of both lists now has the column on, e.g. the third of three keep cells.
    GtkWidget* button = all_button(w, column);
    if (!button)
        return;
    // The flag stops on_all_toggled from rewriting the whole column because of this set.
    w->updating = 1;
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(button), active && column_all_active(w, column));
    w->updating = 0;
}

void set_column(CheckInWindow* w, int column, gboolean active)
{
    for (GtkListStore* store : w->stores) {
        GtkTreeModel* model = GTK_TREE_MODEL(store);
        GtkTreeIter iter;
        for (gboolean more = gtk_tree_model_get_iter_first(model, &iter); more;
             more = gtk_tree_model_iter_next(model, &iter))
            gtk_list_store_set(store, &iter, column, active, -1);
    }
}

// A change made by on_cell_toggled is ignored; a user click sets the button's column in every row
// of both lists to the button's new state.
void on_all_toggled(GtkToggleButton* button, gpointer data)
{
    auto* w = static_cast<CheckInWindow*>(data);
    if (w->updating)
        return;
    set_column(w, GTK_WIDGET(button) == w->keep_all ? COLUMN_KEEP : COLUMN_EXPORT,
               gtk_toggle_button_get_active(button));
}

// Reads the rows in store order; gtk_tree_model_get hands out a copy of the ID, which is freed
// after use, and a null ID becomes an empty one.
std::vector<CheckInRow> rows_of(GtkListStore* store)
{
    std::vector<CheckInRow> rows;
    GtkTreeModel* model = GTK_TREE_MODEL(store);
    GtkTreeIter iter;
    for (gboolean more = gtk_tree_model_get_iter_first(model, &iter); more;
         more = gtk_tree_model_iter_next(model, &iter)) {
        char* id = nullptr;
        gboolean keep = FALSE;
        gboolean export_file = FALSE;
        gtk_tree_model_get(model, &iter, COLUMN_ID, &id, COLUMN_KEEP, &keep, COLUMN_EXPORT, &export_file, -1);
        rows.push_back({id ? id : "", keep != FALSE, export_file != FALSE});
        g_free(id);
    }
    return rows;
}

void on_proceed(GtkButton*, gpointer data)
{
    auto* w = static_cast<CheckInWindow*>(data);
    // check_in_copy_rows maps the two lists back onto the choices; when it fails the error is
    // shown, the window stays open and result stays 0.
    if (!check_in_copy_rows(rows_of(w->stores[LIST_NEW]), rows_of(w->stores[LIST_EXISTING]), w->choices, w->count)) {
        kv_message_show_error(w->stack, "Internal error #658490");
        return;
    }
    // result is set before the window goes, so it is already 1 when check_in_window_run reads it.
    w->result = 1;
    gtk_widget_destroy(w->window);
}

void on_abort(GtkButton*, gpointer data)
{
    // Abort leaves result at 0.
    gtk_widget_destroy(static_cast<CheckInWindow*>(data)->window);
}

// Once the rows have their places, the list's scrolled window shrinks to
// fit them, and the window with it.
gboolean fit_list(gpointer data)
{
    auto* view = static_cast<GtkWidget*>(data);
    // Drops, on return, the reference that on_list_realize took for this callback.
    kv::GObjectPtr<GtkWidget> hold(view);
    // A window closed meanwhile has unrealized its lists.
    if (!gtk_widget_get_realized(view))
        return G_SOURCE_REMOVE;
    // The realized check comes before w is read, because w lives in check_in_window_run's frame.
    auto* w = static_cast<CheckInWindow*>(g_object_get_data(G_OBJECT(view), "check-in-window"));
    const int list = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(view), "list"));
    GtkTreeView* tree = GTK_TREE_VIEW(view);
    GdkRectangle first = {};
    GtkTreePath* path = gtk_tree_path_new_from_indices(0, -1);
    gtk_tree_view_get_background_area(tree, path, nullptr, &first);
    gtk_tree_path_free(path);
    // pitch is row 0's height, or, with two or more rows, the distance between the tops of rows 0
    // and 1, which takes in any spacing: rows at y 0 and 26 give 26.
    int pitch = first.height;
    if (w->rows[list] > 1) {
        GdkRectangle second = {};
        path = gtk_tree_path_new_from_indices(1, -1);
        gtk_tree_view_get_background_area(tree, path, nullptr, &second);
        gtk_tree_path_free(path);
        pitch = second.y - first.y;
    }
    int top = 0;
    // top is row 0's top in the view's own coordinates, so the column headers above it count
    // toward the height.
    gtk_tree_view_convert_bin_window_to_widget_coords(tree, 0, first.y, nullptr, &top);
    const int height = check_in_fitted_height(top, pitch, w->rows[list]);
    // The list only ever shrinks, and a pitch of 0 (rows not yet laid out) leaves it alone; the
    // width stays the 350 set in pack_list.
    if (pitch > 0 && height < gtk_widget_get_allocated_height(w->scrolled[list])) {
        gtk_widget_set_size_request(w->scrolled[list], 350, height);
        kv_gui_resize_window_to_minimum_unless_maximized(w->window);
    }
    return G_SOURCE_REMOVE;
}

void on_list_realize(GtkWidget* view, gpointer)
{
    // The row areas are known only after the first allocation.
    g_idle_add(fit_list, g_object_ref(view));
}

// The renderer's "active" is bound to the store column, and its "list" and "column" data tell
// on_cell_toggled where to write.
void add_toggle_column(CheckInWindow* w, int list, const char* title, int column)
{
    GtkCellRenderer* renderer = gtk_cell_renderer_toggle_new();
    g_object_set_data(G_OBJECT(renderer), "list", GINT_TO_POINTER(list));
    g_object_set_data(G_OBJECT(renderer), "column", GINT_TO_POINTER(column));
    g_signal_connect(renderer, "toggled", G_CALLBACK(on_cell_toggled), w);
    gtk_tree_view_append_column(GTK_TREE_VIEW(w->views[list]),
                                gtk_tree_view_column_new_with_attributes(title, renderer, "active", column, nullptr));
}

void pack_list(CheckInWindow* w, GtkWidget* box, int list, const char* label)
{
    const int total = w->rows[LIST_NEW] + w->rows[LIST_EXISTING];
    kv_gui_pack_label(box, label, 0.0f, 0.5f);
    // The first height comes from this list's rows and the total of both lists; fit_list may lower
    // it later.
    w->scrolled[list] = kv_gui_pack_scrolled_window(box, 350, check_in_list_height(w->rows[list], total),
                                                    GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC, GTK_SHADOW_IN);
    w->views[list] = kv_gui_add_tree_view(w->scrolled[list], 1, 0, 0);
    GtkTreeView* view = GTK_TREE_VIEW(w->views[list]);
    gtk_tree_view_set_model(view, GTK_TREE_MODEL(w->stores[list]));
    // Rows are only toggled, never selected.
    gtk_tree_selection_set_mode(gtk_tree_view_get_selection(view), GTK_SELECTION_NONE);
    GtkTreeViewColumn* id_column = gtk_tree_view_column_new_with_attributes(" Object ID ", gtk_cell_renderer_text_new(),
                                                                            "text", COLUMN_ID, nullptr);
    gtk_tree_view_column_set_expand(id_column, TRUE);
    gtk_tree_view_append_column(view, id_column);
    add_toggle_column(w, list, " Keep ", COLUMN_KEEP);
    if (w->with_export)
        add_toggle_column(w, list, " Export ", COLUMN_EXPORT);
    // fit_list finds the window state and the list number through this data.
    g_object_set_data(G_OBJECT(view), "check-in-window", w);
    g_object_set_data(G_OBJECT(view), "list", GINT_TO_POINTER(list));
    g_signal_connect(view, "realize", G_CALLBACK(on_list_realize), nullptr);
}

}  // namespace

int check_in_window_run(KvWindowStack* stack, int with_export, CheckInChoice* choices, int count)
{
    // Zeroing leaves updating and result at 0 and export_all null.
    CheckInWindow w = {};
    w.stack = stack;
    w.choices = choices;
    w.count = count;
    w.with_export = with_export;
    for (GtkListStore*& store : w.stores)
        store = gtk_list_store_new(3, G_TYPE_STRING, G_TYPE_BOOLEAN, G_TYPE_BOOLEAN);
    for (int i = 0; i < count; ++i) {
        const int list = choices[i].in_archive ? LIST_EXISTING : LIST_NEW;
        // IDs are converted from Latin-1 for the view, and a failed conversion shows an empty ID;
        // every toggle starts off.
        kv::GStr id(kv_convert_latin1_to_utf8(choices[i].id));
        gtk_list_store_insert_with_values(w.stores[list], nullptr, -1, COLUMN_ID, id ? id.get() : "", COLUMN_KEEP,
                                          FALSE, COLUMN_EXPORT, FALSE, -1);
        ++w.rows[list];
    }

    w.window = kv_gui_create_window("Check in object files");
    GtkWidget* vbox = kv_gui_add_vbox(w.window, 1);
    // A list without rows gets neither a label nor a view.
    if (w.rows[LIST_NEW] > 0)
        pack_list(&w, vbox, LIST_NEW, "New files:");
    if (w.rows[LIST_EXISTING] > 0)
        pack_list(&w, vbox, LIST_EXISTING, "These files will overwrite existing copies in the archive:");
    GtkWidget* all_row = kv_gui_pack_hbox(vbox, 0, 1);
    w.keep_all = kv_gui_pack_check_button(all_row, "Keep all", 0);
    g_signal_connect(w.keep_all, "toggled", G_CALLBACK(on_all_toggled), &w);
    if (with_export) {
        w.export_all = kv_gui_pack_check_button(all_row, "Export all", 0);
        g_signal_connect(w.export_all, "toggled", G_CALLBACK(on_all_toggled), &w);
    }
    GtkWidget* button_row = kv_gui_pack_hbox(vbox, 0, 1);
    kv_gui_pack_alignment(button_row, 1, 0.0f, 0.0f, 0.0f, 0.0f);
    GtkWidget* proceed = kv_gui_pack_button(button_row, "Proceed", 1);
    g_signal_connect(proceed, "clicked", G_CALLBACK(on_proceed), &w);
    g_signal_connect(kv_gui_pack_button(button_row, "Abort", 0), "clicked", G_CALLBACK(on_abort), &w);

    kv_window_stack_run_window(stack, GTK_WINDOW(w.window), 0, proceed, nullptr, nullptr);
    // The stores are released only after the run, since the handlers use them until then.
    for (GtkListStore* store : w.stores)
        g_object_unref(store);
    return w.result;
}
