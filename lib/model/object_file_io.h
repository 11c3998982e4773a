#pragma once

// The object-file format (".kavelstrom"): a little-endian binary file that
// starts with the magic "This is an OXU file" and its NUL and a 32-bit
// version. Versions 9 to 22 are read, older ones converted to the current
// model; version 22 is written.

#include "model/object_file.h"

#include <glib.h>

inline constexpr guint32 KV_OBJECT_FILE_FORMAT_VERSION = 22;

// Writes the object file atomically: a failed save leaves an old file at the
// path as it was. "Cannot create file." (in front of the opening error),
// "File I/O error when writing to file.", "Cannot access file." (in front of
// the failure to put the file in place), the image copy's messages.
int kv_object_file_io_write(const KvObjectFile* object_file, const char* path);

// A new object file whose format version is the file's, or NULL: "Cannot
// open file.", "The file is not a valid object file.", "The file is too old
// for this version of the software.", "The file needs more recent
// software." (or the newer writer's own message), "File I/O error when
// reading file: The file is broken.", "File I/O error when reading file.",
// and the image copy's and JPEG header's messages.
KvObjectFile* kv_object_file_io_read(const char* path);

// What a folder listing shows, read quickly: the ID, the inventory IDs, the
// latest of the report types' last reports (date, description, signature)
// and the version; the same messages as the reader.
KvObjectFileSummary* kv_object_file_io_read_summary(const char* path);
