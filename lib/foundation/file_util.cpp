/*
 * Helpers around stdio files and paths: measuring an open file without moving its position,
 * comparing two files block by block, computing and checking MD5 digests, checked formatted
 * writes, and draining pending events of the default GLib main context. Failures return 0 or -1
 * with a message put on the error chain, except in the comparison, which only returns 0.
 */
#include "foundation/file_util.h"

#include "foundation/error.h"
#include "foundation/fs_utils.h"
#include "foundation/guards.h"
#include "foundation/platform.h"

#include <errno.h>
#include <string.h>

namespace {

// The comparison and MD5 loops each read one 4096-byte block per step.
constexpr size_t block_size = 4096;

}  // namespace

gint64 kv_util_get_file_length(FILE* file)
{
    // The position is saved first so that the final seek can put it back for a caller in the
    // middle of reading.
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
    kv::FilePtr file1(fopen(path1, "rb"));
    kv::FilePtr file2(fopen(path2, "rb"));
    if (!file1 || !file2)
        return 0;
    char block1[block_size];
    char block2[block_size];
    for (;;) {
        size_t read1 = fread(block1, 1, block_size, file1.get());
        size_t read2 = fread(block2, 1, block_size, file2.get());
        // Counts and bytes must match at every step: a 4096-byte file against an 8192-byte one
        // matches once, then differs at 0 against 4096.
        if (read1 != read2 || memcmp(block1, block2, read1) != 0)
            return 0;
        // A short read ends the loop; it counts as a match only when both sides reached end of
        // file and neither had a read error.
        if (read1 < block_size)
            return !ferror(file1.get()) && !ferror(file2.get()) && feof(file1.get()) &&
                   feof(file2.get());
    }
}

int kv_util_get_file_md5sum(const char* path, guint8 digest[16])
{
    kv::FilePtr file(kv_fs_utils_open_file(path, "rb"));
    if (!file)
        return 0;
    GChecksum* checksum = g_checksum_new(G_CHECKSUM_MD5);
    guchar block[block_size];
    size_t count;
    while ((count = fread(block, 1, block_size, file.get())) > 0)
        g_checksum_update(checksum, block, count);
    int ok = !ferror(file.get());
    if (ok) {
        gsize length = 16;
        g_checksum_get_digest(checksum, digest, &length);
    } else {
        kv_error_set("File read error.");
    }
    g_checksum_free(checksum);
    return ok;
}

int kv_util_verify_md5sum(const guint8 digest[16], const char* text)
{
    static constexpr char hex[] = "0123456789abcdef";
    if (strlen(text) != 32)
        return 0;
    for (int i = 0; i < 16; i++) {
        // Each byte gives two lower-case digits, high nibble first: 0xA7 must read "a7", so
        // upper-case text fails.
        if (text[2 * i] != hex[digest[i] >> 4] || text[2 * i + 1] != hex[digest[i] & 0xF])
            return 0;
    }
    return 1;
}

int kv_util_fprintf(FILE* file, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int ok = kv_util_vfprintf(file, format, args);
    va_end(args);
    return ok;
}

int kv_util_vfprintf(FILE* file, const char* format, va_list args)
{
    // errno is cleared so that a failure the library leaves unexplained is not reported with an
    // old code.
    errno = 0;
    if (vfprintf(file, format, args) < 0) {
        kv_error_set_file_io_writing_errno(errno);
        return 0;
    }
    return 1;
}

void kv_util_free_glist_with_data(GList* list)
{
    g_list_free_full(list, g_free);
}

int kv_util_is_file_path_in_folder(const char* folder_path, const char* file_path)
{
    kv::GStr parent(g_strdup(file_path));
    kv_fs_utils_strip_entry_name_from_path(parent.get());
    return kv_platform_compare_file_system_paths(folder_path, parent.get());
}

void kv_util_let_through_gtk_events(void)
{
    while (g_main_context_pending(nullptr))
        g_main_context_iteration(nullptr, FALSE);
}
