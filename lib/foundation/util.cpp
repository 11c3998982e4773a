/*
 * Base-16 coding, number parsers with fixed error sentences, and number formatting. All parsers
 * start with `check_start`. Integer parsing goes through `parse_integer` on gint64 or guint64, and
 * the narrower or ranged variants use `parse_in_range` over those; the double parsers build on
 * `kv_util_parse_double_with_unit`. Formatting uses `shortest_double_text`, and the locale
 * variants swap '.' for the character from `kv_util_get_decimal_character_for_locale`.
 */
#include "foundation/util.h"

#include "foundation/error.h"

#include <errno.h>
#include <float.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <charconv>
#include <cmath>
#include <string>
#include <type_traits>

namespace {

// A digit's position in this table is its value; decoding looks digits up here, so upper-case
// digits are refused.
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

// The fewest significant digits that read back to the same double, laid out
// as "%.17g" lays them out: without an exponent from 1e-4 up to below 1e17,
// otherwise with one of at least two digits. "." is the decimal character.
std::string shortest_double_text(double value)
{
    char buffer[64];
    // Infinity and NaN are left to `g_ascii_dtostr`.
    if (!std::isfinite(value))
        return g_ascii_dtostr(buffer, sizeof buffer, value);
    // "-d.ddde-XX": the shortest digits, and the layout when an exponent stays.
    const std::to_chars_result result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string scientific(buffer, result.ptr);
    const size_t e = scientific.find('e');
    // The exponent is read from the text after 'e', for example 3 from "1.2345e+03".
    const int exponent = atoi(scientific.c_str() + e + 1);
    // Kept in scientific form, for example 1e17 stays "1e+17" and 0.00001 stays "1e-05".
    if (exponent < -4 || exponent >= 17)
        return scientific;
    // A negative value's text starts with '-', so the digit loop starts after it; -0.0 keeps its
    // sign and gives "-0".
    std::string text = std::signbit(value) ? "-" : "";
    std::string digits;
    for (size_t i = text.size(); i < e; ++i) {
        if (scientific[i] != '.')
            digits += scientific[i];
    }
    if (exponent < 0)
        return text + "0." + std::string(-exponent - 1, '0') + digits;
    const size_t whole = exponent + 1;
    if (digits.size() <= whole)
        return text + digits + std::string(whole - digits.size(), '0');
    // 1234.5 is "1.2345e+03": digits "12345" split after four gives "1234.5".
    return text + digits.substr(0, whole) + "." + digits.substr(whole);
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

// Parses a value of type Wide, checks it against [min, max] and stores it
// as Narrow (which holds every value of the range).
template <class Narrow, class Wide>
int parse_in_range(Narrow* out, const char* text, Wide min, Wide max, int (*parse)(Wide*, const char*),
                   const RangeMessages& messages)
{
    Wide value;
    // The range is checked in the wide type before the cast, so an out-of-range value is refused
    // rather than truncated.
    if (!parse(&value, text) || !check_range(value, min, max, messages))
        return 0;
    *out = static_cast<Narrow>(value);
    return 1;
}

struct IntegerMessages {
    const char* empty;
    const char* whitespace;
    const char* negative;  // NULL where a minus sign is allowed
    const char* out_of_range;
    const char* parser;
    const char* invalid_characters;
};

constexpr IntegerMessages signed_messages = {
    "Empty integer value.",
    "Integer value must not begin with whitespace.",
    nullptr,
    "Integer value out of range (overflow or underflow).",
    "Integer parser error.",
    "Invalid characters in integer value.",
};
constexpr IntegerMessages unsigned_messages = {
    "Empty unsigned integer value.",
    "Unsigned integer value must not begin with whitespace.",
    "Unsigned integer value underflow (is negative).",
    "Unsigned integer value overflow.",
    "Unsigned integer parser error.",
    "Invalid characters in unsigned integer value.",
};

// Base-10 gint64 or guint64 with an optional sign; nothing may follow.
template <class T>
int parse_integer(T* out, const char* text, const IntegerMessages& messages)
{
    if (!check_start(text, messages.empty, messages.whitespace))
        return 0;
    // strtoull would quietly negate the value.
    if (messages.negative && *text == '-') {
        kv_error_set(messages.negative);
        return 0;
    }
    char* end = nullptr;
    // Reset because the conversion sets errno only on failure.
    errno = 0;
    T value;
    if constexpr (std::is_signed_v<T>)
        value = g_ascii_strtoll(text, &end, 10);
    else
        value = g_ascii_strtoull(text, &end, 10);
    // For example "9223372036854775808" for the signed parser, or a value past 2^64 - 1 for the
    // unsigned one.
    if (errno == ERANGE) {
        kv_error_set(messages.out_of_range);
        return 0;
    }
    // No digits at all, as in "+" or "x".
    if (errno != 0 || end == text) {
        kv_error_set(messages.parser);
        return 0;
    }
    // Text after the number, as in "12a".
    if (*end) {
        kv_error_set(messages.invalid_characters);
        return 0;
    }
    *out = value;
    return 1;
}

}  // namespace

char* kv_util_encode_base16(const guint8* bytes, gsize length)
{
    // One extra byte holds the terminator.
    char* text = static_cast<char*>(g_malloc(2 * length + 1));
    for (gsize i = 0; i < length; ++i)
        kv_util_encode_base16_byte(bytes[i], text + 2 * i);
    text[2 * length] = '\0';
    return text;
}

void kv_util_encode_base16_byte(guint8 byte, char* out)
{
    // High nibble first: 0xA5 gives "a5".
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
    // `text` must not be NULL.
    gsize length = strlen(text);
    if (length == 0)
        return nullptr;
    if (length % 2 != 0) {
        kv_error_set("Illegal base 16 string length.");
        return nullptr;
    }
    // The odd length was refused before this allocation; if a later digit is invalid, the bytes
    // are freed and *out_length stays 0.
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
    // `strchr` would find the table's terminator for '\0' and give the value 16, so NUL is refused
    // first.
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
    return parse_integer(out, text, signed_messages);
}

int kv_util_parse_int64_in_range(gint64* out, const char* text, gint64 min, gint64 max)
{
    return parse_in_range(out, text, min, max, kv_util_parse_int64, int_range);
}

int kv_util_parse_int_in_range(int* out, const char* text, int min, int max)
{
    // Explicit arguments make the int bounds gint64, the type the text is parsed in.
    return parse_in_range<int, gint64>(out, text, min, max, kv_util_parse_int64, int_range);
}

int kv_util_parse_int(int* out, const char* text)
{
    return kv_util_parse_int_in_range(out, text, G_MININT32, G_MAXINT32);
}

int kv_util_parse_uint64(guint64* out, const char* text)
{
    return parse_integer(out, text, unsigned_messages);
}

int kv_util_parse_uint64_in_range(guint64* out, const char* text, guint64 min, guint64 max)
{
    return parse_in_range(out, text, min, max, kv_util_parse_uint64, uint_range);
}

int kv_util_parse_uint_in_range(guint* out, const char* text, guint min, guint max)
{
    return parse_in_range<guint, guint64>(out, text, min, max, kv_util_parse_uint64, uint_range);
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
    // Any other errno here is either ERANGE or a value the later checks judge.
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
    // Catches "inf" and "nan", which parse without error.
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
    return parse_in_range(out, text, min, max, kv_util_parse_double, double_range);
}

int kv_util_parse_double_for_locale(double* out, const char* text)
{
    const char decimal = *kv_util_get_decimal_character_for_locale();
    // A NULL text goes straight on, so `check_start` reports it as empty.
    if (decimal == '.' || !text)
        return kv_util_parse_double(out, text);
    // In a "," locale "1.5" is refused, while "1,5" is rewritten below to "1.5".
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
    // Cached after the first call, so later locale changes are not seen.
    static const char* decimal = nullptr;
    if (!decimal) {
        char buffer[64];
        // Printing 1.2 with the current numeric locale shows its decimal character; only a comma
        // counts, and anything else is taken as ".".
        snprintf(buffer, sizeof buffer, "%f", 1.2);
        decimal = strchr(buffer, ',') ? "," : ".";
    }
    return decimal;
}

char* kv_util_format_double(double value)
{
    return g_strdup(shortest_double_text(value).c_str());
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
    // The unit is appended directly, with no space between.
    return g_strconcat(shortest_double_text(value).c_str(), unit, nullptr);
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
        // Adding 51 (about 0.05 KiB) rounds to the nearest tenth: 1536 gives 1587, which prints as
        // "1.5 KB"; 1048575 gives "1024.0 KB".
        guint64 rounded = bytes + 51;
        return g_strdup_printf("%" G_GUINT64_FORMAT ".%" G_GUINT64_FORMAT " KB", rounded / kib,
                               rounded % kib * 10 / kib);
    }
    // (bytes + 52428) split into whole and remainder without the sum, which
    // could wrap for the largest sizes.
    guint64 whole = bytes / mib;
    // 52428 is about 0.05 MiB: 1572864 bytes gives whole 1 and remainder 576716, which prints as
    // "1.5 MB".
    guint64 remainder = bytes % mib + 52428;
    if (remainder >= mib) {
        ++whole;
        remainder -= mib;
    }
    return g_strdup_printf("%" G_GUINT64_FORMAT ".%" G_GUINT64_FORMAT " MB", whole, remainder * 10 / mib);
}
