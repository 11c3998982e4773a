/*
 * Runs the components window. ComponentsGui holds the call's arguments, the widgets and the folder
 * path, and every signal handler gets it as its data pointer. relist rebuilds the store from the
 * folder's files, using the text callback for each row's text, and then update_buttons brings the
 * file name entry and the buttons in line with the selection. Each button handler works on the
 * selected file or on a path picked in a dialog, reports failures through the window stack, and
 * then relists so the list matches the folder.
 */
#include "components/components_gui.h"

#include "components/components_gui_parts.h"
#include "components/components_rules.h"
#include "foundation/error.h"
#include "foundation/file_content.h"
#include "foundation/fs_utils.h"
#include "foundation/guards.h"
#include "foundation/stream.h"
#include "model/workspace.h"
#include "gui/file_dialog.h"
#include "gui/gui.h"
#include "gui/message.h"
#include "gui/window_stack.h"

namespace {

// Shown above the list when any file has no UI text; the red matches the colour the item list
// gives those rows.
constexpr char incompatible_markup[] =
    "Some incompatible files found. They are marked with <span color=\"red\">red</span> in the list:";

// It lives on the stack of kv_components_gui_main_window_run, which runs the window modally, so
// the pointer each handler receives stays valid while the window is open.
struct ComponentsGui {
    KvWindowStack* stack;
    KvWorkspace* workspace;
    const char* title;
    const char* sub_folder;
    KvFileType file_type;
    int offers_shipped_items;
    KvComponentsTextCallback text_callback;
    KvComponentsEditCallback edit_callback;
    KvComponentsIsEditableCallback is_editable_callback;
    void* user_data;
    // The workspace folder joined with sub_folder; every listed file name is resolved against it.
    char* folder_path;  // owned
    // Rows of UI text and file name, sorted on the text; relist empties and refills it.
    GtkListStore* store;
    GtkWidget* window;
    GtkWidget* incompatible_label;
    GtkWidget* list;
    GtkWidget* file_name_entry;
    GtkWidget* clone_button;  // NULL without an edit callback
    GtkWidget* edit_button;   // NULL without an edit callback
    GtkWidget* save_copy_button;
    GtkWidget* delete_button;
};

char* ui_text_of(ComponentsGui* gui, const char* path)
{
    kv::ErrorChainKeeper keeper;
    // Without a text callback every file gets NULL and so is listed as incompatible.
    return gui->text_callback ? gui->text_callback(path, gui->user_data) : nullptr;
}

// The selected row's file name (new) and path (new), or false.
bool get_selected(ComponentsGui* gui, kv::GStr* file_name, kv::GStr* path)
{
    GtkTreeModel* model = nullptr;
    GtkTreeIter iter;
    // With nothing selected the outputs are left untouched and false is returned.
    if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(gui->list)), &model, &iter))
        return false;
    char* name = nullptr;
    // gtk_tree_model_get returns a copy of the string, which file_name now owns.
    gtk_tree_model_get(model, &iter, KV_COMPONENTS_COLUMN_FILE, &name, -1);
    file_name->reset(name);
    // Callers that need only the name pass NULL for path.
    if (path)
        path->reset(kv_fs_utils_create_path_in_folder(gui->folder_path, name));
    return true;
}

// Called whenever the selection changes or the list is rebuilt, so the buttons never act on a
// missing row.
void update_buttons(ComponentsGui* gui)
{
    kv::GStr file_name;
    kv::GStr path;
    bool selected = get_selected(gui, &file_name, &path);
    kv_gui_set_entry_text(gui->file_name_entry, selected ? file_name.get() : "");
    gtk_widget_set_sensitive(gui->save_copy_button, selected);
    gtk_widget_set_sensitive(gui->delete_button, selected);
    // The is-editable callback is asked only when a row is selected, because the && stops first; a
    // missing callback allows editing.
    bool editable = selected && (!gui->is_editable_callback || gui->is_editable_callback(path.get(), gui->user_data));
    // Clone and Edit are only built when there is an edit callback, so their pointers can be NULL.
    if (gui->clone_button)
        gtk_widget_set_sensitive(gui->clone_button, editable);
    if (gui->edit_button)
        gtk_widget_set_sensitive(gui->edit_button, editable);
}

void relist(ComponentsGui* gui)
{
    // Clearing the store also drops the selection; update_buttons at the end brings the buttons
    // back in line.
    gtk_list_store_clear(gui->store);
    bool incompatible = false;
    kv::GStrv names(kv_components_list_file_names(gui->folder_path, gui->file_type));
    for (char** name = names.get(); *name; name++) {
        kv::GStr path(kv_fs_utils_create_path_in_folder(gui->folder_path, *name));
        kv::GStr text(ui_text_of(gui, path.get()));
        // Once any file has no text the flag stays true. For example, with three files of which
        // the second cannot be read, the warning is shown.
        incompatible = incompatible || !text;
        // The store copies both strings, so the guards can free theirs; the store's sort on the
        // text column decides where the row goes.
        gtk_list_store_insert_with_values(gui->store, nullptr, -1, KV_COMPONENTS_COLUMN_TEXT, text.get(),
                                          KV_COMPONENTS_COLUMN_FILE, *name, -1);
    }
    gtk_widget_set_visible(gui->incompatible_label, incompatible);
    // The window is shrunk to its minimum only while the warning label is hidden.
    if (!incompatible)
        kv_gui_resize_window_to_minimum_unless_maximized(gui->window);
    update_buttons(gui);
}

void show_error(ComponentsGui* gui)
{
    // Reports the error last set by the failing call, so it must run right after that call.
    kv_message_show_error(gui->stack, kv_error_get());
}

// The UI text of a file, or its path when it has none. New text.
char* name_for_question(ComponentsGui* gui, const char* path)
{
    char* text = ui_text_of(gui, path);
    return text ? text : g_strdup(path);
}

// Copies a chosen file into the folder under its own entry name. It checks the name, then the
// folder, then the target's state, in that order, and each failure shows the error and stops
// before anything is copied.
void add_file(ComponentsGui* gui, const char* source)
{
    if (!kv_components_check_added_file_name(source, gui->file_type)) {
        show_error(gui);
        return;
    }
    // The sub-folder may not exist yet on the first add.
    if (!kv_components_ensure_folder(gui->folder_path, gui->sub_folder)) {
        show_error(gui);
        return;
    }
    // The target keeps the source's last path element; for example a source /tmp/a.x becomes
    // <folder>/a.x.
    kv::GStr target(
        kv_fs_utils_create_path_in_folder(gui->folder_path, kv_fs_utils_find_entry_name_in_path(source)));
    KvFileInfo info = {};
    if (!kv_fs_utils_get_info(target.get(), &info)) {
        show_error(gui);
        return;
    }
    // If a file is already there, the user is asked first, with both files named by their UI text
    // or their path; answering No leaves the folder unchanged.
    if (info.exists) {
        kv::GStr target_name(name_for_question(gui, target.get()));
        kv::GStr source_name(name_for_question(gui, source));
        if (!kv_message_ask_yes_no_question_utf8_printf(gui->stack, 0, 1, "Really overwrite \"%s\" with \"%s\"?",
                                                        target_name.get(), source_name.get()))
            return;
    }
    // A source that is the target itself is left as it is.
    if (!kv_stream_copy_from_file_path_to_file_path(source, target.get()))
        kv_message_show_error_utf8_printf(gui->stack, "An error occured when writing file.\n\n%s", target.get());
}

void on_add_from_file_clicked(GtkButton*, gpointer data)
{
    auto* gui = static_cast<ComponentsGui*>(data);
    kv::GStr source(kv_file_dialog_get_file_path_for_reading(gui->stack, "Select a file to add", nullptr,
                                                             gui->file_type));
    // A cancelled dialog gives NULL, and nothing changes.
    if (!source)
        return;
    add_file(gui, source.get());
    // Relisting runs even after a failed add, so the list always shows what is on disk.
    relist(gui);
}

void on_add_bundled_clicked(GtkButton*, gpointer data)
{
    auto* gui = static_cast<ComponentsGui*>(data);
    kv::GStr source(kv_components_gui_get_bundled_file_path(gui->stack, gui->workspace, gui->sub_folder,
                                                            gui->file_type, gui->text_callback, gui->user_data));
    if (!source)
        return;
    add_file(gui, source.get());
    relist(gui);
}

void on_add_new_clicked(GtkButton*, gpointer data)
{
    auto* gui = static_cast<ComponentsGui*>(data);
    kv::GStr path(kv_components_gui_get_new_file_path(gui->stack, gui->workspace, gui->sub_folder, gui->file_type,
                                                      gui->text_callback, gui->user_data));
    // The edit callback's result is ignored; the relist picks up any file it saved.
    if (path)
        gui->edit_callback(path.get(), gui->user_data);
    // Runs even when the dialog was cancelled.
    relist(gui);
}

// Copies the selected file to a new path chosen in the "Add new" window, without opening the
// editor on it.
void on_clone_clicked(GtkButton*, gpointer data)
{
    auto* gui = static_cast<ComponentsGui*>(data);
    kv::GStr file_name;
    kv::GStr source;
    if (!get_selected(gui, &file_name, &source))
        return;
    kv::GStr path(kv_components_gui_get_new_file_path(gui->stack, gui->workspace, gui->sub_folder, gui->file_type,
                                                      gui->text_callback, gui->user_data));
    if (path && !kv_stream_copy_from_file_path_to_file_path(source.get(), path.get()))
        kv_message_show_error(gui->stack, "An error occured when copying the file.");
    relist(gui);
}

// Asks before a shipped item is edited in place; 1 to go on.
int may_edit(ComponentsGui* gui, const char* file_name, const char* path)
{
    // Returns 1 without asking when the install folder is unknown or when the file differs from
    // the bundled file of the same name. Only a byte-identical copy of a bundled item brings up
    // the question.
    kv::ErrorChainKeeper keeper;
    kv::GStr shipped_folder(kv_components_create_shipped_folder_path(gui->sub_folder));
    if (!shipped_folder)
        return 1;
    kv::GStr shipped(kv_fs_utils_create_path_in_folder(shipped_folder.get(), file_name));
    // The bundled file is looked up under the selected file's own name in the matching install
    // sub-folder.
    if (!kv_util_test_if_files_are_identical(path, shipped.get()))
        return 1;
    return kv_message_ask_yes_no_question(gui->stack, 0, 1,
                                          "This item was bundled with Kavelstrom. You might want to clone it "
                                          "first, to make your own independent copy.\n\nProceed anyway?");
}

void on_edit_clicked(GtkButton*, gpointer data)
{
    auto* gui = static_cast<ComponentsGui*>(data);
    kv::GStr file_name;
    kv::GStr path;
    if (!get_selected(gui, &file_name, &path))
        return;
    // A No to the bundled-item question stops here, before the editor opens.
    if (!may_edit(gui, file_name.get(), path.get()))
        return;
    gui->edit_callback(path.get(), gui->user_data);
    relist(gui);
}

void on_save_copy_clicked(GtkButton*, gpointer data)
{
    auto* gui = static_cast<ComponentsGui*>(data);
    kv::GStr file_name;
    kv::GStr source;
    if (!get_selected(gui, &file_name, &source))
        return;
    // The save dialog suggests the selected file's name.
    kv::GStr destination(kv_file_dialog_get_file_path_for_writing(gui->stack, file_name.get(), gui->file_type));
    // A destination that is the source itself is left as it is.
    if (destination && !kv_stream_copy_from_file_path_to_file_path(source.get(), destination.get()))
        kv_message_show_error_utf8_printf(gui->stack, "An error occured when saving the copy of the file.\n\n%s",
                                          destination.get());
    // The relist covers a destination inside the listed folder.
    relist(gui);
}

void on_delete_clicked(GtkButton*, gpointer data)
{
    auto* gui = static_cast<ComponentsGui*>(data);
    kv::GStr file_name;
    kv::GStr path;
    if (!get_selected(gui, &file_name, &path))
        return;
    // The question names the file by its UI text, or by its file name for an incompatible file.
    kv::GStr text(ui_text_of(gui, path.get()));
    if (!kv_message_ask_yes_no_question_utf8_printf(gui->stack, 0, 1,
                                                    "Do you really want to delete \"%s\" from your workspace?",
                                                    text ? text.get() : file_name.get()))
        return;
    if (!kv_fs_utils_delete_file_if_exists(path.get()))
        kv_message_show_error_utf8_printf(gui->stack, "Couldn't delete the file.\n\n%s", path.get());
    relist(gui);
}

void on_refresh_clicked(GtkButton*, gpointer data)
{
    relist(static_cast<ComponentsGui*>(data));
}

void on_selection_changed(GtkTreeSelection*, gpointer data)
{
    auto* gui = static_cast<ComponentsGui*>(data);
    // The list may drop its selection while the window goes.
    if (!gtk_widget_in_destruction(gui->window))
        update_buttons(gui);
}

// Every button is connected with the window's state as its data pointer.
GtkWidget* pack_action(ComponentsGui* gui, GtkWidget* box, const char* label, GCallback handler)
{
    GtkWidget* button = kv_gui_pack_button(box, label, 0);
    g_signal_connect(button, "clicked", handler, gui);
    return button;
}

void build_window(ComponentsGui* gui)
{
    gui->window = kv_gui_create_window(gui->title);
    GtkWidget* vbox = kv_gui_add_vbox(gui->window, 1);
    gui->incompatible_label = kv_gui_pack_label_with_markup(vbox, incompatible_markup, 0.0f, 0.5f);
    // Because of no-show-all, showing the whole window leaves the label hidden; only relist's
    // set_visible reveals it.
    gtk_widget_hide(gui->incompatible_label);
    gtk_widget_set_no_show_all(gui->incompatible_label, TRUE);

    GtkWidget* hbox = kv_gui_pack_hbox(vbox, 1, 1);
    GtkWidget* left = kv_gui_pack_vbox(hbox, 1, 1);
    gui->list = kv_components_pack_item_list(left, gui->store);
    kv_gui_pack_label(left, "File name of selected item:", 0.0f, 0.5f);
    gui->file_name_entry = kv_gui_pack_entry(left, 0, nullptr, 0);
    // Read-only: it only displays the selected file's name, for copying.
    gtk_editable_set_editable(GTK_EDITABLE(gui->file_name_entry), FALSE);

    GtkWidget* right = kv_gui_pack_vbox(hbox, 0, 1);
    pack_action(gui, right, "Add from file", G_CALLBACK(on_add_from_file_clicked));
    // Only managers that ship items get "Add bundled".
    if (gui->offers_shipped_items)
        pack_action(gui, right, "Add bundled", G_CALLBACK(on_add_bundled_clicked));
    // Without an edit callback these three buttons are never built, and clone_button and
    // edit_button stay NULL from the zeroed struct.
    if (gui->edit_callback) {
        pack_action(gui, right, "Add new", G_CALLBACK(on_add_new_clicked));
        gui->clone_button = pack_action(gui, right, "Clone", G_CALLBACK(on_clone_clicked));
        gui->edit_button = pack_action(gui, right, "Edit", G_CALLBACK(on_edit_clicked));
    }
    gui->save_copy_button = pack_action(gui, right, "Save a copy", G_CALLBACK(on_save_copy_clicked));
    gui->delete_button = pack_action(gui, right, "Delete", G_CALLBACK(on_delete_clicked));
    // An empty box packed here separates "Refresh list" from the other buttons.
    kv_gui_pack_vbox(right, 1, 0);
    pack_action(gui, right, "Refresh list", G_CALLBACK(on_refresh_clicked));

    // From now on every selection change runs update_buttons, including the changes made by relist
    // and by the clearing below.
    g_signal_connect(gtk_tree_view_get_selection(GTK_TREE_VIEW(gui->list)), "changed",
                     G_CALLBACK(on_selection_changed), gui);
}


}  // namespace

void kv_components_gui_main_window_run(KvWindowStack* stack, KvWorkspace* workspace, const char* title,
                                       const char* sub_folder, KvFileType file_type, int offers_shipped_items,
                                       KvComponentsTextCallback text_callback,
                                       KvComponentsEditCallback edit_callback,
                                       KvComponentsIsEditableCallback is_editable_callback, void* user_data)
{
    // Zeroing leaves clone_button and edit_button NULL unless build_window creates them.
    ComponentsGui gui = {};
    gui.stack = stack;
    gui.workspace = workspace;
    gui.title = title;
    gui.sub_folder = sub_folder;
    gui.file_type = file_type;
    gui.offers_shipped_items = offers_shipped_items;
    gui.text_callback = text_callback;
    gui.edit_callback = edit_callback;
    gui.is_editable_callback = is_editable_callback;
    gui.user_data = user_data;
    // The guard keeps the path alive until this function returns, which is after the window has
    // closed; gui only borrows it.
    kv::GStr folder_path(kv_fs_utils_create_path_in_folder(workspace->folder_path, sub_folder));
    gui.folder_path = folder_path.get();
    // Likewise, the store is released only after the window has run.
    kv::GObjectPtr<GtkListStore> store(kv_components_create_item_store());
    gui.store = store.get();
    build_window(&gui);
    relist(&gui);
    // Runs after the first relist, so the window opens with no row selected and the selection
    // buttons greyed.
    kv_components_clear_list_selection(gui.list);
    kv_window_stack_run_window(stack, GTK_WINDOW(gui.window), 0, gui.list, nullptr, nullptr);
}
