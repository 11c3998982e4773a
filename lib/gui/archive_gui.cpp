/*
 * Checks an object file out of the archive into the workspace's documents folder, asking the user
 * first when needed. A file no longer present in the archive gets a warning, one already in the
 * workspace is refused, and a locked one goes ahead only if the user agrees. That check-out is
 * then forced through the local check_out helper, which unlocks first and relocks if the copy
 * fails.
 */
#include "gui/archive_gui.h"

#include "foundation/convert.h"
#include "foundation/guards.h"
#include "gui/message.h"
#include "gui/workspace_gui.h"
#include "model/archive.h"
#include "model/workspace.h"

namespace {

// A forced check-out takes the lock over; when it fails the lock is put back.
bool check_out(KvArchive* archive, const char* folder, const char* id, bool force)
{
    // Unlocking first lets the check-out pass a locked file; if unlocking fails, nothing has
    // changed and the check-out is not tried.
    if (force && !kv_archive_unlock_object_file(archive, id))
        return false;
    if (kv_archive_check_out_object_file(archive, folder, id))
        return true;
    // Relocking puts back the lock that the forced attempt removed; an unforced failure never
    // touched the lock.
    if (force)
        kv_archive_lock_object_file(archive, id);
    return false;
}

}  // namespace

int kv_archive_gui_check_out_object_file(KvWindowStack* stack, const KvWorkspace* workspace, KvArchive* archive,
                                         const char* id)
{
    kv::GStr display_id(kv_convert_latin1_to_utf8(id));
    const int status = kv_archive_get_object_file_status(archive, id);
    if (!(status & KV_ARCHIVE_OBJECT_FILE_PRESENT)) {
        kv_message_show_warning_utf8_printf(
            stack, "The object file for %s could not be checked out, because it is no longer present in the archive.",
            display_id.get());
        return 0;
    }
    if (kv_workspace_gui_refuse_object_file_present(stack, workspace, id, display_id.get()))
        return 0;
    const bool locked = status & KV_ARCHIVE_OBJECT_FILE_LOCKED;
    if (locked &&
        !kv_message_ask_yes_no_question_utf8_printf(
            stack, 0, 1,
            "The object file for %s is locked.\n\nIt has already been checked out by someone.\n\nYou can force "
            "this check out, but that is generally not recommended. Do you want to check out the file in spite "
            "of it being locked in the archive?",
            display_id.get()))
        return 0;
    // The check-out never replaces a file that appears in the workspace
    // while it copies.
    if (!check_out(archive, workspace->documents_folder_path, id, locked)) {
        // A failure can come from a file that appeared in the workspace during the copy. When this
        // check refuses, its own message stands in for the generic error, so the user sees one
        // message either way.
        if (!kv_workspace_gui_refuse_object_file_present(stack, workspace, id, display_id.get()))
            kv_message_show_error_utf8_printf(stack, "An error occurred when checking out the object file for %s.",
                                              display_id.get());
        return 0;
    }
    return 1;
}
