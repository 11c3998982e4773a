/*
 * Gathers a list of distinct remark codes for one mark appearance. Each Add runs the remark menu
 * and moves every picked remark into the `chosen` list, which is kept sorted. Each picked remark
 * also gets a row, so the rows follow the order in which codes were picked. A row's pointer column
 * refers to the same remark object that is held in `chosen`. OK hands `chosen` to the caller only
 * when it is non-empty. Any list still held when the window closes is destroyed in the run
 * function.
 */
#include "editor/multiple_codes_gui.h"

#include "editor/config_gui_parts.h"
#include "editor/remark_menu.h"
#include "editor/remark_menu_entries.h"
#include "foundation/convert.h"
#include "foundation/dlist.h"
#include "foundation/guards.h"
#include "gui/gui.h"
#include "gui/gui_build_steps.h"
#include "gui/message.h"
#include "model/workspace.h"

namespace {

// `COLUMN_REMARK` holds a plain pointer that the store does not free.
enum { COLUMN_TEXT, COLUMN_REMARK, COLUMN_COUNT };

struct MultipleCodesGui {
    EditorSession* session;
    KvMarkAppearance* appearance;
    KvRemarkList* chosen;  // natural order
    GtkListStore* store;
    GtkWidget* window;
    GtkWidget* tree_view;
    GtkWidget* remove_button;
    KvRemarkList* result;
};

// The row text is the menu entry label, converted from Latin-1 to UTF-8 for the text column. A
// failed conversion shows an empty row.
void append_row(MultipleCodesGui* gui, KvRemark* remark)
{
    kv::GStr label(remark_menu_entry_label(gui->session->workspace->settings, remark));
    kv::GStr text(kv_convert_latin1_to_utf8(label.get()));
    GtkTreeIter iter;
    gtk_list_store_append(gui->store, &iter);
    gtk_list_store_set(gui->store, &iter, COLUMN_TEXT, text ? text.get() : "", COLUMN_REMARK, remark, -1);
}

void on_add_clicked(GtkButton*, gpointer data)
{
    auto* gui = static_cast<MultipleCodesGui*>(data);
    kv::RemarkListPtr picked(run_remark_menu(gui->session, gui->appearance, 0));
    if (!picked)
        return;
    // Each remark is unlinked from the picked list before it is added or destroyed, so the loop
    // ends when the list is empty. Whatever is left in `picked` is freed when the pointer goes out
    // of scope.
    while (!kv::dlist::is_empty(picked->head)) {
        KvRemark* remark = picked->head->next;
        kv_remark_remove(remark);
        // A duplicate is reported and dropped, once for each repeat. The remaining picks are still
        // processed.
        if (kv_remark_list_get_remark_for_code(gui->chosen, remark->code)) {
            kv_message_show(gui->session->window_stack, "That code has already been selected.");
            kv_remark_destroy(remark);
            continue;
        }
        kv_remark_list_add_remark_sorted(gui->chosen, remark);
        append_row(gui, remark);
    }
}

void on_remove_clicked(GtkButton*, gpointer data)
{
    auto* gui = static_cast<MultipleCodesGui*>(data);
    GtkTreeModel* model = nullptr;
    GtkTreeIter iter;
    GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(gui->tree_view));
    if (!gtk_tree_selection_get_selected(selection, &model, &iter))
        return;
    gpointer remark = nullptr;
    gtk_tree_model_get(model, &iter, COLUMN_REMARK, &remark, -1);
    gtk_list_store_remove(gui->store, &iter);
    kv_remark_destroy(static_cast<KvRemark*>(remark));
}

void on_selection_changed(GtkTreeSelection* selection, gpointer data)
{
    auto* gui = static_cast<MultipleCodesGui*>(data);
    kv_gui_set_sensitivity(gui->remove_button, !gtk_tree_selection_get_selected(selection, nullptr, nullptr));
}

// OK with no codes does nothing and keeps the window open. On success, `chosen` is cleared so that
// the cleanup after the run does not destroy the returned list.
void on_ok_clicked(GtkButton*, gpointer data)
{
    auto* gui = static_cast<MultipleCodesGui*>(data);
    if (kv::dlist::is_empty(gui->chosen->head))
        return;
    gui->result = gui->chosen;
    gui->chosen = nullptr;
    gtk_widget_destroy(gui->window);
}

void on_cancel_clicked(GtkButton*, gpointer data)
{
    gtk_widget_destroy(static_cast<MultipleCodesGui*>(data)->window);
}

// Builds a 300 by 300 scrolled list with a single fixed-width column that shows the row text.
GtkWidget* build_list(MultipleCodesGui* gui, GtkWidget* box)
{
    GtkWidget* scrolled =
        kv_gui_pack_scrolled_window(box, 300, 300, GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC, GTK_SHADOW_IN);
    gui->tree_view = kv_gui_add_tree_view(scrolled, 0, 1, 0);
    gtk_tree_view_set_model(GTK_TREE_VIEW(gui->tree_view), GTK_TREE_MODEL(gui->store));
    GtkTreeViewColumn* column = gtk_tree_view_column_new_with_attributes(
        "Remark code", gtk_cell_renderer_text_new(), "text", COLUMN_TEXT, nullptr);
    gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
    gtk_tree_view_append_column(GTK_TREE_VIEW(gui->tree_view), column);
    return scrolled;
}

void build_window(MultipleCodesGui* gui)
{
    gui->window = kv_gui_create_window("Select multiple codes");
    GtkWidget* vbox = kv_gui_add_vbox(gui->window, 1);
    GtkWidget* hbox = kv_gui_pack_hbox_in_frame(vbox, 1, "Select which remark codes to place", 1);
    build_list(gui, hbox);

    GtkWidget* buttons = kv_gui_pack_vbox(hbox, 0, 1);
    GtkWidget* add = kv_gui_pack_button(buttons, "Add", 0);
    g_signal_connect(add, "clicked", G_CALLBACK(on_add_clicked), gui);
    gui->remove_button = kv_gui_pack_button_in_alignment(buttons, 1, 0.5f, 1.0f, 1.0f, 0.0f, "Remove", 0);
    g_signal_connect(gui->remove_button, "clicked", G_CALLBACK(on_remove_clicked), gui);

    follow_selection(gui->tree_view, on_selection_changed, gui);

    kv::gui::pack_ok_cancel_row(vbox, "OK", G_CALLBACK(on_ok_clicked), G_CALLBACK(on_cancel_clicked), gui);
}

}  // namespace

// The store is owned here and released after the window closes. `gui.result` stays NULL unless OK
// succeeded.
KvRemarkList* run_multiple_codes_dialog(EditorSession* session, KvMarkAppearance* appearance)
{
    MultipleCodesGui gui = {};
    gui.session = session;
    gui.appearance = appearance;
    gui.chosen = kv_remark_list_new();
    gui.store = gtk_list_store_new(COLUMN_COUNT, G_TYPE_STRING, G_TYPE_POINTER);
    build_window(&gui);
    kv_window_stack_run_window(session->window_stack, GTK_WINDOW(gui.window), 0, nullptr, nullptr, nullptr);
    g_object_unref(gui.store);
    if (gui.chosen)
        kv_remark_list_destroy(gui.chosen);
    return gui.result;
}
