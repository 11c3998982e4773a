// The two small windows of the components window: "Select one to add" and
// "Add new".

#include "components/components_gui.h"
#include "components/components_gui_parts.h"
#include "components/components_rules.h"
#include "foundation/error.h"
#include "foundation/fs_utils.h"
#include "foundation/guards.h"
#include "model/workspace.h"
#include "gui/gui.h"
#include "gui/gui_build_steps.h"
#include "gui/message.h"
#include "gui/window_stack.h"

namespace {

// State of "Select one to add", passed to both buttons' handlers. `result` stays NULL unless OK
// finds a selected row, and then it holds that row's file column.
struct BundledGui {
    KvWindowStack* stack;
    GtkWidget* window;
    GtkWidget* list;
    char* result;
};

// Closes the window without setting `result`, so the caller gets NULL.
void on_bundled_cancel_clicked(GtkButton*, gpointer data)
{
    gtk_widget_destroy(static_cast<BundledGui*>(data)->window);
}

// With no row selected, it shows an error and leaves the window open. Otherwise it reads the row's
// file column into `result` and closes the window.
void on_bundled_ok_clicked(GtkButton*, gpointer data)
{
    auto* gui = static_cast<BundledGui*>(data);
    GtkTreeModel* model = nullptr;
    GtkTreeIter iter;
    if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(gui->list)), &model, &iter)) {
        kv_message_show_error(gui->stack, "None selected.");
        return;
    }
    gtk_tree_model_get(model, &iter, KV_COMPONENTS_COLUMN_FILE, &gui->result, -1);
    gtk_widget_destroy(gui->window);
}

void fill_bundled_store(GtkListStore* store, const char* folder, KvFileType file_type,
                        KvComponentsTextCallback text_callback, void* user_data)
{
    kv::GStrv names(kv_components_list_file_names(folder, file_type));
    for (char** name = names.get(); *name; name++) {
        kv::GStr path(kv_fs_utils_create_path_in_folder(folder, *name));
        kv::GStr text(text_callback ? text_callback(path.get(), user_data) : nullptr);
        gtk_list_store_insert_with_values(store, nullptr, -1, KV_COMPONENTS_COLUMN_TEXT,
                                          text ? text.get() : *name, KV_COMPONENTS_COLUMN_FILE, path.get(), -1);
    }
}


// State of "Add new": the folder and type a typed name is checked against, the callback that names
// a taken file, and `result`, which only the OK handler sets.
struct NewNameGui {
    KvWindowStack* stack;
    const char* folder;
    KvFileType file_type;
    KvComponentsTextCallback text_callback;
    void* user_data;
    GtkWidget* window;
    GtkWidget* entry;
    char* result;
};

void on_new_name_cancel_clicked(GtkButton*, gpointer data)
{
    gtk_widget_destroy(static_cast<NewNameGui*>(data)->window);
}

// The entry text goes through kv_components_create_new_file_path. On failure, the error chain's
// message is shown and the window stays open so the name can be corrected.
void on_new_name_ok_clicked(GtkButton*, gpointer data)
{
    auto* gui = static_cast<NewNameGui*>(data);
    char* path = kv_components_create_new_file_path(gui->folder, gui->file_type, kv_gui_get_entry_text(gui->entry),
                                                     gui->text_callback, gui->user_data);
    if (!path) {
        kv_message_show_error(gui->stack, kv_error_get());
        return;
    }
    gui->result = path;
    gtk_widget_destroy(gui->window);
}

// Typing goes in front of the extension: a selection made by focusing
// becomes the cursor at its start.
void on_entry_focus_grabbed(GtkWidget* entry, gpointer)
{
    int start = 0;
    int end = 0;
    if (gtk_editable_get_selection_bounds(GTK_EDITABLE(entry), &start, &end))
        gtk_editable_set_position(GTK_EDITABLE(entry), start);
}

}  // namespace

// Offers the shipped folder's files of the type in a pick list. Returns NULL when the shipped
// folder path cannot be made or no file is chosen, else the chosen file's path.
char* kv_components_gui_get_bundled_file_path(KvWindowStack* stack, KvWorkspace*, const char* sub_folder,
                                              KvFileType file_type, KvComponentsTextCallback text_callback,
                                              void* user_data)
{
    kv::GStr folder(kv_components_create_shipped_folder_path(sub_folder));
    if (!folder)
        return nullptr;
    BundledGui gui = {};
    gui.stack = stack;
    gui.window = kv_gui_create_window("Select one to add");
    gtk_window_set_position(GTK_WINDOW(gui.window), GTK_WIN_POS_CENTER_ON_PARENT);
    GtkWidget* vbox = kv_gui_add_vbox(gui.window, 1);
    kv::GObjectPtr<GtkListStore> store(kv_components_create_item_store());
    fill_bundled_store(store.get(), folder.get(), file_type, text_callback, user_data);
    gui.list = kv_components_pack_item_list(vbox, store.get());
    kv::gui::pack_ok_cancel_row(vbox, "OK", G_CALLBACK(on_bundled_ok_clicked), G_CALLBACK(on_bundled_cancel_clicked),
                                &gui);
    // Starts with no row selected, so OK without a click reports "None selected." instead of
    // taking the first row.
    kv_components_clear_list_selection(gui.list);
    // The handlers hold `&gui`, which lives on this frame; `result` is read once the window run
    // returns.
    kv_window_stack_run_window(stack, GTK_WINDOW(gui.window), 0, gui.list, nullptr, nullptr);
    return gui.result;
}

// Asks for a new file name in the workspace's sub-folder. Returns the path the OK handler
// accepted, or NULL when the window closes without one.
char* kv_components_gui_get_new_file_path(KvWindowStack* stack, KvWorkspace* workspace, const char* sub_folder,
                                          KvFileType file_type, KvComponentsTextCallback text_callback,
                                          void* user_data)
{
    // `gui.folder` borrows this string, which lives until after the window run below.
    kv::GStr folder(kv_fs_utils_create_path_in_folder(workspace->folder_path, sub_folder));
    NewNameGui gui = {};
    gui.stack = stack;
    gui.folder = folder.get();
    gui.file_type = file_type;
    gui.text_callback = text_callback;
    gui.user_data = user_data;
    gui.window = kv_gui_create_window("Add new");
    gtk_window_set_position(GTK_WINDOW(gui.window), GTK_WIN_POS_CENTER_ON_PARENT);
    GtkWidget* vbox = kv_gui_add_vbox(gui.window, 1);
    kv_gui_pack_label_for_input_field(vbox, "Enter new file name", 1, 0.0f, 0.5f);
    // The entry starts with the type's extension and its period, so only the stem needs typing.
    gui.entry = kv_gui_pack_entry(vbox, 0, kv_file_type_get_default_file_name_extension_with_period(file_type), 1);
    // Connected after, so it runs once the entry's own grab-focus handling has made any selection
    // it makes.
    g_signal_connect_after(gui.entry, "grab-focus", G_CALLBACK(on_entry_focus_grabbed), nullptr);
    kv_gui_pack_label(vbox, "Permitted characters: Lowercase letters, digits and underscores.", 0.0f, 0.5f);
    kv::gui::pack_ok_cancel_row(vbox, "OK", G_CALLBACK(on_new_name_ok_clicked),
                                G_CALLBACK(on_new_name_cancel_clicked), &gui);
    kv_window_stack_run_window(stack, GTK_WINDOW(gui.window), 0, gui.entry, nullptr, nullptr);
    return gui.result;
}
