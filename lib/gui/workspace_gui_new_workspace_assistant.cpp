/*
 * Builds a three-page GTK assistant (introduction, location, summary), creates the workspace when
 * Apply is pressed, and returns whether it did. The run function's local NewWorkspaceAssistantGui
 * is passed by address to the Browse, Apply and forward callbacks. Browse writes the entry and
 * Apply reads it and sets created. The forward function reads created to choose the page after the
 * confirmation page. The result is read from the same record once kv_window_stack_run_window
 * returns.
 */
#include "gui/workspace_gui_new_workspace_assistant.h"

#include "foundation/error.h"
#include "foundation/fs_utils.h"
#include "foundation/guards.h"
#include "foundation/platform.h"
#include "gui/file_dialog.h"
#include "gui/gui.h"
#include "gui/message.h"
#include "model/workspace.h"

#include <cstring>

namespace {

constexpr char page_title[] = "Kavelstrom Workspace Setup";

// The first %s takes the default workspace folder name and the second takes the folder that holds
// it.
constexpr char intro_format[] =
    "Before you can start using Kavelstrom we need to create a workspace for you. This is a personal\n"
    "folder on the computer where the following things are stored:\n\n"
    "- The object files you are working with\n"
    "- Your remark codesets\n"
    "- Your object file templates\n"
    "- Your print layouts\n"
    "- Your personal program settings\n\n"
    "The typical place for the workspace is in a folder named \"%s\" in \"%s\",\n"
    "but this guide will let you choose a different location should you want to.\n\n"
    "Click [Next] to continue.";

constexpr char confirm_text[] =
    "Please make sure that the workspace is located in a folder which can always be reached from\n"
    "this computer. For instance, if this is a portable computer then you should not put it on a server on\n"
    "the network. This is because when you bring your computer with you into the field, you will want\n"
    "to also bring the material you are working with.\n\n"
    "Click [Apply] to create your workspace.";

constexpr char summary_text[] =
    "Your workspace was successfully created, and you can now start using Kavelstrom.\n\n"
    "Click [Close] to continue.";

// created is 0 until Apply succeeds, and once set it is never cleared.
struct NewWorkspaceAssistantGui {
    KvWindowStack* stack;
    GtkWidget* assistant;
    GtkWidget* entry;
    int created;
};

// Every page is marked complete, so its forward or Apply button is always enabled. The page type
// decides which buttons GTK shows.
GtkWidget* append_page(GtkWidget* assistant, GtkAssistantPageType type)
{
    GtkWidget* page = kv_gui_create_vbox(1);
    kv_gui_set_default_surrounding_margin(page);
    gtk_assistant_append_page(GTK_ASSISTANT(assistant), page);
    gtk_assistant_set_page_type(GTK_ASSISTANT(assistant), page, type);
    gtk_assistant_set_page_title(GTK_ASSISTANT(assistant), page, page_title);
    gtk_assistant_set_page_complete(GTK_ASSISTANT(assistant), page, TRUE);
    return page;
}

// GTK asks this for the page index that follows `page`, so created set by Apply decides where
// Apply leads.
gint forward(gint page, gpointer data)
{
    return kv_workspace_gui_get_next_assistant_page(page, static_cast<NewWorkspaceAssistantGui*>(data)->created);
}

void on_browse_clicked(GtkButton*, gpointer data)
{
    auto* gui = static_cast<NewWorkspaceAssistantGui*>(data);
    // Only the parent folder is asked for. When the dialog gives no folder, the entry keeps its
    // text.
    kv::GStr parent(kv_file_dialog_get_folder_path(gui->stack, "Select a parent folder for your workspace"));
    if (!parent)
        return;
    // The default workspace folder name is appended to the chosen folder, so the entry always
    // names a new subfolder.
    kv::GStr path(kv_fs_utils_create_path_in_folder(parent.get(), KV_WORKSPACE_DEFAULT_FOLDER_NAME));
    kv_gui_set_entry_text(gui->entry, path.get());
}

// Creates the workspace; the forward function then leads to the summary, or
// back to the first page.
void on_apply(GtkAssistant*, gpointer data)
{
    auto* gui = static_cast<NewWorkspaceAssistantGui*>(data);
    kv::GStr path(kv_workspace_gui_create_workspace_path_from_entry_text(kv_gui_get_entry_text(gui->entry)));
    KvFileInfo info;
    // An unreadable location appends to the error chain that the run function cleared, so the
    // message holds the status error followed by this line.
    if (!kv_fs_utils_get_info(path.get(), &info)) {
        kv_error_append("Cannot access the specified location.");
        kv_message_show_error(gui->stack, kv_error_get());
    } else if (info.exists) {
        kv_message_show_error(gui->stack,
                              "There is already a folder or a file with that name.\n\nPlease choose a new location.");
    } else if (!kv_workspace_create(path.get())) {
        kv_message_show_error(gui->stack, "Creating a workspace at the chosen location failed.");
    } else {
        gui->created = 1;
    }
}

// Both signals destroy the assistant. Close comes from the summary page, so created has already
// been set by then.
void on_cancel_or_close(GtkAssistant* assistant, gpointer)
{
    gtk_widget_destroy(GTK_WIDGET(assistant));
}

}  // namespace

char* kv_workspace_gui_create_workspace_path_from_entry_text(const char* text)
{
    // A NULL text becomes "", and g_strstrip trims surrounding whitespace in place on the copy.
    char* path = g_strstrip(g_strdup(text ? text : ""));
    size_t length = strlen(path);
    // Trailing separators are dropped while more than one character remains: "  /a/ws//  " becomes
    // "/a/ws", and "/" stays "/".
    while (length > 1 && path[length - 1] == G_DIR_SEPARATOR)
        path[--length] = '\0';
    return path;
}

char* kv_workspace_gui_get_intro_text(const char* default_folder_path)
{
    // g_path_get_dirname drops the last component, so "/x/y/z" names "/x/y". Without a default
    // path, the documents folder is named.
    kv::GStr folder(default_folder_path ? g_path_get_dirname(default_folder_path)
                                        : kv_platform_get_documents_folder_path());
    return g_strdup_printf(intro_format, KV_WORKSPACE_DEFAULT_FOLDER_NAME, folder.get());
}

// Example: page 0 gives 1, page 1 with created 0 gives 0, and page 1 with created 1 gives 2.
int kv_workspace_gui_get_next_assistant_page(int page, int created)
{
    if (page == KV_NEW_WORKSPACE_PAGE_CONFIRM)
        return created ? KV_NEW_WORKSPACE_PAGE_SUMMARY : KV_NEW_WORKSPACE_PAGE_INTRO;
    return page + 1;
}

int kv_workspace_gui_new_workspace_assistant_run(KvWindowStack* stack)
{
    // Zero-initialising starts created at 0 and the widget pointers at NULL.
    NewWorkspaceAssistantGui gui = {};
    gui.stack = stack;
    gui.assistant = gtk_assistant_new();
    gtk_window_set_title(GTK_WINDOW(gui.assistant), "Kavelstrom");

    GtkWidget* intro = append_page(gui.assistant, GTK_ASSISTANT_PAGE_INTRO);
    kv::GStr default_path(kv_workspace_get_default_folder_path());
    kv::GStr intro_text(kv_workspace_gui_get_intro_text(default_path.get()));
    kv_gui_pack_label(intro, intro_text.get(), 0.0f, 0.0f);

    GtkWidget* confirm = append_page(gui.assistant, GTK_ASSISTANT_PAGE_CONFIRM);
    kv_gui_pack_label_for_input_field(confirm, "Workspace location", 1, 0.0f, 0.5f);
    GtkWidget* row = kv_gui_pack_hbox(confirm, 0, 1);
    // The entry starts with the default path, or empty when there is none.
    gui.entry = kv_gui_pack_entry(row, 1, default_path ? default_path.get() : "", 0);
    GtkWidget* browse = kv_gui_pack_button(row, "Browse...", 0);
    g_signal_connect(browse, "clicked", G_CALLBACK(on_browse_clicked), &gui);
    kv_gui_pack_label(confirm, confirm_text, 0.0f, 0.0f);

    GtkWidget* summary = append_page(gui.assistant, GTK_ASSISTANT_PAGE_SUMMARY);
    kv_gui_pack_label(summary, summary_text, 0.0f, 0.0f);

    // No destroy notify is given, because the record is not heap-allocated.
    gtk_assistant_set_forward_page_func(GTK_ASSISTANT(gui.assistant), forward, &gui, nullptr);
    g_signal_connect(gui.assistant, "apply", G_CALLBACK(on_apply), &gui);
    g_signal_connect(gui.assistant, "cancel", G_CALLBACK(on_cancel_or_close), nullptr);
    g_signal_connect(gui.assistant, "close", G_CALLBACK(on_cancel_or_close), nullptr);

    // The chain is cleared so that Apply's message holds only errors from this run.
    kv_error_clear();
    kv_window_stack_run_window(stack, GTK_WINDOW(gui.assistant), 0, nullptr, nullptr, nullptr);
    return gui.created;
}
