/*
 * Hashes a file with GLib's MD5 checksum in 4 KiB blocks, and separately checks a digest against
 * its hexadecimal text; the two functions share no state.
 */
#include "foundation/md5.h"

#include "foundation/error.h"
#include "foundation/fs_utils.h"
#include "foundation/guards.h"

#include <string.h>

namespace {

constexpr size_t block_size = 4096;

}  // namespace

int kv_util_get_file_md5sum(const char* path, guint8 digest[16])
{
    kv::FilePtr file(kv_fs_utils_open_file(path, "rb"));
    if (!file)
        return 0;
    GChecksum* checksum = g_checksum_new(G_CHECKSUM_MD5);
    guchar block[block_size];
    size_t count;
    // fread returns 0 both at end of file and on a read error, so the loop stops either way and
    // ferror below tells the two apart.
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
        // Each byte gives two lower-case digits, high nibble first: 0xAB must read "ab", so "AB"
        // fails.
        if (text[2 * i] != hex[digest[i] >> 4] || text[2 * i + 1] != hex[digest[i] & 0xF])
            return 0;
    }
    return 1;
}
