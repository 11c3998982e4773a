/*
 * Helpers that build and query the tree-view lists of the configuration windows; every one reads
 * text from column 0 of the model. pack_config_list_frame combines them. It builds the list and
 * packs the row and foot buttons, then ties the row buttons' sensitivity to the selection through
 * follow_selection, with the ConfigListFrame as the handler's data.
 */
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

// gtk_tree_model_get returns a copy, so the caller frees it with g_free; the result is nullptr
// when column 0 holds no string.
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
    // With use_align FALSE the list scrolls only as far as it must to show the row.
    gtk_tree_view_scroll_to_cell(GTK_TREE_VIEW(tree_view), path, nullptr, FALSE, 0, 0);
    gtk_tree_path_free(path);
}

void follow_selection(GtkWidget* tree_view, void (*handler)(GtkTreeSelection*, gpointer), gpointer data)
{
    GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(tree_view));
    g_signal_connect(selection, "changed", G_CALLBACK(handler), data);
    // The first call sets the starting state, so row buttons are insensitive when no row is
    // selected yet.
    handler(selection, data);
}

GtkWidget* pack_clicked_button(GtkWidget* box, const char* label, GCallback handler, gpointer data)
{
    GtkWidget* button = kv_gui_pack_button(box, label, 0);
    g_signal_connect(button, "clicked", handler, data);
    return button;
}

namespace {

// Both row buttons follow a single fact: whether any row is selected.
void on_frame_selection_changed(GtkTreeSelection*, gpointer data)
{
    auto* frame = static_cast<ConfigListFrame*>(data);
    GtkTreeIter iter;
    const bool selected = get_selected_row(frame->list, &iter);
    for (GtkWidget* button : frame->row_buttons)
        gtk_widget_set_sensitive(button, selected);
}

}  // namespace

void pack_config_list_frame(ConfigListFrame* frame, GtkWidget* box, const char* title, GtkListStore* store,
                            const char* column, const ConfigListButton (&row)[2],
                            std::initializer_list<ConfigListButton> foot, int foot_spacing, gpointer data)
{
    GtkWidget* hbox = kv_gui_pack_hbox_in_frame(box, 1, title, 1);
    frame->list = pack_config_list(hbox, store, 300, 200, column);
    GtkWidget* buttons = kv_gui_pack_vbox(hbox, 0, 1);
    // Only the row buttons are kept, for the selection handler; the foot buttons are never
    // toggled.
    for (int i = 0; i < 2; ++i)
        frame->row_buttons[i] = pack_clicked_button(buttons, row[i].label, row[i].handler, data);
    GtkWidget* bottom = kv_gui_pack_vbox_in_alignment(buttons, 1, 0.0f, 1.0f, 1.0f, 0.0f, foot_spacing);
    for (const ConfigListButton& button : foot)
        pack_clicked_button(bottom, button.label, button.handler, data);
    follow_selection(frame->list, on_frame_selection_changed, frame);
}

// pack_ok_cancel_row returns the OK button, whose parent is the row. The spacer label is appended
// there and then moved to position 1, between OK and Cancel.
GtkWidget* pack_ok_spacer_cancel_row(GtkWidget* box, GCallback on_ok, GCallback on_cancel, gpointer data)
{
    GtkWidget* ok = kv::gui::pack_ok_cancel_row(box, "OK", on_ok, on_cancel, data);
    GtkWidget* row = gtk_widget_get_parent(ok);
    GtkWidget* spacer = kv_gui_pack_label(row, "                    ", 0.0f, 0.5f);
    gtk_box_reorder_child(GTK_BOX(row), spacer, 1);
    return ok;
}
