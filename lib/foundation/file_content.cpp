/*
 * Measures an open file by seeking to its end and back, and compares two files block by block
 * without touching the caller's error chain.
 */
#include "foundation/file_content.h"

#include "foundation/error.h"
#include "foundation/fs_utils.h"
#include "foundation/guards.h"

#include <string.h>

namespace {

constexpr size_t block_size = 4096;

}  // namespace

gint64 kv_util_get_file_length(FILE* file)
{
    // The position is saved first so that the caller's read point can be put back.
    off_t position = ftello(file);
    if (position < 0 || fseeko(file, 0, SEEK_END) != 0) {
        kv_error_set_from_errno();
        return -1;
    }
    off_t length = ftello(file);
    if (length < 0) {
        kv_error_set_from_errno();
        return -1;
    }
    if (fseeko(file, position, SEEK_SET) != 0) {
        kv_error_set_from_errno();
        return -1;
    }
    return length;
}

int kv_util_test_if_files_are_identical(const char* path1, const char* path2)
{
    // A file that does not open is not identical; that is no error.
    kv::ErrorChainKeeper keeper;
    kv::FilePtr file1(kv_fs_utils_open_file(path1, "rb"));
    kv::FilePtr file2(kv_fs_utils_open_file(path2, "rb"));
    if (!file1 || !file2)
        return 0;
    char block1[block_size];
    char block2[block_size];
    for (;;) {
        // Both reads ask for a full block, so files of different lengths show unequal counts at
        // the shorter file's last block.
        size_t read1 = fread(block1, 1, block_size, file1.get());
        size_t read2 = fread(block2, 1, block_size, file2.get());
        if (read1 != read2 || memcmp(block1, block2, read1) != 0)
            return 0;
        // A short read ends the loop. The files match only when both have reached end of file with
        // no read error.
        if (read1 < block_size)
            return !ferror(file1.get()) && !ferror(file2.get()) && feof(file1.get()) &&
                   feof(file2.get());
    }
}
