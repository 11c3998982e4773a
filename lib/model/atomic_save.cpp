/*
 * Saves a file through an atomic temporary file. The caller's writer fills it, a failed write
 * discards it, and only a complete write is committed in place of the target. The printed variant
 * flushes after the writer so that buffered write errors surface before the commit.
 */
#include "model/atomic_save.h"

#include "foundation/error.h"
#include "foundation/fs_utils.h"

#include <errno.h>

namespace kv::model {

int save_atomically(const char* path, const std::function<bool(FILE*)>& write)
{
    KvAtomicFile* file = kv_fs_utils_atomic_file_open(path, 0666);
    if (!file) {
        kv_error_append("Cannot create file.");
        return 0;
    }
    if (!write(file->file)) {
        kv_fs_utils_atomic_file_discard(file);
        return 0;
    }
    if (!kv_fs_utils_atomic_file_commit(file)) {
        kv_error_append("Cannot access file.");
        return 0;
    }
    return 1;
}

int save_printed_file_atomically(const char* path, const std::function<bool(FILE*)>& write)
{
    return save_atomically(path, [&write](FILE* file) {
        if (!write(file))
            return false;
        // errno is cleared so that the flush failure's own errno is what gets recorded.
        errno = 0;
        if (fflush(file) != 0) {
            kv_error_set_file_io_writing_errno(errno);
            return false;
        }
        return true;
    });
}

}  // namespace kv::model
