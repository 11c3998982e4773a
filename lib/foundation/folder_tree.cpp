/*
 * Copies and deletes whole folder trees by walking them through folder descriptors with the *at
 * calls, so each entry is named relative to an already opened folder and symbolic links are never
 * followed. The public functions open the top folder and hand its descriptor to the recursive
 * copy_tree_at or delete_tree_at. On failure they set the error chain from errno and add a closing
 * sentence. Both recursions first collect a folder's names through list_names and then act on them
 * one by one.
 */
#include "foundation/folder_tree.h"

#include "foundation/error.h"
#include "foundation/fs_utils.h"
#include "foundation/guards.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

// The names in the folder open at `fd`, without "." and "..".
bool list_names(int fd, std::vector<std::string>& names)
{
    // fdopendir takes over the descriptor it is given, and closedir closes it, so a duplicate is
    // passed and the caller's descriptor stays open.
    int copy = dup(fd);
    if (copy < 0)
        return false;
    std::unique_ptr<DIR, DirCloser> dir(fdopendir(copy));
    if (!dir) {
        // fdopendir failed, so the duplicate has no owner and must be closed here.
        close(copy);
        return false;
    }
    // readdir returns null both at the end and on error; only errno, cleared beforehand, tells
    // them apart.
    errno = 0;
    while (dirent* entry = readdir(dir.get())) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    return errno == 0;
}

bool copy_file_at(int from_dir, int to_dir, const char* name, mode_t mode)
{
    kv::Fd in(kv_fs_utils_open_regular_file_at(from_dir, name, O_RDONLY | O_NOFOLLOW));
    if (in.get() < 0)
        return false;
    // O_EXCL refuses an existing entry, and only the permission bits of the source mode are kept,
    // so set-id and sticky bits are dropped.
    kv::Fd out(openat(to_dir, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode & 0777));
    if (out.get() < 0)
        return false;
    char buffer[65536];
    for (;;) {
        ssize_t count = read(in.get(), buffer, sizeof buffer);
        // Interrupted reads are retried; a count of 0 means end of file, so the copy is complete.
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return false;
        if (count == 0)
            return true;
        // write may take fewer bytes than asked, so the inner loop continues until the whole chunk
        // is out; a return of 0 counts as a failure.
        for (ssize_t done = 0; done < count;) {
            ssize_t written = write(out.get(), buffer + done, static_cast<size_t>(count - done));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return false;
            done += written;
        }
    }
}

bool copy_tree_at(int from_dir, int to_dir)
{
    std::vector<std::string> names;
    if (!list_names(from_dir, names))
        return false;
    for (const std::string& name : names) {
        struct stat status;
        if (fstatat(from_dir, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            return false;
        if (S_ISDIR(status.st_mode)) {
            // New folders are created with 0700, whatever the source folder's mode.
            if (mkdirat(to_dir, name.c_str(), 0700) != 0)
                return false;
            kv::Fd from(openat(from_dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            kv::Fd to(openat(to_dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (from.get() < 0 || to.get() < 0 || !copy_tree_at(from.get(), to.get()))
                return false;
        } else if (S_ISLNK(status.st_mode)) {
            // A link's st_size is its target length; the extra byte holds the terminator that
            // readlinkat does not write, and a result that fills the buffer may be cut short, so
            // it is refused.
            std::vector<char> target(static_cast<size_t>(status.st_size) + 1);
            ssize_t length = readlinkat(from_dir, name.c_str(), target.data(), target.size());
            if (length < 0 || static_cast<size_t>(length) >= target.size())
                return false;
            target[static_cast<size_t>(length)] = '\0';
            if (symlinkat(target.data(), to_dir, name.c_str()) != 0)
                return false;
        } else if (S_ISREG(status.st_mode)) {
            // Only folders, links and regular files are copied; other kinds of entry are passed
            // over without an error.
            if (!copy_file_at(from_dir, to_dir, name.c_str(), status.st_mode))
                return false;
        }
    }
    return true;
}

bool delete_tree_at(int dir)
{
    std::vector<std::string> names;
    if (!list_names(dir, names))
        return false;
    for (const std::string& name : names) {
        struct stat status;
        // An entry that has vanished since the listing counts as already deleted.
        if (fstatat(dir, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT)
                continue;
            return false;
        }
        if (S_ISDIR(status.st_mode)) {
            kv::Fd child(openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (child.get() < 0 || !delete_tree_at(child.get()))
                return false;
            // A folder is removed only after its contents, because rmdir fails on a folder that is
            // not empty.
            if (unlinkat(dir, name.c_str(), AT_REMOVEDIR) != 0)
                return false;
        } else if (unlinkat(dir, name.c_str(), 0) != 0 && errno != ENOENT) {
            return false;
        }
    }
    return true;
}

}  // namespace

int kv_folder_tree_copy(const char* source, const char* destination)
{
    kv::Fd from(open(source, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // mkdir fails when the destination exists, so an existing folder is never merged into.
    bool ok = from.get() >= 0 && mkdir(destination, 0700) == 0;
    if (ok) {
        kv::Fd to(open(destination, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        ok = to.get() >= 0 && copy_tree_at(from.get(), to.get());
    }
    if (!ok) {
        kv_error_set_from_errno();
        kv_error_append("Cannot copy folder.");
    }
    return ok;
}

int kv_folder_tree_delete(const char* path)
{
    kv::Fd dir(open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // A folder that is missing from the start is success, with nothing put on the error chain.
    if (dir.get() < 0 && errno == ENOENT)
        return 1;
    bool ok = dir.get() >= 0 && delete_tree_at(dir.get());
    dir.reset();
    // A folder that vanished between the walk and rmdir still counts as deleted.
    if (ok && rmdir(path) != 0 && errno != ENOENT)
        ok = false;
    if (!ok) {
        kv_error_set_from_errno();
        kv_error_append("Cannot delete folder.");
    }
    return ok;
}
