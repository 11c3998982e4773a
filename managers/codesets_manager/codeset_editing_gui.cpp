/*
 * Runs a window that edits one remark codeset file. It loads the file, or starts a new codeset
 * when no file exists, and lets the user add, edit and delete remark codes and change the name,
 * author and version, writing the codeset back on Save. A single CodesetEditingGui record is
 * shared by every signal handler; it borrows the codeset and the list store, which
 * run_editing_window owns on its stack for as long as the window runs. The list store mirrors the
 * codeset's remark list row by row, each row holding a pointer to its remark, and fill_list
 * rebuilds it whenever the order may change. Save copies the widgets into the codeset, asks
 * whether the file changed since it was stamped, then writes; result becomes 1 only after a
 * successful write.
 */
#include "codesets_manager/codeset_editing_gui.h"

#include "codesets_manager/codeset_rows.h"
#include "foundation/dlist.h"
#include "foundation/error.h"
#include "foundation/file_stamp.h"
#include "foundation/fs_utils.h"
#include "foundation/guards.h"
#include "model/codeset.h"
#include "model/codeset_io.h"
#include "model/workspace.h"
#include "gui/changed_file_question.h"
#include "gui/gui.h"
#include "gui/gui_build_steps.h"
#include "gui/gui_langstr_widgets.h"
#include "gui/gui_shared_widgets.h"
#include "gui/langstr_display.h"
#include "gui/langstr_editor.h"
#include "gui/message.h"
#include "gui/remark_gui.h"
#include "gui/spacifying_entry.h"

namespace {

// List store columns: the row text, then the remark (owned by the codeset).
enum { COLUMN_TEXT = 0, COLUMN_REMARK = 1 };

// State shared by every handler, passed to them as the signal user data.
struct CodesetEditingGui {
    KvComponentsManager* manager;
    // Borrowed from the caller; its last entry also names the window.
    const char* path;
    KvFileStamp* stamp;  // the file as the window read it
    // Borrowed; run_editing_window frees it when it returns.
    KvCodeset* codeset;
    GtkListStore* store;
    GtkWidget* window;
    GtkWidget* name_editor;
    GtkWidget* author_editor;
    GtkWidget* version_entry;
    GtkWidget* list;
    GtkWidget* description_display;
    GtkWidget* edit_button;
    GtkWidget* delete_button;
    // Stays 0 from zero-initialisation unless the codeset was written.
    int result;
};

// Read through the manager's workspace on each use; nothing is cached here.
KvSettings* settings_of(CodesetEditingGui* gui)
{
    return gui->manager->workspace->settings;
}

void fill_list(CodesetEditingGui* gui)
{
    // Clearing and re-appending in list order keeps each row at its remark's position in the
    // codeset; the clear also drops the selection.
    gtk_list_store_clear(gui->store);
    KV_DLIST_FOR(remark, gui->codeset->remarks->head) {
        // The G_TYPE_STRING column keeps its own copy, so the GStr can free the text at the end of
        // each pass.
        kv::GStr text(codeset_remark_row_text(settings_of(gui), remark));
        gtk_list_store_insert_with_values(gui->store, nullptr, -1, COLUMN_TEXT, text.get(), COLUMN_REMARK, remark,
                                          -1);
    }
}

KvRemark* selected_remark(CodesetEditingGui* gui, GtkTreeIter* iter)
{
    GtkTreeModel* model = nullptr;
    // iter is filled only when a row is selected; on NULL the caller must not use it.
    if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(gui->list)), &model, iter))
        return nullptr;
    gpointer remark = nullptr;
    // The pointer column holds the remark without owning it.
    gtk_tree_model_get(model, iter, COLUMN_REMARK, &remark, -1);
    return static_cast<KvRemark*>(remark);
}

void on_selection_changed(GtkTreeSelection*, gpointer data)
{
    auto* gui = static_cast<CodesetEditingGui*>(data);
    // The list may drop its selection while the window goes.
    if (gtk_widget_in_destruction(gui->window))
        return;
    GtkTreeIter iter;
    KvRemark* remark = selected_remark(gui, &iter);
    // Edit and Delete are enabled only while a row is selected; with no selection the description
    // pane is cleared with NULL.
    gtk_widget_set_sensitive(gui->edit_button, remark != nullptr);
    gtk_widget_set_sensitive(gui->delete_button, remark != nullptr);
    kv_langstr_display_set_text(KV_LANGSTR_DISPLAY(gui->description_display),
                                remark ? remark->description : nullptr);
}

void on_add_new_clicked(GtkButton*, gpointer data)
{
    auto* gui = static_cast<CodesetEditingGui*>(data);
    // Freed here if the dialog is cancelled; once added, the codeset's remark list holds it.
    KvRemark* remark = kv_remark_new();
    if (!kv_remark_gui_edit_remark(gui->manager->window_stack, settings_of(gui), remark, gui->codeset,
                                   "Edit remark code")) {
        kv_remark_destroy(remark);
        return;
    }
    // A full refill, because the sorted insert decides where the new row belongs.
    kv_remark_list_add_remark_sorted(gui->codeset->remarks, remark);
    fill_list(gui);
}

void on_edit_clicked(GtkButton*, gpointer data)
{
    auto* gui = static_cast<CodesetEditingGui*>(data);
    GtkTreeIter iter;
    KvRemark* remark = selected_remark(gui, &iter);
    // A cancelled edit changes nothing, so no resort or refill is needed.
    if (!remark || !kv_remark_gui_edit_remark(gui->manager->window_stack, settings_of(gui), remark, gui->codeset,
                                              "Edit remark code"))
        return;
    // Its code may have changed: it goes to its sorted place again.
    kv_remark_remove(remark);
    kv_remark_list_add_remark_sorted(gui->codeset->remarks, remark);
    fill_list(gui);
}

void on_delete_clicked(GtkButton*, gpointer data)
{
    auto* gui = static_cast<CodesetEditingGui*>(data);
    GtkTreeIter iter;
    KvRemark* remark = selected_remark(gui, &iter);
    if (!remark)
        return;
    // The row goes before the remark is freed, so the store never holds a freed pointer; the other
    // rows keep their order, so no refill is needed.
    gtk_list_store_remove(gui->store, &iter);
    kv_remark_destroy(remark);
}

void on_shrunk(KvLangstrEditor*, gpointer data)
{
    // Connected to the language string editors' "shrunk" signal, so the window follows them down
    // in size unless it is maximized.
    kv_gui_resize_window_to_minimum_unless_maximized(static_cast<CodesetEditingGui*>(data)->window);
}

// Takes the window's fields into the codeset; 0 with the reason in the
// error chain.
int take_fields(CodesetEditingGui* gui)
{
    KvCodeset* codeset = gui->codeset;
    // Checked before any field is taken, so a codeset with no remarks leaves name, author and
    // version as they were.
    if (kv::dlist::count(codeset->remarks->head) == 0) {
        kv_error_set("There must be at least one remark code in the codeset.");
        return 0;
    }
    KvLangstr* name = nullptr;
    // A failing editor leaves its own message in the error chain. Fields are stored one by one, so
    // the name may already be replaced when the author fails.
    if (!kv_langstr_editor_get_text(KV_LANGSTR_EDITOR(gui->name_editor), &name))
        return 0;
    // A NULL name with success means the editor was left empty.
    if (!name) {
        kv_error_set("The codeset must have a name.");
        return 0;
    }
    kv_langstr_free(codeset->name);
    codeset->name = name;
    KvLangstr* author = nullptr;
    if (!kv_langstr_editor_get_text(KV_LANGSTR_EDITOR(gui->author_editor), &author))
        return 0;
    kv_langstr_free(codeset->author);
    codeset->author = author;
    kv::GStr version(kv_spacifying_entry_get_text(KV_SPACIFYING_ENTRY(gui->version_entry)));
    g_free(codeset->version);
    // An empty string is stored as NULL, so "" becomes no version; release hands a non-empty
    // string to the codeset, and otherwise the GStr frees it.
    codeset->version = version && *version ? version.release() : nullptr;
    return 1;
}

void on_save_clicked(GtkButton*, gpointer data)
{
    auto* gui = static_cast<CodesetEditingGui*>(data);
    KvWindowStack* stack = gui->manager->window_stack;
    // The fields stay in the codeset even if a later step stops the save; the window stays open
    // with the edits kept.
    if (!take_fields(gui)) {
        kv_message_show_error(stack, kv_error_get());
        return;
    }
    // Declining leaves the window open and nothing written.
    if (!kv_changed_file_question_allows_save(stack, gui->stamp, "Kavelstrom Remark Codesets Manager"))
        return;
    if (!kv_codeset_io_write_to_file(gui->codeset, gui->path)) {
        kv_message_show_error(stack, kv_error_get());
        return;
    }
    // Set before the window goes, so run_editing_window returns 1.
    gui->result = 1;
    gtk_widget_destroy(gui->window);
}

constexpr char close_question[] = "Are you sure you want to close the codeset without saving?";

void on_close_clicked(GtkButton*, gpointer data)
{
    auto* gui = static_cast<CodesetEditingGui*>(data);
    // The window is destroyed only when the user confirms.
    if (kv_components_ask_close_without_saving(gui->manager->window_stack, close_question))
        gtk_widget_destroy(gui->window);
}

gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data)
{
    // Returning TRUE stops GTK's default destroy, so closing from the title bar asks the same
    // question as the Close button.
    on_close_clicked(nullptr, data);
    return TRUE;
}

GtkWidget* pack_action(CodesetEditingGui* gui, GtkWidget* box, const char* label, GCallback handler)
{
    GtkWidget* button = kv_gui_pack_button(box, label, 0);
    g_signal_connect(button, "clicked", handler, gui);
    return button;
}

void build_window(CodesetEditingGui* gui)
{
    KvWindowStack* stack = gui->manager->window_stack;
    KvCodeset* codeset = gui->codeset;
    // The title shows only the last entry of the path.
    kv::GStr title(g_strdup_printf("Edit remark codeset - %s", kv_fs_utils_find_entry_name_in_path(gui->path)));
    gui->window = kv_gui_create_window(title.get());
    g_signal_connect(gui->window, "delete-event", G_CALLBACK(on_delete_event), gui);
    GtkWidget* vbox = kv_gui_add_vbox(gui->window, 1);

    GtkWidget* frame = kv_gui_pack_vbox_in_frame_with_input_field_label(vbox, 0, "Codeset name", 1, 0);
    gui->name_editor = kv_gui_pack_langstr_editor(frame, stack, settings_of(gui), 0, codeset->name, nullptr, 0);
    g_signal_connect(gui->name_editor, "shrunk", G_CALLBACK(on_shrunk), gui);
    frame = kv_gui_pack_vbox_in_frame(vbox, 0, "Author", 0);
    gui->author_editor = kv_gui_pack_langstr_editor(frame, stack, settings_of(gui), 0, codeset->author, nullptr, 0);
    g_signal_connect(gui->author_editor, "shrunk", G_CALLBACK(on_shrunk), gui);
    frame = kv_gui_pack_vbox_in_frame(vbox, 0, "Version", 0);
    gui->version_entry = kv_gui_pack_spacifying_entry(frame, 0, 1, codeset->version, 0);

    GtkWidget* remarks = kv_gui_pack_vbox_in_frame_with_input_field_label(vbox, 1, "Remark codes", 1, 1);
    GtkWidget* hbox = kv_gui_pack_hbox(remarks, 1, 1);
    GtkWidget* scrolled =
        kv_gui_create_scrolled_window(200, 150, GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC, GTK_SHADOW_IN);
    kv::gui::packed(hbox, scrolled, 0);
    gui->list = kv_gui_add_tree_view(scrolled, 0, 0, 0);
    // The list shows the shared store, so fill_list's refills appear in it directly.
    gtk_tree_view_set_model(GTK_TREE_VIEW(gui->list), GTK_TREE_MODEL(gui->store));
    gtk_tree_view_insert_column_with_attributes(GTK_TREE_VIEW(gui->list), -1, "Remark", gtk_cell_renderer_text_new(),
                                                "text", COLUMN_TEXT, nullptr);
    gui->description_display = kv_gui_pack_langstr_display(hbox, 300, 150);
    GtkWidget* buttons = kv_gui_pack_hbox(remarks, 0, 1);
    pack_action(gui, buttons, "Add new", G_CALLBACK(on_add_new_clicked));
    gui->edit_button = pack_action(gui, buttons, "Edit", G_CALLBACK(on_edit_clicked));
    gui->delete_button = pack_action(gui, buttons, "Delete", G_CALLBACK(on_delete_clicked));

    kv::gui::pack_two_button_row(vbox, "Save codeset", "Close", G_CALLBACK(on_save_clicked),
                                 G_CALLBACK(on_close_clicked), gui);
    GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(gui->list));
    g_signal_connect(selection, "changed", G_CALLBACK(on_selection_changed), gui);
    // Called once by hand so that the buttons start disabled and the description empty before any
    // row is selected.
    on_selection_changed(selection, gui);
}

// The codeset at the path, or a new one when no file is there; NULL after
// showing why.
KvCodeset* load_codeset(KvWindowStack* stack, const char* path)
{
    KvFileInfo info = {};
    // Failing to inspect the path is an error, unlike a file that does not exist, which gives a
    // new codeset.
    if (!kv_fs_utils_get_info(path, &info)) {
        kv_message_show_error_utf8_printf(stack, "Something went wrong when accessing the codeset file:\n\n%s", path);
        return nullptr;
    }
    if (!info.exists)
        return kv_codeset_new();
    KvCodeset* codeset = kv_codeset_io_read_from_file(path);
    if (!codeset) {
        // Adds the path to the reader's error chain before it is shown.
        kv_error_append_utf8_printf("Error when loading the codeset file:\n\n%s", path);
        kv_message_show_error(stack, kv_error_get());
    }
    return codeset;
}

}  // namespace

int run_editing_window(KvComponentsManager* manager, const char* path)
{
    // Stamped first: a save that lands during the read shows as a change.
    kv::ScopedFileStamp stamp;
    kv_components_stamp_file(&stamp, path);
    // CodesetPtr frees the codeset when this function returns, whether or not it was saved.
    kv::CodesetPtr codeset(load_codeset(manager->window_stack, path));
    if (!codeset)
        return 0;
    // Zeroed so that result starts at 0 and the widget pointers are NULL until build_window sets
    // them.
    CodesetEditingGui gui = {};
    gui.manager = manager;
    gui.path = path;
    gui.stamp = &stamp;
    gui.codeset = codeset.get();
    // Two columns, in the order of COLUMN_TEXT and COLUMN_REMARK; the GObjectPtr drops this
    // function's reference on return.
    kv::GObjectPtr<GtkListStore> store(gtk_list_store_new(2, G_TYPE_STRING, G_TYPE_POINTER));
    gui.store = store.get();
    // Filled before the window is built, so the first selection update already sees the rows.
    fill_list(&gui);
    build_window(&gui);
    // gui, stamp, store and codeset all live in this stack frame, so the handlers may only run
    // during this call.
    kv_window_stack_run_window(manager->window_stack, GTK_WINDOW(gui.window), 1, gui.name_editor, nullptr, nullptr);
    return gui.result;
}
