/*
 * Exercises the converters between Latin-1, UTF-8 and UTF-16, and the two ways of turning an
 * object id into a file name, FAT-safe and NTFS-safe. A failed conversion returns nullptr, and
 * where the tests check it, a message is left on the error chain that kv_error_get reads. take
 * from the test support wraps each returned buffer so it can be compared with a string.
 */
#include "foundation/convert.h"
#include "foundation/error.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kvtest::take;

TEST(Encodings, Utf8ToLatin1)
{
    EXPECT_EQ(take(kv_convert_utf8_to_latin1("caf\xc3\xa9 \xc3\xbf")), "caf\xe9 \xff");
    // Clearing first means the message checked below can only come from the failing call.
    kv_error_clear();
    EXPECT_EQ(kv_convert_utf8_to_latin1("5 \xe2\x82\xac"), nullptr);
    EXPECT_STREQ(kv_error_get(), "Character incompatible with ISO-8859-1 found where not allowed.");
    kv_error_clear();
    // A lone high byte that is not valid UTF-8 fails with the same message as a character Latin-1
    // cannot hold.
    EXPECT_EQ(kv_convert_utf8_to_latin1("bad \xe9"), nullptr);
    EXPECT_STREQ(kv_error_get(), "Character incompatible with ISO-8859-1 found where not allowed.");
}

TEST(Encodings, TestFirstCharacter)
{
    kv_error_clear();
    EXPECT_TRUE(kv_convert_test_utf8_char_for_latin1("\xc3\xa9xyz"));
    EXPECT_FALSE(kv_convert_test_utf8_char_for_latin1("\xe2\x82\xac"));
    EXPECT_FALSE(kv_convert_test_utf8_char_for_latin1("\xff"));
    // The one-character test only answers true or false and writes nothing to the error chain, so
    // the chain is still empty.
    EXPECT_STREQ(kv_error_get(), "");
}

TEST(Encodings, Latin1ToUtf8AllBytes)
{
    std::string all;
    // The loop starts at 1 because c_str ends at the first NUL. Every other byte value must
    // survive the trip to UTF-8 and back.
    for (int b = 1; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    char* utf8 = kv_convert_latin1_to_utf8(all.c_str());
    ASSERT_TRUE(g_utf8_validate(utf8, -1, nullptr));
    EXPECT_EQ(take(kv_convert_utf8_to_latin1(utf8)), all);
    g_free(utf8);

    // Each Latin-1 byte becomes at most two UTF-8 bytes, so three input bytes need 2 * 3 bytes
    // plus the terminator.
    char buffer[2 * 3 + 1];
    EXPECT_STREQ(kv_convert_latin1_to_utf8_buf("\xe5\xe4\xf6", buffer), "\xc3\xa5\xc3\xa4\xc3\xb6");
}

TEST(Encodings, Utf16RoundTripAndFailure)
{
    gunichar2* wide = kv_convert_utf8_to_utf16("\xc3\xa9\xf0\x9f\x98\x80");
    ASSERT_NE(wide, nullptr);
    // A character beyond the basic plane becomes a surrogate pair, and wide[1] is its high half.
    EXPECT_EQ(wide[0], 0xE9);
    EXPECT_EQ(wide[1], 0xD83D);
    EXPECT_EQ(take(kv_convert_utf16_to_utf8(wide)), "\xc3\xa9\xf0\x9f\x98\x80");
    g_free(wide);

    // An unpaired high surrogate fails, and the message starts with "GError ", which marks it as
    // coming from GLib.
    const gunichar2 lone_surrogate[] = {'a', 0xD800, 0};
    EXPECT_EQ(kv_convert_utf16_to_utf8(lone_surrogate), nullptr);
    EXPECT_EQ(std::string(kv_error_get()).rfind("GError ", 0), 0u);
}

// A backquote escapes a byte as two lower-case hex digits, for example "a/b" becomes "a`2fb". The
// backquote itself is escaped too, while the listed punctuation passes unchanged. Every pair must
// round trip.
TEST(FileNames, FatSafeEncoding)
{
    struct Case {
        const char* id;
        const char* name;
    } cases[] = {
        {"AB 12", "AB 12"},
        {"a/b", "a`2fb"},
        {"x`y", "x`60y"},
        {"\xe9t\xe9", "`e9t`e9"},
        {"$%'-_@~!{}()#&+,;=[].", "$%'-_@~!{}()#&+,;=[]."},
        {"a\\b:c*?\"<>|^", "a`5cb`3ac`2a`3f`22`3c`3e`7c`5e"},
        {"\x01\x7f", "`01`7f"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(take(kv_convert_object_id_to_fat_safe_file_name_format(c.id)), c.name) << c.id;
        std::string name = c.name;
        // The decoder takes an explicit length, so name.size() is passed, which is 0 for the empty
        // case.
        EXPECT_EQ(take(kv_convert_fat_safe_file_name_format_to_object_id(name.c_str(), name.size())), c.id);
    }
    EXPECT_EQ(kv_convert_object_id_to_fat_safe_file_name_format(nullptr), nullptr);
}

TEST(FileNames, FatSafeDecoding)
{
    // Pre-setting the chain checks that invalid names return nullptr without writing any message.
    kv_error_set("untouched");
    struct Case {
        const char* name;
        gsize length;
        const char* id;  // nullptr: invalid
    } cases[] = {
        {"a`2fb", 5, "a/b"},
        {"a`2Fb", 5, nullptr},      // upper-case digit
        {"a`2", 3, nullptr},        // escape cut short
        {"a`2fb", 3, nullptr},      // escape cut by length
        {"a`zz", 4, nullptr},       // not hexadecimal
        {"a*b", 3, nullptr},        // not FAT-safe
        {"a`b", 3, nullptr},
        {"abc.kav", 3, "abc"},
        {"abc", 10, "abc"},         // NUL ends the name early
        {"", 0, ""},
        {"x`00y", 5, nullptr},      // byte 0 is never written
        {"\xe9", 1, nullptr},
    };
    // A decoded id must be exact. The ".kav" case shows that the length limits the name, and the
    // length-10 case shows that a NUL ends it sooner.
    for (const auto& c : cases) {
        char* id = kv_convert_fat_safe_file_name_format_to_object_id(c.name, c.length);
        if (c.id)
            EXPECT_EQ(take(id), c.id) << c.name;
        else
            EXPECT_EQ(id, nullptr) << c.name;
    }
    // None of the failures above touched the chain.
    EXPECT_STREQ(kv_error_get(), "untouched");
}

TEST(FileNames, NtfsSafe)
{
    // A run of characters that are not allowed collapses into one '-', and so does a '-' next to
    // such a run. For example, "a-/b" becomes "a-b". High Latin-1 bytes that are kept come out in
    // their UTF-8 form.
    struct Case {
        const char* id;
        const char* name;
    } cases[] = {
        {"a/b", "a-b"},
        {"a//b", "a-b"},
        {"a-/b", "a-b"},
        {"a^b`c", "a^b`c"},
        {"\xe9", "\xc3\xa9"},
        {"a\xad" "b", "a-b"},
        {"a\xa0\x7f\x80" "b", "a-b"},
        {"\"*:<>?\\|", "-"},
        {"x\ty", "x-y"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(take(kv_convert_object_id_to_ntfs_safe_file_name_format(c.id)), c.name) << c.id;
    // A null id gives a null name instead of an empty one.
    EXPECT_EQ(kv_convert_object_id_to_ntfs_safe_file_name_format(nullptr), nullptr);
}

}  // namespace
