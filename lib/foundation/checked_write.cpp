/*
 * Wraps vfprintf so that a negative result is recorded in the error chain as a file writing error
 * with its errno and returned as 0; success returns 1.
 */
#include "foundation/checked_write.h"

#include "foundation/error.h"

#include <errno.h>

int kv_util_fprintf(FILE* file, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int ok = kv_util_vfprintf(file, format, args);
    va_end(args);
    return ok;
}

int kv_util_vfprintf(FILE* file, const char* format, va_list args)
{
    errno = 0;
    if (vfprintf(file, format, args) < 0) {
        kv_error_set_file_io_writing_errno(errno);
        return 0;
    }
    return 1;
}
