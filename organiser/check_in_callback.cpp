/*
 * Wires the Check in button. While the window stack shows busy, it gathers the selected workspace
 * rows into choices. It then lets the check-in window set keep and export per row, checks the
 * files in, and refreshes the list. The export folder is read from the workspace settings each
 * time it is needed, and whether one exists is passed to the window as a flag.
 */
#include "foundation/convert.h"
#include "foundation/settings.h"
#include "gui/message.h"
#include "model/archive.h"
#include "model/workspace.h"
#include "organiser/check_in.h"
#include "organiser/check_in_window.h"
#include "organiser/organiser_main_window.h"

namespace {

// Returns NULL when there is no workspace, no settings or an empty path, so callers only need to
// test for NULL.
const char* export_folder(void)
{
    const KvWorkspace* workspace = organiser_workspace();
    const char* folder = workspace && workspace->settings ? workspace->settings->export_folder_path : nullptr;
    return folder && *folder ? folder : nullptr;
}

// The choices of the selected workspace rows in selection order, or NULL
// when an ID cannot be held in Latin-1.
CheckInChoice* selected_choices(OrganiserMainWindow* window, int* count)
{
    GtkTreeModel* model = nullptr;
    GList* rows = gtk_tree_selection_get_selected_rows(
        gtk_tree_view_get_selection(GTK_TREE_VIEW(window->workspace_view)), &model);
    *count = static_cast<int>(g_list_length(rows));
    // The array has at least one element, so g_new0 never gets a zero count. It is zeroed, so keep
    // and export start as 0.
    auto* choices = g_new0(CheckInChoice, *count > 0 ? *count : 1);
    int n = 0;
    bool valid = true;
    for (GList* row = rows; row && valid; row = row->next) {
        GtkTreeIter iter;
        // A path that no longer resolves is skipped, so n can end below the number of selected
        // rows.
        if (!gtk_tree_model_get_iter(model, &iter, static_cast<GtkTreePath*>(row->data)))
            continue;
        char* id = nullptr;
        // Column 0 holds the object ID in UTF-8.
        gtk_tree_model_get(model, &iter, 0, &id, -1);
        choices[n].id = id ? kv_convert_utf8_to_latin1(id) : nullptr;
        g_free(id);
        // An ID that is missing or cannot be held in Latin-1 abandons the whole selection, and the
        // IDs converted so far are freed below.
        if (!choices[n].id) {
            valid = false;
            break;
        }
        // Records whether the archive already has the object, which decides whether its row counts
        // as new or existing when the rows are copied back.
        choices[n].in_archive = (kv_archive_get_object_file_status(window->archive, choices[n].id) &
                                 KV_ARCHIVE_OBJECT_FILE_PRESENT) != 0;
        ++n;
    }
    g_list_free_full(rows, reinterpret_cast<GDestroyNotify>(gtk_tree_path_free));
    *count = n;
    if (!valid) {
        check_in_choices_free(choices, n);
        return nullptr;
    }
    return choices;
}

}  // namespace

int run_check_in_window(CheckInChoice* choices, int count)
{
    // Returns nonzero when the user confirmed the window.
    return check_in_window_run(organiser_window_stack(), export_folder() != nullptr, choices, count);
}

void check_in_callback(OrganiserMainWindow* window)
{
    if (!window->archive)
        return;
    KvWindowStack* stack = organiser_window_stack();
    int count = 0;
    // This first busy phase covers only reading the selection; the check-in itself gets a second
    // busy phase.
    kv_window_stack_busy_begin(stack, 0);
    CheckInChoice* choices = selected_choices(window, &count);
    kv_window_stack_busy_end(stack);
    // NULL here only means an ID failed to convert; an empty selection still yields an array with
    // a count of 0.
    if (!choices) {
        kv_message_show_error(stack, "Invalid object ID.");
        return;
    }
    // An empty selection or a cancelled window checks nothing in, but the choices are freed either
    // way.
    if (count > 0 && run_check_in_window(choices, count)) {
        kv_window_stack_busy_begin(stack, 1);
        check_in_object_files(stack, organiser_workspace(), window->archive, export_folder(), choices, count);
        kv_window_stack_busy_end(stack);
        // The list is rebuilt so that deleted workspace files and changed archive states show up.
        refresh_list(window);
    }
    check_in_choices_free(choices, count);
}
