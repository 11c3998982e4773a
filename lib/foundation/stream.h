#pragma once

// Byte streams: one reading interface over a file, memory, a zip member or a
// zip source, one writing interface to a file or to growing memory, and
// copying between them.

#include <glib.h>
#include <stdio.h>
#include <zip.h>

#include <memory>

struct KvAtomicFile;

enum {
    KV_INPUT_STREAM_FILE = 0,
    KV_INPUT_STREAM_MEMORY = 1,
    KV_INPUT_STREAM_ZIP_FILE = 2,
    KV_INPUT_STREAM_ZIP_SOURCE = 3,
};

inline constexpr gsize KV_INPUT_STREAM_CHUNK_SIZE = 4096;

struct KvInputStream {
    int kind;
    int owned;  // the stream opened the handle and closes it
    FILE* file;
    const guint8* memory;  // the caller's
    gsize memory_length;
    gsize memory_position;
    zip_file_t* zip_file;
    zip_source_t* zip_source;
    int zip_source_is_open;
    // The path or member could not be opened: the chain as the open left it,
    // reported at the first read.
    char* open_error;
    guint8 buffer[KV_INPUT_STREAM_CHUNK_SIZE];
};

enum {
    KV_OUTPUT_STREAM_FILE = 0,
    KV_OUTPUT_STREAM_MEMORY = 1,
};

struct KvOutputStream {
    int kind;
    FILE* file;
    // A file made from a path is written beside its target and put in place
    // when the stream is destroyed, by `commit`.
    KvAtomicFile* atomic_file;
    int (*commit)(KvAtomicFile* atomic_file);
    // After a failed create or write of such a file: the chain as the
    // failure left it; every later write and destroy reports it again.
    char* failure;
    GByteArray* memory;
    gsize memory_length;
};

// The caller's open file, left open on destroy.
KvInputStream* kv_input_stream_new_for_file(FILE* file);
// Opened "rb" at once; a failure is reported at the first read.
KvInputStream* kv_input_stream_new_for_file_path(const char* path);
// The memory belongs to the caller and must outlive the stream.
KvInputStream* kv_input_stream_new_for_memory(const void* data, gsize length);
// The caller's open member, left open on destroy.
KvInputStream* kv_input_stream_new_for_zip_file(zip_file_t* file);
// Opened at once; a failure is reported at the first read.
KvInputStream* kv_input_stream_new_for_zip_file_path(zip_t* archive, const char* name);
// With `manage` the stream opens the source at the first read and closes it
// on destroy; without it the caller has opened it.
KvInputStream* kv_input_stream_new_for_zip_source(zip_source_t* source, int manage);
// Closes what the stream opened; NULL is allowed.
void kv_input_stream_destroy(KvInputStream* stream);

// Up to `length` bytes; a count of 0 is the end. "Opening input file
// failed.", "File read error.", "Opening compressed input file failed.",
// "Compressed file read error.", "Opening compressed source failed.",
// "Compressed source read error."
int kv_input_stream_read(KvInputStream* stream, void* buffer, gsize length, gsize* count);
// The next chunk: all remaining bytes of a memory stream (the caller's
// memory), else up to 4096 bytes in the stream's buffer, valid until the
// next call. A count of 0 is the end.
int kv_input_stream_get_some(KvInputStream* stream, const guint8** data, gsize* count);
// Moves forward. "Memory buffer end reached prematurely.", "Premature end of
// data stream."
int kv_input_stream_skip(KvInputStream* stream, gsize count);

// The caller's open file, left open on destroy.
KvOutputStream* kv_output_stream_new_for_file(FILE* file);
// Written to a temporary file beside `path` that replaces the target when
// the stream is destroyed without error; a failed write leaves the old
// target as it was. A failure to create is reported at the first write (and
// by destroy) as "Creating file failed.".
KvOutputStream* kv_output_stream_new_for_file_path(const char* path);
KvOutputStream* kv_output_stream_new_for_memory(void);
// Writing 0 bytes always succeeds. "File write error."
int kv_output_stream_write(KvOutputStream* stream, const void* data, gsize length);
// Hands the collected bytes over with one NUL byte appended that *length
// does not count; the stream keeps nothing.
guint8* kv_output_stream_get_memory_data(KvOutputStream* stream, gsize* length);
// Frees the stream; NULL is allowed. A file made from a path is put in place,
// or removed after a failure: then 0 and "Creating file failed.", "File
// write error." (in front of the cause when putting it in place failed).
int kv_output_stream_destroy(KvOutputStream* stream);

// Frees the stream after a failure of the caller's own: a file made from a
// path is removed and the target left as it was. NULL is allowed; sets no
// error.
void kv_output_stream_abandon(KvOutputStream* stream);

// Chunk by chunk to the end.
int kv_stream_copy(KvInputStream* input, KvOutputStream* output);
// Everything into new memory with one NUL byte appended that *length does
// not count. More than the memory limit fails with "The data is too large to
// be read into memory.".
int kv_stream_copy_to_memory(KvInputStream* input, guint8** data, gsize* length);
// Opens the source before the target is touched; a copy onto the same file
// (by path text or by identity on disk) succeeds without copying.
int kv_stream_copy_from_file_path_to_file_path(const char* source_path, const char* destination_path);
// The same, but the copy takes its place only where nothing is: a file at
// the destination, also one that appears there while the copy runs, stays
// as it is, and the copy fails with "File write error." in front of
// "Cannot rename file/folder." (File exists; kv_fs_utils_get_last_errno
// then gives EEXIST).
int kv_stream_copy_from_file_path_to_new_file_path(const char* source_path, const char* destination_path);
int kv_stream_copy_from_file_path_to_memory(const char* path, guint8** data, gsize* length);
int kv_stream_copy_from_zip_file_path_to_memory(zip_t* archive, const char* name, guint8** data,
                                                gsize* length);
int kv_stream_copy_from_zip_source_to_memory(zip_source_t* source, int manage, guint8** data,
                                             gsize* length);

// The largest copy into memory, 256 MiB; tests set a smaller one (0 restores
// the default).
inline constexpr gsize KV_STREAM_DEFAULT_MEMORY_LIMIT = 256u * 1024u * 1024u;
void kv_stream_set_memory_limit(gsize limit);

// A test seam: while a hook is set, kv_stream_copy calls it with `data`
// after every chunk it has written, so that a test can change files while
// a copy runs. NULL clears it. For tests only.
typedef void (*KvStreamCopyTestHook)(gpointer data);
void kv_stream_set_copy_test_hook(KvStreamCopyTestHook hook, gpointer data);

// Scope guards for use inside function bodies.
namespace kv {

struct InputStreamDeleter {
    void operator()(KvInputStream* p) const { kv_input_stream_destroy(p); }
};

using InputStreamPtr = std::unique_ptr<KvInputStream, InputStreamDeleter>;

}  // namespace kv
