/*
 * Edits a copy of the object file's inventory IDs held as UTF-8 text in a sorted list store, while
 * the object file holds them as Latin-1. IDs are converted on the way in when the window opens and
 * on the way out at OK. Add and Edit both go through ask_for_id, which converts for the ID dialog
 * and checks the entry against the rows. The object file is untouched until OK, which clears it
 * and adds back every row; Cancel only destroys the window. The callbacks share one
 * InventoryIdsGui that lives on the opening function's stack.
 */
#include "editor/inventory_ids_gui.h"

#include "editor/config_gui_parts.h"
#include "editor/editor_session.h"
#include "editor/object_file_config_rules.h"
#include "editor/object_id_gui.h"
#include "foundation/convert.h"
#include "foundation/guards.h"
#include "gui/gui.h"
#include "gui/gui_build_steps.h"
#include "gui/message.h"
#include "gui/window_stack.h"
#include "model/object_file.h"

#include <string>
#include <vector>

namespace {

// The store is owned by the opening function's guard, not by this struct.
struct InventoryIdsGui {
    EditorSession* session;
    GtkListStore* store;  // UTF-8 IDs, sorted
    GtkWidget* window;
    ConfigListFrame frame;  // Edit and Erase
};

// Orders rows by compare_inventory_ids rather than by byte order; both row texts are freed by
// their guards.
int compare_rows(GtkTreeModel* model, GtkTreeIter* a, GtkTreeIter* b, gpointer)
{
    kv::GStr text_a(get_row_text(model, a));
    kv::GStr text_b(get_row_text(model, b));
    return compare_inventory_ids(text_a.get(), text_b.get());
}

// Returns the IDs in the store's sorted order. A row with no text becomes "", so each vector index
// still matches its row's index.
std::vector<std::string> ids_of(GtkListStore* store)
{
    std::vector<std::string> ids;
    GtkTreeIter iter;
    for (gboolean valid = gtk_tree_model_get_iter_first(GTK_TREE_MODEL(store), &iter); valid;
         valid = gtk_tree_model_iter_next(GTK_TREE_MODEL(store), &iter)) {
        kv::GStr id(get_row_text(GTK_TREE_MODEL(store), &iter));
        ids.emplace_back(id ? id.get() : "");
    }
    return ids;
}

// The row's position in the sorted list, which is one level deep, so only the first index counts.
// Edit passes this as own_index so that the duplicate check skips the row being edited.
int index_of(GtkListStore* store, GtkTreeIter* iter)
{
    GtkTreePath* path = gtk_tree_model_get_path(GTK_TREE_MODEL(store), iter);
    int index = gtk_tree_path_get_indices(path)[0];
    gtk_tree_path_free(path);
    return index;
}

// Asks for an ID starting from `current` (UTF-8 or NULL); the entered ID as
// UTF-8, or "" after Cancel or when it is already listed elsewhere.
std::string ask_for_id(InventoryIdsGui* gui, const char* current, int own_index)
{
    kv::GStr current_latin1(current ? kv_convert_utf8_to_latin1(current) : nullptr);
    kv::GStr entered(object_file_gui_edit_inventory_id(gui->session, current_latin1.get()));
    kv::GStr id(entered ? kv_convert_latin1_to_utf8(entered.get()) : nullptr);
    // Cancel gives no ID. An entered ID that passes the check but is empty also comes back as "",
    // and callers treat that like Cancel.
    if (!id)
        return {};
    // Add passes -1, so every listed row counts as a duplicate.
    if (const char* error = inventory_id_error(ids_of(gui->store), id.get(), own_index)) {
        kv_message_show_error(gui->session->window_stack, error);
        return {};
    }
    return id.get();
}

void on_add_clicked(GtkButton*, gpointer data)
{
    auto* gui = static_cast<InventoryIdsGui*>(data);
    std::string id = ask_for_id(gui, nullptr, -1);
    if (id.empty())
        return;
    GtkTreeIter iter;
    // Appending at -1 still lands the row in sorted position. The iterator follows the row, so the
    // selection is the new ID wherever it sorts.
    gtk_list_store_insert_with_values(gui->store, &iter, -1, 0, id.c_str(), -1);
    select_row(gui->frame.list, &iter);
}

void on_edit_clicked(GtkButton*, gpointer data)
{
    auto* gui = static_cast<InventoryIdsGui*>(data);
    GtkTreeIter iter;
    if (!get_selected_row(gui->frame.list, &iter))
        return;
    kv::GStr current(get_row_text(GTK_TREE_MODEL(gui->store), &iter));
    std::string id = ask_for_id(gui, current.get(), index_of(gui->store, &iter));
    if (id.empty())
        return;
    // Changing the text may move the row under the sort, and the iterator stays on it for the
    // reselection.
    gtk_list_store_set(gui->store, &iter, 0, id.c_str(), -1);
    select_row(gui->frame.list, &iter);
}

void on_erase_clicked(GtkButton*, gpointer data)
{
    auto* gui = static_cast<InventoryIdsGui*>(data);
    GtkTreeIter iter;
    if (get_selected_row(gui->frame.list, &iter))
        gtk_list_store_remove(gui->store, &iter);
}

void on_ok_clicked(GtkButton*, gpointer data)
{
    auto* gui = static_cast<InventoryIdsGui*>(data);
    KvObjectFile* object_file = gui->session->object_file;
    // All IDs are destroyed before the rows are re-added in sorted order. An ID that cannot be
    // converted back to Latin-1 is dropped with a message while the rest are kept, and the file is
    // marked modified even when nothing changed.
    kv_object_file_destroy_all_inventory_ids(object_file);
    for (const std::string& id : ids_of(gui->store)) {
        kv::GStr latin1(kv_convert_utf8_to_latin1(id.c_str()));
        if (!latin1) {
            kv_message_show_unknown_error(gui->session->window_stack);
            continue;
        }
        kv_object_file_add_inventory_id(object_file, latin1.get());
    }
    gui->session->is_modified = 1;
    gtk_widget_destroy(gui->window);
}

void on_cancel_clicked(GtkButton*, gpointer data)
{
    gtk_widget_destroy(static_cast<InventoryIdsGui*>(data)->window);
}

void build_window(InventoryIdsGui* gui)
{
    gui->window = kv_gui_create_window("Edit inventory IDs");
    GtkWidget* vbox = kv_gui_add_vbox(gui->window, 1);
    pack_config_list_frame(&gui->frame, vbox, "Inventory IDs", gui->store, "Inventory ID",
                           {{"Edit", G_CALLBACK(on_edit_clicked)}, {"Erase", G_CALLBACK(on_erase_clicked)}},
                           {{"Add", G_CALLBACK(on_add_clicked)}}, 0, gui);
    kv::gui::pack_ok_cancel_row(vbox, "OK", G_CALLBACK(on_ok_clicked), G_CALLBACK(on_cancel_clicked), gui);
    gtk_widget_show_all(vbox);
}

}  // namespace

void object_file_gui_edit_inventory_ids(EditorSession* session)
{
    kv::GObjectPtr<GtkListStore> store(gtk_list_store_new(1, G_TYPE_STRING));
    InventoryIdsGui gui = {};
    gui.session = session;
    gui.store = store.get();
    // The sort is set before the store is filled, so rows arrive already sorted.
    gtk_tree_sortable_set_sort_func(GTK_TREE_SORTABLE(gui.store), 0, compare_rows, nullptr, nullptr);
    gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(gui.store), 0, GTK_SORT_ASCENDING);
    GPtrArray* ids = session->object_file->inventory_ids;
    for (guint i = 0; i < ids->len; ++i) {
        kv::GStr id(kv_convert_latin1_to_utf8(static_cast<const char*>(g_ptr_array_index(ids, i))));
        // An ID whose conversion fails still gets a row, with empty text.
        gtk_list_store_insert_with_values(gui.store, nullptr, -1, 0, id ? id.get() : "", -1);
    }
    build_window(&gui);
    kv_window_stack_run_window(session->window_stack, GTK_WINDOW(gui.window), 0, gui.frame.list, nullptr, nullptr);
}
