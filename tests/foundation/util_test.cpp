/*
 * Tests the number parsers and formatters of util.h, the memory and pixel size strings, and
 * base-16 coding. The parsers table maps a name to a lambda that runs one parser and returns a
 * single string: "=value" on success or the error text on failure. That lets ParserMessages list
 * parser, input and expected outcome as rows of one table. The number overloads choose the printed
 * form by type: integers through std::to_string, doubles with %.17g so that every bit of a parsed
 * value shows. Each check clears the shared error state before it runs.
 */
#include "foundation/error.h"
#include "foundation/util.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <string.h>

namespace {

using kvtest::take;

// Callers widen int to gint64 and guint to guint64 so that one of these overloads is chosen
// without ambiguity.
std::string number(gint64 v)
{
    return "=" + std::to_string(v);
}

std::string number(guint64 v)
{
    return "=" + std::to_string(v);
}

std::string number(double v)
{
    char buffer[64];
    // %.17g prints enough digits to tell any two doubles apart, so a parse that is off by one unit
    // in the last place fails the comparison. Values such as 2.5 or 1000 still print short.
    g_snprintf(buffer, sizeof buffer, "%.17g", v);
    return std::string("=") + buffer;
}

// Each parser run as "=value" on success or the error text on failure.
const std::map<std::string, std::function<std::string(const char*)>> parsers = {
    {"int64", [](const char* t) { gint64 v; return kv_util_parse_int64(&v, t) ? number(v) : kv_error_get(); }},
    {"int64 1..10",
     [](const char* t) {
         // v is written only on success, and only then printed.
         gint64 v;
         return kv_util_parse_int64_in_range(&v, t, 1, 10) ? number(v) : kv_error_get();
     }},
    {"int", [](const char* t) { int v; return kv_util_parse_int(&v, t) ? number(gint64{v}) : kv_error_get(); }},
    {"int -5..5",
     [](const char* t) {
         int v;
         return kv_util_parse_int_in_range(&v, t, -5, 5) ? number(gint64{v}) : kv_error_get();
     }},
    {"uint64", [](const char* t) { guint64 v; return kv_util_parse_uint64(&v, t) ? number(v) : kv_error_get(); }},
    {"uint64 5..10",
     [](const char* t) {
         guint64 v;
         return kv_util_parse_uint64_in_range(&v, t, 5, 10) ? number(v) : kv_error_get();
     }},
    {"uint", [](const char* t) { guint v; return kv_util_parse_uint(&v, t) ? number(guint64{v}) : kv_error_get(); }},
    {"uint 5..10",
     [](const char* t) {
         guint v;
         return kv_util_parse_uint_in_range(&v, t, 5, 10) ? number(guint64{v}) : kv_error_get();
     }},
    {"double", [](const char* t) { double v; return kv_util_parse_double(&v, t) ? number(v) : kv_error_get(); }},
    {"double 0..1",
     [](const char* t) {
         double v;
         return kv_util_parse_double_in_range(&v, t, 0, 1) ? number(v) : kv_error_get();
     }},
    {"with unit",
     [](const char* t) {
         double v;
         const char* unit = nullptr;
         // On failure the unit is never read. The rows below show that a bare unit reads as 0 and
         // a bare number gives an empty unit.
         if (!kv_util_parse_double_with_unit(&v, &unit, t))
             return std::string(kv_error_get());
         return number(v) + " unit=" + unit;
     }},
};

TEST(Numbers, ParserMessages)
{
    // Rows are grouped by parser. Text with no digits gives the generic parser error, while digits
    // followed by junk (including the 0x prefix) give "Invalid characters". Overflow in the int
    // parser says "out of valid range", but the int64 parser reports "overflow or underflow". A
    // signed unsigned zero, "-0", still counts as negative.
    struct Case {
        const char* parser;
        const char* text;
        const char* expected;
    } cases[] = {
        {"int", "", "Empty integer value."},
        {"int", " 5", "Integer value must not begin with whitespace."},
        {"int", "\t5", "Integer value must not begin with whitespace."},
        {"int", "5 ", "Invalid characters in integer value."},
        {"int", "5x", "Invalid characters in integer value."},
        {"int", "0x10", "Invalid characters in integer value."},
        {"int", "abc", "Integer parser error."},
        {"int", "-", "Integer parser error."},
        {"int", "+", "Integer parser error."},
        {"int", "2147483648", "Integer value out of valid range (too large)."},
        {"int", "-2147483649", "Integer value out of valid range (too small)."},
        {"int", "2147483647", "=2147483647"},
        {"int", "-2147483648", "=-2147483648"},
        {"int", "+7", "=7"},
        {"int", "007", "=7"},
        {"int -5..5", "-6", "Integer value out of valid range (too small)."},
        {"int -5..5", "6", "Integer value out of valid range (too large)."},
        {"int -5..5", "-5", "=-5"},
        {"int64", "9223372036854775807", "=9223372036854775807"},
        {"int64", "-9223372036854775808", "=-9223372036854775808"},
        {"int64", "9223372036854775808", "Integer value out of range (overflow or underflow)."},
        {"int64", "-9223372036854775809", "Integer value out of range (overflow or underflow)."},
        {"int64 1..10", "0", "Integer value out of valid range (too small)."},
        {"int64 1..10", "11", "Integer value out of valid range (too large)."},
        {"int64 1..10", "10", "=10"},
        {"int64 1..10", "x", "Integer parser error."},

        {"uint", "", "Empty unsigned integer value."},
        {"uint", " 1", "Unsigned integer value must not begin with whitespace."},
        {"uint", "\n1", "Unsigned integer value must not begin with whitespace."},
        {"uint", "-0", "Unsigned integer value underflow (is negative)."},
        {"uint", "-1", "Unsigned integer value underflow (is negative)."},
        {"uint", "+5", "=5"},
        {"uint", "x", "Unsigned integer parser error."},
        {"uint", "+-5", "Unsigned integer parser error."},
        {"uint", "1x", "Invalid characters in unsigned integer value."},
        {"uint", "4294967295", "=4294967295"},
        {"uint", "4294967296", "Unsigned integer value out of valid range (too large)."},
        {"uint 5..10", "4", "Unsigned integer value out of valid range (too small)."},
        {"uint 5..10", "11", "Unsigned integer value out of valid range (too large)."},
        {"uint 5..10", "5", "=5"},
        {"uint64", "18446744073709551615", "=18446744073709551615"},
        {"uint64", "18446744073709551616", "Unsigned integer value overflow."},
        {"uint64 5..10", "0", "Unsigned integer value out of valid range (too small)."},

        {"double", "", "Empty value."},
        {"double", " 1", "Value must not begin with whitespace."},
        {"double", "2.5", "=2.5"},
        {"double", "-0.125", "=-0.125"},
        {"double", "1e3", "=1000"},
        {"double", "1e999", "Floating-point value overflow."},
        {"double", "-1e999", "Floating-point value overflow."},
        {"double", "1e-999", "=0"},  // an underflow is accepted
        {"double", "inf", "Floating-point value is not finite."},
        {"double", "-Infinity", "Floating-point value is not finite."},
        {"double", "nan", "Floating-point value is not finite."},
        {"double", "1.5mm", "Invalid floating-point value."},
        {"double", "mm", "Invalid floating-point value."},
        {"double", "1,5", "Invalid floating-point value."},
        {"double 0..1", "-0.5", "Floating-point value out of valid range (too small)."},
        {"double 0..1", "1.5", "Floating-point value out of valid range (too large)."},
        {"double 0..1", "1", "=1"},
        {"double 0..1", "1.5mm", "Invalid floating-point value."},
        {"with unit", "1.5mm", "=1.5 unit=mm"},
        {"with unit", "mm", "=0 unit=mm"},
        {"with unit", "12", "=12 unit="},
        {"with unit", "-3in", "=-3 unit=in"},
        {"with unit", "", "Empty value."},
        {"with unit", " 1mm", "Value must not begin with whitespace."},
        {"with unit", "1e999mm", "Floating-point value overflow."},
        {"with unit", "infmm", "Floating-point value is not finite."},
    };
    // at() stops the test with an exception on a misspelled parser name, where [] would silently
    // add an empty function.
    for (const auto& c : cases) {
        kv_error_clear();
        // Both the parser name and the input are streamed, so a failing row can be identified.
        EXPECT_EQ(parsers.at(c.parser)(c.text), c.expected) << c.parser << " of '" << c.text << "'";
    }
}

TEST(Numbers, ParserLeavesOutputAloneOnFailure)
{
    // 42 and 4.5 are sentinels that a failed parse must leave in place.
    int value = 42;
    EXPECT_FALSE(kv_util_parse_int(&value, "2147483648"));
    EXPECT_EQ(value, 42);
    double d = 4.5;
    EXPECT_FALSE(kv_util_parse_double(&d, "1.5mm"));
    EXPECT_EQ(d, 4.5);
}

// Formatting follows the C locale of the test program here; the comma locale
// has its own test in a child process.
TEST(Numbers, DotLocale)
{
    EXPECT_STREQ(kv_util_get_decimal_character_for_locale(), ".");
    double v = 0;
    // In the C locale the locale-aware parser accepts only the dot. The comma form fails with the
    // same message as the plain parser.
    EXPECT_TRUE(kv_util_parse_double_for_locale(&v, "1.5"));
    EXPECT_EQ(v, 1.5);
    kv_error_clear();
    EXPECT_FALSE(kv_util_parse_double_for_locale(&v, "1,5"));
    EXPECT_STREQ(kv_error_get(), "Invalid floating-point value.");
    EXPECT_EQ(take(kv_util_format_double_for_locale(0.5)), "0.5");
}

TEST(Numbers, Formatting)
{
    EXPECT_EQ(take(kv_util_format_double(1.5)), "1.5");
    EXPECT_EQ(take(kv_util_format_double(0.1)), "0.1");
    EXPECT_EQ(take(kv_util_format_double(-2)), "-2");
    EXPECT_EQ(take(kv_util_format_double_with_unit(2.5, "mm")), "2.5mm");
    EXPECT_EQ(take(kv_util_format_double_with_unit(0.8, "cm")), "0.8cm");
    // An empty unit adds nothing, so 72 gives "72".
    EXPECT_EQ(take(kv_util_format_double_with_unit(72, "")), "72");
    EXPECT_EQ(take(kv_util_get_pixels_string(640, 480)), "640 x 480 pixels");
}

// The shortest text that reads back to the same double, laid out as "%.17g"
// would lay it out (an exponent only below 1e-4 or from 1e17 on).
TEST(Numbers, ShortestRoundTrip)
{
    // 0.1 + 0.2 needs all 17 digits and 1/3 needs 16. 1e16 stays plain while 1e17 switches to an
    // exponent. Exponents keep at least two digits, as in 1e-07. The smallest subnormal and the
    // largest double must both round-trip.
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0.8, "0.8"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1.0 / 3, "0.3333333333333333"},
        {-2.75, "-2.75"},
        {123456789.125, "123456789.125"},
        {1e-7, "1e-07"},
        {0.0001, "0.0001"},
        {0.00012345, "0.00012345"},
        {100000, "100000"},
        {1e16, "10000000000000000"},
        {1e17, "1e+17"},
        {-1e300, "-1e+300"},
        {-1.5e300, "-1.5e+300"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {5e-324, "5e-324"},
        {1234567890123456789.0, "1.2345678901234568e+18"},
        {0, "0"},
        {-0.0, "-0"},
    };
    for (const Case& c : cases) {
        const std::string text = take(kv_util_format_double(c.value));
        EXPECT_EQ(text, c.text);
        // back starts at 1, so a parse that wrote nothing fails the check, even for the value 0.
        double back = 1;
        EXPECT_TRUE(kv_util_parse_double(&back, text.c_str())) << text;
        EXPECT_EQ(back, c.value) << text;
        // Needed for −0: −0.0 == 0.0 is true, so only the sign bit shows whether the sign
        // survived.
        EXPECT_EQ(std::signbit(back), std::signbit(c.value)) << text;
        // In the C locale, the locale and unit forms must give the same digits as the plain
        // formatter.
        EXPECT_EQ(take(kv_util_format_double_for_locale(c.value)), c.text);
        EXPECT_EQ(take(kv_util_format_double_with_unit(c.value, "pt")), std::string(c.text) + "pt");
    }
}

// Sizes below 1048576 are shown in KB with one rounded decimal: 972/1024 = 0.949 shows as 0.9, and
// 1048575 rounds to 1024.0 KB. From 1048576 on they are shown in MB, with no larger unit:
// 4295491584 is 4096.5 MB, and G_MAXUINT64 rounds to 17592186044416.0 MB.
TEST(Numbers, MemoryStrings)
{
    struct Case {
        guint64 bytes;
        const char* text;
    } cases[] = {
        {0, "0.0 KB"},
        {972, "0.9 KB"},
        {1000, "1.0 KB"},
        {1023, "1.0 KB"},
        {1536, "1.5 KB"},
        {1048575, "1024.0 KB"},
        {1048576, "1.0 MB"},
        {1572864, "1.5 MB"},
        {G_GUINT64_CONSTANT(4294967295), "4096.0 MB"},
        {G_GUINT64_CONSTANT(4295491584), "4096.5 MB"},
        {G_GUINT64_CONSTANT(5368709120), "5120.0 MB"},
        {G_MAXUINT64, "17592186044416.0 MB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(take(kv_util_get_memory_string(c.bytes)), c.text) << c.bytes;
}

TEST(Base16, EncodeAndDecode)
{
    // The bytes sit at edges: zero, a value with a letter digit, the two sides of 0x80, and 0xff.
    const guint8 bytes[] = {0x00, 0x0a, 0x7f, 0x80, 0xff};
    // The output uses lower-case digits, and a length of 0 gives an empty string.
    EXPECT_EQ(take(kv_util_encode_base16(bytes, sizeof bytes)), "000a7f80ff");
    EXPECT_EQ(take(kv_util_encode_base16(bytes, 0)), "");

    // Two characters plus a closing NUL. The byte form fills both characters and leaves the NUL
    // alone.
    char two[3] = "..";
    kv_util_encode_base16_byte(0xc3, two);
    EXPECT_STREQ(two, "c3");
    // The nibble form writes only the first character, from the low four bits: 0x1e gives 'e', and
    // the '3' from before stays, giving "e3".
    kv_util_encode_base16_nibble(0x1e, two);
    EXPECT_STREQ(two, "e3");

    // 99 is a sentinel that the decoder must overwrite with the decoded length.
    gsize length = 99;
    guint8* decoded = kv_util_decode_base16("000a7f80ff", &length);
    ASSERT_NE(decoded, nullptr);
    ASSERT_EQ(length, sizeof bytes);
    EXPECT_EQ(memcmp(decoded, bytes, sizeof bytes), 0);
    g_free(decoded);

    guint8 value = 0;
    EXPECT_TRUE(kv_util_decode_base16_byte(&value, "9f"));
    EXPECT_EQ(value, 0x9f);
    EXPECT_TRUE(kv_util_decode_base16_nibble(&value, 'b'));
    EXPECT_EQ(value, 0x0b);
}

TEST(Base16, DecodeFailures)
{
    struct Case {
        const char* text;
        // Upper-case digits are rejected. A string made only of valid digits but of odd length
        // gives the length message. "00 1" has an even length, so its space is reported as a bad
        // character.
        const char* message;
    } cases[] = {
        {"0A", "Illegal base 16 character."},
        {"abc", "Illegal base 16 string length."},
        {"0g", "Illegal base 16 character."},
        {"00 1", "Illegal base 16 character."},
        {"a", "Illegal base 16 string length."},
    };
    for (const auto& c : cases) {
        kv_error_clear();
        gsize length = 99;
        EXPECT_EQ(kv_util_decode_base16(c.text, &length), nullptr) << c.text;
        EXPECT_STREQ(kv_error_get(), c.message) << c.text;
        EXPECT_EQ(length, 0u);
    }

    // Empty input returns null with length 0 but leaves the earlier message as it was: it is not
    // reported as a new error.
    kv_error_set("earlier");
    gsize length = 99;
    EXPECT_EQ(kv_util_decode_base16("", &length), nullptr);
    EXPECT_EQ(length, 0u);
    EXPECT_STREQ(kv_error_get(), "earlier");

    // 7 is a sentinel that neither failing call may change. The byte form given one character
    // reports a bad character, not a bad length.
    guint8 value = 7;
    kv_error_clear();
    EXPECT_FALSE(kv_util_decode_base16_nibble(&value, 'F'));
    EXPECT_STREQ(kv_error_get(), "Illegal base 16 character.");
    kv_error_clear();
    EXPECT_FALSE(kv_util_decode_base16_byte(&value, "a"));
    EXPECT_STREQ(kv_error_get(), "Illegal base 16 character.");
    EXPECT_EQ(value, 7);
}

}  // namespace
