/*
 * Shows a CSV table's data records in a tree view inside a scrolled window. The list store holds
 * one pointer per data record, borrowed from the table. Each column's cell function reads its
 * field from that record at draw time, so flags set later by validation show on the next redraw.
 * The header record supplies only the column titles and is left out of the store.
 */
#include "gui/csv_view.h"

#include "foundation/csv.h"
#include "foundation/dlist.h"
#include "gui/gui.h"

struct _KvCsvView {
    GtkScrolledWindow parent_instance;
    GtkListStore* list_store;
    GtkWidget* tree_view;
};

G_DEFINE_TYPE(KvCsvView, kv_csv_view, GTK_TYPE_SCROLLED_WINDOW)

namespace {

// `data` carries the column index. A record shorter than the widest one gets empty cells. Red text
// applies only to a flagged field, and the pink background to every cell of a flagged record.
void show_field(GtkTreeViewColumn*, GtkCellRenderer* cell, GtkTreeModel* model, GtkTreeIter* iter, gpointer data)
{
    KvCsvRecord* record = nullptr;
    gtk_tree_model_get(model, iter, 0, &record, -1);
    KvCsvField* field = record ? kv_csv_record_get_field(record, GPOINTER_TO_INT(data)) : nullptr;
    g_object_set(cell, "text", field ? field->text : "", "foreground", "Red", "foreground-set",
                 field && field->validation_flags != 0, "cell-background", "Pink", "cell-background-set",
                 record && record->validation_flags != 0, nullptr);
}

GtkWidget* make_tree_view(GtkListStore* store, KvCsvTable* table, int columns)
{
    GtkWidget* tree_view = kv_gui_create_tree_view(1, 0, 0);
    gtk_tree_view_set_model(GTK_TREE_VIEW(tree_view), GTK_TREE_MODEL(store));
    gtk_tree_selection_set_mode(gtk_tree_view_get_selection(GTK_TREE_VIEW(tree_view)), GTK_SELECTION_NONE);
    // The column count comes from the widest record, not the header, so a header with fewer fields
    // leaves the extra columns untitled.
    KvCsvRecord* header = kv::dlist::get(table->head, 0);
    for (int i = 0; i < columns; i++) {
        KvCsvField* title = kv_csv_record_get_field(header, i);
        GtkTreeViewColumn* column = gtk_tree_view_column_new();
        gtk_tree_view_column_set_title(column, title ? title->text : "");
        GtkCellRenderer* cell = gtk_cell_renderer_text_new();
        gtk_tree_view_column_pack_start(column, cell, TRUE);
        gtk_tree_view_column_set_cell_data_func(column, cell, show_field, GINT_TO_POINTER(i), nullptr);
        gtk_tree_view_append_column(GTK_TREE_VIEW(tree_view), column);
    }
    return tree_view;
}

}  // namespace

static void kv_csv_view_destroy(GtkWidget* widget)
{
    auto* view = KV_CSV_VIEW(widget);
    g_clear_object(&view->list_store);
    // The view holds its own references to the store and the tree view and drops them here; the
    // parent's destroy then takes the child out.
    g_clear_object(&view->tree_view);
    GTK_WIDGET_CLASS(kv_csv_view_parent_class)->destroy(widget);
}

static void kv_csv_view_class_init(KvCsvViewClass* klass)
{
    GTK_WIDGET_CLASS(klass)->destroy = kv_csv_view_destroy;
}

static void kv_csv_view_init(KvCsvView*) {}

GtkWidget* kv_csv_view_new(KvCsvTable* table)
{
    auto* view = KV_CSV_VIEW(g_object_new(KV_TYPE_CSV_VIEW, "hadjustment", nullptr, "vadjustment", nullptr,
                                          "overlay-scrolling", FALSE, nullptr));
    int columns = kv_csv_table_get_max_field_count(table);
    // With no fields, neither a store nor a tree view is made; both fields stay NULL, which
    // g_clear_object in destroy accepts.
    if (columns == 0)
        return GTK_WIDGET(view);
    view->list_store = gtk_list_store_new(1, G_TYPE_POINTER);
    bool header = true;
    KV_DLIST_FOR(record, table->head) {
        if (header) {
            header = false;
            continue;
        }
        gtk_list_store_insert_with_values(view->list_store, nullptr, -1, 0, record, -1);
    }
    // The extra reference keeps the tree view alive until the view's destroy, whatever the
    // container does.
    view->tree_view = GTK_WIDGET(g_object_ref(make_tree_view(view->list_store, table, columns)));
    gtk_container_add(GTK_CONTAINER(view), view->tree_view);
    return GTK_WIDGET(view);
}
