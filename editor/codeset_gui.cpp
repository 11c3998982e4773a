/*
 * Runs the window that moves remark codesets between the object file and the session's available
 * list. Two list stores hold the codeset pointers of the two linked lists, each with its display
 * text. Remove and Add only move rows between the stores, so nothing in the session changes until
 * OK. OK rebuilds both linked lists in store order, marks the session modified, destroys the
 * window and refreshes the remark translations; Cancel only destroys the window. Every callback
 * gets a pointer to the CodesetGui on run_codeset_dialog's stack, so that struct must outlive the
 * window.
 */
#include "editor/codeset_gui.h"

#include "editor/codeset_lists.h"
#include "editor/config_gui_parts.h"
#include "editor/editor_session.h"
#include "foundation/dlist.h"
#include "foundation/guards.h"
#include "gui/gui.h"
#include "gui/gui_build_steps.h"
#include "gui/gui_shared_widgets.h"
#include "gui/list_control_panel.h"
#include "gui/window_stack.h"
#include "model/codeset.h"
#include "model/object_file.h"
#include "model/workspace.h"

#include <vector>

namespace {

// COLUMN_TEXT holds the shown string and COLUMN_CODESET the codeset pointer; as a G_TYPE_POINTER
// column, the store never frees it. COLUMN_COUNT is the column count passed to gtk_list_store_new.
enum { COLUMN_TEXT, COLUMN_CODESET, COLUMN_COUNT };

// State that all callbacks share through their data pointer: the two stores, owned by
// run_codeset_dialog, and the widgets the callbacks update.
struct CodesetGui {
    EditorSession* session;
    // These rows become the object file's codesets on OK; the list view shows this store.
    GtkListStore* included;   // the object file's codesets to be
    // Codesets not included; OK moves them back to the session's available list.
    GtkListStore* available;  // the drop-down list's
    GtkWidget* window;
    GtkWidget* list;
    GtkWidget* combo;
    GtkWidget* add_button;
};

// Appends one row at the end (position -1) and sets iter to it. The store keeps its own copy of
// the string, and a null string from kv_util_get_codeset_string shows as an empty label.
void append_codeset(GtkListStore* store, const KvSettings* settings, KvCodeset* codeset, GtkTreeIter* iter)
{
    kv::GStr text(kv_util_get_codeset_string(settings, codeset));
    gtk_list_store_insert_with_values(store, iter, -1, COLUMN_TEXT, text ? text.get() : "", COLUMN_CODESET,
                                      codeset, -1);
}

// Appends each codeset from head in list order; a single iter is reused because no caller needs
// the rows.
void fill_store(GtkListStore* store, const KvSettings* settings, KvCodeset* head)
{
    GtkTreeIter iter;
    KV_DLIST_FOR(codeset, head)
        append_codeset(store, settings, codeset, &iter);
}

// Collects the pointers in row order, and that order becomes the linked-list order on OK; an empty
// store gives an empty vector.
std::vector<KvCodeset*> codesets_of(GtkListStore* store)
{
    std::vector<KvCodeset*> codesets;
    GtkTreeIter iter;
    for (gboolean valid = gtk_tree_model_get_iter_first(GTK_TREE_MODEL(store), &iter); valid;
         valid = gtk_tree_model_iter_next(GTK_TREE_MODEL(store), &iter)) {
        gpointer codeset = nullptr;
        gtk_tree_model_get(GTK_TREE_MODEL(store), &iter, COLUMN_CODESET, &codeset, -1);
        codesets.push_back(static_cast<KvCodeset*>(codeset));
    }
    return codesets;
}

const KvSettings* settings_of(const CodesetGui* gui)
{
    return gui->session->workspace->settings;
}

// The list control panel removes the row; the codeset goes to the drop-down
// list.
int on_remove_confirm(KvListControlPanel*, GtkTreeIter* iter, gpointer data)
{
    // The codeset is read from iter and added to the available store before returning, while iter
    // still points at the row the panel removes.
    auto* gui = static_cast<CodesetGui*>(data);
    gpointer codeset = nullptr;
    gtk_tree_model_get(GTK_TREE_MODEL(gui->included), iter, COLUMN_CODESET, &codeset, -1);
    GtkTreeIter added;
    append_codeset(gui->available, settings_of(gui), static_cast<KvCodeset*>(codeset), &added);
    return 1;
}

// Add is sensitive only while the combo has an active row; gtk_combo_box_get_active gives -1 for
// none.
void on_combo_changed(GtkComboBox* combo, gpointer data)
{
    gtk_widget_set_sensitive(static_cast<CodesetGui*>(data)->add_button, gtk_combo_box_get_active(combo) >= 0);
}

void on_add_clicked(GtkButton*, gpointer data)
{
    // Reads the pointer before removing the row, because the removal invalidates chosen. The combo
    // then shows no choice, and the new included row is selected and scrolled into view.
    auto* gui = static_cast<CodesetGui*>(data);
    GtkTreeIter chosen;
    if (!gtk_combo_box_get_active_iter(GTK_COMBO_BOX(gui->combo), &chosen))
        return;
    gpointer codeset = nullptr;
    gtk_tree_model_get(GTK_TREE_MODEL(gui->available), &chosen, COLUMN_CODESET, &codeset, -1);
    gtk_list_store_remove(gui->available, &chosen);
    gtk_combo_box_set_active(GTK_COMBO_BOX(gui->combo), -1);
    GtkTreeIter added;
    append_codeset(gui->included, settings_of(gui), static_cast<KvCodeset*>(codeset), &added);
    select_row(gui->list, &added);
}

void on_ok_clicked(GtkButton*, gpointer data)
{
    // Every codeset is in exactly one store, and each move unlinks before it appends. So after
    // both calls each linked list holds exactly its store's codesets, in store order.
    auto* gui = static_cast<CodesetGui*>(data);
    EditorSession* session = gui->session;
    KvObjectFile* object_file = session->object_file;
    move_codesets_to_list(object_file->codesets_tail, codesets_of(gui->included));
    move_codesets_to_list(session->available_codesets_tail, codesets_of(gui->available));
    session->is_modified = 1;
    gtk_widget_destroy(gui->window);
    kv_util_update_active_remark_list_with_codeset_translations(session->window_stack, settings_of(gui),
                                                                object_file);
}

void on_cancel_clicked(GtkButton*, gpointer data)
{
    // Only the stores changed, so the linked lists stay as they were.
    gtk_widget_destroy(static_cast<CodesetGui*>(data)->window);
}

GtkWidget* build_combo(GtkListStore* store)
{
    // Shows COLUMN_TEXT of the available store and starts with no active row, matching the
    // insensitive Add button.
    GtkWidget* combo = kv::gui::shown(gtk_combo_box_new_with_model(GTK_TREE_MODEL(store)));
    GtkCellRenderer* renderer = gtk_cell_renderer_text_new();
    gtk_cell_layout_pack_start(GTK_CELL_LAYOUT(combo), renderer, TRUE);
    gtk_cell_layout_set_attributes(GTK_CELL_LAYOUT(combo), renderer, "text", COLUMN_TEXT, nullptr);
    gtk_combo_box_set_active(GTK_COMBO_BOX(combo), -1);
    return combo;
}

void build_window(CodesetGui* gui)
{
    // Layout from top to bottom: the included list with its Remove panel, then the combo and Add
    // row, then OK and Cancel; every callback gets gui.
    gui->window = kv_gui_create_window("Included remark codesets");
    GtkWidget* vbox = kv_gui_add_vbox(gui->window, 1);
    GtkWidget* frame = kv_gui_pack_vbox_in_frame(vbox, 1, "Remark codesets that are included in this object file", 1);
    GtkWidget* hbox = kv_gui_pack_hbox(frame, 1, 1);
    gui->list = pack_config_list(hbox, gui->included, 300, 150, "Codeset");
    GtkWidget* panel = kv_gui_create_list_control_panel(gui->included, GTK_TREE_VIEW(gui->list));
    kv::gui::packed(hbox, panel, 0);
    kv_list_control_panel_pack_remove_button(KV_LIST_CONTROL_PANEL(panel), "Remove", on_remove_confirm, gui);

    GtkWidget* row = kv_gui_pack_hbox(frame, 0, 1);
    gui->combo = kv::gui::packed(row, build_combo(gui->available), 1);
    g_signal_connect(gui->combo, "changed", G_CALLBACK(on_combo_changed), gui);
    gui->add_button = kv_gui_pack_button(row, "Add", 0);
    g_signal_connect(gui->add_button, "clicked", G_CALLBACK(on_add_clicked), gui);
    gtk_widget_set_sensitive(gui->add_button, FALSE);

    kv::gui::pack_ok_cancel_row(vbox, "OK", G_CALLBACK(on_ok_clicked), G_CALLBACK(on_cancel_clicked), gui);
    gtk_widget_show_all(vbox);
}

}  // namespace

void run_codeset_dialog(EditorSession* session)
{
    // Both stores live until this function returns, so on_ok_clicked can still read their rows
    // after it destroys the window.
    kv::GObjectPtr<GtkListStore> included(gtk_list_store_new(COLUMN_COUNT, G_TYPE_STRING, G_TYPE_POINTER));
    kv::GObjectPtr<GtkListStore> available(gtk_list_store_new(COLUMN_COUNT, G_TYPE_STRING, G_TYPE_POINTER));
    CodesetGui gui = {};
    gui.session = session;
    gui.included = included.get();
    gui.available = available.get();
    fill_store(gui.included, session->workspace->settings, session->object_file->codesets_head);
    fill_store(gui.available, session->workspace->settings, session->available_codesets_head);
    build_window(&gui);
    kv_window_stack_run_window(session->window_stack, GTK_WINDOW(gui.window), 0, gui.list, nullptr, nullptr);
}
