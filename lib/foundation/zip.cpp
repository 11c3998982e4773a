/*
 * Wraps libzip calls so that a failure leaves libzip's message on the error chain, usually
 * followed by a sentence naming the step, and returns 0 or NULL. Archives open from a file path, a
 * memory buffer or any zip_source_t, and ZipError gives each call its own error record that is
 * released on return. A source passed to a successful open or add belongs to the archive. On
 * failure, these functions free the sources they created themselves but leave a caller's source
 * with the caller. kv_zip_read_file_to_memory builds on kv_zip_read_from_file to read a whole
 * member under a size limit.
 */
#include "foundation/zip.h"

#include "foundation/error.h"
#include "foundation/fs_utils.h"
#include "foundation/guards.h"

namespace {

// A libzip error record that is released on every path.
struct ZipError {
    // Copying is deleted because two destructors would otherwise finish the same record.
    zip_error_t error;
    ZipError() { zip_error_init(&error); }
    ~ZipError() { zip_error_fini(&error); }
    ZipError(const ZipError&) = delete;
    ZipError& operator=(const ZipError&) = delete;
};

// Sets the chain to libzip's text. The text is made from a copy: libzip
// keeps it in the error record, and a source never releases its record's.
void set_error(const zip_error_t* error)
{
    ZipError copy;
    // Only the zip and system codes are carried over, so the message is rebuilt from them in a
    // record this function owns.
    zip_error_set(&copy.error, zip_error_code_zip(error), zip_error_code_system(error));
    kv_error_set_from_zip_error(&copy.error);
}

// Sets the chain to libzip's text with `sentence` in front; returns 0.
int fail(const zip_error_t* error, const char* sentence)
{
    set_error(error);
    kv_error_append(sentence);
    return 0;
}

}  // namespace

void kv_error_set_from_zip_error(zip_error_t* zip_error)
{
    // Takes a non-const record because zip_error_strerror stores the text it builds inside that
    // record.
    kv_error_set(zip_error_strerror(zip_error));
}

void kv_error_set_from_zip_error_code(int code)
{
    // The temporary record turns a bare code, such as zip_fclose's return value, into libzip's
    // text. kv_error_set runs before zip_error_fini, while the text still lives in the record.
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    kv_error_set(zip_error_strerror(&error));
    zip_error_fini(&error);
}

zip_t* kv_zip_open_archive_for_reading(const char* path)
{
    // The FILE is closed by hand only until a source owns it; once zip_source_filep_create
    // succeeds, freeing the source closes it.
    FILE* file = kv_fs_utils_open_file(path, "rb");
    if (!file) {
        kv_error_append("Could not open file.");
        return nullptr;
    }
    ZipError error;
    zip_source_t* source = zip_source_filep_create(file, 0, -1, &error.error);
    if (!source) {
        fclose(file);
        fail(&error.error, "Could not open file.");
        return nullptr;
    }
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error.error);
    if (!archive) {
        zip_source_free(source);  // closes the file
        fail(&error.error, "Could not open file.");
    }
    return archive;
}

zip_t* kv_zip_open_archive_from_buffer(const void* data, gsize length, int flags)
{
    zip_source_t* source = kv_zip_create_buffer_source(data, length);
    if (!source)
        return nullptr;
    zip_t* archive = kv_zip_open_archive_from_source(source, flags);
    // A failed open leaves the source with this caller, which created it, so it is freed here.
    if (!archive)
        zip_source_free(source);
    return archive;
}

zip_t* kv_zip_open_archive_for_reading_from_buffer(const void* data, gsize length)
{
    return kv_zip_open_archive_from_buffer(data, length, ZIP_RDONLY);
}

zip_t* kv_zip_open_archive_from_source(zip_source_t* source, int flags)
{
    ZipError error;
    zip_t* archive = zip_open_from_source(source, flags, &error.error);
    // Nothing is freed here; on failure the source still belongs to the caller.
    if (!archive)
        fail(&error.error, "Could not open data from source.");
    return archive;
}

zip_t* kv_zip_open_archive_for_reading_from_source(zip_source_t* source)
{
    return kv_zip_open_archive_from_source(source, ZIP_RDONLY);
}

int kv_zip_close_archive(zip_t* archive)
{
    // A NULL archive counts as closed successfully.
    if (!archive)
        return 1;
    // On a failed close the handle is still valid, so its error is read and the archive is then
    // discarded without writing. Either way the handle is gone afterwards.
    if (zip_close(archive) == 0)
        return 1;
    set_error(zip_get_error(archive));
    zip_discard(archive);
    return 0;
}

zip_source_t* kv_zip_create_buffer_source(const void* data, gsize length)
{
    ZipError error;
    // With freep 0, libzip does not take ownership of `data`, so the buffer must outlive every
    // source and archive built on it.
    zip_source_t* source = zip_source_buffer_create(data, length, 0, &error.error);
    if (!source)
        fail(&error.error, "Could not create buffer data source.");
    return source;
}

zip_source_t* kv_zip_create_filep_source(FILE* file, guint64 start, gint64 length)
{
    ZipError error;
    zip_source_t* source = zip_source_filep_create(file, start, length, &error.error);
    if (!source)
        fail(&error.error, "Could not create file data source.");
    return source;
}

zip_source_t* kv_zip_create_function_source(zip_source_callback callback, void* user_data)
{
    ZipError error;
    zip_source_t* source = zip_source_function_create(callback, user_data, &error.error);
    if (!source)
        fail(&error.error, "Could not create function data source.");
    return source;
}

void kv_zip_free_source(zip_source_t* source)
{
    if (source)
        zip_source_free(source);
}

int kv_zip_add_file_to_archive_from_source(zip_t* archive, const char* name, int overwrite,
                                           zip_source_t* source)
{
    // Names are stored flagged as UTF-8. Without overwrite, an existing name makes the add fail,
    // and the source then stays with the caller.
    zip_flags_t flags = ZIP_FL_ENC_UTF_8 | (overwrite ? ZIP_FL_OVERWRITE : 0);
    if (zip_file_add(archive, name, source, flags) < 0)
        return fail(zip_get_error(archive), "Could not add file from source.");
    return 1;
}

int kv_zip_add_file_to_archive_from_buffer(zip_t* archive, const char* name, int overwrite,
                                           const void* data, gsize length)
{
    zip_source_t* source = kv_zip_create_buffer_source(data, length);
    if (!source)
        return 0;
    // The source was not taken by the archive, so this function frees the source it created.
    if (!kv_zip_add_file_to_archive_from_source(archive, name, overwrite, source)) {
        zip_source_free(source);
        return fail(zip_get_error(archive), "Could not add file from buffer.");
    }
    return 1;
}

zip_file_t* kv_zip_open_file(zip_t* archive, const char* name)
{
    zip_file_t* file = zip_fopen(archive, name, 0);
    if (!file)
        fail(zip_get_error(archive), "Could not open compressed file.");
    return file;
}

int kv_zip_close_file(zip_file_t* file)
{
    if (!file)
        return 1;
    // zip_fclose reports failure as a libzip error code rather than through a record, hence the
    // code-based message.
    int code = zip_fclose(file);
    if (code != 0) {
        kv_error_set_from_zip_error_code(code);
        return 0;
    }
    return 1;
}

int kv_zip_read_from_file(zip_file_t* file, void* buffer, gsize length, gsize* count)
{
    // A count below `length` is not an error; 0 means the end of the member.
    zip_int64_t n = zip_fread(file, buffer, length);
    if (n < 0) {
        *count = 0;
        return fail(zip_file_get_error(file), "Error reading compressed file.");
    }
    *count = static_cast<gsize>(n);
    return 1;
}

int kv_zip_read_from_source(zip_source_t* source, void* buffer, gsize length, gsize* count)
{
    zip_int64_t n = zip_source_read(source, buffer, length);
    if (n < 0) {
        *count = 0;
        return fail(zip_source_error(source), "Error reading source data.");
    }
    *count = static_cast<gsize>(n);
    return 1;
}

int kv_zip_read_file_to_memory(zip_file_t* file, const zip_stat_t* stat, gsize limit, guint8** data,
                               gsize* length)
{
    *data = nullptr;
    *length = 0;
    // A declared size above `limit` is refused before anything is allocated. *data and *length
    // stay NULL and 0 on every failure.
    const bool declared = stat->valid & ZIP_STAT_SIZE;
    if (declared && stat->size > limit) {
        kv_error_set("The data is too large to be read into memory.");
        return 0;
    }
    const gsize expected = declared ? static_cast<gsize>(stat->size) : limit;
    // One byte more than expected shows a member that goes on.
    kv::GPtr<guint8> buffer(static_cast<guint8*>(g_malloc(expected + 1)));
    gsize total = 0;
    while (total <= expected) {
        gsize count = 0;
        if (!kv_zip_read_from_file(file, buffer.get() + total, expected + 1 - total, &count))
            return 0;
        if (count == 0)
            break;
        total += count;
    }
    if (total > expected) {
        if (declared) {
            kv_error_set_from_zip_error_code(ZIP_ER_INCONS);
            kv_error_append("Error reading compressed file.");
        } else {
            kv_error_set("The data is too large to be read into memory.");
        }
        return 0;
    }
    // The extra byte also leaves room for this terminator, which *length does not count, so text
    // members can be used as C strings.
    buffer.get()[total] = '\0';
    *data = buffer.release();
    *length = total;
    return 1;
}

int kv_zip_open_source(zip_source_t* source)
{
    // The source must be opened before kv_zip_read_from_source and closed afterwards with
    // kv_zip_close_source.
    if (zip_source_open(source) < 0)
        return fail(zip_source_error(source), "Could not open source.");
    return 1;
}

int kv_zip_close_source(zip_source_t* source)
{
    if (zip_source_close(source) < 0)
        return fail(zip_source_error(source), "Could not close source.");
    return 1;
}

int kv_zip_stat_file(zip_t* archive, const char* name, zip_stat_t* stat)
{
    // Fills `stat` for the named member; ZIP_STAT_SIZE in its `valid` field is what
    // kv_zip_read_file_to_memory checks.
    if (zip_stat(archive, name, 0, stat) < 0)
        return fail(zip_get_error(archive), "Could not stat compressed file.");
    return 1;
}

int kv_zip_stat_source(zip_source_t* source, zip_stat_t* stat)
{
    if (zip_source_stat(source, stat) < 0)
        return fail(zip_source_error(source), "Could not stat source.");
    return 1;
}
