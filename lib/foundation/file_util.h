#pragma once

// Small helpers on open files and paths: length, comparison, MD5 digests,
// checked formatted writes, and letting interface events through.

#include <glib.h>
#include <stdarg.h>
#include <stdio.h>

// The length of an open file, its position kept; -1 and the C library's
// error text on failure.
gint64 kv_util_get_file_length(FILE* file);
// 1 when both files can be read and hold the same bytes; 0 otherwise, also
// when either cannot be opened or read (the error chain is left alone).
int kv_util_test_if_files_are_identical(const char* path1, const char* path2);
// The MD5 digest (RFC 1321) of a file. "File read error."
int kv_util_get_file_md5sum(const char* path, guint8 digest[16]);
// 1 when `text` is exactly 32 lower-case hexadecimal digits spelling `digest`.
int kv_util_verify_md5sum(const guint8 digest[16], const char* text);

// "File I/O error when writing to file." on a failed write.
int kv_util_fprintf(FILE* file, const char* format, ...) G_GNUC_PRINTF(2, 3);
int kv_util_vfprintf(FILE* file, const char* format, va_list args) G_GNUC_PRINTF(2, 0);

// Frees each element's data with g_free, then the list.
void kv_util_free_glist_with_data(GList* list);

// 1 when the file's parent folder is the same folder as `folder_path`
// (compared by identity on disk, not by text).
int kv_util_is_file_path_in_folder(const char* folder_path, const char* file_path);

// Runs main-loop iterations of the default context while events are pending.
void kv_util_let_through_gtk_events(void);
