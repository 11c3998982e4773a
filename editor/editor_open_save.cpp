// Reading the object file and the workspace-aware save dialogue: where the
// file goes depends on where it came from and where the workspace keeps the
// file of its object ID.

#include "editor/editor_session.h"

#include "foundation/convert.h"
#include "foundation/error.h"
#include "foundation/fs_utils.h"
#include "foundation/guards.h"
#include "foundation/platform.h"
#include "gui/changed_file_question.h"
#include "gui/file_dialog.h"
#include "gui/message.h"
#include "gui/window_stack.h"
#include "model/object_file.h"
#include "model/object_file_io.h"
#include "model/workspace.h"

#include <string.h>


namespace {

// The responses of the save questions' own buttons.
enum SaveAnswer {
    SAVE_ANSWER_OVERWRITE = 1,
    SAVE_ANSWER_ELSEWHERE = 2,
    SAVE_ANSWER_TO_WORKSPACE = 3,
};

int ask(EditorSession* session, const char* title, const char* text, std::initializer_list<KvQuestionButton> buttons)
{
    return kv_message_ask_question(session->window_stack, title, text, buttons);
}

kv::GStr object_id_in_utf8(const EditorSession* session)
{
    return kv::GStr(kv_convert_latin1_to_utf8(session->object_file->id));
}

kv::GStr workspace_path_of_object_id(const EditorSession* session)
{
    return kv::GStr(kv_workspace_create_object_file_path(session->workspace, session->object_file->id));
}

// Does what the answer to a save question chose; 0 when it was none of them.
int save_as_answered(EditorSession* session, int answer)
{
    switch (answer) {
    case SAVE_ANSWER_OVERWRITE:
        return save(session, session->file_path);
    case SAVE_ANSWER_ELSEWHERE:
        return ask_user_for_a_path_and_save(session);
    case SAVE_ANSWER_TO_WORKSPACE:
        return save_to_workspace_maybe(session);
    default:
        return 0;
    }
}

// Stamps the file at `path`; a file that cannot be stamped leaves the
// stamp empty, and the error chain as it was.
void stamp_quietly(KvFileStamp* stamp, const char* path)
{
    kv::ErrorChainKeeper keeper;
    kv_file_stamp_take(stamp, path);
}

// Whether a save to `path` replaces the file this session last read or
// wrote, and something else has written that file since.
bool overwrites_changes_made_elsewhere(EditorSession* session, const char* path)
{
    KvFileStamp& stamp = session->file_stamp;
    return stamp.path && (strcmp(stamp.path, path) == 0 || kv_platform_compare_file_system_paths(stamp.path, path)) &&
           kv_file_stamp_was_written_since(&stamp);
}

// Writes the object file to `path`: a successful write makes it the
// session's file, as it now is on disk.
int write_object_file(EditorSession* session, const char* path)
{
    kv_window_stack_busy_begin(session->window_stack, 1);
    int written = kv_object_file_io_write(session->object_file, path);
    if (written)
        stamp_quietly(&session->file_stamp, path);
    kv_window_stack_busy_end(session->window_stack);
    if (!written) {
        kv_error_append("Something went wrong when saving.");
        kv_message_show_error(session->window_stack, kv_error_get());
        return 0;
    }
    session->is_modified = 0;
    session->is_new = 0;
    if (!session->file_path || strcmp(session->file_path, path) != 0) {
        char* copy = g_strdup(path);
        g_free(session->file_path);
        session->file_path = copy;
    }
    kv_message_show(session->window_stack, "The object file was saved successfully.");
    return 1;
}

// Says that the file at `path` holds changes made elsewhere, which a save
// over it loses; only the overwrite button, which Return does not answer,
// saves there.
int overwrite_changes_made_elsewhere_maybe(EditorSession* session, const char* path)
{
    switch (kv_changed_file_question_ask(session->window_stack, path, 0, "Kavelstrom Editor",
                                         {{"Save elsewhere", SAVE_ANSWER_ELSEWHERE}})) {
    case KV_CHANGED_FILE_OVERWRITE:
        return write_object_file(session, path);
    case SAVE_ANSWER_ELSEWHERE:
        return ask_user_for_a_path_and_save(session);
    default:
        return 0;
    }
}

}  // namespace

KvObjectFile* open_object_file(EditorSession* session, const char* path)
{
    kv_window_stack_busy_begin(session->window_stack, 1);
    // Stamped first: a save that lands during the read shows as a change.
    KvFileStamp stamp = {};
    stamp_quietly(&stamp, path);
    KvObjectFile* object_file = kv_object_file_io_read(path);
    kv_window_stack_busy_end(session->window_stack);
    if (object_file) {
        kv_file_stamp_clear(&session->file_stamp);
        session->file_stamp = stamp;
    } else {
        kv_file_stamp_clear(&stamp);
        kv_error_make_more_informative_if_out_of_memory();
        kv_message_show_error_utf8_printf(session->window_stack,
                                          "Could not open the file with Kavelstrom Editor 3.2.3.\n\n%s\n\nFile "
                                          "name:\n%s",
                                          kv_error_get(), path);
    }
    return object_file;
}

int save(EditorSession* session, const char* path)
{
    // Also after the questions: the file may be written while one is open.
    if (overwrites_changes_made_elsewhere(session, path))
        return overwrite_changes_made_elsewhere_maybe(session, path);
    return write_object_file(session, path);
}

int ask_user_for_a_path_and_save(EditorSession* session)
{
    kv::GStr name(kv_object_file_create_ntfs_safe_file_name(session->object_file->id, KV_FILE_TYPE_OBJECT_FILE));
    kv::GStr path(kv_file_dialog_get_file_path_for_writing(session->window_stack, name.get(),
                                                           KV_FILE_TYPE_OBJECT_FILE));
    return path ? save(session, path.get()) : 0;
}

int save_to_workspace_maybe(EditorSession* session)
{
    kv::GStr path = workspace_path_of_object_id(session);
    KvFileInfo info = {};
    if (!path || !kv_fs_utils_get_info(path.get(), &info)) {
        kv_error_append("Something went wrong when accessing the workspace.");
        kv_message_show_error(session->window_stack, kv_error_get());
        return 0;
    }
    if (info.exists) {
        return overwrite_file_in_workspace_maybe(session);
    }
    return save(session, path.get());
}

int overwrite_file_in_workspace_maybe(EditorSession* session)
{
    kv::GStr id = object_id_in_utf8(session);
    kv::GStr text(g_strdup_printf("Overwrite the file for %s in your workspace?", id.get()));
    const int answer = ask(session, "Overwrite?", text.get(),
                           {{"Overwrite", SAVE_ANSWER_OVERWRITE}, {"Save elsewhere", SAVE_ANSWER_ELSEWHERE}});
    if (answer == SAVE_ANSWER_OVERWRITE) {
        kv::GStr path = workspace_path_of_object_id(session);
        return path ? save(session, path.get()) : 0;
    }
    return save_as_answered(session, answer);
}

int overwrite_inappropriate_file_in_workspace_maybe(EditorSession* session)
{
    kv::GStr name(g_path_get_basename(session->file_path));
    kv::GStr text(g_strdup_printf("Overwrite the file \"%s\" in your workspace?", name.get()));
    kv::GStr id = object_id_in_utf8(session);
    kv::GStr save_to(g_strdup_printf("Save to %s", id.get()));
    return save_as_answered(session, ask(session, "Overwrite?", text.get(),
                                         {{"Overwrite", SAVE_ANSWER_OVERWRITE},
                                          {save_to.get(), SAVE_ANSWER_TO_WORKSPACE},
                                          {"Save elsewhere", SAVE_ANSWER_ELSEWHERE}}));
}

int save_object_file(EditorSession* session)
{
    if (session->read_only) {
        return 0;
    }
    KvFileInfo info = {};
    if (session->file_path && kv_fs_utils_get_info(session->file_path, &info) && info.exists) {
        // That alone is asked about a file written elsewhere.
        if (overwrites_changes_made_elsewhere(session, session->file_path))
            return overwrite_changes_made_elsewhere_maybe(session, session->file_path);
        if (kv_workspace_has_object_file_path(session->workspace, session->file_path)) {
            kv::GStr workspace_path = workspace_path_of_object_id(session);
            if (workspace_path && kv_platform_compare_file_system_paths(session->file_path, workspace_path.get())) {
                return overwrite_file_in_workspace_maybe(session);
            }
            return overwrite_inappropriate_file_in_workspace_maybe(session);
        }
        kv::GStr text(g_strdup_printf("Overwrite the file \"%s\"?", session->file_path));
        return save_as_answered(session, ask(session, "Overwrite?", text.get(),
                                             {{"Overwrite", SAVE_ANSWER_OVERWRITE},
                                              {"Save elsewhere", SAVE_ANSWER_ELSEWHERE},
                                              {"Save to workspace", SAVE_ANSWER_TO_WORKSPACE}}));
    }
    // No path, a file that is gone or one whose status cannot be read.
    kv_error_clear();
    return save_as_answered(session,
                            ask(session, "Save where?", "Where would you like to save the object file?",
                                {{"Save to workspace", SAVE_ANSWER_TO_WORKSPACE},
                                 {"Save elsewhere", SAVE_ANSWER_ELSEWHERE}}));
}
