/*
 * Converts text between ISO-8859-1, UTF-8 and UTF-16 through GLib, and maps object IDs to file
 * names. The FAT-safe form keeps the bytes that kv_convert_is_fat_safe_byte accepts and escapes
 * every other byte as the escape character plus two lowercase hex digits. The decoder reverses
 * this and refuses names outside that form, setting no error. The NTFS form is a lossy display
 * name.
 */
#include "foundation/convert.h"

#include "foundation/error.h"

#include <string.h>

namespace {

constexpr char escape_char = '`';
constexpr char hex_digits[] = "0123456789abcdef";

// Uppercase digits give -1, so the decoder accepts only the lowercase digits the encoder writes.
int lower_hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

}  // namespace

int kv_convert_is_fat_safe_byte(unsigned char byte)
{
    if (g_ascii_isalnum(byte))
        return 1;
    // strchr would find the string's own terminator for byte 0, hence the explicit check.
    return byte != 0 && strchr(" $%'-_@~!{}()#&+,;=[].", byte) != nullptr;
}

char* kv_convert_utf8_to_latin1(const char* text)
{
    // Validating first lets the loop use the unchecked g_utf8_get_char; invalid UTF-8 gets the
    // same message as a character above U+00FF.
    if (!g_utf8_validate(text, -1, nullptr)) {
        kv_error_set("Character incompatible with ISO-8859-1 found where not allowed.");
        return nullptr;
    }
    GString* out = g_string_sized_new(strlen(text));
    for (const char* p = text; *p; p = g_utf8_next_char(p)) {
        gunichar u = g_utf8_get_char(p);
        // Code points up to U+00FF equal their Latin-1 byte: "é" (bytes C3 A9) becomes the single
        // byte 0xE9.
        if (u > 0xFF) {
            g_string_free(out, TRUE);
            kv_error_set("Character incompatible with ISO-8859-1 found where not allowed.");
            return nullptr;
        }
        g_string_append_c(out, static_cast<char>(u));
    }
    return g_string_free(out, FALSE);
}

int kv_convert_test_utf8_char_for_latin1(const char* text)
{
    gunichar u = g_utf8_get_char_validated(text, -1);
    if (u == static_cast<gunichar>(-1) || u == static_cast<gunichar>(-2))
        return 0;
    return u <= 0xFF;
}

char* kv_convert_latin1_to_utf8_buf(const char* text, char* buffer)
{
    char* out = buffer;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        // Bytes from 0x80 upward take two UTF-8 bytes: 0xE9 gives 0xC0 + 3 = 0xC3 and 0x80 + 0x29
        // = 0xA9, which is why buffers need twice the length plus one.
        if (*p < 0x80) {
            *out++ = static_cast<char>(*p);
        } else {
            *out++ = static_cast<char>(0xC0 + (*p >> 6));
            *out++ = static_cast<char>(0x80 + (*p & 0x3F));
        }
    }
    *out = '\0';
    return buffer;
}

char* kv_convert_latin1_to_utf8(const char* text)
{
    char* buffer = static_cast<char*>(g_malloc(2 * strlen(text) + 1));
    return kv_convert_latin1_to_utf8_buf(text, buffer);
}

char* kv_convert_utf16_to_utf8(const gunichar2* text)
{
    GError* gerror = nullptr;
    char* result = g_utf16_to_utf8(text, -1, nullptr, nullptr, &gerror);
    if (!result)
        kv_error_set_from_gerror_and_free(gerror);
    return result;
}

gunichar2* kv_convert_utf8_to_utf16(const char* text)
{
    GError* gerror = nullptr;
    gunichar2* result = g_utf8_to_utf16(text, -1, nullptr, nullptr, &gerror);
    if (!result)
        kv_error_set_from_gerror_and_free(gerror);
    return result;
}

char* kv_convert_object_id_to_fat_safe_file_name_format(const char* id)
{
    if (!id)
        return nullptr;
    // Each unsafe byte turns into three characters, so three times the length covers the longest
    // result; '/' (0x2F) becomes "`2f".
    GString* out = g_string_sized_new(3 * strlen(id));
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(id); *p; ++p) {
        if (kv_convert_is_fat_safe_byte(*p)) {
            g_string_append_c(out, static_cast<char>(*p));
        } else {
            g_string_append_c(out, escape_char);
            g_string_append_c(out, hex_digits[*p >> 4]);
            g_string_append_c(out, hex_digits[*p & 0x0F]);
        }
    }
    return g_string_free(out, FALSE);
}

char* kv_convert_fat_safe_file_name_format_to_object_id(const char* name, gsize length)
{
    GString* out = g_string_new(nullptr);
    gsize i = 0;
    // Stops at `length` or at a NUL, whichever comes first.
    while (i < length && name[i]) {
        char c = name[i];
        if (c == escape_char) {
            // Both digits must lie within `length`.
            if (i + 2 >= length) {
                g_string_free(out, TRUE);
                return nullptr;
            }
            int high = lower_hex_value(name[i + 1]);
            // The low digit is read only after a valid high digit, so a NUL at i + 1 never leads
            // to a read at i + 2.
            int low = high < 0 ? -1 : lower_hex_value(name[i + 2]);
            // Byte 0 would end the ID early; the encoder never writes it.
            if (low < 0 || (high == 0 && low == 0)) {
                g_string_free(out, TRUE);
                return nullptr;
            }
            g_string_append_c(out, static_cast<char>(high * 16 + low));
            i += 3;
            continue;
        }
        if (!kv_convert_is_fat_safe_byte(static_cast<unsigned char>(c))) {
            g_string_free(out, TRUE);
            return nullptr;
        }
        g_string_append_c(out, c);
        ++i;
    }
    return g_string_free(out, FALSE);
}

char* kv_convert_object_id_to_ntfs_safe_file_name_format(const char* id)
{
    if (!id)
        return nullptr;
    GString* latin1 = g_string_sized_new(strlen(id));
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(id); *p; ++p) {
        unsigned char b = *p;
        // Keeps FAT-safe bytes, '^', '`' and Latin-1 bytes above 0xA0 except 0xAD; a run of other
        // bytes becomes one '-', and none is added after a '-' already written, so "a//b" and
        // "a-/b" both give "a-b".
        bool keep = kv_convert_is_fat_safe_byte(b) || b == '^' || b == '`' || (b > 0xA0 && b != 0xAD);
        if (keep) {
            g_string_append_c(latin1, static_cast<char>(b));
        } else if (latin1->len == 0 || latin1->str[latin1->len - 1] != '-') {
            g_string_append_c(latin1, '-');
        }
    }
    char* result = kv_convert_latin1_to_utf8(latin1->str);
    g_string_free(latin1, TRUE);
    return result;
}
