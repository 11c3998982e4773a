#pragma once

// Questions about the bytes of files: the length of an open file and whether
// two files hold the same bytes.

#include <glib.h>
#include <stdio.h>

// The length of an open file, its position kept; -1 and the C library's
// error text on failure.
gint64 kv_util_get_file_length(FILE* file);
// 1 when both files can be read and hold the same bytes; 0 otherwise, also
// when either cannot be opened or read (the error chain is left alone).
int kv_util_test_if_files_are_identical(const char* path1, const char* path2);
