#pragma once

// What a file was like when it was read or written, to tell later whether
// anything else has written it since: which file it was (device and inode),
// its size and its modification time. File systems keep that time to as
// little as two seconds; a file changed within that time of being stamped
// also gets a digest of its bytes, so that a change in the same tick shows.

#include <glib.h>

struct KvFileStamp {
    char* path;  // owned; NULL when nothing is stamped
    int absent;  // there was no file at the path: the fields below are zero
    guint64 device;
    guint64 inode;
    gint64 size;
    gint64 modification_time;  // seconds since 1970-01-01 UTC
    gint32 modification_time_nanoseconds;
    int has_digest;
    guint8 digest[16];  // MD5, when has_digest
};

// Stamps the file at `path` in place of what the stamp held. 0 when there
// is no file there or it cannot be read ("Cannot get file status.",
// "Cannot open file.", "File read error."); the stamp is then empty.
int kv_file_stamp_take(KvFileStamp* stamp, const char* path);
// The same, where no file at `path` is a state of its own: a file that
// appears there later counts as written since. 0 only when the path cannot
// be looked at or its file cannot be read; the stamp is then empty.
int kv_file_stamp_take_allowing_absence(KvFileStamp* stamp, const char* path);
// Empties the stamp.
void kv_file_stamp_clear(KvFileStamp* stamp);
// 1 when another file has taken the stamped one's place, or the stamped
// file was written since it was stamped, or a file has appeared where
// there was none. 0 when it is as it was, when nothing is stamped, and
// when nothing is at the path any more or it cannot be looked at. A
// digest found unchanged once the time step has passed is dropped: the
// time tells from then on. Leaves the error chain alone.
int kv_file_stamp_was_written_since(KvFileStamp* stamp);

namespace kv {

// A stamp emptied at the end of its scope.
struct ScopedFileStamp : KvFileStamp {
    ScopedFileStamp() : KvFileStamp{} {}
    ~ScopedFileStamp() { kv_file_stamp_clear(this); }
    ScopedFileStamp(const ScopedFileStamp&) = delete;
    ScopedFileStamp& operator=(const ScopedFileStamp&) = delete;
};

}  // namespace kv
