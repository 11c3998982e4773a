#pragma once

// Formatted writes that report a failed write in the error chain.

#include <glib.h>
#include <stdarg.h>
#include <stdio.h>

// "File I/O error when writing to file." on a failed write.
int kv_util_fprintf(FILE* file, const char* format, ...) G_GNUC_PRINTF(2, 3);
int kv_util_vfprintf(FILE* file, const char* format, va_list args) G_GNUC_PRINTF(2, 0);
