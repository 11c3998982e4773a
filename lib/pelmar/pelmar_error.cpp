/*
 * Keeps the library's one error text in a function-local static string. Setting replaces the text
 * and appending puts new text in front, so a chain built while a failure propagates outward reads
 * from the outermost failure down to the first cause. The allocation, seek, tell and
 * temporary-file helpers wrap their standard calls and set a fixed message when those calls fail.
 * Callers therefore only check the result and add their own context.
 */
#include "pelmar/pelmar.h"

#include "foundation/platform.h"

#include <stdarg.h>
#include <zip.h>

#include <string>

namespace {

std::string& error_text()
{
    // Created on first use; every setter and pelmar_get_error share this single text.
    static std::string text;
    return text;
}

std::string format_text(const char* format, va_list args)
{
    // Formats through GLib, then frees GLib's copy once it is held in the std::string.
    char* text = g_strdup_vprintf(format, args);
    std::string result(text);
    g_free(text);
    return result;
}

}  // namespace

void pelmar_set_error(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    error_text() = format_text(format, args);
    va_end(args);
}

void pelmar_append_to_error(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Inserting at 0 is what makes the chain read outermost first: set "A\n", then append "B\n",
    // and the text is "B\nA\n".
    error_text().insert(0, format_text(format, args));
    va_end(args);
}

void pelmar_clear_error(void)
{
    error_text().clear();
}

const char* pelmar_get_error(void)
{
    // The pointer stays valid only until the next set, append or clear changes the text.
    return error_text().c_str();
}

void pelmar_set_out_of_memory_error(void)
{
    pelmar_set_error("Internal error: Out of memory.\n");
}

void pelmar_set_zip_error(const void* zip_error)
{
    const char* text = zip_error ? zip_error_strerror(const_cast<zip_error_t*>(static_cast<const zip_error_t*>(zip_error)))
                                 : nullptr;
    // A NULL error and an error whose text is empty both fall back to the unspecified message.
    if (!text || !*text) {
        pelmar_set_error("Unspecified ZIP error.\n");
        return;
    }
    // The %.4000s format caps the libzip text at 4000 bytes.
    pelmar_set_error("ZIP error: %.4000s\n", text);
}

char* pelmar_strdup(const char* text)
{
    char* copy = static_cast<char*>(pelmar_malloc(strlen(text) + 1));
    if (copy)
        memcpy(copy, text, strlen(text) + 1);
    return copy;
}

void* pelmar_malloc(size_t size)
{
    // A zero size is raised to 1, so a zero-byte request does not come back NULL and get reported
    // as out of memory.
    void* memory = g_try_malloc(size ? size : 1);
    if (!memory)
        pelmar_set_out_of_memory_error();
    return memory;
}

void* pelmar_calloc(size_t count, size_t size)
{
    void* memory = g_try_malloc0_n(count ? count : 1, size ? size : 1);
    if (!memory)
        pelmar_set_out_of_memory_error();
    return memory;
}

int pelmar_fseek(FILE* file, long offset, int whence)
{
    if (fseek(file, offset, whence) != 0) {
        pelmar_set_error("Internal error: Seek in file failed.\n");
        return 0;
    }
    return 1;
}

long pelmar_ftell(FILE* file)
{
    long position = ftell(file);
    if (position < 0)
        pelmar_set_error("Internal error: Couldn't tell position in file.\n");
    return position;
}

FILE* pelmar_tmpfile(void)
{
    FILE* file = kv_platform_create_temp_file();
    if (!file)
        pelmar_set_error("Internal error: Couldn't create temp file.");
    return file;
}
