#pragma once

// Folder helpers of the model's folders (workspace, archive, the lists of
// templates and layouts), and the one rescan of a folder of object files
// for a list that callers poll (the workspace's documents folder and the
// archive). An entry type takes part by having `file_name`, `generation`
// and the `prev`/`next` links of a list between sentinels.
//
// Only the model's sources include this header.

#include "foundation/dlist.h"
#include "foundation/formats.h"
#include "foundation/fs_utils.h"
#include "foundation/guards.h"
#include "model/object_file.h"

#include <glib.h>
#include <string.h>

#include <functional>
#include <string>

namespace kv::folder_poll {

// Calls `f` with each entry name of the folder but "." and "..", in byte
// order; 0 when the folder cannot be listed or `f` returns false.
int for_each_entry_name(const char* folder_path, const std::function<bool(const char*)>& f);

// 1 when the path is a folder. Otherwise 0 and the status query's message,
// or "Cannot open folder." in front of the system's text for a missing
// entry (left out with `silent_when_missing`) or one that is no folder.
int check_folder(const char* path, bool silent_when_missing);
// Creates the folder when it is missing; it must be a folder.
int make_folder(const char* path);

// What a rescan found of a listed file.
enum class Seen {
    gone,       // not there (any more), or not a regular file
    unchanged,  // as the entry has it
    changed,    // the entry now holds the new state
};

// The callbacks of a polled list, with their user data; any may be NULL.
template <class Entry>
struct Callbacks {
    void (*added)(Entry*, gpointer);
    gpointer added_data;
    void (*changed)(Entry*, gpointer);
    gpointer changed_data;
    void (*removed)(Entry*, gpointer);
    gpointer removed_data;
};

template <class Entry>
void notify(void (*callback)(Entry*, gpointer), gpointer data, Entry* entry)
{
    if (callback)
        callback(entry, data);
}

// Lists the folder and brings the list in line with it, in the folder's
// order: a new file is reported as added (a file that vanishes before its
// status is asked never is), a changed one as changed, and an entry whose
// file is gone as removed before it is destroyed. `track` supplies:
// - `Entry* create(const char* file_name, char* id)`: a new unlinked entry
//   that takes the ID;
// - `Seen update(Entry* entry, const char* path, bool is_new)`: asks the
//   file's status and compares the state (for a new entry it stores it and
//   tells changed);
// - `void destroy(Entry* entry)`: unlinks and frees.
// The generation counts the rescans; entries not seen by this one vanish.
// 0 when the folder cannot be listed: the list stays as it is.
template <class Entry, class Track>
int refresh(const char* folder_path, Entry* head, Entry* tail, guint32& generation,
            const Callbacks<Entry>& callbacks, Track& track)
{
    // 0 is the generation of an entry that no rescan has seen.
    if (++generation == 0)
        ++generation;
    const guint32 current = generation;
    const char* extension = kv_file_type_get_default_file_name_extension_with_period(KV_FILE_TYPE_OBJECT_FILE);
    // The list follows the folder's order, which is byte order, so the two
    // are walked together: `cursor` is the first listed entry whose name
    // has not been passed yet. A new entry goes in front of it, keeping the
    // list in order; an entry passed without being matched has lost its file.
    Entry* cursor = head->next;
    std::string path(folder_path);
    if (!path.empty() && path.back() != KV_PATH_DELIMITER)
        path += KV_PATH_DELIMITER;
    const size_t folder_length = path.size();
    int listed = for_each_entry_name(folder_path, [&](const char* name) {
        if (!g_str_has_suffix(name, extension))
            return true;
        int order = 1;
        while (cursor != tail && (order = strcmp(cursor->file_name, name)) < 0)
            cursor = cursor->next;
        Entry* entry = nullptr;
        if (cursor != tail && order == 0) {
            entry = cursor;
            cursor = cursor->next;
        }
        const bool is_new = !entry;
        if (is_new) {
            char* id = kv_object_file_extract_object_id_from_fat_safe_file_name(name, KV_FILE_TYPE_OBJECT_FILE);
            if (!id)
                return true;
            entry = track.create(name, id);
            kv::dlist::link_before(cursor, entry);
        }
        path.resize(folder_length);
        path += name;
        const Seen seen = track.update(entry, path.c_str(), is_new);
        if (seen == Seen::gone) {
            if (is_new)
                track.destroy(entry);
            return true;
        }
        entry->generation = current;
        if (seen == Seen::changed) {
            if (is_new)
                notify(callbacks.added, callbacks.added_data, entry);
            else
                notify(callbacks.changed, callbacks.changed_data, entry);
        }
        return true;
    });
    if (!listed)
        return 0;

    for (Entry* entry = head->next; entry && entry->next;) {
        Entry* next = entry->next;
        if (entry->generation != current) {
            notify(callbacks.removed, callbacks.removed_data, entry);
            track.destroy(entry);
        }
        entry = next;
    }
    return 1;
}

}  // namespace kv::folder_poll
