/*
 * Tests the text helpers of foundation/char.h: checks that pass their input through or return
 * nullptr and set the text kv_error_get reads, replacement and concatenation, suffix and
 * whitespace tests, GString builders, UTF-16 code-unit helpers, and the strip family that trims
 * surrounding whitespace and rewrites whitespace inside. Each strip case feeds one input to an
 * in-place and a copying variant, and both must give the same result.
 */
#include "foundation/char.h"
#include "foundation/error.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kvtest::take;

TEST(TextChecks, AsciiAndNonEmpty)
{
    // Cleared so that each kv_error_get below reads the text set by the check just before it.
    kv_error_clear();
    EXPECT_STREQ(kv_ascii_assert_in_latin1("plain"), "plain");
    // Bytes above 0x7F make the ASCII checks fail, whichever encoding the input is read in.
    EXPECT_EQ(kv_ascii_assert_in_utf8("caf\xc3\xa9"), nullptr);
    EXPECT_STREQ(kv_error_get(), "Non-ascii byte found where not allowed.");
    EXPECT_EQ(kv_ascii_assert_in_latin1("\xe9"), nullptr);

    EXPECT_EQ(kv_latin1_assert_nonempty(nullptr), nullptr);
    EXPECT_STREQ(kv_error_get(), "Text content does not exist.");
    EXPECT_EQ(kv_utf8_assert_nonempty(""), nullptr);
    EXPECT_STREQ(kv_error_get(), "Text content is empty.");
    EXPECT_STREQ(kv_utf8_assert_nonempty("x"), "x");

    char* kept = g_strdup("x");
    // On success the plain check returns the very pointer it was given, and the caller still owns
    // it.
    EXPECT_EQ(kv_latin1_assert_nonempty_or_free(kept), kept);
    g_free(kept);
    EXPECT_EQ(kv_utf8_assert_nonempty_or_free(g_strdup("")), nullptr);  // freed: ASan checks
    EXPECT_EQ(kv_utf8_assert_nonempty_or_free(nullptr), nullptr);
}

TEST(TextHelpers, ReplaceCatSuffixWhitespace)
{
    char buf[] = "a-b-c";
    EXPECT_STREQ(kv_char_replace_char(buf, '-', '+'), "a+b+c");
    EXPECT_EQ(take(kv_char_strdup_replace("one, two, three", ", ", ";")), "one;two;three");
    // Removing every "ab" leaves an empty string, not nullptr.
    EXPECT_EQ(take(kv_char_strdup_replace("abab", "ab", "")), "");
    EXPECT_EQ(take(kv_char_strdup_replace_and_free(g_strdup("x&y"), "&", "&amp;")), "x&amp;y");

    const char* parts[] = {"a", nullptr, "b", "c"};
    // Null entries are skipped, and a count of 0 gives an empty string.
    EXPECT_EQ(take(kv_utf8_cat_(parts, 4)), "abc");
    EXPECT_EQ(take(kv_utf8_cat_(parts, 0)), "");

    EXPECT_TRUE(kv_utf8_has_suffix_case_insensitive_ascii("Object.KAVELSTROM", ".kavelstrom"));
    EXPECT_TRUE(kv_utf8_has_suffix_case_insensitive_ascii(".jpg", ".JPG"));
    // A name no longer than the suffix, or with different letters before the extension, does not
    // match.
    EXPECT_FALSE(kv_utf8_has_suffix_case_insensitive_ascii("jpg", ".jpg"));
    EXPECT_FALSE(kv_utf8_has_suffix_case_insensitive_ascii("a.jpeg", ".jpg"));

    EXPECT_TRUE(kv_utf8_is_all_whitespace(""));
    // The UTF-8 no-break space counts as whitespace here.
    EXPECT_TRUE(kv_utf8_is_all_whitespace(" \t\n\xc2\xa0"));
    EXPECT_FALSE(kv_utf8_is_all_whitespace(" x "));
}

TEST(TextHelpers, StringBuilders)
{
    GString* s = kv_latin1_string_new("a");
    kv_latin1_string_append(s, "b");
    kv_latin1_string_append_printf(s, "%d", 12);
    // A second argument of 0 hands back the text, while 1 discards it and returns nullptr.
    EXPECT_EQ(take(kv_latin1_string_free(s, 0)), "ab12");

    GString* u = kv_utf8_string_new(nullptr);
    kv_utf8_string_append(u, "x");
    kv_utf8_string_append_printf(u, "-%s", "y");
    kv_utf8_string_append_byte(u, '!');
    EXPECT_EQ(take(kv_utf8_string_free(u, 0)), "x-y!");
    EXPECT_EQ(kv_utf8_string_free(kv_utf8_string_new("gone"), 1), nullptr);
}

TEST(TextHelpers, Utf16CodeUnits)
{
    const gunichar2 src[] = {'a', 0xD83D, 0xDE00, '|', 'b', 0};
    // Lengths count code units, so the surrogate pair counts twice, giving 5.
    EXPECT_EQ(kv_utf16_strlen(src), 5u);
    gunichar2 copy[6];
    kv_utf16_strcpy(copy, src);
    EXPECT_EQ(copy[5], 0);
    // Only the unit equal to '|' at index 3 changes, and 'b' after it stays.
    kv_utf16_replace_code_unit(copy, '|', 0x7C00);
    EXPECT_EQ(copy[3], 0x7C00);
    EXPECT_EQ(copy[4], 'b');
}

struct StripCase {
    const char* name;
    char* (*in_place)(char*);
    char* (*in_new)(const char*);
    const char* input;
    const char* expected;
};

// Names each case in gtest output by its name alone instead of dumping its pointers.
void PrintTo(const StripCase& c, std::ostream* os)
{
    *os << c.name;
}

class Strip : public testing::TestWithParam<StripCase> {};

TEST_P(Strip, InPlaceAndCopyAgree)
{
    const StripCase& c = GetParam();
    std::string buffer = c.input;
    char* start = c.in_place(buffer.data());
    // The in-place variant may return a pointer past leading whitespace, but never one before the
    // buffer.
    EXPECT_GE(start, buffer.data());
    EXPECT_STREQ(start, c.expected);
    EXPECT_EQ(take(c.in_new(c.input)), c.expected);
}

// Expands to the in-place and copying functions of one kind and encoding, in StripCase field
// order.
#define STRIP(kind, enc) \
    kv_strip_surrounding_and_##kind##_within_original_for_##enc, kv_strip_surrounding_and_##kind##_in_new_for_##enc

// Detabify turns tabs, CR and VT into spaces but keeps newlines. Spacify turns newlines into
// spaces too, and compactly folds each run into one space. Latin-1 treats 0xA0 as text and VT as
// space, while UTF-8 does the opposite and shrinks each multi-byte space to one space. Each
// instance is named after its case.
INSTANTIATE_TEST_SUITE_P(
    Family, Strip,
    testing::Values(
        StripCase{"latin1_detab", STRIP(detabify, latin1), "a\tb\nc ", "a b\nc"},
        StripCase{"latin1_detab_cr_vt", STRIP(detabify, latin1), " \r\va\r\vb\n\n", "a  b"},
        StripCase{"latin1_spacify", STRIP(spacify, latin1), "\ta\t\nb\f", "a  b"},
        StripCase{"latin1_compact", STRIP(spacify_compactly, latin1), " a \t\n b  ", "a b"},
        StripCase{"latin1_nbsp_is_text", STRIP(spacify_compactly, latin1), "\xa0 x", "\xa0 x"},
        StripCase{"latin1_all_space", STRIP(spacify, latin1), " \t\n ", ""},
        StripCase{"utf8_compact", STRIP(spacify_compactly, utf8), " a \t\n b  ", "a b"},
        StripCase{"utf8_nbsp_shrinks", STRIP(spacify, utf8), "\xc2\xa0x\xc2\xa0y\xe2\x80\xa8", "x y"},
        StripCase{"utf8_vt_is_text", STRIP(spacify, utf8), "a\vb", "a\vb"},
        StripCase{"utf8_detab", STRIP(detabify, utf8), "\xe2\x80\x83" "a\xe2\x80\x83\n\tb", "a \n b"},
        StripCase{"utf8_keeps_letters", STRIP(detabify, utf8), " caf\xc3\xa9 ", "caf\xc3\xa9"},
        StripCase{"empty", STRIP(detabify, utf8), "", ""}),
    [](const testing::TestParamInfo<StripCase>& info) { return std::string(info.param.name); });

TEST(Strip, AsciiAliasMatchesLatin1)
{
    char buf[] = "  x \t y ";
    // The ASCII variant gives the same "x y" as the Latin-1 compact case.
    EXPECT_STREQ(kv_strip_surrounding_and_spacify_compactly_within_original_for_ascii(buf), "x y");
}

}  // namespace
