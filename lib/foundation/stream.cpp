/*
 * Implements input and output streams over stdio files, memory, zip entries and zip sources, and
 * copies between them. kv_input_stream_read dispatches on the stream kind. A stream opened from a
 * path is returned even when the open fails: the error chain is kept in open_error and reported by
 * the first read or skip. Output to a path goes through an atomic file. A write failure is kept in
 * failure, and destroy then discards the file and reports that error; otherwise destroy commits
 * the file. Copies into memory stop at a process-wide byte limit.
 */
#include "foundation/stream.h"

#include "foundation/error.h"
#include "foundation/fs_utils.h"
#include "foundation/platform.h"
#include "foundation/zip.h"

#include <errno.h>
#include <string.h>

#include <algorithm>

namespace {

// The most bytes a copy into memory may gather; kv_stream_set_memory_limit changes it.
gsize memory_limit = KV_STREAM_DEFAULT_MEMORY_LIMIT;

// Called after each chunk, but only by kv_stream_copy.
KvStreamCopyTestHook copy_test_hook = nullptr;
gpointer copy_test_hook_data = nullptr;

// Zip streams skip by reading pieces of this size.
constexpr gsize skip_piece_size = 1024;

KvInputStream* new_input_stream(int kind)
{
    // g_new0 zeroes every field, so a new stream starts unowned, with no open error and at
    // position 0.
    KvInputStream* stream = g_new0(KvInputStream, 1);
    stream->kind = kind;
    return stream;
}

// Keeps the chain of a failed open for the first read.
void keep_open_error(KvInputStream* stream)
{
    // The chain is copied now because later calls may replace it before the first read.
    stream->open_error = g_strdup(kv_error_get());
}

int report_open_error(const KvInputStream* stream, const char* sentence)
{
    // The saved chain is restored and the sentence added, so every read or skip after a failed
    // open reports the same error.
    kv_error_set(stream->open_error);
    kv_error_append(sentence);
    return 0;
}

int read_file(KvInputStream* stream, void* buffer, gsize length, gsize* count)
{
    if (stream->open_error)
        return report_open_error(stream, "Opening input file failed.");
    // errno is cleared so that a stream error which leaves errno unset is reported as EIO rather
    // than as a stale value.
    errno = 0;
    *count = fread(buffer, 1, length, stream->file);
    // A short count without ferror is end of file and still succeeds. Example: 100 bytes asked for
    // with 40 left gives count 40 and returns 1.
    if (*count < length && ferror(stream->file)) {
        *count = 0;
        if (!errno)
            errno = EIO;
        kv_error_set_from_errno();
        kv_error_append("File read error.");
        return 0;
    }
    return 1;
}

int read_zip_file(KvInputStream* stream, void* buffer, gsize length, gsize* count)
{
    if (stream->open_error)
        return report_open_error(stream, "Opening compressed input file failed.");
    if (!kv_zip_read_from_file(stream->zip_file, buffer, length, count)) {
        kv_error_append("Compressed file read error.");
        return 0;
    }
    return 1;
}

int read_zip_source(KvInputStream* stream, void* buffer, gsize length, gsize* count)
{
    // A source the stream manages is opened on its first read; zip_source_is_open lets destroy
    // close it only when it was opened.
    if (stream->owned && !stream->zip_source_is_open) {
        if (!kv_zip_open_source(stream->zip_source)) {
            kv_error_append("Opening compressed source failed.");
            return 0;
        }
        stream->zip_source_is_open = 1;
    }
    if (!kv_zip_read_from_source(stream->zip_source, buffer, length, count)) {
        kv_error_append("Compressed source read error.");
        return 0;
    }
    return 1;
}

int skip_by_reading(KvInputStream* stream, gsize count)
{
    while (count > 0) {
        gsize piece = std::min(count, skip_piece_size);
        gsize got = 0;
        if (!kv_input_stream_read(stream, stream->buffer, piece, &got))
            return 0;
        // Zero bytes before the whole count has been skipped means the data ended early.
        if (got == 0) {
            kv_error_set("Premature end of data stream.");
            return 0;
        }
        count -= got;
    }
    return 1;
}

}  // namespace

KvInputStream* kv_input_stream_new_for_file(FILE* file)
{
    KvInputStream* stream = new_input_stream(KV_INPUT_STREAM_FILE);
    stream->file = file;
    return stream;
}

KvInputStream* kv_input_stream_new_for_file_path(const char* path)
{
    KvInputStream* stream = new_input_stream(KV_INPUT_STREAM_FILE);
    // Owned streams have their file closed by destroy; streams made over a caller's FILE do not.
    stream->owned = 1;
    stream->file = kv_fs_utils_open_file(path, "rb");
    if (!stream->file)
        keep_open_error(stream);
    return stream;
}

KvInputStream* kv_input_stream_new_for_memory(const void* data, gsize length)
{
    KvInputStream* stream = new_input_stream(KV_INPUT_STREAM_MEMORY);
    stream->memory = static_cast<const guint8*>(data);
    // NULL data gives an empty stream whatever the length.
    stream->memory_length = data ? length : 0;
    return stream;
}

KvInputStream* kv_input_stream_new_for_zip_file(zip_file_t* file)
{
    KvInputStream* stream = new_input_stream(KV_INPUT_STREAM_ZIP_FILE);
    stream->zip_file = file;
    return stream;
}

KvInputStream* kv_input_stream_new_for_zip_file_path(zip_t* archive, const char* name)
{
    KvInputStream* stream = new_input_stream(KV_INPUT_STREAM_ZIP_FILE);
    stream->owned = 1;
    stream->zip_file = kv_zip_open_file(archive, name);
    if (!stream->zip_file)
        keep_open_error(stream);
    return stream;
}

KvInputStream* kv_input_stream_new_for_zip_source(zip_source_t* source, int manage)
{
    KvInputStream* stream = new_input_stream(KV_INPUT_STREAM_ZIP_SOURCE);
    stream->zip_source = source;
    stream->owned = manage ? 1 : 0;
    return stream;
}

void kv_input_stream_destroy(KvInputStream* stream)
{
    if (!stream)
        return;
    // Only owned streams close their file, zip entry or opened source.
    if (stream->owned) {
        if (stream->file)
            fclose(stream->file);
        if (stream->zip_file)
            zip_fclose(stream->zip_file);
        if (stream->zip_source_is_open)
            zip_source_close(stream->zip_source);
    }
    g_free(stream->open_error);
    g_free(stream);
}

int kv_input_stream_read(KvInputStream* stream, void* buffer, gsize length, gsize* count)
{
    *count = 0;
    switch (stream->kind) {
    case KV_INPUT_STREAM_FILE:
        return read_file(stream, buffer, length, count);
    case KV_INPUT_STREAM_MEMORY: {
        // The memory case never fails; once memory_position reaches the end, n is 0, which signals
        // end of data.
        gsize n = std::min(length, stream->memory_length - stream->memory_position);
        if (n > 0)
            memcpy(buffer, stream->memory + stream->memory_position, n);
        stream->memory_position += n;
        *count = n;
        return 1;
    }
    case KV_INPUT_STREAM_ZIP_FILE:
        return read_zip_file(stream, buffer, length, count);
    case KV_INPUT_STREAM_ZIP_SOURCE:
        return read_zip_source(stream, buffer, length, count);
    default:
        kv_error_set_unknown();
        return 0;
    }
}

int kv_input_stream_get_some(KvInputStream* stream, const guint8** data, gsize* count)
{
    // Memory streams hand out all the remaining bytes without copying and move to the end, so the
    // next call gives count 0.
    if (stream->kind == KV_INPUT_STREAM_MEMORY) {
        *data = stream->memory + stream->memory_position;
        *count = stream->memory_length - stream->memory_position;
        stream->memory_position = stream->memory_length;
        return 1;
    }
    *data = stream->buffer;
    return kv_input_stream_read(stream, stream->buffer, sizeof stream->buffer, count);
}

int kv_input_stream_skip(KvInputStream* stream, gsize count)
{
    switch (stream->kind) {
    case KV_INPUT_STREAM_FILE:
        if (stream->open_error)
            return report_open_error(stream, "Opening input file failed.");
        // fseeko takes a signed offset, so counts above G_MAXINT64 fail with EOVERFLOW.
        if (count > static_cast<guint64>(G_MAXINT64)) {
            errno = EOVERFLOW;
            kv_error_set_from_errno();
            return 0;
        }
        if (fseeko(stream->file, static_cast<off_t>(count), SEEK_CUR) != 0) {
            kv_error_set_from_errno();
            return 0;
        }
        return 1;
    case KV_INPUT_STREAM_MEMORY:
        // A skip past the end fails without moving the position.
        if (stream->memory_length - stream->memory_position < count) {
            kv_error_set("Memory buffer end reached prematurely.");
            return 0;
        }
        stream->memory_position += count;
        return 1;
    default:
        // Zip entries and zip sources are not seeked here; they read and discard the bytes
        // instead.
        return skip_by_reading(stream, count);
    }
}

namespace {

KvOutputStream* new_output_stream(int kind)
{
    KvOutputStream* stream = g_new0(KvOutputStream, 1);
    stream->kind = kind;
    return stream;
}

// Marks a file made from a path as failed with the chain as it stands, so
// that destroy removes it instead of putting it in place.
void mark_failed(KvOutputStream* stream)
{
    // Only streams made from a path record the failure, and only the first error is kept.
    if (stream->atomic_file && !stream->failure)
        stream->failure = g_strdup(kv_error_get());
}

int report_failure(const KvOutputStream* stream)
{
    kv_error_set(stream->failure);
    return 0;
}

int write_memory(KvOutputStream* stream, const void* data, gsize length)
{
    // GByteArray counts in guint; one byte more is needed for the final NUL.
    if (length >= G_MAXUINT - stream->memory_length) {
        kv_error_set_out_of_memory();
        return 0;
    }
    if (!stream->memory)
        stream->memory = g_byte_array_new();
    g_byte_array_append(stream->memory, static_cast<const guint8*>(data), static_cast<guint>(length));
    stream->memory_length += length;
    return 1;
}

int write_file(KvOutputStream* stream, const void* data, gsize length)
{
    if (stream->failure)
        return report_failure(stream);
    errno = 0;
    if (fwrite(data, 1, length, stream->file) != length) {
        if (!errno)
            errno = EIO;
        kv_error_set_from_errno();
        kv_error_append("File write error.");
        // Recording the failure makes destroy discard the partly written file instead of
        // committing it.
        mark_failed(stream);
        return 0;
    }
    return 1;
}

}  // namespace

KvOutputStream* kv_output_stream_new_for_file(FILE* file)
{
    KvOutputStream* stream = new_output_stream(KV_OUTPUT_STREAM_FILE);
    stream->file = file;
    return stream;
}

namespace {

// A file made from `path`, put in place by `commit`.
KvOutputStream* new_output_stream_for_file_path(const char* path, int (*commit)(KvAtomicFile*))
{
    KvOutputStream* stream = new_output_stream(KV_OUTPUT_STREAM_FILE);
    stream->commit = commit;
    stream->atomic_file = kv_fs_utils_atomic_file_open(path, 0666);
    // When creating the file fails, the stream is still returned with the failure set, so every
    // write and destroy reports that error.
    if (stream->atomic_file) {
        stream->file = stream->atomic_file->file;
    } else {
        kv_error_append("Creating file failed.");
        stream->failure = g_strdup(kv_error_get());
    }
    return stream;
}

}  // namespace

KvOutputStream* kv_output_stream_new_for_file_path(const char* path)
{
    return new_output_stream_for_file_path(path, kv_fs_utils_atomic_file_commit);
}

KvOutputStream* kv_output_stream_new_for_memory(void)
{
    return new_output_stream(KV_OUTPUT_STREAM_MEMORY);
}

int kv_output_stream_write(KvOutputStream* stream, const void* data, gsize length)
{
    // A zero-length write succeeds without looking at the stream, even one that has failed.
    if (length == 0)
        return 1;
    if (stream->kind == KV_OUTPUT_STREAM_MEMORY)
        return write_memory(stream, data, length);
    return write_file(stream, data, length);
}

// The returned buffer ends in an added NUL that *length does not count. Example: 3 bytes written
// give a 4-byte buffer and length 3; with nothing written, a single zero byte and length 0. The
// buffer is handed over and the stream is reset, so a second call returns an empty buffer.
guint8* kv_output_stream_get_memory_data(KvOutputStream* stream, gsize* length)
{
    *length = stream->memory_length;
    if (!stream->memory)
        return static_cast<guint8*>(g_malloc0(1));
    const guint8 nul = 0;
    g_byte_array_append(stream->memory, &nul, 1);
    guint8* data = g_byte_array_free(stream->memory, FALSE);
    stream->memory = nullptr;
    stream->memory_length = 0;
    return data;
}

namespace {

void free_output_stream(KvOutputStream* stream)
{
    if (stream->memory)
        g_byte_array_free(stream->memory, TRUE);
    g_free(stream->failure);
    g_free(stream);
}

}  // namespace

int kv_output_stream_destroy(KvOutputStream* stream)
{
    if (!stream)
        return 1;
    int ok = 1;
    // A failed stream is discarded; a path stream that did not fail is committed; a stream over a
    // caller's FILE is neither closed nor flushed here.
    if (stream->failure) {
        kv_fs_utils_atomic_file_discard(stream->atomic_file);
        ok = report_failure(stream);
    } else if (stream->atomic_file && !stream->commit(stream->atomic_file)) {
        kv_error_append("File write error.");
        ok = 0;
    }
    free_output_stream(stream);
    return ok;
}

void kv_output_stream_abandon(KvOutputStream* stream)
{
    if (!stream)
        return;
    // Abandoning never commits, even when every write succeeded.
    kv_fs_utils_atomic_file_discard(stream->atomic_file);
    free_output_stream(stream);
}

namespace {

// Copies to the end; more than `limit` bytes in all fails. `hook` is
// called after every chunk written.
int copy_with_limit(KvInputStream* input, KvOutputStream* output, gsize limit,
                    KvStreamCopyTestHook hook = nullptr)
{
    gsize total = 0;
    for (;;) {
        const guint8* data = nullptr;
        gsize count = 0;
        if (!kv_input_stream_get_some(input, &data, &count))
            return 0;
        if (count == 0)
            return 1;
        // total never exceeds limit, so the subtraction cannot wrap. Example: limit 1000, total
        // 900 and count 200 fail because 200 > 100.
        if (count > limit - total) {
            kv_error_set("The data is too large to be read into memory.");
            return 0;
        }
        total += count;
        if (!kv_output_stream_write(output, data, count))
            return 0;
        if (hook)
            hook(copy_test_hook_data);
    }
}

// Copies an input stream made by the caller into memory and destroys it.
int copy_to_memory_and_destroy(KvInputStream* input, guint8** data, gsize* length)
{
    int ok = kv_stream_copy_to_memory(input, data, length);
    kv_input_stream_destroy(input);
    return ok;
}

}  // namespace

int kv_stream_copy(KvInputStream* input, KvOutputStream* output)
{
    // G_MAXSIZE as the limit means the byte count never stops the copy.
    return copy_with_limit(input, output, G_MAXSIZE, copy_test_hook);
}

int kv_stream_copy_to_memory(KvInputStream* input, guint8** data, gsize* length)
{
    *data = nullptr;
    *length = 0;
    KvOutputStream* output = kv_output_stream_new_for_memory();
    // On failure *data stays NULL, and the gathered bytes are freed along with the output stream.
    int ok = copy_with_limit(input, output, memory_limit);
    if (ok)
        *data = kv_output_stream_get_memory_data(output, length);
    kv_output_stream_destroy(output);
    return ok;
}

namespace {

// The copy between paths, put in place by `commit`.
int copy_file_path_to_file_path(const char* source_path, const char* destination_path,
                                int (*commit)(KvAtomicFile*))
{
    // Identical strings succeed without opening anything; paths the platform considers the same
    // are checked only after the open, so a missing source still fails.
    if (strcmp(source_path, destination_path) == 0)
        return 1;
    KvInputStream* input = kv_input_stream_new_for_file_path(source_path);
    if (input->open_error) {
        report_open_error(input, "Opening input file failed.");
        kv_input_stream_destroy(input);
        return 0;
    }
    if (kv_platform_compare_file_system_paths(source_path, destination_path)) {
        kv_input_stream_destroy(input);
        return 1;
    }
    KvOutputStream* output = new_output_stream_for_file_path(destination_path, commit);
    // A failed copy marks the output, so destroy discards the new file and returns 0 with the
    // copy's error.
    if (!kv_stream_copy(input, output))
        mark_failed(output);
    int ok = kv_output_stream_destroy(output);
    kv_input_stream_destroy(input);
    return ok;
}

}  // namespace

int kv_stream_copy_from_file_path_to_file_path(const char* source_path, const char* destination_path)
{
    return copy_file_path_to_file_path(source_path, destination_path, kv_fs_utils_atomic_file_commit);
}

int kv_stream_copy_from_file_path_to_new_file_path(const char* source_path, const char* destination_path)
{
    return copy_file_path_to_file_path(source_path, destination_path, kv_fs_utils_atomic_file_commit_new);
}

int kv_stream_copy_from_file_path_to_memory(const char* path, guint8** data, gsize* length)
{
    return copy_to_memory_and_destroy(kv_input_stream_new_for_file_path(path), data, length);
}

int kv_stream_copy_from_zip_file_path_to_memory(zip_t* archive, const char* name, guint8** data,
                                                gsize* length)
{
    return copy_to_memory_and_destroy(kv_input_stream_new_for_zip_file_path(archive, name), data, length);
}

int kv_stream_copy_from_zip_source_to_memory(zip_source_t* source, int manage, guint8** data,
                                             gsize* length)
{
    return copy_to_memory_and_destroy(kv_input_stream_new_for_zip_source(source, manage), data, length);
}

void kv_stream_set_memory_limit(gsize limit)
{
    // A limit of zero restores the default.
    memory_limit = limit ? limit : KV_STREAM_DEFAULT_MEMORY_LIMIT;
}

void kv_stream_set_copy_test_hook(KvStreamCopyTestHook hook, gpointer data)
{
    copy_test_hook = hook;
    copy_test_hook_data = data;
}
