/*
 * Runs the Workspace Tool's single window: an entry holding the stored workspace folder path, a
 * Browse button that fills it from a folder dialog, and OK and Cancel. OK stores the trimmed entry
 * text and closes the window; if storing fails, the error is shown and the window stays open. The
 * window stack exists only while `run` runs and is kept in a file-level pointer so the present
 * callback can reach it.
 */
#include "workspace_tool/workspace_tool.h"

#include "foundation/error.h"
#include "foundation/guards.h"
#include "model/workspace.h"
#include "gui/file_dialog.h"
#include "gui/gui.h"
#include "gui/gui_build_steps.h"
#include "gui/message.h"

namespace {

// The program's stack while `run` runs, for `present`.
KvWindowStack* window_stack = nullptr;

// Lives on `run_main_window`'s stack, and the callbacks get its address. The address stays valid
// because the window is run to its close inside that function.
struct WorkspaceToolGui {
    KvWindowStack* stack;
    GtkWidget* window;
    GtkWidget* entry;
};

void on_browse_clicked(GtkButton*, gpointer data)
{
    auto* gui = static_cast<WorkspaceToolGui*>(data);
    // A cancelled dialog gives NULL and leaves the entry unchanged.
    kv::GStr path(kv_file_dialog_get_folder_path(gui->stack, "Select the workspace folder"));
    if (path)
        kv_gui_set_entry_text(gui->entry, path.get());
}

void on_ok_clicked(GtkButton*, gpointer data)
{
    auto* gui = static_cast<WorkspaceToolGui*>(data);
    // On failure the window stays open with the text as typed, so the user can correct it or
    // cancel.
    if (!workspace_tool_store_path(kv_gui_get_entry_text(gui->entry))) {
        kv_error_append("Could not save the workspace folder path.");
        kv_message_show_error(gui->stack, kv_error_get());
        return;
    }
    gtk_widget_destroy(gui->window);
}

void on_cancel_clicked(GtkButton*, gpointer data)
{
    gtk_widget_destroy(static_cast<WorkspaceToolGui*>(data)->window);
}

void run(int, char**)
{
    window_stack = kv_window_stack_new();
    run_main_window(window_stack);
    kv_window_stack_destroy(window_stack);
    window_stack = nullptr;
}

void present()
{
    kv_window_stack_present(window_stack);
}

}  // namespace

void workspace_tool_configure(KvApplicationConfiguration* config)
{
    config->application_id = "org.kavelstrom.WorkspaceTool";
    config->run = run;
    config->present = present;
}

int workspace_tool_store_path(const char* text)
{
    // Trims leading and trailing whitespace, and NULL text is treated as empty. For example, "
    // work  " is stored as "work", while "   " passes NULL, which deletes the stored path.
    kv::GStr path(g_strstrip(g_strdup(text ? text : "")));
    return kv_workspace_save_folder_path(*path ? path.get() : nullptr);
}

void run_main_window(KvWindowStack* stack)
{
    char* stored = nullptr;
    // A failed read is reported, but the window still opens.
    if (!kv_workspace_get_saved_folder_path(&stored)) {
        kv_error_append("Failed to read stored workspace folder path.");
        kv_message_show_error(stack, kv_error_get());
    }
    kv::GStr stored_path(stored);

    WorkspaceToolGui gui = {};
    gui.stack = stack;
    gui.window = kv_gui_create_window("Kavelstrom Workspace Tool 3.2.3");
    gtk_window_set_position(GTK_WINDOW(gui.window), GTK_WIN_POS_CENTER);
    GtkWidget* vbox = kv_gui_add_vbox(gui.window, 1);
    GtkWidget* row = kv_gui_pack_hbox(vbox, 0, 1);
    kv_gui_pack_label_for_input_field(row, "Workspace folder", 0, 0.0f, 0.5f);
    gui.entry = kv_gui_pack_entry(row, 1, stored_path.get(), 1);
    gtk_entry_set_width_chars(GTK_ENTRY(gui.entry), 70);
    GtkWidget* browse = kv_gui_pack_button(row, "Browse...", 0);
    g_signal_connect(browse, "clicked", G_CALLBACK(on_browse_clicked), &gui);
    kv::gui::pack_ok_cancel_row(vbox, "OK", G_CALLBACK(on_ok_clicked), G_CALLBACK(on_cancel_clicked), &gui);
    kv_window_stack_run_window(stack, GTK_WINDOW(gui.window), 0, nullptr, nullptr, nullptr);
}
