#pragma once

// A thin layer over libzip that reports every failure into the error chain:
// libzip's own text with the sentence of the failing step in front.

#include <glib.h>
#include <stdio.h>
#include <zip.h>

#include <memory>

// Sets libzip's text for an error record, or for an error code.
void kv_error_set_from_zip_error(zip_error_t* zip_error);
void kv_error_set_from_zip_error_code(int code);

// Read-only archive over a file; the archive owns the file from then on.
// "Could not open file."
zip_t* kv_zip_open_archive_for_reading(const char* path);
// Archives over caller memory, which must outlive the archive. `flags` are
// libzip's open flags. "Could not create buffer data source.",
// "Could not open data from source."
zip_t* kv_zip_open_archive_from_buffer(const void* data, gsize length, int flags);
zip_t* kv_zip_open_archive_for_reading_from_buffer(const void* data, gsize length);
// On success the archive owns the source; on failure the caller still does.
// "Could not open data from source."
zip_t* kv_zip_open_archive_from_source(zip_source_t* source, int flags);
zip_t* kv_zip_open_archive_for_reading_from_source(zip_source_t* source);
// Writes the pending changes of a writable archive and frees it; NULL
// succeeds. On failure (libzip's text) the changes are dropped and the
// archive is freed all the same.
int kv_zip_close_archive(zip_t* archive);

// Sources. The buffer must outlive the source; the file source reads
// `length` bytes from `start` (-1: to the end) and closes the file when freed.
// "Could not create buffer data source.", "Could not create file data
// source.", "Could not create function data source."
zip_source_t* kv_zip_create_buffer_source(const void* data, gsize length);
zip_source_t* kv_zip_create_filep_source(FILE* file, guint64 start, gint64 length);
zip_source_t* kv_zip_create_function_source(zip_source_callback callback, void* user_data);
// NULL is allowed.
void kv_zip_free_source(zip_source_t* source);

// Adds a member with a UTF-8 name, replacing one of the same name when
// `overwrite` is set. The archive takes the source on success; the buffer
// form frees its own source on failure, and its bytes must stay until the
// archive is closed. "Could not add file from source.", "Could not add file
// from buffer."
int kv_zip_add_file_to_archive_from_source(zip_t* archive, const char* name, int overwrite,
                                           zip_source_t* source);
int kv_zip_add_file_to_archive_from_buffer(zip_t* archive, const char* name, int overwrite,
                                           const void* data, gsize length);

// Members. "Could not open compressed file."
zip_file_t* kv_zip_open_file(zip_t* archive, const char* name);
// NULL succeeds; a member that ended in error fails with libzip's text.
int kv_zip_close_file(zip_file_t* file);
// Up to `length` bytes; a count of 0 is the end. "Error reading compressed
// file.", "Error reading source data."
int kv_zip_read_from_file(zip_file_t* file, void* buffer, gsize length, gsize* count);
int kv_zip_read_from_source(zip_source_t* source, void* buffer, gsize length, gsize* count);

// The rest of an open member in new memory, with one NUL byte appended that
// *length does not count. Members inflate as they are read and the size an
// archive declares may lie, so reading stops as soon as the data passes
// `limit` or the declared size in `stat` (kv_zip_stat_file): a member
// larger than `limit` fails with "The data is too large to be read into
// memory.", one that inflates past its declared size with libzip's
// inconsistency text and "Error reading compressed file." in front.
int kv_zip_read_file_to_memory(zip_file_t* file, const zip_stat_t* stat, gsize limit, guint8** data,
                               gsize* length);

// "Could not open source.", "Could not close source.", "Could not stat
// compressed file.", "Could not stat source."
int kv_zip_open_source(zip_source_t* source);
int kv_zip_close_source(zip_source_t* source);
int kv_zip_stat_file(zip_t* archive, const char* name, zip_stat_t* stat);
int kv_zip_stat_source(zip_source_t* source, zip_stat_t* stat);

// Scope guards for use inside function bodies.
namespace kv {

struct ZipDiscardDeleter {
    void operator()(zip_t* p) const { zip_discard(p); }
};
struct ZipFileDeleter {
    void operator()(zip_file_t* p) const { zip_fclose(p); }
};

using ZipPtr = std::unique_ptr<zip_t, ZipDiscardDeleter>;
using ZipFilePtr = std::unique_ptr<zip_file_t, ZipFileDeleter>;

}  // namespace kv
