#pragma once

// A shared archive folder of object files. A checked-out file has a lock
// file beside it (the FAT-safe name with ".lock"); a check-in keeps the
// previous copy with ".bak" appended to its name. The list of the folder's
// object files is kept by polling, with added, lock-changed and removed
// callbacks.

#include <glib.h>

struct KvArchiveEntry;

// kv_archive_get_object_file_status, as bits.
enum {
    KV_ARCHIVE_OBJECT_FILE_PRESENT = 1,
    KV_ARCHIVE_OBJECT_FILE_LOCKED = 2,  // or the lock cannot be asked for
};

typedef void (*KvArchiveEntryCallback)(KvArchiveEntry* entry, gpointer user_data);

struct KvArchiveEntry {
    char* id;  // Latin-1, decoded from the file name, owned
    int locked;
    KvArchiveEntry* prev;
    KvArchiveEntry* next;
    char* file_name;     // UTF-8, owned
    guint32 generation;  // the refresh that last saw the file
};

struct KvArchive {
    // The folder's object files in the order of the last listing.
    KvArchiveEntry* entries_head;
    KvArchiveEntry* entries_tail;
    // Set by the caller before the first refresh; an entry stays valid from
    // its added call until its removed call.
    KvArchiveEntryCallback added_callback;
    gpointer added_user_data;
    KvArchiveEntryCallback lock_changed_callback;
    gpointer lock_changed_user_data;
    KvArchiveEntryCallback removed_callback;
    gpointer removed_user_data;
    char* folder_path;  // UTF-8 ending in exactly one separator, owned
    gsize folder_path_length;
    guint32 generation;  // counts the refreshes
};

// A new record with an empty list for an existing folder. NULL when the path
// is not a folder, without an error text of its own when nothing is there.
KvArchive* kv_archive_open(const char* folder_path);
// NULL is allowed.
void kv_archive_close(KvArchive* archive);
// Unlinks and frees; NULL is allowed.
void kv_archive_entry_destroy(KvArchiveEntry* entry);

// Rescans the folder: the ".kavelstrom" files (exact case) whose names are
// FAT-safe forms of object IDs, each reported as added, lock changed or
// removed. 0 when the folder cannot be listed; the list is then as it was.
int kv_archive_refresh(KvArchive* archive);

// New path of that ID's object file (Latin-1 ID) in the archive.
char* kv_archive_create_object_file_path(const KvArchive* archive, const char* id);
// 0 without an object file of that ID; else KV_ARCHIVE_OBJECT_FILE_PRESENT,
// with KV_ARCHIVE_OBJECT_FILE_LOCKED when there is a lock file or its status
// cannot be asked for.
int kv_archive_get_object_file_status(const KvArchive* archive, const char* id);

// Takes the lock: the lock file is made whole and only when there is none,
// so of two takers exactly one succeeds. 1 when it was made.
int kv_archive_lock_object_file(KvArchive* archive, const char* id);
// 1 when the lock file is gone afterwards.
int kv_archive_unlock_object_file(KvArchive* archive, const char* id);
// Takes the lock, then copies the archive's object file to the same name in
// `destination_folder`, where it never replaces a file: one that is there
// or appears while the copy runs stays, and the check-out fails. A failed
// copy gives the lock back. 1 on success; 0 also when someone else holds
// the lock.
int kv_archive_check_out_object_file(KvArchive* archive, const char* destination_folder, const char* id);
// Copies the object file at `path` into the archive under the name of the
// object ID it holds. Only once the copy is complete does the previous
// archive copy become the ".bak" file and the new one take its place; a
// failure leaves both as they were. Then the lock file is deleted
// (`unlock`) or written anew. The new path in the archive, or NULL with
// the summary reader's or the copy's message. A failure of the lock step
// does not undo the copy: the path is returned, `*lock_failed` (NULL
// allowed) is set to 1 and the error chain holds why; else it is set to 0.
char* kv_archive_check_in_object_file(KvArchive* archive, const char* path, int unlock, int* lock_failed);
