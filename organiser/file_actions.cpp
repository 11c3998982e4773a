/*
 * Handles the main window's object file actions on the workspace page (0) and the archive page
 * (1), and starts the other programs. Most row actions go through for_each_row, which takes the
 * selected rows once, runs under the busy window and refreshes the list afterwards.
 * confirm_several asks first when more than one row is selected. Each row's file is checked for
 * presence before acting, and a failing row shows its own message without stopping the rows after
 * it. Each program start that succeeds shows the splash through show_exe_splash.
 */
#include "organiser/file_actions.h"

#include "foundation/error.h"
#include "foundation/formats.h"
#include "foundation/fs_utils.h"
#include "foundation/guards.h"
#include "foundation/stream.h"
#include "gui/archive_gui.h"
#include "gui/file_dialog.h"
#include "gui/message.h"
#include "gui/window_stack.h"
#include "gui/workspace_gui.h"
#include "model/archive.h"
#include "model/object_file.h"
#include "model/object_file_io.h"
#include "model/workspace.h"
#include "organiser/exe_launch.h"
#include "organiser/object_file_details_gui.h"
#include "organiser/organiser_rules.h"

namespace {

// Two seconds in microseconds, waited between two successive Editor starts in open_callback.
constexpr gint64 pause_between_editor_starts = 2000000;
constexpr char loading_editor[] = "Loading the editor";
constexpr char not_in_workspace[] =
    "The object file for %s is no longer in your workspace. Perhaps someone has removed it?";
constexpr char not_in_archive[] = "The object file for %s is not in the archive. Perhaps someone has removed it?";

KvWindowStack* stack()
{
    return organiser_window_stack();
}

// Owns the array from organiser_get_selected_rows and frees it on scope exit. Copying is deleted,
// so the array is freed exactly once.
struct SelectedRows {
    GPtrArray* rows;
    SelectedRows(OrganiserMainWindow* w, int page) : rows(organiser_get_selected_rows(w, page)) {}
    ~SelectedRows() { organiser_selected_rows_free(rows); }
    SelectedRows(const SelectedRows&) = delete;
    SelectedRows& operator=(const SelectedRows&) = delete;
    guint size() const { return rows->len; }
    OrganiserSelectedRow* operator[](guint i) const { return static_cast<OrganiserSelectedRow*>(rows->pdata[i]); }
};

// Runs `action` over the selected rows of the page under the busy window,
// then refreshes the current page.
template <class Action>
void for_each_row(OrganiserMainWindow* w, int page, Action action)
{
    // The rows are released only when the function returns, so each row pointer stays valid
    // through every action and through the refresh.
    SelectedRows rows(w, page);
    kv_window_stack_busy_begin(stack(), 1);
    for (guint i = 0; i < rows.size(); i++)
        action(rows[i]);
    refresh_list(w);
    kv_window_stack_busy_end(stack());
}

// With more than one row asks before acting; 1 to go on.
int confirm_several(int count, const char* verb)
{
    // No question is asked for zero or one row. With zero rows, the caller's loop then does
    // nothing.
    if (count < 2)
        return 1;
    kv::GStr question(organiser_build_multiple_selection_question(verb, count));
    return kv_message_ask_yes_no_question(stack(), 0, 0, question.get());
}

void show_error_chain()
{
    kv_error_make_more_informative_if_out_of_memory();
    kv_message_show_error(stack(), kv_error_get());
}

void show_details(const char* id, const KvObjectFileSummary* summary)
{
    run_object_file_details_window(stack(), organiser_workspace()->settings, id, summary);
}

// 1 when exactly one row is selected; two or more show why not.
int one_row_for_details(OrganiserMainWindow* w, int page)
{
    int count = organiser_count_selected_rows(w, page);
    // With no row selected, nothing is shown and 0 is returned.
    if (count > 1)
        kv_message_show(stack(), "Please select only one object file when viewing details.");
    return count == 1;
}

// launch is one of the kv_exe_launch_* functions. On success the notice appears on the splash; on
// failure the failure text is shown as an error.
void start_manager(OrganiserMainWindow* w, int (*launch)(void), const char* notice, const char* failure)
{
    if (launch())
        show_exe_splash(w, notice);
    else
        kv_message_show_error(stack(), failure);
}

}  // namespace

void new_object_file_callback(OrganiserMainWindow* window)
{
    if (kv_exe_create_new_object_file())
        show_exe_splash(window, loading_editor);
    else
        kv_message_show_error(stack(), "An error occured when trying to start the editor");
}

void open_callback(OrganiserMainWindow* window)
{
    KvWorkspace* workspace = organiser_workspace();
    if (!confirm_several(organiser_count_selected_rows(window, 0), "open"))
        return;
    // started is set by the first successful start. It gates both the pause before each later
    // start and the single splash after the loop. With three rows, the second and third starts
    // each wait two seconds first.
    int started = 0;
    for_each_row(window, 0, [&](OrganiserSelectedRow* row) {
        // A missing file skips the row before any pause, so it costs no waiting.
        if (!(kv_workspace_get_object_file_status(workspace, row->id_latin1) & KV_WORKSPACE_OBJECT_FILE_PRESENT)) {
            kv_message_show_error_utf8_printf(stack(), not_in_workspace, row->id);
            return;
        }
        kv::GStr path(kv_workspace_create_object_file_path(workspace, row->id_latin1));
        if (started)
            organiser_pause_letting_events_through(pause_between_editor_starts);
        if (kv_exe_open_object_file(path.get()))
            started = 1;
        else
            kv_message_show_error_utf8_printf(stack(), "An error occured when trying to open %s.", row->id);
    });
    if (started)
        show_exe_splash(window, loading_editor);
}

void peek_callback(OrganiserMainWindow* window)
{
    if (!confirm_several(organiser_count_selected_rows(window, 1), "peek at"))
        return;
    for_each_row(window, 1, [&](OrganiserSelectedRow* row) {
        // With no archive open, every row gets the not-in-archive message.
        if (!window->archive ||
            !(kv_archive_get_object_file_status(window->archive, row->id_latin1) & KV_ARCHIVE_OBJECT_FILE_PRESENT)) {
            kv_message_show_error_utf8_printf(stack(), not_in_archive, row->id);
            return;
        }
        kv::GStr path(kv_archive_create_object_file_path(window->archive, row->id_latin1));
        // Unlike open, each successful peek shows the splash, and no pause separates the starts.
        if (kv_exe_peek_at_object_file(path.get()))
            show_exe_splash(window, loading_editor);
        else
            kv_message_show_error_utf8_printf(
                stack(), "An error occured when trying to open the file for %s from the archive.", row->id);
    });
}

void open_file_from_elsewhere_callback(OrganiserMainWindow* window)
{
    kv::GStr path(kv_file_dialog_get_file_path_for_reading(stack(), "Select an object file to open", nullptr,
                                                           KV_FILE_TYPE_OBJECT_FILE));
    // A cancelled dialog gives null, and nothing happens.
    if (!path)
        return;
    if (kv_exe_open_object_file(path.get()))
        show_exe_splash(window, loading_editor);
    else
        kv_message_show_error_utf8_printf(stack(), "An error occured when trying to open the file:\n\n%s",
                                          path.get());
}

void delete_callback(OrganiserMainWindow* window)
{
    KvWorkspace* workspace = organiser_workspace();
    {
        SelectedRows rows(window, 0);
        // With nothing selected there is no question and no refresh.
        if (rows.size() == 0)
            return;
        // One row names its id in the question; several rows give the count instead, for example
        // "these 3 object files".
        int yes = rows.size() > 1
                      ? kv_message_ask_yes_no_question_utf8_printf(
                            stack(), 0, 0, "Do you really want to delete these %u object files?", rows.size())
                      : kv_message_ask_yes_no_question_utf8_printf(
                            stack(), 0, 0, "Do you really want to delete the object file for %s?", rows[0]->id);
        if (!yes)
            return;
    }
    for_each_row(window, 0, [&](OrganiserSelectedRow* row) {
        kv::GStr path(kv_workspace_create_object_file_path(workspace, row->id_latin1));
        kv_fs_utils_delete_file_if_exists(path.get());
        // Presence is checked again after the delete, so a file that still exists gets a warning,
        // and the row goes on to the archive check.
        if (kv_workspace_get_object_file_status(workspace, row->id_latin1) & KV_WORKSPACE_OBJECT_FILE_PRESENT)
            kv_message_show_warning_utf8_printf(
                stack(), "The object file for %s could not be deleted. Perhaps it is in use by some application?",
                row->id);
        // The unlock is offered only for a file that is both present and locked in the archive.
        // The && chain stops at the first false, so the question is asked only for such files, and
        // the unlock runs only after a yes.
        if (window->archive &&
            (kv_archive_get_object_file_status(window->archive, row->id_latin1) &
             (KV_ARCHIVE_OBJECT_FILE_PRESENT | KV_ARCHIVE_OBJECT_FILE_LOCKED)) ==
                (KV_ARCHIVE_OBJECT_FILE_PRESENT | KV_ARCHIVE_OBJECT_FILE_LOCKED) &&
            kv_message_ask_yes_no_question_utf8_printf(
                stack(), 0, 0, "The object file for %s in the archive is locked. Do you want to unlock it?",
                row->id) &&
            !kv_archive_unlock_object_file(window->archive, row->id_latin1))
            kv_message_show_error_utf8_printf(stack(), "An error occured when unlocking the object file for %s.",
                                              row->id);
    });
}

void copy_to_workspace_callback(OrganiserMainWindow* window)
{
    // The busy window starts before the file dialog, and the list is refreshed even when the
    // dialog is cancelled.
    kv_window_stack_busy_begin(stack(), 1);
    kv::GStr path(kv_file_dialog_get_file_path_for_reading(stack(), "Select an object file to copy to your workspace",
                                                           nullptr, KV_FILE_TYPE_OBJECT_FILE));
    if (path)
        g_free(kv_workspace_gui_add_file(stack(), organiser_workspace(), path.get()));
    refresh_list(window);
    kv_window_stack_busy_end(stack());
}

void copy_to_elsewhere_callback(OrganiserMainWindow* window)
{
    KvWorkspace* workspace = organiser_workspace();
    // Reset on each run. A cancelled save dialog sets it, and every remaining row then returns at
    // once.
    window->copy_to_elsewhere_cancelled = 0;
    for_each_row(window, 0, [&](OrganiserSelectedRow* row) {
        if (window->copy_to_elsewhere_cancelled)
            return;
        if (!(kv_workspace_get_object_file_status(workspace, row->id_latin1) & KV_WORKSPACE_OBJECT_FILE_PRESENT)) {
            kv_message_show_error_utf8_printf(stack(), not_in_workspace, row->id);
            return;
        }
        // The proposed name is built from the row's id and offered as the default in the save
        // dialog.
        kv::GStr proposed(kv_object_file_create_ntfs_safe_file_name(row->id_latin1, KV_FILE_TYPE_OBJECT_FILE));
        kv::GStr target(kv_file_dialog_get_file_path_for_writing(stack(), proposed.get(), KV_FILE_TYPE_OBJECT_FILE));
        if (!target) {
            window->copy_to_elsewhere_cancelled = 1;
            return;
        }
        kv::GStr source(kv_workspace_create_object_file_path(workspace, row->id_latin1));
        if (!kv_stream_copy_from_file_path_to_file_path(source.get(), target.get()))
            kv_message_show_error_utf8_printf(stack(), "An error occured when copying from the workspace to:\n\n%s.",
                                              target.get());
    });
}

void check_out_callback(OrganiserMainWindow* window)
{
    // With no archive open nothing happens, not even a refresh.
    if (!window->archive)
        return;
    for_each_row(window, 1, [&](OrganiserSelectedRow* row) {
        kv_archive_gui_check_out_object_file(stack(), organiser_workspace(), window->archive, row->id_latin1);
    });
}

void lock_callback(OrganiserMainWindow* window)
{
    if (!window->archive)
        return;
    for_each_row(window, 1, [&](OrganiserSelectedRow* row) {
        if (!kv_archive_lock_object_file(window->archive, row->id_latin1))
            kv_message_show_error_utf8_printf(stack(), "An error occured when locking the object file for %s.",
                                              row->id);
    });
}

void unlock_callback(OrganiserMainWindow* window)
{
    if (!window->archive)
        return;
    for_each_row(window, 1, [&](OrganiserSelectedRow* row) {
        if (!kv_archive_unlock_object_file(window->archive, row->id_latin1))
            kv_message_show_error_utf8_printf(stack(), "An error occured when unlocking the object file for %s.",
                                              row->id);
    });
}

void show_workspace_details_callback(OrganiserMainWindow* window)
{
    // one_row_for_details handles the zero and the several cases. The rows are then taken again to
    // reach the single row.
    if (!one_row_for_details(window, 0))
        return;
    SelectedRows rows(window, 0);
    if (rows.size() != 1)
        return;
    KvWorkspaceObjectFile* entry = rows[0]->entry;
    // A missing entry or summary is reported as an incompatible file.
    if (entry && entry->summary)
        show_details(rows[0]->id_latin1, entry->summary);
    else
        kv_message_show_error_utf8_printf(stack(), "The file for %s is not a compatible object file.", rows[0]->id);
}

void show_archive_details_callback(OrganiserMainWindow* window)
{
    if (!one_row_for_details(window, 1) || !window->archive)
        return;
    SelectedRows rows(window, 1);
    if (rows.size() != 1)
        return;
    const char* id = rows[0]->id_latin1;
    if (!(kv_archive_get_object_file_status(window->archive, id) & KV_ARCHIVE_OBJECT_FILE_PRESENT)) {
        kv_message_show_error_utf8_printf(stack(), not_in_archive, rows[0]->id);
        return;
    }
    kv::GStr path(kv_archive_create_object_file_path(window->archive, id));
    // Archive rows carry no summary here, so it is read from the file and destroyed once the
    // details window is done.
    KvObjectFileSummary* summary = kv_object_file_io_read_summary(path.get());
    if (!summary) {
        // The message is appended to the error chain, so it is shown together with whatever the
        // read added.
        kv_error_append_utf8_printf("Couldn't read the object file for %s.", rows[0]->id);
        show_error_chain();
        return;
    }
    show_details(id, summary);
    kv_object_file_summary_destroy(summary);
}

void fonts_callback(OrganiserMainWindow* window)
{
    start_manager(window, kv_exe_launch_fonts_manager, "Loading the fonts manager",
                  "An error occured when trying to start the fonts manager.");
}

void layouts_callback(OrganiserMainWindow* window)
{
    start_manager(window, kv_exe_launch_layouts_manager, "Loading the layouts manager",
                  "An error occured when trying to start the layouts manager.");
}

void remark_codesets_callback(OrganiserMainWindow* window)
{
    start_manager(window, kv_exe_launch_remark_codesets_manager, "Loading the remark codesets manager",
                  "An error occured when trying to start the remark codesets manager.");
}

void templates_callback(OrganiserMainWindow* window)
{
    start_manager(window, kv_exe_launch_templates_manager, "Loading the templates manager",
                  "An error occured when trying to start the templates manager.");
}
