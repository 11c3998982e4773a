/*
 * Tests the 16-byte UUID: nil handling, conversion between bytes and the 36-character lower-case
 * text form, rejection of malformed text, and random generation. Text is converted both through
 * NUL-terminated strings and through fixed-length buffers; the buffer form neither needs a
 * terminator on input nor writes one on output unless asked. Failed conversions are checked to
 * leave both the error state and the output bytes untouched.
 */
#include "foundation/error.h"
#include "foundation/uuid.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kvtest::take;

TEST(Uuid, NilTextForm)
{
    KvUuid uuid;
    // Every byte is set to 0xAB so that set_nil must clear all sixteen of them.
    memset(&uuid, 0xAB, sizeof uuid);
    EXPECT_FALSE(kv_uuid_is_nil(&uuid));
    kv_uuid_set_nil(&uuid);
    EXPECT_TRUE(kv_uuid_is_nil(&uuid));
    EXPECT_EQ(take(kv_uuid_to_string(&uuid)), "00000000-0000-0000-0000-000000000000");
}

TEST(Uuid, BytesAreInTextOrder)
{
    // Every byte in the text is different, so the expected array shows the bytes follow the text
    // left to right, with no group reordered.
    const char* text = "0123abcd-4567-89ef-fedc-ba9876543210";
    KvUuid uuid{};
    ASSERT_TRUE(kv_uuid_from_string(&uuid, text));
    const unsigned char expected[16] = {0x01, 0x23, 0xab, 0xcd, 0x45, 0x67, 0x89, 0xef,
                                        0xfe, 0xdc, 0xba, 0x98, 0x76, 0x54, 0x32, 0x10};
    EXPECT_EQ(memcmp(uuid.bytes, expected, 16), 0);
    EXPECT_FALSE(kv_uuid_is_nil(&uuid));
    EXPECT_EQ(take(kv_uuid_to_string(&uuid)), text);

    // Only the 36 characters are written unless a terminator is asked for.
    char buffer[40];
    memset(buffer, '#', sizeof buffer);
    kv_uuid_to_char_buf(&uuid, buffer, 0);
    // Compares 37 characters: the 36 written ones and the first '#' that must still be there.
    EXPECT_EQ(std::string(buffer, 37), std::string(text) + "#");
    kv_uuid_to_char_buf(&uuid, buffer, 1);
    EXPECT_STREQ(buffer, text);

    // The buffer form reads exactly 36 characters, whatever follows.
    KvUuid from_buffer{};
    EXPECT_TRUE(kv_uuid_from_char_buf(&from_buffer, "0123abcd-4567-89ef-fedc-ba9876543210 and more"));
    EXPECT_EQ(memcmp(from_buffer.bytes, expected, 16), 0);
}

TEST(Uuid, InvalidTexts)
{
    const char* cases[] = {
        "0123ABCD-4567-89ef-fedc-ba9876543210",   // upper-case digits
        "0123abcd-456789ef-fedc-ba9876543210",    // missing hyphen (35 characters)
        "0123abcd-4567-89ef-fedc-ba987654321",    // 35 characters
        "0123abcd-4567-89ef-fedc-ba98765432100",  // 37 characters
        "0123abcd-4567-89ef-fedcba98-76543210",   // hyphen moved
        "0123abcd04567-89ef-fedc-ba9876543210",   // digit in a hyphen's place
        "0123abcd-4567-89ef-fedc-ba987654321g",   // not a hexadecimal digit
        "0123abcd-4567-89ef-fedc-ba98765432\xc3\xa9",
        "{123abcd-4567-89ef-fedc-ba9876543210",
        "",
    };
    for (const char* text : cases) {
        // "earlier" must survive: invalid text makes the call return false without setting a
        // message.
        kv_error_set("earlier");
        KvUuid uuid;
        // 0x5A in every byte shows that nothing is written, even when a valid prefix was read.
        memset(&uuid, 0x5A, sizeof uuid);
        EXPECT_FALSE(kv_uuid_from_string(&uuid, text)) << text;
        EXPECT_STREQ(kv_error_get(), "earlier") << text;
        for (unsigned char byte : uuid.bytes)
            ASSERT_EQ(byte, 0x5A) << text;
    }
    KvUuid uuid;
    // The buffer holds only 13 characters before its NUL, so the fixed 36-character read fails.
    EXPECT_FALSE(kv_uuid_from_char_buf(&uuid, "0123abcd-4567"));
}

TEST(Uuid, GenerateMakesRandomVersion4)
{
    KvUuid a, b;
    ASSERT_TRUE(kv_uuid_generate(&a));
    ASSERT_TRUE(kv_uuid_generate(&b));
    EXPECT_FALSE(kv_uuid_is_nil(&a));
    // Two random values are compared. With 122 random bits a match is practically impossible.
    EXPECT_NE(memcmp(a.bytes, b.bytes, 16), 0);
    std::string text = take(kv_uuid_to_string(&a));
    // Index 14 is the version digit, which must be 4. Index 19 starts the fourth group and holds
    // the variant, which must be one of 8, 9, a or b.
    EXPECT_EQ(text[14], '4');
    EXPECT_NE(std::string("89ab").find(text[19]), std::string::npos) << text;
    KvUuid back;
    ASSERT_TRUE(kv_uuid_from_string(&back, text.c_str()));
    EXPECT_EQ(memcmp(back.bytes, a.bytes, 16), 0);
}

}  // namespace
