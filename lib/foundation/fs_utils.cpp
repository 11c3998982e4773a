#include "foundation/fs_utils.h"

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
#include <string>
#include <vector>

namespace {

int last_errno = 0;

// Temporary files of atomic saves start with this; listings leave them out.
constexpr char atomic_temp_prefix[] = ".kvtmp-";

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

FILE* kv_fs_utils_open_file(const char* path, const char* mode)
{
    FILE* file = fopen(path, mode);
    if (!file)
        fail_with_errno(errno, "Cannot open file.");
    return file;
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

int kv_fs_utils_rename(const char* old_path, const char* new_path)
{
    if (renameat2(AT_FDCWD, old_path, AT_FDCWD, new_path, RENAME_NOREPLACE) == 0)
        return 1;
    if (errno != EINVAL && errno != ENOSYS)
        return fail_with_errno(errno, "Cannot rename file/folder.");

    // The file system cannot refuse to replace by itself.
    struct stat st;
    if (lstat(new_path, &st) == 0)
        return fail_with_errno(EEXIST, "Cannot rename file/folder.");
    if (rename(old_path, new_path) != 0)
        return fail_with_errno(errno, "Cannot rename file/folder.");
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
    info->modification_time = st.st_mtime;
    info->size = st.st_size;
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
        if (!g_utf8_validate(name, -1, nullptr) || g_str_has_prefix(name, atomic_temp_prefix))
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

KvAtomicFile* kv_fs_utils_atomic_file_open(const char* path, int new_file_mode)
{
    std::string name = std::string(atomic_temp_prefix) + "XXXXXX";
    kv::GStr template_path(kv_fs_utils_create_path_in_folder(folder_of(path).c_str(), name.c_str()));

    struct stat old;
    bool has_old = stat(path, &old) == 0 && S_ISREG(old.st_mode);
    int fd = g_mkstemp_full(template_path.get(), O_RDWR | O_CLOEXEC, has_old ? 0600 : new_file_mode);
    if (fd < 0) {
        fail_with_errno(errno, "Cannot open file.");
        return nullptr;
    }
    // Some file systems have no modes; the save goes on without.
    if (has_old)
        (void)fchmod(fd, old.st_mode & 07777);
    FILE* file = fdopen(fd, "w+b");
    if (!file) {
        int code = errno;
        close(fd);
        unlink(template_path.get());
        fail_with_errno(code, "Cannot open file.");
        return nullptr;
    }
    KvAtomicFile* atomic_file = g_new0(KvAtomicFile, 1);
    atomic_file->file = file;
    atomic_file->path = g_strdup(path);
    atomic_file->temp_path = template_path.release();
    return atomic_file;
}

namespace {

void free_atomic_file(KvAtomicFile* atomic_file)
{
    g_free(atomic_file->path);
    g_free(atomic_file->temp_path);
    g_free(atomic_file);
}

}  // namespace

int kv_fs_utils_atomic_file_commit(KvAtomicFile* atomic_file)
{
    int code = 0;
    FILE* file = atomic_file->file;
    if (ferror(file))
        code = errno ? errno : EIO;
    else if (fflush(file) != 0 || fsync(fileno(file)) != 0)
        code = errno;
    if (fclose(file) != 0 && !code)
        code = errno;
    atomic_file->file = nullptr;
    if (code) {
        unlink(atomic_file->temp_path);
        free_atomic_file(atomic_file);
        return fail_with_errno(code, "Cannot close file.");
    }
    if (rename(atomic_file->temp_path, atomic_file->path) != 0) {
        code = errno;
        unlink(atomic_file->temp_path);
        free_atomic_file(atomic_file);
        return fail_with_errno(code, "Cannot rename file/folder.");
    }
    sync_folder(folder_of(atomic_file->path));
    free_atomic_file(atomic_file);
    return 1;
}

void kv_fs_utils_atomic_file_discard(KvAtomicFile* atomic_file)
{
    if (!atomic_file)
        return;
    if (atomic_file->file)
        fclose(atomic_file->file);
    unlink(atomic_file->temp_path);
    free_atomic_file(atomic_file);
}

int kv_fs_utils_write_file_atomically(const char* path, const void* data, gsize length,
                                      int new_file_mode)
{
    KvAtomicFile* atomic_file = kv_fs_utils_atomic_file_open(path, new_file_mode);
    if (!atomic_file)
        return 0;
    if (length > 0 && fwrite(data, 1, length, atomic_file->file) != length) {
        int code = errno ? errno : EIO;
        kv_fs_utils_atomic_file_discard(atomic_file);
        return fail_with_errno(code, "File I/O error when writing to file.");
    }
    return kv_fs_utils_atomic_file_commit(atomic_file);
}
