#include "foundation/file_stamp.h"

#include "foundation/error.h"
#include "foundation/fs_utils.h"
#include "foundation/md5.h"

#include <string.h>

namespace {

// The coarsest modification times kept on disk (FAT) are two seconds apart.
constexpr gint64 coarsest_time_step_us = 2 * G_USEC_PER_SEC;

// Whether a write now could leave the file's modification time as it is
// (also when that time lies ahead). In seconds first: any time may be set.
bool is_within_a_time_step_of_now(const KvFileInfo& info)
{
    const gint64 since_us = g_get_real_time() - coarsest_time_step_us;
    const gint64 since_seconds = since_us / G_USEC_PER_SEC;
    return info.modification_time > since_seconds ||
           (info.modification_time == since_seconds &&
            info.modification_time_nanoseconds / 1000 >= since_us % G_USEC_PER_SEC);
}

bool is_same_state(const KvFileStamp& stamp, const KvFileInfo& info)
{
    return info.device == stamp.device && info.inode == stamp.inode && info.size == stamp.size &&
           info.modification_time == stamp.modification_time &&
           info.modification_time_nanoseconds == stamp.modification_time_nanoseconds;
}

// Stamps the file at `path`; with `absence_allowed`, nothing there is
// stamped as such.
int take(KvFileStamp* stamp, const char* path, bool absence_allowed)
{
    kv_file_stamp_clear(stamp);
    KvFileInfo info;
    if (!kv_fs_utils_get_info(path, &info))
        return 0;
    if (!info.exists) {
        if (!absence_allowed) {
            kv_error_set("There is no file to stamp.");
            return 0;
        }
        stamp->absent = 1;
        stamp->path = g_strdup(path);
        return 1;
    }
    stamp->device = info.device;
    stamp->inode = info.inode;
    stamp->size = info.size;
    stamp->modification_time = info.modification_time;
    stamp->modification_time_nanoseconds = info.modification_time_nanoseconds;
    if (is_within_a_time_step_of_now(info)) {
        if (!kv_util_get_file_md5sum(path, stamp->digest))
            return 0;
        stamp->has_digest = 1;
    }
    stamp->path = g_strdup(path);
    return 1;
}

}  // namespace

int kv_file_stamp_take(KvFileStamp* stamp, const char* path)
{
    return take(stamp, path, false);
}

int kv_file_stamp_take_allowing_absence(KvFileStamp* stamp, const char* path)
{
    return take(stamp, path, true);
}

void kv_file_stamp_clear(KvFileStamp* stamp)
{
    g_free(stamp->path);
    *stamp = KvFileStamp{};
}

int kv_file_stamp_was_written_since(KvFileStamp* stamp)
{
    if (!stamp->path)
        return 0;
    kv::ErrorChainKeeper keeper;
    KvFileInfo info;
    if (!kv_fs_utils_get_info(stamp->path, &info) || !info.exists)
        return 0;
    if (stamp->absent)
        return 1;
    if (!is_same_state(*stamp, info))
        return 1;
    guint8 digest[16];
    if (!stamp->has_digest || !kv_util_get_file_md5sum(stamp->path, digest))
        return 0;
    if (memcmp(digest, stamp->digest, sizeof digest) != 0)
        return 1;
    // The bytes are as stamped, and any write from now on changes the time.
    if (!is_within_a_time_step_of_now(info))
        stamp->has_digest = 0;
    return 0;
}
