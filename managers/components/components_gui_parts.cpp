/*
 * Builds the item list shared by the components windows: a two-column string store sorted on its
 * text, and a tree view whose single column draws each row through render_item. It also works out
 * the folder of bundled items from the platform's install folder, unless a process-wide override
 * set by kv_components_gui_set_install_folder_path takes its place.
 */
#include "components/components_gui_parts.h"

#include "components/components_gui.h"
#include "foundation/fs_utils.h"
#include "foundation/guards.h"
#include "foundation/platform.h"
#include "gui/gui.h"

namespace {

// Owned copy; while it is NULL the platform's install folder is used.
char* install_folder_override = nullptr;

void render_item(GtkTreeViewColumn*, GtkCellRenderer* cell, GtkTreeModel* model, GtkTreeIter* iter, gpointer)
{
    char* text = nullptr;
    char* file = nullptr;
    // Both strings come back as copies, which the guards below free.
    gtk_tree_model_get(model, iter, KV_COMPONENTS_COLUMN_TEXT, &text, KV_COMPONENTS_COLUMN_FILE, &file, -1);
    kv::GStr owned_text(text);
    kv::GStr owned_file(file);
    // One renderer draws every row, so rows with text must clear the red colour left by an earlier
    // incompatible row; rows without text show the file name in red.
    if (text)
        g_object_set(cell, "text", text, "foreground-set", FALSE, nullptr);
    else
        g_object_set(cell, "text", file, "foreground", "Red", "foreground-set", TRUE, nullptr);
}

}  // namespace

GtkListStore* kv_components_create_item_store(void)
{
    GtkListStore* store = gtk_list_store_new(2, G_TYPE_STRING, G_TYPE_STRING);
    gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(store), KV_COMPONENTS_COLUMN_TEXT, GTK_SORT_ASCENDING);
    return store;
}

GtkWidget* kv_components_pack_item_list(GtkWidget* box, GtkListStore* store)
{
    GtkWidget* scrolled =
        kv_gui_pack_scrolled_window(box, 300, 250, GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC, GTK_SHADOW_IN);
    GtkWidget* list = kv_gui_add_tree_view(scrolled, 0, 0, 0);
    gtk_tree_view_set_model(GTK_TREE_VIEW(list), GTK_TREE_MODEL(store));
    GtkCellRenderer* cell = gtk_cell_renderer_text_new();
    GtkTreeViewColumn* column = gtk_tree_view_column_new();
    gtk_tree_view_column_set_title(column, "Item");
    gtk_tree_view_column_pack_start(column, cell, TRUE);
    gtk_tree_view_column_set_cell_data_func(column, cell, render_item, nullptr, nullptr);
    gtk_tree_view_append_column(GTK_TREE_VIEW(list), column);
    return list;
}

void kv_components_clear_list_selection(GtkWidget* list)
{
    GtkTreePath* first = gtk_tree_path_new_first();
    // Setting the cursor also selects the first row, so the selection is cleared right after.
    gtk_tree_view_set_cursor(GTK_TREE_VIEW(list), first, nullptr, FALSE);
    gtk_tree_path_free(first);
    gtk_tree_selection_unselect_all(gtk_tree_view_get_selection(GTK_TREE_VIEW(list)));
}

char* kv_components_create_shipped_folder_path(const char* sub_folder)
{
    // The override is duplicated so that the guard can free either source the same way.
    kv::GStr install_folder(install_folder_override ? g_strdup(install_folder_override)
                                                    : kv_platform_get_install_folder_path());
    if (!install_folder)
        return nullptr;
    return kv_fs_utils_create_path_in_folder(install_folder.get(), sub_folder);
}

void kv_components_gui_set_install_folder_path(const char* path)
{
    // The previous override is freed before the copy; since g_strdup(NULL) is NULL, passing NULL
    // goes back to the install folder.
    g_free(install_folder_override);
    install_folder_override = g_strdup(path);
}
