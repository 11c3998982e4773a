#pragma once

#include <glib.h>

// Base-16 text, number parsing with exact messages, and number formatting.

// A new text of 2 * length lower-case hexadecimal digits.
char* kv_util_encode_base16(const guint8* bytes, gsize length);
// Writes the two digits of `byte` to out[0] and out[1] (no terminator).
void kv_util_encode_base16_byte(guint8 byte, char* out);
// Writes the digit of the low four bits of `nibble` to out[0].
void kv_util_encode_base16_nibble(guint8 nibble, char* out);
// New bytes from lower-case hexadecimal text, their count in *out_length.
// The empty text gives NULL and leaves the error chain alone.
guint8* kv_util_decode_base16(const char* text, gsize* out_length);
// The byte of two digits / the value of one digit.
int kv_util_decode_base16_byte(guint8* out, const char* digits);
int kv_util_decode_base16_nibble(guint8* out, char digit);

// Parsers: 1 with the value stored, or 0 with the error chain set. None
// accepts leading white space or an empty text.
int kv_util_parse_int64(gint64* out, const char* text);
int kv_util_parse_int64_in_range(gint64* out, const char* text, gint64 min, gint64 max);
int kv_util_parse_int_in_range(int* out, const char* text, int min, int max);
int kv_util_parse_int(int* out, const char* text);
int kv_util_parse_uint64(guint64* out, const char* text);
int kv_util_parse_uint64_in_range(guint64* out, const char* text, guint64 min, guint64 max);
int kv_util_parse_uint_in_range(guint* out, const char* text, guint min, guint max);
int kv_util_parse_uint(guint* out, const char* text);
// A finite double ("." as decimal character) followed by anything:
// *out_unit points into `text` at the first character after the number.
int kv_util_parse_double_with_unit(double* out_value, const char** out_unit, const char* text);
int kv_util_parse_double(double* out, const char* text);
int kv_util_parse_double_in_range(double* out, const char* text, double min, double max);
// The number written with the locale's decimal character.
int kv_util_parse_double_for_locale(double* out, const char* text);

// "," or "." (borrowed); worked out once per process, on the first call.
const char* kv_util_get_decimal_character_for_locale(void);
// New texts.
char* kv_util_format_double(double value);
char* kv_util_format_double_for_locale(double value);
char* kv_util_format_double_with_unit(double value, const char* unit);
char* kv_util_get_pixels_string(int width, int height);
// "1.5 MB", "1024.0 KB": rounded to the nearest tenth.
char* kv_util_get_memory_string(guint64 bytes);
