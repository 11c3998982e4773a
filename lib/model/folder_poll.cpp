/*
 * Folder helpers for the model: a listing walk that hands each entry name to a callback, and
 * status checks that turn a missing entry or a non-folder into a "Cannot open folder." error.
 * check_folder and make_folder share fail_as_folder, which sets errno so that the system's text
 * comes first in the message.
 */
#include "model/folder_poll.h"

#include "foundation/error.h"
#include "foundation/guards.h"

#include <errno.h>

namespace kv::folder_poll {

int for_each_entry_name(const char* folder_path, const std::function<bool(const char*)>& f)
{
    KvFolder* folder = kv_fs_utils_open_folder(folder_path);
    if (!folder)
        return 0;
    int ok = 1;
    for (;;) {
        char* raw_name = nullptr;
        // A failed step ends the walk with 0, while a successful step that yields no name means
        // the listing is complete and keeps 1.
        if (!kv_fs_utils_next_folder_entry(folder, &raw_name)) {
            ok = 0;
            break;
        }
        kv::GStr name(raw_name);
        if (!name)
            break;
        if (strcmp(name.get(), ".") == 0 || strcmp(name.get(), "..") == 0)
            continue;
        if (!f(name.get())) {
            ok = 0;
            break;
        }
    }
    // Reached on every path out of the loop, so the folder is closed whether the walk finished,
    // failed or was stopped by the callback.
    kv_fs_utils_close_folder(folder);
    return ok;
}

namespace {

int fail_as_folder(int code)
{
    errno = code;
    kv_error_set_from_errno();
    kv_error_append("Cannot open folder.");
    return 0;
}

}  // namespace

int check_folder(const char* path, bool silent_when_missing)
{
    KvFileInfo info;
    // A failed status query returns 0 with the query's own message before existence is considered.
    if (!kv_fs_utils_get_info(path, &info))
        return 0;
    if (!info.exists)
        return silent_when_missing ? 0 : fail_as_folder(ENOENT);
    if (!info.is_folder)
        return fail_as_folder(ENOTDIR);
    return 1;
}

int make_folder(const char* path)
{
    KvFileInfo info;
    if (!kv_fs_utils_get_info(path, &info))
        return 0;
    // An existing folder is accepted as it is, so calling this again on the same path succeeds.
    if (!info.exists)
        return kv_fs_utils_create_folder(path);
    return info.is_folder ? 1 : fail_as_folder(ENOTDIR);
}

}  // namespace kv::folder_poll
