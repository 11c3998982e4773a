#pragma once

// UTF-8 file and folder functions. Each failing call leaves the C library's
// "Error %d: %s" text in the error chain with its own sentence in front, and
// keeps the errno for kv_fs_utils_get_last_errno. The path helpers work on
// text only and never touch the disk.

#include <glib.h>
#include <stdio.h>

// The one path separator of the suite.
inline constexpr char KV_PATH_DELIMITER = '/';

// The status of a path; all zero when nothing exists there.
struct KvFileInfo {
    int exists;
    int is_folder;
    int is_regular_file;
    gint64 modification_time;  // seconds since 1970-01-01 UTC
    gint32 modification_time_nanoseconds;  // within that second
    gint64 size;               // bytes
    guint64 device;            // with the inode, which file it is
    guint64 inode;
};

// An open folder listing (see kv_fs_utils_open_folder).
struct KvFolder;

int kv_fs_utils_get_last_errno(void);

// The one open of a file that is read by name: `flags` (O_RDONLY, ...) on
// `path`, relative to the folder open at `folder` or AT_FDCWD, taken only
// when it leads to a regular file. Anything else is refused at once, before
// a read could wait for ever on it (a named pipe without a writer, a
// device): -1 with errno EISDIR for a folder, EINVAL otherwise. A regular
// file that a file server has leased to a client is waited for, as a plain
// open does. The descriptor is blocking and closed on exec. Leaves the
// error chain alone.
int kv_fs_utils_open_regular_file_at(int folder, const char* path, int flags);
// `mode` is a stdio mode ("rb", "wb", ...); a reading mode opens regular
// files only, as above. "Cannot open file."
FILE* kv_fs_utils_open_file(const char* path, const char* mode);
// NULL succeeds. "Cannot close file."
int kv_fs_utils_close_file(FILE* file);
// A descriptor of a regular file open for reading only, for readers that
// need no stdio stream; -1 on failure. "Cannot open file."
int kv_fs_utils_open_file_descriptor(const char* path);
// A new file that must not exist yet and is not reached through a symbolic
// link, open in "w+b" mode, readable and writable by the user only.
// "Cannot open file."
FILE* kv_fs_utils_create_new_file(const char* path);

// One folder. "Cannot create folder."
int kv_fs_utils_create_folder(const char* path);
// Creates the missing parents first.
int kv_fs_utils_create_folder_recursively(const char* path);
// A missing entry is success and leaves the error chain alone.
// "Cannot unlink file.", "Cannot delete folder." (the folder must be empty)
int kv_fs_utils_delete_file_if_exists(const char* path);
int kv_fs_utils_delete_folder_if_exists(const char* path);
// Renames a file or folder; never replaces an existing entry.
// "Cannot rename file/folder."
int kv_fs_utils_rename(const char* old_path, const char* new_path);
// A missing path succeeds with all fields zero. "Cannot get file status."
int kv_fs_utils_get_info(const char* path, KvFileInfo* info);

// Folder listing: the entry names (including "." and "..") come sorted by
// their bytes. Names that are not UTF-8 and the temporary files of atomic
// saves are left out. "Cannot open folder."
KvFolder* kv_fs_utils_open_folder(const char* path);
// 1 and the next name (new text), or 1 and NULL at the end; 0 and "Cannot
// read folder contents." when the folder could not be read.
int kv_fs_utils_next_folder_entry(KvFolder* folder, char** name);
// NULL succeeds.
int kv_fs_utils_close_folder(KvFolder* folder);

// GLib file-name encoding. "Could not use filename.", "Could not convert
// filename to unicode." in front of GLib's text.
char* kv_fs_utils_convert_utf8_to_glibfsenc(const char* path);
char* kv_fs_utils_convert_glibfsenc_to_utf8(const char* path);
// The path as the system's file functions take it (for fontconfig and the
// command-file library).
char* kv_fs_utils_convert_utf8_to_osfsenc(const char* path);

// New path: the folder without its trailing separators and each non-empty
// part, one separator before each (none in front when the folder is empty).
char* kv_fs_utils_create_path_in_folder_(const char* folder, const char* const* parts, int n);
// 1 when `name` names an entry inside one folder and nothing else: not empty,
// no separator, not "." or "..".
int kv_fs_utils_is_bare_file_name(const char* name);
template <class... Parts>
char* kv_fs_utils_create_path_in_folder(const char* folder, Parts... parts)
{
    const char* array[] = {parts..., nullptr};
    return kv_fs_utils_create_path_in_folder_(folder, array, static_cast<int>(sizeof...(parts)));
}
// New copy ending in exactly one separator; "" stays "".
char* kv_fs_utils_end_folder_path_with_a_single_delimiter(const char* path);
// The part after the last separator (the whole path when there is none).
const char* kv_fs_utils_find_entry_name_in_path(const char* path);
// 1 when the path is `name` or ends with a separator and `name`.
int kv_fs_utils_is_file_name_in_path(const char* path, const char* name);
// In place; "/" stays "/". Return `path`.
char* kv_fs_utils_strip_ending_path_delimiters(char* path);
// In place: cut at the last separator together with the separators before
// it; a path without one becomes "", the root stays "/". Returns `path`.
char* kv_fs_utils_strip_entry_name_from_path(char* path);

// Atomic saves: write to `file`, then commit to put the content in place of
// the target in one step (flushed to disk, the old file's owner, group and
// mode kept as far as the user may set them), or discard to leave the target
// as it was. Both free the record. The file being written has no name where
// the file system allows, so that nothing is left when the writer is killed;
// elsewhere its name lets a later save into the folder remove it once its
// writer has ended. A target that is a symbolic link to a regular file stays
// a link: the file it leads to is replaced.
struct KvAtomicFile {
    FILE* file;
    char* path;       // the file to replace
    char* temp_path;  // the temporary file beside it; NULL while it has no name
};
// `new_file_mode` is used when the target does not exist yet (the umask
// applies). An existing target made read-only (no write permission bits in
// its mode) is refused before anything is written, though the folder would
// let the rename replace it: "Cannot open file." in front of "The file is
// read-only.", errno EACCES. Whether the user may write the file itself is
// not asked: a colleague's file in a folder the user may write is
// replaced. "Cannot open file."
KvAtomicFile* kv_fs_utils_atomic_file_open(const char* path, int new_file_mode);
// "Cannot close file." or "Cannot rename file/folder."; the target is then
// unchanged and the temporary file gone.
int kv_fs_utils_atomic_file_commit(KvAtomicFile* atomic_file);
// Commits only when nothing exists at the target: the file appears there
// whole or not at all, and of two writers racing for one target exactly one
// succeeds. An existing entry fails with "Cannot rename file/folder." (File
// exists); the temporary file is then gone.
int kv_fs_utils_atomic_file_commit_new(KvAtomicFile* atomic_file);
// Commits and keeps the file that was at the target under `backup_path`,
// replacing what was there. The target never goes missing; when the commit
// fails, target and backup are as they were. Without a previous target the
// backup is left alone. "Cannot close file.", "Cannot open file." (the old
// file could not be kept), "Cannot rename file/folder."
int kv_fs_utils_atomic_file_commit_with_backup(KvAtomicFile* atomic_file, const char* backup_path);
// NULL is allowed.
void kv_fs_utils_atomic_file_discard(KvAtomicFile* atomic_file);
// The whole file at once.
int kv_fs_utils_write_file_atomically(const char* path, const void* data, gsize length,
                                      int new_file_mode);
// The same, committed with kv_fs_utils_atomic_file_commit_new.
int kv_fs_utils_write_new_file_atomically(const char* path, const void* data, gsize length,
                                          int new_file_mode);
// 1 by default; 0 makes saves write named temporary files, as on file
// systems without files that have no name (for tests).
void kv_fs_utils_use_unnamed_temp_files(int enabled);
