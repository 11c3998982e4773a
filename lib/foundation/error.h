#pragma once

#include <glib.h>
#include <stdarg.h>

#include <string>

// The error chain: one UTF-8 text in which every failing function leaves
// its message, outer context in front of the first cause. Each thread has
// its own; a thread that ends frees its text with kv_error_clear first.

void kv_error_set(const char* text);
void kv_error_append(const char* text);
void kv_error_set_utf8_printf(const char* format, ...) G_GNUC_PRINTF(1, 2);
void kv_error_append_utf8_printf(const char* format, ...) G_GNUC_PRINTF(1, 2);
void kv_error_append_utf8_vprintf(const char* format, va_list args) G_GNUC_PRINTF(1, 0);
void kv_error_clear(void);
// The current text, borrowed; "" when nothing is set.
const char* kv_error_get(void);
int kv_error_did_run_out_of_memory(void);

void kv_error_set_out_of_memory(void);
void kv_error_set_informative_out_of_memory(void);
int kv_error_make_more_informative_if_out_of_memory(void);

void kv_error_set_file_io_reading(void);
void kv_error_set_file_io_reading_broken_file(void);
void kv_error_set_file_io_writing(void);
// The same text in front of the C library's text for `code` (none for 0).
void kv_error_set_file_io_writing_errno(int code);
void kv_error_set_not_enough_diskspace(void);
void kv_error_set_unknown(void);
void kv_error_set_from_errno(void);
void kv_error_set_from_gerror_and_free(GError* gerror);

// Cuts the chain to its first `count` lines and marks it as truncated.
void kv_error_limit_line_count(int count);

namespace kv {

// Puts the error chain back as it was at construction, for clean-ups whose
// own failures do not matter.
class ErrorChainKeeper {
public:
    ErrorChainKeeper();
    ~ErrorChainKeeper();
    ErrorChainKeeper(const ErrorChainKeeper&) = delete;
    ErrorChainKeeper& operator=(const ErrorChainKeeper&) = delete;

private:
    std::string text_;
    bool out_of_memory_;
};

}  // namespace kv
