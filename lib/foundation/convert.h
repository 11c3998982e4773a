#pragma once

#include <glib.h>

// Conversions between ISO-8859-1, UTF-8 and UTF-16, and the file-name forms
// of object IDs. Every result is new and owned by the caller.

char* kv_convert_utf8_to_latin1(const char* text);
// 1 when the first UTF-8 character of `text` fits ISO-8859-1; sets no error.
int kv_convert_test_utf8_char_for_latin1(const char* text);
char* kv_convert_latin1_to_utf8(const char* text);
// `buffer` holds at least 2 * strlen(text) + 1 bytes; returns `buffer`.
char* kv_convert_latin1_to_utf8_buf(const char* text, char* buffer);
char* kv_convert_utf16_to_utf8(const gunichar2* text);
gunichar2* kv_convert_utf8_to_utf16(const char* text);

// Reversible, ASCII-only form of a Latin-1 object ID: unsafe bytes become
// "`" and two lower-case hexadecimal digits.
char* kv_convert_object_id_to_fat_safe_file_name_format(const char* id);
// The object ID in the first `length` characters of `name`, or NULL (error
// chain untouched) when they are not a valid FAT-safe form.
char* kv_convert_fat_safe_file_name_format_to_object_id(const char* name, gsize length);
// Readable UTF-8 name proposed to the user; not reversible.
char* kv_convert_object_id_to_ntfs_safe_file_name_format(const char* id);

// 1 when the Latin-1 byte belongs to the FAT-safe character set.
int kv_convert_is_fat_safe_byte(unsigned char byte);
