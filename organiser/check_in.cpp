/*
 * Checks workspace object files into the archive one at a time, reporting each problem on the
 * window stack and moving on to the next file. For each choice it confirms that the workspace
 * still lists the file, stamps it and reads its summary, checks the stored ID, and archives the
 * file. It then reports any lock-file trouble and optionally writes an export file. When the file
 * is handed back, it deletes the workspace copy, unless that copy was rewritten during the
 * check-in or is itself the archive copy. Choice arrays own their IDs and are released with
 * check_in_choices_free.
 */
#include "organiser/check_in.h"

#include "foundation/convert.h"
#include "foundation/error.h"
#include "foundation/file_stamp.h"
#include "foundation/fs_utils.h"
#include "foundation/guards.h"
#include "foundation/platform.h"
#include "gui/message.h"
#include "model/archive.h"
#include "model/object_file.h"
#include "model/object_file_io.h"
#include "model/workspace.h"
#include "organiser/object_file_export.h"

#include <string.h>

#include <memory>

namespace {

using SummaryPtr = std::unique_ptr<KvObjectFileSummary, decltype(&kv_object_file_summary_destroy)>;

void check_in_one(KvWindowStack* stack, KvWorkspace* workspace, KvArchive* archive, const char* export_folder,
                  const CheckInChoice& choice)
{
    // This is a UTF-8 copy of the Latin-1 ID, used only in messages; all lookups keep using
    // choice.id.
    kv::GStr id(kv_convert_latin1_to_utf8(choice.id));
    // A zero status means the workspace no longer lists the object, so nothing is read or archived
    // for it.
    if (!kv_workspace_get_object_file_status(workspace, choice.id)) {
        kv_message_show_error_utf8_printf(
            stack, "The object file for %s is no longer in your workspace. Perhaps someone has removed it?",
            id.get());
        return;
    }
    kv::GStr path(kv_workspace_create_object_file_path(workspace, choice.id));
    // The file as it is before the check-in reads it: only that file may be
    // deleted afterwards, not one saved over it meanwhile.
    kv::ScopedFileStamp stamp;
    // The summary starts empty with its deleter bound, so every return below destroys a summary
    // that was read.
    SummaryPtr summary(nullptr, kv_object_file_summary_destroy);
    // The stamp is taken first; if that fails, the summary is not read and the same read error is
    // shown.
    if (kv_file_stamp_take(&stamp, path.get()))
        summary.reset(kv_object_file_io_read_summary(path.get()));
    if (!summary) {
        kv_error_append_utf8_printf("Couldn't read the object file for %s.", id.get());
        kv_message_show_error(stack, kv_error_get());
        return;
    }
    // The ID stored in the file must equal the one from the workspace row, and a mismatch stops
    // this file before anything reaches the archive.
    if (strcmp(summary->id, choice.id) != 0) {
        kv_message_show_error_utf8_printf(stack,
                                          "The object ID in the file for %s is inconsistent. Aborting check in. "
                                          "Click the [Show details] button for more information.",
                                          id.get());
        return;
    }
    int lock_failed = 0;
    // The third argument is nonzero when the file is handed back. The result is the path of the
    // archived copy, or NULL on failure. Lock-file trouble does not fail the call and is reported
    // through lock_failed instead.
    kv::GStr archived(kv_archive_check_in_object_file(archive, path.get(), !choice.keep, &lock_failed));
    if (!archived) {
        kv_message_show_error_utf8_printf(stack, "An error occurred when checking in the object file for %s.",
                                          id.get());
        return;
    }
    // The check-in itself succeeded, so the error is shown and cleared, and export and deletion
    // still go ahead.
    if (lock_failed) {
        kv_error_append_utf8_printf(choice.keep ? "The object file for %s was checked in, but its lock file could "
                                                  "not be written, so it is not locked in the archive."
                                                : "The object file for %s was checked in, but its lock file could "
                                                  "not be removed, so it is still locked in the archive.",
                                    id.get());
        kv_message_show_error(stack, kv_error_get());
        kv_error_clear();
    }
    // Export needs both the row's choice and a non-empty folder; a failed export is reported but
    // does not stop the local file from being deleted.
    if (choice.export_file && export_folder && *export_folder &&
        !kv_object_file_export_write(export_folder, archived.get())) {
        kv_error_append_utf8_printf(
            "The object file for %s was checked in, but an error occurred when creating the export file.", id.get());
        kv_message_show_error(stack, kv_error_get());
    }
    // With the archive at the documents folder the workspace file is the
    // archive copy, which stays.
    if (!choice.keep && !kv_platform_compare_file_system_paths(path.get(), archived.get())) {
        // If the file was rewritten after the stamp was taken, deleting it would lose changes the
        // archive lacks, so it stays.
        if (kv_file_stamp_was_written_since(&stamp)) {
            kv_message_show_warning_utf8_printf(stack,
                                                "The object file for %s was checked in, but the local file was "
                                                "changed during the check in, so it was kept in your workspace. "
                                                "Check it in again to archive those changes.",
                                                id.get());
            return;
        }
        // Success is judged by asking the workspace again, not by the delete call's own result.
        kv_fs_utils_delete_file_if_exists(path.get());
        if (kv_workspace_get_object_file_status(workspace, choice.id))
            kv_message_show_warning_utf8_printf(stack,
                                                "The object file for %s was checked in, but the local file could "
                                                "not be deleted. Perhaps it is in use by some application?",
                                                id.get());
    }
}

}  // namespace

// Choices are independent, so one file's failure never stops the rest.
void check_in_object_files(KvWindowStack* stack, KvWorkspace* workspace, KvArchive* archive,
                           const char* export_folder, const CheckInChoice* choices, int count)
{
    for (int i = 0; i < count; ++i)
        check_in_one(stack, workspace, archive, export_folder, choices[i]);
}

// Only the IDs are owned per element; count must not exceed the array's length.
void check_in_choices_free(CheckInChoice* choices, int count)
{
    if (!choices)
        return;
    for (int i = 0; i < count; ++i)
        g_free(choices[i].id);
    g_free(choices);
}
