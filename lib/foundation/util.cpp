#include "foundation/util.h"

#include "foundation/error.h"

#include <errno.h>
#include <float.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <string>

namespace {

constexpr char base16_digits[] = "0123456789abcdef";

// The shared start of every parser: no empty text, no leading white space.
bool check_start(const char* text, const char* empty_message, const char* whitespace_message)
{
    if (!text || !*text) {
        kv_error_set(empty_message);
        return false;
    }
    if (g_ascii_isspace(*text)) {
        kv_error_set(whitespace_message);
        return false;
    }
    return true;
}

struct RangeMessages {
    const char* too_small;
    const char* too_large;
};

constexpr RangeMessages int_range = {"Integer value out of valid range (too small).",
                                     "Integer value out of valid range (too large)."};
constexpr RangeMessages uint_range = {"Unsigned integer value out of valid range (too small).",
                                      "Unsigned integer value out of valid range (too large)."};
constexpr RangeMessages double_range = {"Floating-point value out of valid range (too small).",
                                        "Floating-point value out of valid range (too large)."};

template <class T>
bool check_range(T value, T min, T max, const RangeMessages& messages)
{
    if (value < min) {
        kv_error_set(messages.too_small);
        return false;
    }
    if (value > max) {
        kv_error_set(messages.too_large);
        return false;
    }
    return true;
}

}  // namespace

char* kv_util_encode_base16(const guint8* bytes, gsize length)
{
    char* text = static_cast<char*>(g_malloc(2 * length + 1));
    for (gsize i = 0; i < length; ++i)
        kv_util_encode_base16_byte(bytes[i], text + 2 * i);
    text[2 * length] = '\0';
    return text;
}

void kv_util_encode_base16_byte(guint8 byte, char* out)
{
    kv_util_encode_base16_nibble(byte >> 4, out);
    kv_util_encode_base16_nibble(byte, out + 1);
}

void kv_util_encode_base16_nibble(guint8 nibble, char* out)
{
    *out = base16_digits[nibble & 0x0F];
}

guint8* kv_util_decode_base16(const char* text, gsize* out_length)
{
    *out_length = 0;
    gsize length = strlen(text);
    if (length == 0)
        return nullptr;
    if (length % 2 != 0) {
        kv_error_set("Illegal base 16 string length.");
        return nullptr;
    }
    guint8* bytes = static_cast<guint8*>(g_malloc(length / 2));
    for (gsize i = 0; i < length / 2; ++i) {
        if (!kv_util_decode_base16_byte(bytes + i, text + 2 * i)) {
            g_free(bytes);
            return nullptr;
        }
    }
    *out_length = length / 2;
    return bytes;
}

int kv_util_decode_base16_byte(guint8* out, const char* digits)
{
    guint8 high, low;
    // The second digit is only read when the first is one, so a text that
    // ends early is never read past its terminator.
    if (!kv_util_decode_base16_nibble(&high, digits[0]) || !kv_util_decode_base16_nibble(&low, digits[1]))
        return 0;
    *out = static_cast<guint8>(high << 4 | low);
    return 1;
}

int kv_util_decode_base16_nibble(guint8* out, char digit)
{
    const char* found = digit ? strchr(base16_digits, digit) : nullptr;
    if (!found) {
        kv_error_set("Illegal base 16 character.");
        return 0;
    }
    *out = static_cast<guint8>(found - base16_digits);
    return 1;
}

int kv_util_parse_int64(gint64* out, const char* text)
{
    if (!check_start(text, "Empty integer value.", "Integer value must not begin with whitespace."))
        return 0;
    char* end = nullptr;
    errno = 0;
    gint64 value = g_ascii_strtoll(text, &end, 10);
    if (errno == ERANGE) {
        kv_error_set("Integer value out of range (overflow or underflow).");
        return 0;
    }
    if (errno != 0 || end == text) {
        kv_error_set("Integer parser error.");
        return 0;
    }
    if (*end) {
        kv_error_set("Invalid characters in integer value.");
        return 0;
    }
    *out = value;
    return 1;
}

int kv_util_parse_int64_in_range(gint64* out, const char* text, gint64 min, gint64 max)
{
    gint64 value;
    if (!kv_util_parse_int64(&value, text) || !check_range(value, min, max, int_range))
        return 0;
    *out = value;
    return 1;
}

int kv_util_parse_int_in_range(int* out, const char* text, int min, int max)
{
    gint64 value;
    if (!kv_util_parse_int64_in_range(&value, text, min, max))
        return 0;
    *out = static_cast<int>(value);
    return 1;
}

int kv_util_parse_int(int* out, const char* text)
{
    return kv_util_parse_int_in_range(out, text, G_MININT32, G_MAXINT32);
}

int kv_util_parse_uint64(guint64* out, const char* text)
{
    if (!check_start(text, "Empty unsigned integer value.", "Unsigned integer value must not begin with whitespace."))
        return 0;
    // strtoull would quietly negate the value.
    if (*text == '-') {
        kv_error_set("Unsigned integer value underflow (is negative).");
        return 0;
    }
    char* end = nullptr;
    errno = 0;
    guint64 value = g_ascii_strtoull(text, &end, 10);
    if (errno == ERANGE) {
        kv_error_set("Unsigned integer value overflow.");
        return 0;
    }
    if (errno != 0 || end == text) {
        kv_error_set("Unsigned integer parser error.");
        return 0;
    }
    if (*end) {
        kv_error_set("Invalid characters in unsigned integer value.");
        return 0;
    }
    *out = value;
    return 1;
}

int kv_util_parse_uint64_in_range(guint64* out, const char* text, guint64 min, guint64 max)
{
    guint64 value;
    if (!kv_util_parse_uint64(&value, text) || !check_range(value, min, max, uint_range))
        return 0;
    *out = value;
    return 1;
}

int kv_util_parse_uint_in_range(guint* out, const char* text, guint min, guint max)
{
    guint64 value;
    if (!kv_util_parse_uint64_in_range(&value, text, min, max))
        return 0;
    *out = static_cast<guint>(value);
    return 1;
}

int kv_util_parse_uint(guint* out, const char* text)
{
    return kv_util_parse_uint_in_range(out, text, 0, G_MAXUINT32);
}

int kv_util_parse_double_with_unit(double* out_value, const char** out_unit, const char* text)
{
    if (!check_start(text, "Empty value.", "Value must not begin with whitespace."))
        return 0;
    char* end = nullptr;
    errno = 0;
    double value = g_ascii_strtod(text, &end);
    if (errno == EINVAL) {
        kv_error_set("Floating-point parser error.");
        return 0;
    }
    // An underflow to a tiny value is fine; only a magnitude beyond the
    // largest double is refused.
    if (errno == ERANGE && fabs(value) > DBL_MAX) {
        kv_error_set("Floating-point value overflow.");
        return 0;
    }
    if (!isfinite(value)) {
        kv_error_set("Floating-point value is not finite.");
        return 0;
    }
    *out_value = value;
    *out_unit = end;
    return 1;
}

int kv_util_parse_double(double* out, const char* text)
{
    double value;
    const char* unit;
    if (!kv_util_parse_double_with_unit(&value, &unit, text))
        return 0;
    if (*unit) {
        kv_error_set("Invalid floating-point value.");
        return 0;
    }
    *out = value;
    return 1;
}

int kv_util_parse_double_in_range(double* out, const char* text, double min, double max)
{
    double value;
    if (!kv_util_parse_double(&value, text) || !check_range(value, min, max, double_range))
        return 0;
    *out = value;
    return 1;
}

int kv_util_parse_double_for_locale(double* out, const char* text)
{
    const char decimal = *kv_util_get_decimal_character_for_locale();
    if (decimal == '.' || !text)
        return kv_util_parse_double(out, text);
    if (strchr(text, '.')) {
        kv_error_set("Invalid floating-point value.");
        return 0;
    }
    std::string ascii = text;
    for (char& c : ascii) {
        if (c == decimal)
            c = '.';
    }
    return kv_util_parse_double(out, ascii.c_str());
}

const char* kv_util_get_decimal_character_for_locale(void)
{
    static const char* decimal = nullptr;
    if (!decimal) {
        char buffer[64];
        snprintf(buffer, sizeof buffer, "%f", 1.2);
        decimal = strchr(buffer, ',') ? "," : ".";
    }
    return decimal;
}

char* kv_util_format_double(double value)
{
    char buffer[G_ASCII_DTOSTR_BUF_SIZE];
    return g_strdup(g_ascii_dtostr(buffer, sizeof buffer, value));
}

char* kv_util_format_double_for_locale(double value)
{
    char* text = kv_util_format_double(value);
    const char decimal = *kv_util_get_decimal_character_for_locale();
    for (char* p = text; *p; ++p) {
        if (*p == '.')
            *p = decimal;
    }
    return text;
}

char* kv_util_format_double_with_unit(double value, const char* unit)
{
    char buffer[G_ASCII_DTOSTR_BUF_SIZE];
    return g_strconcat(g_ascii_dtostr(buffer, sizeof buffer, value), unit, nullptr);
}

char* kv_util_get_pixels_string(int width, int height)
{
    return g_strdup_printf("%d x %d pixels", width, height);
}

char* kv_util_get_memory_string(guint64 bytes)
{
    constexpr guint64 kib = 1024;
    constexpr guint64 mib = 1024 * 1024;
    if (bytes < mib) {
        guint64 rounded = bytes + 51;
        return g_strdup_printf("%" G_GUINT64_FORMAT ".%" G_GUINT64_FORMAT " KB", rounded / kib,
                               rounded % kib * 10 / kib);
    }
    // Sizes near the top of the range must not wrap when rounded.
    guint64 rounded = bytes > G_MAXUINT64 - 52428 ? G_MAXUINT64 : bytes + 52428;
    return g_strdup_printf("%" G_GUINT64_FORMAT ".%" G_GUINT64_FORMAT " MB", rounded / mib,
                           rounded % mib * 10 / mib);
}
