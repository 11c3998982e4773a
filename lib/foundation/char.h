#pragma once

#include <glib.h>
#include <stdarg.h>

// Text checks, string builders, UTF-16 helpers and the white-space strip
// family. `latin1` texts are ISO-8859-1, `utf8` texts UTF-8.

// Each check returns its argument, or NULL after setting the error chain.
const char* kv_ascii_assert_in_latin1(const char* text);
const char* kv_ascii_assert_in_utf8(const char* text);
const char* kv_latin1_assert_nonempty(const char* text);
const char* kv_utf8_assert_nonempty(const char* text);
// As above; a text that fails is freed.
char* kv_latin1_assert_nonempty_or_free(char* text);
char* kv_utf8_assert_nonempty_or_free(char* text);

char* kv_char_replace_char(char* text, char from, char to);
char* kv_char_strdup_replace(const char* text, const char* search, const char* replacement);
char* kv_char_strdup_replace_and_free(char* text, const char* search, const char* replacement);
// The n strings joined; NULL entries are skipped.
char* kv_utf8_cat_(const char* const* strings, int n);
int kv_utf8_has_suffix_case_insensitive_ascii(const char* text, const char* suffix);
int kv_utf8_is_all_whitespace(const char* text);

void kv_latin1_strfreev(char** strings);
void kv_utf8_strfreev(char** strings);

GString* kv_latin1_string_new(const char* init);
void kv_latin1_string_append(GString* string, const char* text);
void kv_latin1_string_append_printf(GString* string, const char* format, ...) G_GNUC_PRINTF(2, 3);
void kv_latin1_string_append_vprintf(GString* string, const char* format, va_list args) G_GNUC_PRINTF(2, 0);
// Frees the builder; returns its text when `free_segment` is 0, else NULL.
char* kv_latin1_string_free(GString* string, int free_segment);
GString* kv_utf8_string_new(const char* init);
void kv_utf8_string_append(GString* string, const char* text);
void kv_utf8_string_append_printf(GString* string, const char* format, ...) G_GNUC_PRINTF(2, 3);
void kv_utf8_string_append_vprintf(GString* string, const char* format, va_list args) G_GNUC_PRINTF(2, 0);
void kv_utf8_string_append_byte(GString* string, char byte);
char* kv_utf8_string_free(GString* string, int free_segment);

gsize kv_utf16_strlen(const gunichar2* text);
gunichar2* kv_utf16_strcpy(gunichar2* dest, const gunichar2* src);
gunichar2* kv_utf16_replace_code_unit(gunichar2* text, gunichar2 from, gunichar2 to);

// Strip family: leading and trailing white space removed; inner white space
// detabified (line feeds kept), spacified, or compacted to single spaces.
// `within_original` members work in the caller's buffer and return a
// pointer into it; `in_new` members return a new string.
char* kv_strip_surrounding_and_detabify_within_original_for_latin1(char* text);
char* kv_strip_surrounding_and_detabify_in_new_for_latin1(const char* text);
char* kv_strip_surrounding_and_detabify_within_original_for_utf8(char* text);
char* kv_strip_surrounding_and_detabify_in_new_for_utf8(const char* text);
char* kv_strip_surrounding_and_spacify_within_original_for_latin1(char* text);
char* kv_strip_surrounding_and_spacify_in_new_for_latin1(const char* text);
char* kv_strip_surrounding_and_spacify_within_original_for_utf8(char* text);
char* kv_strip_surrounding_and_spacify_in_new_for_utf8(const char* text);
char* kv_strip_surrounding_and_spacify_compactly_within_original_for_latin1(char* text);
char* kv_strip_surrounding_and_spacify_compactly_within_original_for_ascii(char* text);
char* kv_strip_surrounding_and_spacify_compactly_in_new_for_latin1(const char* text);
char* kv_strip_surrounding_and_spacify_compactly_within_original_for_utf8(char* text);
char* kv_strip_surrounding_and_spacify_compactly_in_new_for_utf8(const char* text);
