/*
 * Lists the object file's remarks with the selected remark's description beside them, and lets the
 * user edit that description in the langstr window. Each row stores its text and a pointer to the
 * live remark, so an edit changes the object file's remark in place. Before editing,
 * gather_locked_translations collects the translations that must stay fixed and passes them to the
 * window. After an accepted edit, the active remark list is refreshed with codeset translations,
 * the row and side panel are redrawn, and the session is marked modified. All GUI state lives on
 * the stack of run_remark_code_descriptions_dialog for the length of the modal run.
 */
#include "editor/remark_descriptions_gui.h"

#include "editor/config_gui_parts.h"
#include "editor/editor_session.h"
#include "editor/object_file_config_rules.h"
#include "foundation/dlist.h"
#include "foundation/guards.h"
#include "foundation/langstr.h"
#include "gui/gui.h"
#include "gui/gui_build_steps.h"
#include "gui/gui_langstr_widgets.h"
#include "gui/langstr_display.h"
#include "gui/langstr_window_gui.h"
#include "gui/window_stack.h"
#include "model/object_file.h"
#include "model/workspace.h"

namespace {

// Column indices of the store; COLUMN_COUNT is their number.
enum { COLUMN_TEXT, COLUMN_REMARK, COLUMN_COUNT };

struct RemarkDescriptionsGui {
    EditorSession* session;
    // Owned by the GObjectPtr in run_remark_code_descriptions_dialog.
    GtkListStore* store;  // row text and the live remark
    GtkWidget* window;
    GtkWidget* list;
    GtkWidget* description_frame;
    GtkWidget* display;
    GtkWidget* edit_button;
};

KvSettings* settings_of(const RemarkDescriptionsGui* gui)
{
    return gui->session->workspace->settings;
}

// Fills iter with the selected row so the caller can update it later; returns NULL when nothing is
// selected.
KvRemark* selected_remark(RemarkDescriptionsGui* gui, GtkTreeIter* iter)
{
    if (!get_selected_row(gui->list, iter))
        return nullptr;
    gpointer remark = nullptr;
    gtk_tree_model_get(GTK_TREE_MODEL(gui->store), iter, COLUMN_REMARK, &remark, -1);
    return static_cast<KvRemark*>(remark);
}

void show_row(RemarkDescriptionsGui* gui, GtkTreeIter* iter, const KvRemark* remark)
{
    kv::GStr text(remark_row_text(settings_of(gui), remark));
    // A NULL row text is shown as an empty row.
    gtk_list_store_set(gui->store, iter, COLUMN_TEXT, text ? text.get() : "", -1);
}

void show_selection(RemarkDescriptionsGui* gui)
{
    GtkTreeIter iter;
    const KvRemark* remark = selected_remark(gui, &iter);
    // With no selection, the frame label is cleared, the display is emptied and the edit button is
    // disabled.
    kv::GStr label(remark ? remark_description_label(remark) : nullptr);
    kv_gui_set_frame_label(gui->description_frame, label.get());
    kv_langstr_display_set_text(KV_LANGSTR_DISPLAY(gui->display), remark ? remark->description : nullptr);
    gtk_widget_set_sensitive(gui->edit_button, remark != nullptr);
}

void on_selection_changed(GtkTreeSelection*, gpointer data)
{
    show_selection(static_cast<RemarkDescriptionsGui*>(data));
}

void on_edit_clicked(GtkButton*, gpointer data)
{
    auto* gui = static_cast<RemarkDescriptionsGui*>(data);
    GtkTreeIter iter;
    KvRemark* remark = selected_remark(gui, &iter);
    if (!remark)
        return;
    EditorSession* session = gui->session;
    // A new list, freed once the window returns, whether or not the edit was accepted.
    KvLangstr* locked = gather_locked_translations(session->object_file, remark);
    kv::GStr label(remark_description_label(remark));
    // The description is passed by address so the window works on the remark itself.
    const int accepted = kv_langstr_window_run(
        session->window_stack, settings_of(gui), 0, &remark->description, locked, 0, 0,
        "Edit remark code description", label.get(),
        "Some texts are locked because of their existence in previous reports or included codesets", nullptr);
    kv_langstr_free(locked);
    if (!accepted)
        return;
    // After an accepted edit, refreshes the active remark list with the codesets' translations.
    kv_util_update_active_remark_list_with_codeset_translations(session->window_stack, settings_of(gui),
                                                                session->object_file);
    // The row is redrawn through the iter read before the edit.
    show_row(gui, &iter, remark);
    show_selection(gui);
    // Only an accepted edit marks the session modified.
    session->is_modified = 1;
}

void build_window(RemarkDescriptionsGui* gui)
{
    gui->window = kv_gui_create_window("Remark code descriptions");
    GtkWidget* hbox = kv_gui_add_hbox(gui->window, 1);
    GtkWidget* left = kv_gui_pack_vbox_in_frame(hbox, 1, "Remark codes used in this object file", 1);
    gui->list = pack_config_list(left, gui->store, 250, 150, "Remark");
    gui->description_frame = kv_gui_pack_frame(hbox, 0, nullptr);
    GtkWidget* right = kv::gui::added(gui->description_frame, kv_gui_create_vbox(1));
    gui->display = kv_gui_pack_langstr_display(right, 300, 250);
    gui->edit_button = kv_gui_pack_button(right, "Edit description", 0);
    g_signal_connect(gui->edit_button, "clicked", G_CALLBACK(on_edit_clicked), gui);
    GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(gui->list));
    g_signal_connect(selection, "changed", G_CALLBACK(on_selection_changed), gui);
    // Sets the side panel from the current selection before the window is shown.
    show_selection(gui);
    gtk_widget_show_all(hbox);
}

}  // namespace

void run_remark_code_descriptions_dialog(EditorSession* session)
{
    // Held by the GObjectPtr and released when the function returns after the window has closed.
    kv::GObjectPtr<GtkListStore> store(gtk_list_store_new(COLUMN_COUNT, G_TYPE_STRING, G_TYPE_POINTER));
    RemarkDescriptionsGui gui = {};
    gui.session = session;
    gui.store = store.get();
    KV_DLIST_FOR(remark, session->object_file->remarks->head) {
        GtkTreeIter iter;
        // The remark pointer is stored first; show_row then sets the text, the same way later
        // edits redraw it.
        gtk_list_store_insert_with_values(gui.store, &iter, -1, COLUMN_REMARK, remark, -1);
        show_row(&gui, &iter, remark);
    }
    build_window(&gui);
    // Runs the window modally, with focus on the remark list.
    kv_window_stack_run_window(session->window_stack, GTK_WINDOW(gui.window), 0, gui.list, nullptr, nullptr);
}
