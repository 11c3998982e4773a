/*
 * Keeps one error text and one out-of-memory flag per thread. The set functions replace the text
 * and clear the flag, while the append functions put a new message in front of the text, separated
 * by a blank line. The out-of-memory setters raise the flag after setting their text.
 * ErrorChainKeeper copies the text and the flag at construction and puts them back in its
 * destructor.
 */
#include "foundation/error.h"

#include <errno.h>
#include <string.h>

namespace {

// One chain per thread: work handed to other threads (decoding photographs
// in parallel) leaves its messages there, never in the caller's chain.
thread_local char* error_text = nullptr;
// Only the out-of-memory setters raise this flag. Every set or clear lowers it, and appends leave
// it as it is.
thread_local int did_run_out_of_memory = 0;

const char out_of_memory_text[] = "The program has run out of memory.";
const char informative_out_of_memory_text[] =
    "The program has run out of memory.\n\n"
    "Suggestion: Consider increasing memory by adding more RAM to the computer or by\n"
    "manually increasing the size of the system's swap space.\n\n"
    "Alternatively, it could be that you have too many things open/running on your\n"
    "computer simultaneously.";
const char file_io_writing_text[] = "File I/O error when writing to file.";

// Takes ownership of `text` and makes it the whole chain.
void replace_text(char* text)
{
    g_free(error_text);
    error_text = text;
}

// Takes ownership of `message` and puts it in front of the chain.
void prepend_owned(char* message)
{
    if (!error_text) {
        error_text = message;
        return;
    }
    // For example, "Cannot save." put in front of "Disk full." gives "Cannot save.\n\nDisk full.".
    char* joined = g_strdup_printf("%s\n\n%s", message, error_text);
    g_free(message);
    replace_text(joined);
}

}  // namespace

void kv_error_set(const char* text)
{
    char* copy = g_strdup(text ? text : "");
    replace_text(copy);
    did_run_out_of_memory = 0;
}

void kv_error_append(const char* text)
{
    prepend_owned(g_strdup(text ? text : ""));
}

void kv_error_set_utf8_printf(const char* format, ...)
{
    // Formatted before the old text goes, so an argument may be the chain itself.
    va_list args;
    va_start(args, format);
    char* text = g_strdup_vprintf(format, args);
    va_end(args);
    replace_text(text);
    did_run_out_of_memory = 0;
}

void kv_error_append_utf8_printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    kv_error_append_utf8_vprintf(format, args);
    va_end(args);
}

void kv_error_append_utf8_vprintf(const char* format, va_list args)
{
    prepend_owned(g_strdup_vprintf(format, args));
}

void kv_error_clear(void)
{
    replace_text(nullptr);
    did_run_out_of_memory = 0;
}

const char* kv_error_get(void)
{
    return error_text ? error_text : "";
}

int kv_error_did_run_out_of_memory(void)
{
    return did_run_out_of_memory;
}

void kv_error_set_out_of_memory(void)
{
    // kv_error_set lowers the flag, so it must be raised after the call.
    kv_error_set(out_of_memory_text);
    did_run_out_of_memory = 1;
}

void kv_error_set_informative_out_of_memory(void)
{
    kv_error_set(informative_out_of_memory_text);
    did_run_out_of_memory = 1;
}

int kv_error_make_more_informative_if_out_of_memory(void)
{
    if (!did_run_out_of_memory)
        return 0;
    // The longer text with its advice replaces the whole chain, and the earlier messages are
    // dropped.
    kv_error_set_informative_out_of_memory();
    return 1;
}

void kv_error_set_file_io_reading(void)
{
    kv_error_set("File I/O error when reading file.");
}

void kv_error_set_file_io_reading_broken_file(void)
{
    kv_error_set("File I/O error when reading file: The file is broken.");
}

void kv_error_set_file_io_writing(void)
{
    kv_error_set(file_io_writing_text);
}

void kv_error_set_file_io_writing_errno(int code)
{
    if (!code) {
        kv_error_set_file_io_writing();
        return;
    }
    // errno is set so that kv_error_set_from_errno picks up this code; the writing message then
    // goes in front of it.
    errno = code;
    kv_error_set_from_errno();
    kv_error_append(file_io_writing_text);
}

void kv_error_set_not_enough_diskspace(void)
{
    kv_error_set("There is not enough disk space on this computer.");
}

void kv_error_set_unknown(void)
{
    kv_error_set("An unknown program error has occured.");
}

void kv_error_set_from_errno(void)
{
    // errno is read once, before the formatting calls run.
    int code = errno;
    kv_error_set_utf8_printf("Error %d: %s", code, g_strerror(code));
}

void kv_error_set_from_gerror_and_free(GError* gerror)
{
    if (!gerror) {
        kv_error_set_unknown();
        return;
    }
    kv_error_set_utf8_printf("GError %d: %s", gerror->code, gerror->message);
    g_error_free(gerror);
}

void kv_error_limit_line_count(int count)
{
    if (!error_text || count < 0)
        return;
    const char* p = error_text;
    // With count 2 and the text "a\nb\nc", p stops at "c" and the cut gives "a\nb" plus the
    // marker. With fewer line feeds than count, the text stays as it is.
    for (int found = 0; found < count; ++found) {
        p = strchr(p, '\n');
        if (!p)
            return;
        ++p;
    }
    // `p` is the start of the line after the count-th line feed.
    size_t cut = static_cast<size_t>(p - error_text);
    // Trailing line feeds are dropped so that a blank separator line before the cut does not stay
    // in front of the marker.
    while (cut > 0 && error_text[cut - 1] == '\n')
        --cut;
    char* text = g_strdup_printf("%.*s\n\n(Error message truncated.)", static_cast<int>(cut), error_text);
    replace_text(text);
}

namespace kv {

// The text is copied because the borrowed pointer becomes invalid when the chain is next replaced.
ErrorChainKeeper::ErrorChainKeeper() : text_(kv_error_get()), out_of_memory_(kv_error_did_run_out_of_memory() != 0) {}

// Runs at the end of the scope and discards whatever the clean-up left in the chain.
ErrorChainKeeper::~ErrorChainKeeper()
{
    kv_error_set(text_.c_str());
    if (out_of_memory_)
        kv_error_set_out_of_memory();
}

}  // namespace kv
