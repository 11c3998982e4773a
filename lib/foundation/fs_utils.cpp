#include "foundation/fs_utils.h"

#include "foundation/atomic_temp.h"
#include "foundation/error.h"
#include "foundation/guards.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <glib/gstdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

int last_errno = 0;

// Sets the chain to the C library's text for `code` with `sentence` in
// front; returns 0.
int fail_with_errno(int code, const char* sentence)
{
    last_errno = code;
    errno = code;
    kv_error_set_from_errno();
    kv_error_append(sentence);
    return 0;
}

bool is_missing(int code)
{
    return code == ENOENT || code == ENOTDIR;
}

// The folder of `path` for opening: "." when the path has no folder part.
std::string folder_of(const char* path)
{
    kv::GStr folder(g_strdup(path));
    if (!strchr(folder.get(), KV_PATH_DELIMITER))
        return ".";
    kv_fs_utils_strip_entry_name_from_path(folder.get());
    return folder.get();
}

// Makes a rename in `folder` durable; a failure only costs durability.
void sync_folder(const std::string& folder)
{
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

}  // namespace

struct KvFolder {
    std::vector<std::string> names;
    size_t next;
    int read_errno;   // non-zero when the listing broke off
    int close_errno;  // non-zero when the folder could not be closed
};

int kv_fs_utils_get_last_errno(void)
{
    return last_errno;
}

int kv_fs_utils_open_regular_file_at(int folder, const char* path, int flags)
{
    // Without O_NONBLOCK, opening a named pipe waits for a writer.
    int fd = openat(folder, path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // A lease that a file server holds for its client answers so instead
    // of waiting until the client gives the file up; only regular files
    // have leases, so the plain open waits for that and nothing else.
    if (fd < 0 && (errno == EWOULDBLOCK || errno == EAGAIN))
        fd = openat(folder, path, flags | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st;
    int code = 0;
    if (fstat(fd, &st) != 0)
        code = errno;
    else if (!S_ISREG(st.st_mode))
        code = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    else if (const int status = fcntl(fd, F_GETFL); status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0)
        code = errno;
    if (code) {
        close(fd);
        errno = code;
        return -1;
    }
    return fd;
}

FILE* kv_fs_utils_open_file(const char* path, const char* mode)
{
    if (mode[0] != 'r') {
        FILE* file = fopen(path, mode);
        if (!file)
            fail_with_errno(errno, "Cannot open file.");
        return file;
    }
    const int fd = kv_fs_utils_open_regular_file_at(AT_FDCWD, path, strchr(mode, '+') ? O_RDWR : O_RDONLY);
    if (fd < 0) {
        fail_with_errno(errno, "Cannot open file.");
        return nullptr;
    }
    FILE* file = fdopen(fd, mode);
    if (!file) {
        const int code = errno;
        close(fd);
        fail_with_errno(code, "Cannot open file.");
    }
    return file;
}

int kv_fs_utils_open_file_descriptor(const char* path)
{
    const int fd = kv_fs_utils_open_regular_file_at(AT_FDCWD, path, O_RDONLY);
    if (fd < 0)
        fail_with_errno(errno, "Cannot open file.");
    return fd;
}

int kv_fs_utils_close_file(FILE* file)
{
    if (!file)
        return 1;
    if (fclose(file) != 0)
        return fail_with_errno(errno, "Cannot close file.");
    return 1;
}

FILE* kv_fs_utils_create_new_file(const char* path)
{
    int fd = open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        fail_with_errno(errno, "Cannot open file.");
        return nullptr;
    }
    FILE* file = fdopen(fd, "w+b");
    if (!file) {
        int code = errno;
        close(fd);
        unlink(path);
        fail_with_errno(code, "Cannot open file.");
    }
    return file;
}

int kv_fs_utils_create_folder(const char* path)
{
    if (mkdir(path, 0777) != 0)
        return fail_with_errno(errno, "Cannot create folder.");
    return 1;
}

int kv_fs_utils_create_folder_recursively(const char* path)
{
    kv::GStr parent(g_strdup(path));
    kv_fs_utils_strip_ending_path_delimiters(parent.get());
    kv_fs_utils_strip_entry_name_from_path(parent.get());
    kv_fs_utils_strip_ending_path_delimiters(parent.get());

    // The root is its own parent.
    if (*parent && strcmp(parent.get(), path) != 0) {
        KvFileInfo info;
        if (kv_fs_utils_get_info(parent.get(), &info) && !info.exists &&
            !kv_fs_utils_create_folder_recursively(parent.get()))
            return 0;
    }
    return kv_fs_utils_create_folder(path);
}

int kv_fs_utils_delete_file_if_exists(const char* path)
{
    if (unlink(path) != 0 && !is_missing(errno))
        return fail_with_errno(errno, "Cannot unlink file.");
    return 1;
}

int kv_fs_utils_delete_folder_if_exists(const char* path)
{
    // ENOTDIR here means the entry is there but is not a folder.
    if (rmdir(path) != 0 && errno != ENOENT)
        return fail_with_errno(errno, "Cannot delete folder.");
    return 1;
}

namespace {

// Renames without ever replacing an existing entry; the errno of a failure,
// else 0.
int rename_without_replacing(const char* old_path, const char* new_path)
{
    if (renameat2(AT_FDCWD, old_path, AT_FDCWD, new_path, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;

    // The file system cannot refuse to replace by itself. A second name for
    // a file is made only where nothing exists yet.
    if (link(old_path, new_path) == 0) {
        if (unlink(old_path) == 0)
            return 0;
        int code = errno;
        unlink(new_path);
        return code;
    }
    if (errno == EEXIST)
        return EEXIST;
    // Folders, and file systems without hard links: check, then rename.
    struct stat st;
    if (lstat(new_path, &st) == 0)
        return EEXIST;
    if (rename(old_path, new_path) != 0)
        return errno;
    return 0;
}

}  // namespace

int kv_fs_utils_rename(const char* old_path, const char* new_path)
{
    if (int code = rename_without_replacing(old_path, new_path))
        return fail_with_errno(code, "Cannot rename file/folder.");
    return 1;
}

int kv_fs_utils_get_info(const char* path, KvFileInfo* info)
{
    *info = KvFileInfo{};
    std::string query(path);
    struct stat st;
    while (stat(query.c_str(), &st) != 0) {
        if (!is_missing(errno))
            return fail_with_errno(errno, "Cannot get file status.");
        // "dir//" may still name a folder (and "file/" a file); "/" is kept.
        if (query.size() > 1 && query.back() == KV_PATH_DELIMITER) {
            query.pop_back();
            continue;
        }
        return 1;
    }
    info->exists = 1;
    info->is_folder = S_ISDIR(st.st_mode) ? 1 : 0;
    info->is_regular_file = S_ISREG(st.st_mode) ? 1 : 0;
    info->modification_time = st.st_mtim.tv_sec;
    info->modification_time_nanoseconds = static_cast<gint32>(st.st_mtim.tv_nsec);
    info->size = st.st_size;
    info->device = st.st_dev;
    info->inode = st.st_ino;
    return 1;
}

KvFolder* kv_fs_utils_open_folder(const char* path)
{
    DIR* dir = opendir(path);
    if (!dir) {
        fail_with_errno(errno, "Cannot open folder.");
        return nullptr;
    }
    auto* folder = new KvFolder{};
    for (;;) {
        errno = 0;
        struct dirent* entry = readdir(dir);
        if (!entry) {
            folder->read_errno = errno;
            break;
        }
        const char* name = entry->d_name;
        if (!g_utf8_validate(name, -1, nullptr) || g_str_has_prefix(name, kv::atomic_temp::prefix))
            continue;
        folder->names.emplace_back(name);
    }
    if (closedir(dir) != 0)
        folder->close_errno = errno;
    std::sort(folder->names.begin(), folder->names.end());
    return folder;
}

int kv_fs_utils_next_folder_entry(KvFolder* folder, char** name)
{
    *name = nullptr;
    // A listing that broke off yields nothing, so no caller acts on half of it.
    if (folder->read_errno)
        return fail_with_errno(folder->read_errno, "Cannot read folder contents.");
    if (folder->next < folder->names.size())
        *name = g_strdup(folder->names[folder->next++].c_str());
    return 1;
}

int kv_fs_utils_close_folder(KvFolder* folder)
{
    if (!folder)
        return 1;
    int close_errno = folder->close_errno;
    delete folder;
    if (close_errno)
        return fail_with_errno(close_errno, "Cannot close folder.");
    return 1;
}

namespace {

using FileNameConversion = char* (*)(const char*, gssize, gsize*, gsize*, GError**);

char* convert_file_name(FileNameConversion conversion, const char* path, const char* sentence)
{
    GError* error = nullptr;
    char* result = conversion(path, -1, nullptr, nullptr, &error);
    if (!result) {
        kv_error_set_from_gerror_and_free(error);
        kv_error_append(sentence);
    }
    return result;
}

}  // namespace

char* kv_fs_utils_convert_utf8_to_glibfsenc(const char* path)
{
    return convert_file_name(g_filename_from_utf8, path, "Could not use filename.");
}

char* kv_fs_utils_convert_glibfsenc_to_utf8(const char* path)
{
    return convert_file_name(g_filename_to_utf8, path, "Could not convert filename to unicode.");
}

char* kv_fs_utils_convert_utf8_to_osfsenc(const char* path)
{
    // The system's file functions take GLib's file-name encoding here.
    char* result = g_filename_from_utf8(path, -1, nullptr, nullptr, nullptr);
    if (!result) {
        kv::GStr shown(g_utf8_make_valid(path, -1));
        kv_error_set_utf8_printf(
            "Could not use filename because of unicode characters not representable in the "
            "system codepage:\n\n%s",
            shown.get());
    }
    return result;
}

char* kv_fs_utils_create_path_in_folder_(const char* folder, const char* const* parts, int n)
{
    GString* path = g_string_new(folder);
    kv_fs_utils_strip_ending_path_delimiters(path->str);
    g_string_set_size(path, strlen(path->str));
    for (int i = 0; i < n; i++) {
        if (!parts[i] || !*parts[i])
            continue;
        if (path->len > 0 && path->str[path->len - 1] != KV_PATH_DELIMITER)
            g_string_append_c(path, KV_PATH_DELIMITER);
        g_string_append(path, parts[i]);
    }
    return g_string_free(path, FALSE);
}

char* kv_fs_utils_end_folder_path_with_a_single_delimiter(const char* path)
{
    GString* result = g_string_new(path);
    kv_fs_utils_strip_ending_path_delimiters(result->str);
    g_string_set_size(result, strlen(result->str));
    if (result->len > 0 && result->str[result->len - 1] != KV_PATH_DELIMITER)
        g_string_append_c(result, KV_PATH_DELIMITER);
    return g_string_free(result, FALSE);
}

const char* kv_fs_utils_find_entry_name_in_path(const char* path)
{
    const char* last = strrchr(path, KV_PATH_DELIMITER);
    return last ? last + 1 : path;
}

int kv_fs_utils_is_file_name_in_path(const char* path, const char* name)
{
    size_t path_length = strlen(path);
    size_t name_length = strlen(name);
    if (name_length > path_length || strcmp(path + path_length - name_length, name) != 0)
        return 0;
    return name_length == path_length || path[path_length - name_length - 1] == KV_PATH_DELIMITER;
}

char* kv_fs_utils_strip_ending_path_delimiters(char* path)
{
    size_t length = strlen(path);
    while (length > 1 && path[length - 1] == KV_PATH_DELIMITER)
        length--;
    path[length] = '\0';
    return path;
}

char* kv_fs_utils_strip_entry_name_from_path(char* path)
{
    char* last = strrchr(path, KV_PATH_DELIMITER);
    if (!last) {
        path[0] = '\0';
        return path;
    }
    size_t cut = static_cast<size_t>(last - path);
    while (cut > 0 && path[cut - 1] == KV_PATH_DELIMITER)
        cut--;
    // An entry right under the root leaves the root.
    path[cut > 0 ? cut : 1] = '\0';
    return path;
}

namespace {

// The file a save to `path` replaces: where the symbolic links at `path`
// lead when they end at a regular file, so that the links stay; else `path`.
std::string save_target(const char* path)
{
    struct stat st;
    if (lstat(path, &st) != 0 || !S_ISLNK(st.st_mode) || stat(path, &st) != 0 || !S_ISREG(st.st_mode))
        return path;
    std::unique_ptr<char, decltype(&free)> resolved(realpath(path, nullptr), free);
    return resolved ? resolved.get() : path;
}

// The owner, group and mode of `old` on the new file, as far as the user
// may set them; some file systems have none, and the save goes on without.
void keep_file_attributes(int fd, const struct stat& old)
{
    if (fchown(fd, old.st_uid, old.st_gid) != 0)
        (void)fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    (void)fchmod(fd, old.st_mode & 07777);
}

}  // namespace

KvAtomicFile* kv_fs_utils_atomic_file_open(const char* path, int new_file_mode)
{
    std::string target = save_target(path);
    struct stat old;
    bool has_old = stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    // The rename would replace even a file made read-only. The mode tells,
    // not an access check: the folder decides whether a colleague's file
    // may be replaced, and sandboxes may deny access checks.
    if (has_old && (old.st_mode & 0222) == 0) {
        kv_error_set("The file is read-only.");
        kv_error_append("Cannot open file.");
        last_errno = errno = EACCES;
        return nullptr;
    }
    std::string folder = folder_of(target.c_str());
    kv::atomic_temp::remove_left_overs(folder);

    std::string temp_path;
    int fd = kv::atomic_temp::open(folder, has_old ? 0600 : new_file_mode, temp_path);
    if (fd < 0) {
        fail_with_errno(errno, "Cannot open file.");
        return nullptr;
    }
    if (has_old)
        keep_file_attributes(fd, old);
    FILE* file = fdopen(fd, "w+b");
    if (!file) {
        int code = errno;
        close(fd);
        if (!temp_path.empty())
            unlink(temp_path.c_str());
        fail_with_errno(code, "Cannot open file.");
        return nullptr;
    }
    KvAtomicFile* atomic_file = g_new0(KvAtomicFile, 1);
    atomic_file->file = file;
    atomic_file->path = g_strdup(target.c_str());
    atomic_file->temp_path = temp_path.empty() ? nullptr : g_strdup(temp_path.c_str());
    return atomic_file;
}

namespace {

void free_atomic_file(KvAtomicFile* atomic_file)
{
    g_free(atomic_file->path);
    g_free(atomic_file->temp_path);
    g_free(atomic_file);
}

// Gives a file without a name a temporary name beside its target; the
// errno of a failure, else 0.
int name_temp_file(KvAtomicFile* atomic_file)
{
    std::string folder = folder_of(atomic_file->path);
    for (int attempt = 0; attempt < 100; attempt++) {
        std::string candidate = kv::atomic_temp::new_path(folder);
        int code = kv::atomic_temp::give_name(fileno(atomic_file->file), candidate.c_str());
        if (code == 0)
            atomic_file->temp_path = g_strdup(candidate.c_str());
        if (code != EEXIST)
            return code;
    }
    return EEXIST;
}

// A failure of a commit: the errno and the sentence in front of it.
struct Failure {
    int code = 0;
    const char* sentence = nullptr;
};

// Flushes the temporary file to disk, names it when it has no name and
// closes it. A file without a name takes `final_path` when given, where
// nothing exists yet (then `temp_path` stays NULL), else a temporary name.
Failure finish_temp_file(KvAtomicFile* atomic_file, const char* final_path = nullptr)
{
    Failure failure;
    FILE* file = atomic_file->file;
    if (ferror(file))
        failure = {errno ? errno : EIO, "Cannot close file."};
    else if (fflush(file) != 0 || fsync(fileno(file)) != 0)
        failure = {errno, "Cannot close file."};
    if (!failure.code && !atomic_file->temp_path) {
        int code = final_path ? kv::atomic_temp::give_name(fileno(file), final_path) : name_temp_file(atomic_file);
        if (code)
            failure = {code, final_path ? "Cannot rename file/folder." : "Cannot close file."};
    }
    if (fclose(file) != 0 && !failure.code)
        failure = {errno, "Cannot close file."};
    atomic_file->file = nullptr;
    return failure;
}

// Removes the temporary file, frees the record and sets the chain.
int fail_atomic_file(KvAtomicFile* atomic_file, Failure failure)
{
    if (atomic_file->temp_path)
        unlink(atomic_file->temp_path);
    free_atomic_file(atomic_file);
    return fail_with_errno(failure.code, failure.sentence);
}

int succeed_atomic_file(KvAtomicFile* atomic_file)
{
    sync_folder(folder_of(atomic_file->path));
    free_atomic_file(atomic_file);
    return 1;
}

// A copy of the file at `path` in a new temporary file beside it, with the
// same mode; the errno of a failure, else 0.
int copy_to_temp_file(const char* path, std::string& copy_path)
{
    kv::Fd source(kv_fs_utils_open_regular_file_at(AT_FDCWD, path, O_RDONLY));
    struct stat st;
    if (source.get() < 0 || fstat(source.get(), &st) != 0)
        return errno;
    std::string temp_path;
    kv::Fd target(kv::atomic_temp::open_named(folder_of(path), 0600, temp_path));
    if (target.get() < 0)
        return errno;
    (void)fchmod(target.get(), st.st_mode & 07777);
    int code = 0;
    std::vector<char> buffer(65536);
    for (;;) {
        ssize_t n = read(source.get(), buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            code = n < 0 ? errno : 0;
            break;
        }
        for (ssize_t done = 0; done < n && !code;) {
            ssize_t written = write(target.get(), buffer.data() + done, static_cast<size_t>(n - done));
            if (written < 0 && errno != EINTR)
                code = errno;
            done += written > 0 ? written : 0;
        }
        if (code)
            break;
    }
    if (!code && fsync(target.get()) != 0)
        code = errno;
    if (close(target.release()) != 0 && !code)
        code = errno;
    if (code) {
        unlink(temp_path.c_str());
        return code;
    }
    copy_path = temp_path;
    return 0;
}

// A second name for the file at `path` in a temporary file beside it (a
// copy where the file system has no hard links); the errno of a failure,
// else 0.
int keep_under_temp_name(const char* path, std::string& kept_path)
{
    for (int attempt = 0; attempt < 100; attempt++) {
        std::string candidate = kv::atomic_temp::new_path(folder_of(path));
        if (link(path, candidate.c_str()) == 0) {
            kept_path = candidate;
            return 0;
        }
        if (errno == EEXIST)
            continue;
        if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS && errno != EMLINK && errno != EXDEV)
            return errno;
        return copy_to_temp_file(path, kept_path);
    }
    return EEXIST;
}

}  // namespace

int kv_fs_utils_atomic_file_commit(KvAtomicFile* atomic_file)
{
    if (Failure failure = finish_temp_file(atomic_file); failure.code)
        return fail_atomic_file(atomic_file, failure);
    if (rename(atomic_file->temp_path, atomic_file->path) != 0)
        return fail_atomic_file(atomic_file, {errno, "Cannot rename file/folder."});
    return succeed_atomic_file(atomic_file);
}

int kv_fs_utils_atomic_file_commit_new(KvAtomicFile* atomic_file)
{
    // A file without a name takes the target's name only where none is.
    if (Failure failure = finish_temp_file(atomic_file, atomic_file->path); failure.code)
        return fail_atomic_file(atomic_file, failure);
    if (atomic_file->temp_path) {
        if (int code = rename_without_replacing(atomic_file->temp_path, atomic_file->path))
            return fail_atomic_file(atomic_file, {code, "Cannot rename file/folder."});
    }
    return succeed_atomic_file(atomic_file);
}

int kv_fs_utils_atomic_file_commit_with_backup(KvAtomicFile* atomic_file, const char* backup_path)
{
    if (Failure failure = finish_temp_file(atomic_file); failure.code)
        return fail_atomic_file(atomic_file, failure);
    // The old file keeps a second name until the new one has taken its place.
    std::string kept_path;
    struct stat st;
    if (lstat(atomic_file->path, &st) == 0 && !S_ISDIR(st.st_mode)) {
        if (int code = keep_under_temp_name(atomic_file->path, kept_path))
            return fail_atomic_file(atomic_file, {code, "Cannot open file."});
    }
    if (rename(atomic_file->temp_path, atomic_file->path) != 0) {
        int code = errno;
        if (!kept_path.empty())
            unlink(kept_path.c_str());
        return fail_atomic_file(atomic_file, {code, "Cannot rename file/folder."});
    }
    // The new file is in place: a backup that cannot be stored costs only
    // the backup.
    if (!kept_path.empty() && rename(kept_path.c_str(), backup_path) != 0)
        unlink(kept_path.c_str());
    return succeed_atomic_file(atomic_file);
}

void kv_fs_utils_atomic_file_discard(KvAtomicFile* atomic_file)
{
    if (!atomic_file)
        return;
    if (atomic_file->file)
        fclose(atomic_file->file);
    if (atomic_file->temp_path)
        unlink(atomic_file->temp_path);
    free_atomic_file(atomic_file);
}

void kv_fs_utils_use_unnamed_temp_files(int enabled)
{
    kv::atomic_temp::set_unnamed_files_enabled(enabled != 0);
}

namespace {

int write_whole_file(const char* path, const void* data, gsize length, int new_file_mode,
                     int (*commit)(KvAtomicFile*))
{
    KvAtomicFile* atomic_file = kv_fs_utils_atomic_file_open(path, new_file_mode);
    if (!atomic_file)
        return 0;
    if (length > 0 && fwrite(data, 1, length, atomic_file->file) != length) {
        int code = errno ? errno : EIO;
        kv_fs_utils_atomic_file_discard(atomic_file);
        return fail_with_errno(code, "File I/O error when writing to file.");
    }
    return commit(atomic_file);
}

}  // namespace

int kv_fs_utils_write_file_atomically(const char* path, const void* data, gsize length,
                                      int new_file_mode)
{
    return write_whole_file(path, data, length, new_file_mode, kv_fs_utils_atomic_file_commit);
}

int kv_fs_utils_write_new_file_atomically(const char* path, const void* data, gsize length,
                                          int new_file_mode)
{
    return write_whole_file(path, data, length, new_file_mode, kv_fs_utils_atomic_file_commit_new);
}

int kv_fs_utils_is_bare_file_name(const char* name)
{
    return name && *name && !strchr(name, KV_PATH_DELIMITER) && strcmp(name, ".") != 0 && strcmp(name, "..") != 0;
}
