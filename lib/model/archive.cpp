#include "model/archive.h"

#include "foundation/dlist.h"
#include "foundation/error.h"
#include "foundation/formats.h"
#include "foundation/fs_utils.h"
#include "foundation/guards.h"
#include "foundation/platform.h"
#include "foundation/stream.h"
#include "model/folder_poll.h"
#include "model/object_file.h"
#include "model/object_file_io.h"

#include <string.h>

#include <memory>
#include <string>

namespace {

constexpr char backup_suffix[] = ".bak";
constexpr char lock_text_format[] = "This is the lock file for %s\n\nDelete this file to unlock the object file\n";

// Every path in the archive is made from the FAT-safe form of the ID, which
// holds no separator and is never "." or "..".
char* create_path(const KvArchive* archive, const char* id, KvFileType file_type)
{
    return kv_object_file_create_fat_safe_file_path(archive->folder_path, id, file_type);
}

// Writes the lock file of the ID with `write`: one of the fs_utils writers
// of a whole file, which tells whether an existing lock file is replaced.
int write_lock_file(const KvArchive* archive, const char* id,
                    int (*write)(const char* path, const void* data, gsize length, int new_file_mode))
{
    kv::GStr path(create_path(archive, id, KV_FILE_TYPE_LOCK));
    kv::GStr text(g_strdup_printf(lock_text_format, id));
    return write(path.get(), text.get(), strlen(text.get()), 0666);
}

// A lock file whose status cannot be asked for counts as there.
bool is_locked(const char* lock_path)
{
    KvFileInfo info;
    return !kv_fs_utils_get_info(lock_path, &info) || info.exists;
}

// Copies the file into a temporary file beside the target, and only when
// that is complete puts it in place, keeping the previous target as the
// backup.
int copy_keeping_backup(const char* source_path, const char* target_path, const char* backup_path)
{
    KvAtomicFile* atomic_file = kv_fs_utils_atomic_file_open(target_path, 0666);
    if (!atomic_file)
        return 0;
    kv::InputStreamPtr input(kv_input_stream_new_for_file_path(source_path));
    KvOutputStream* output = kv_output_stream_new_for_file(atomic_file->file);
    int copied = kv_stream_copy(input.get(), output);
    kv_output_stream_destroy(output);
    if (!copied) {
        kv_fs_utils_atomic_file_discard(atomic_file);
        return 0;
    }
    return kv_fs_utils_atomic_file_commit_with_backup(atomic_file, backup_path);
}

// The archive's side of a refresh: the state is the lock.
struct EntryTrack {
    KvArchiveEntry* create(const char* file_name, char* id)
    {
        KvArchiveEntry* entry = g_new0(KvArchiveEntry, 1);
        entry->file_name = g_strdup(file_name);
        entry->id = id;
        return entry;
    }

    kv::folder_poll::Seen update(KvArchiveEntry* entry, const char* path, bool is_new)
    {
        KvFileInfo info;
        // Only a regular file is an object file.
        if (!kv_fs_utils_get_info(path, &info) || !info.is_regular_file)
            return kv::folder_poll::Seen::gone;
        // The lock file's name is the object file's with ".lock" in place of
        // the extension.
        const char* extension = kv_file_type_get_default_file_name_extension_with_period(KV_FILE_TYPE_OBJECT_FILE);
        lock_path.assign(path, strlen(path) - strlen(extension));
        lock_path += kv_file_type_get_default_file_name_extension_with_period(KV_FILE_TYPE_LOCK);
        const int locked = is_locked(lock_path.c_str()) ? 1 : 0;
        if (!is_new && locked == entry->locked)
            return kv::folder_poll::Seen::unchanged;
        entry->locked = locked;
        return kv::folder_poll::Seen::changed;
    }

    void destroy(KvArchiveEntry* entry) { kv_archive_entry_destroy(entry); }

    std::string lock_path;  // reused from file to file
};

}  // namespace

KvArchive* kv_archive_open(const char* folder_path)
{
    if (!kv::folder_poll::check_folder(folder_path, true))
        return nullptr;
    KvArchive* archive = g_new0(KvArchive, 1);
    kv::dlist::init(archive->entries_head, archive->entries_tail);
    archive->folder_path = kv_fs_utils_end_folder_path_with_a_single_delimiter(folder_path);
    archive->folder_path_length = strlen(archive->folder_path);
    return archive;
}

void kv_archive_close(KvArchive* archive)
{
    if (!archive)
        return;
    kv::dlist::free_list(archive->entries_head, archive->entries_tail, kv_archive_entry_destroy);
    g_free(archive->folder_path);
    g_free(archive);
}

void kv_archive_entry_destroy(KvArchiveEntry* entry)
{
    if (!entry)
        return;
    kv::dlist::unlink(entry);
    g_free(entry->id);
    g_free(entry->file_name);
    g_free(entry);
}

int kv_archive_refresh(KvArchive* archive)
{
    const kv::folder_poll::Callbacks<KvArchiveEntry> callbacks{
        archive->added_callback, archive->added_user_data,
        archive->lock_changed_callback, archive->lock_changed_user_data,
        archive->removed_callback, archive->removed_user_data};
    EntryTrack track;
    return kv::folder_poll::refresh(archive->folder_path, archive->entries_head, archive->entries_tail,
                                    archive->generation, callbacks, track);
}

char* kv_archive_create_object_file_path(const KvArchive* archive, const char* id)
{
    return create_path(archive, id, KV_FILE_TYPE_OBJECT_FILE);
}

int kv_archive_get_object_file_status(const KvArchive* archive, const char* id)
{
    kv::GStr path(create_path(archive, id, KV_FILE_TYPE_OBJECT_FILE));
    KvFileInfo info;
    if (!path || !kv_fs_utils_get_info(path.get(), &info) || !info.exists)
        return 0;
    kv::GStr lock_path(create_path(archive, id, KV_FILE_TYPE_LOCK));
    return KV_ARCHIVE_OBJECT_FILE_PRESENT | (is_locked(lock_path.get()) ? KV_ARCHIVE_OBJECT_FILE_LOCKED : 0);
}

int kv_archive_lock_object_file(KvArchive* archive, const char* id)
{
    return write_lock_file(archive, id, kv_fs_utils_write_new_file_atomically);
}

int kv_archive_unlock_object_file(KvArchive* archive, const char* id)
{
    kv::GStr path(create_path(archive, id, KV_FILE_TYPE_LOCK));
    return kv_fs_utils_delete_file_if_exists(path.get());
}

int kv_archive_check_out_object_file(KvArchive* archive, const char* destination_folder, const char* id)
{
    if (!kv_archive_lock_object_file(archive, id))
        return 0;
    kv::GStr source(create_path(archive, id, KV_FILE_TYPE_OBJECT_FILE));
    kv::GStr destination(kv_object_file_create_fat_safe_file_path(destination_folder, id, KV_FILE_TYPE_OBJECT_FILE));
    // A file that appears in the workspace meanwhile is not replaced.
    if (kv_stream_copy_from_file_path_to_new_file_path(source.get(), destination.get()))
        return 1;
    kv::ErrorChainKeeper keeper;
    kv_archive_unlock_object_file(archive, id);
    return 0;
}

char* kv_archive_check_in_object_file(KvArchive* archive, const char* path, int unlock, int* lock_failed)
{
    if (lock_failed)
        *lock_failed = 0;
    std::unique_ptr<KvObjectFileSummary, decltype(&kv_object_file_summary_destroy)> summary(
        kv_object_file_io_read_summary(path), kv_object_file_summary_destroy);
    if (!summary)
        return nullptr;
    kv::GStr target(create_path(archive, summary->id, KV_FILE_TYPE_OBJECT_FILE));
    kv::GStr backup(g_strconcat(target.get(), backup_suffix, nullptr));
    // A file that already is the archive copy (an archive opened at the
    // documents folder) is not copied onto itself over its backup.
    if (!kv_platform_compare_file_system_paths(path, target.get()) &&
        !copy_keeping_backup(path, target.get(), backup.get()))
        return nullptr;

    // The copy is in the archive; what becomes of the lock does not undo it.
    const int locked_as_asked = unlock ? kv_archive_unlock_object_file(archive, summary->id)
                                       : write_lock_file(archive, summary->id, kv_fs_utils_write_file_atomically);
    if (!locked_as_asked && lock_failed)
        *lock_failed = 1;
    return target.release();
}
