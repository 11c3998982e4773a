#include "editor/config_gui_parts.h"

#include "gui/gui.h"
#include "gui/gui_build_steps.h"

GtkWidget* pack_config_list(GtkWidget* box, GtkListStore* store, int width, int height, const char* column)
{
    GtkWidget* scrolled =
        kv_gui_create_scrolled_window(width, height, GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC, GTK_SHADOW_IN);
    kv::gui::packed(box, scrolled, 1);
    GtkWidget* list = kv_gui_add_tree_view(scrolled, 0, 0, 0);
    gtk_tree_view_set_model(GTK_TREE_VIEW(list), GTK_TREE_MODEL(store));
    gtk_tree_view_insert_column_with_attributes(GTK_TREE_VIEW(list), -1, column, gtk_cell_renderer_text_new(),
                                                "text", 0, nullptr);
    return list;
}

bool get_selected_row(GtkWidget* tree_view, GtkTreeIter* iter)
{
    return gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(tree_view)), nullptr, iter);
}

char* get_row_text(GtkTreeModel* model, GtkTreeIter* iter)
{
    char* text = nullptr;
    gtk_tree_model_get(model, iter, 0, &text, -1);
    return text;
}

void select_row(GtkWidget* tree_view, GtkTreeIter* iter)
{
    gtk_tree_selection_select_iter(gtk_tree_view_get_selection(GTK_TREE_VIEW(tree_view)), iter);
    GtkTreePath* path = gtk_tree_model_get_path(gtk_tree_view_get_model(GTK_TREE_VIEW(tree_view)), iter);
    gtk_tree_view_scroll_to_cell(GTK_TREE_VIEW(tree_view), path, nullptr, FALSE, 0, 0);
    gtk_tree_path_free(path);
}

GtkWidget* pack_ok_spacer_cancel_row(GtkWidget* box, GCallback on_ok, GCallback on_cancel, gpointer data)
{
    GtkWidget* ok = kv::gui::pack_ok_cancel_row(box, "OK", on_ok, on_cancel, data);
    GtkWidget* row = gtk_widget_get_parent(ok);
    GtkWidget* spacer = kv_gui_pack_label(row, "                    ", 0.0f, 0.5f);
    gtk_box_reorder_child(GTK_BOX(row), spacer, 1);
    return ok;
}
