/*
 * Copies an object file into the workspace under the object ID read from the file's summary, and
 * runs the new-workspace assistant. The add refuses when the workspace already holds a file for
 * that ID. After a failed copy it checks for that file again, so a file that appeared meanwhile is
 * reported as present rather than as a copy error.
 */
#include "gui/workspace_gui.h"

#include "foundation/convert.h"
#include "foundation/error.h"
#include "foundation/guards.h"
#include "foundation/stream.h"
#include "gui/message.h"
#include "gui/workspace_gui_new_workspace_assistant.h"
#include "model/object_file.h"
#include "model/object_file_io.h"
#include "model/workspace.h"

#include <memory>

int kv_workspace_gui_create_workspace(KvWindowStack* stack)
{
    return kv_workspace_gui_new_workspace_assistant_run(stack);
}

int kv_workspace_gui_refuse_object_file_present(KvWindowStack* stack, const KvWorkspace* workspace, const char* id,
                                                const char* display_id)
{
    // The status is a bit set, and only the present bit matters here. A missing file gives 0, so
    // nothing is shown.
    if (!(kv_workspace_get_object_file_status(workspace, id) & KV_WORKSPACE_OBJECT_FILE_PRESENT))
        return 0;
    kv_message_show_error_utf8_printf(stack, "You already have an object file for %s in your workspace.", display_id);
    return 1;
}

char* kv_workspace_gui_add_file(KvWindowStack* stack, const KvWorkspace* workspace, const char* path)
{
    std::unique_ptr<KvObjectFileSummary, decltype(&kv_object_file_summary_destroy)> summary(
        kv_object_file_io_read_summary(path), kv_object_file_summary_destroy);
    if (!summary) {
        kv_error_append_utf8_printf("Couldn't read the file:\n\n%s", path);
        kv_message_show_error(stack, kv_error_get());
        return nullptr;
    }
    // The summary's ID is Latin-1. Workspace calls take it as it is; the UTF-8 form is used only
    // in messages.
    kv::GStr id(kv_convert_latin1_to_utf8(summary->id));
    if (kv_workspace_gui_refuse_object_file_present(stack, workspace, summary->id, id.get()))
        return nullptr;
    // Nor is a file that appears there while the copy runs replaced.
    kv::GStr destination(kv_workspace_create_object_file_path(workspace, summary->id));
    if (!destination || !kv_stream_copy_from_file_path_to_new_file_path(path, destination.get())) {
        // When the copy failed because the file now exists, the "already have" message replaces
        // the generic copy error.
        if (!kv_workspace_gui_refuse_object_file_present(stack, workspace, summary->id, id.get()))
            kv_message_show_error_utf8_printf(
                stack, "An error occured when copying the file for %s to your workspace.", id.get());
        return nullptr;
    }
    // The caller owns the returned path.
    return destination.release();
}
