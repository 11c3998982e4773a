/*
 * Converts 16-byte identifiers to and from their 36-character lower-case text with hyphens.
 * Generation takes GLib's random UUID text and runs it through the same parser as any other input,
 * so a generated value meets the same checks. Parsing checks every character before it decodes any
 * byte, and writing places the hyphens by how many characters have been written so far.
 */
#include "foundation/uuid.h"

#include "foundation/error.h"
#include "foundation/guards.h"
#include "foundation/util.h"

#include <glib.h>
#include <string.h>

namespace {

constexpr int text_length = 36;

bool is_hyphen_position(int i)
{
    // The text positions that follow the groups of 8, 4, 4 and 4 digits: 8, 8+1+4=13, 13+1+4=18
    // and 18+1+4=23.
    return i == 8 || i == 13 || i == 18 || i == 23;
}

}  // namespace

int kv_uuid_generate(KvUuid* out)
{
    kv::GStr text(g_uuid_string_random());
    if (!text || !kv_uuid_from_string(out, text.get())) {
        kv_error_set("The system UUID generator created an invalid UUID.");
        return 0;
    }
    return 1;
}

void kv_uuid_to_char_buf(const KvUuid* uuid, char* buffer, int terminate)
{
    char* p = buffer;
    for (int i = 0; i < 16; ++i) {
        // p - buffer counts the characters written so far. Before byte 4 it is 8, so a hyphen goes
        // first; before byte 6 it is 8+1+4=13. The buffer needs 36 bytes, or 37 with `terminate`.
        if (is_hyphen_position(static_cast<int>(p - buffer)))
            *p++ = '-';
        kv_util_encode_base16_byte(uuid->bytes[i], p);
        p += 2;
    }
    if (terminate)
        *p = '\0';
}

char* kv_uuid_to_string(const KvUuid* uuid)
{
    // 36 characters plus the NUL that `terminate` adds.
    char* text = static_cast<char*>(g_malloc(text_length + 1));
    kv_uuid_to_char_buf(uuid, text, 1);
    return text;
}

int kv_uuid_from_string(KvUuid* out, const char* text)
{
    // The text must be NUL-terminated; a longer text fails here, before any character is looked
    // at.
    if (strlen(text) != text_length)
        return 0;
    return kv_uuid_from_char_buf(out, text);
}

int kv_uuid_from_char_buf(KvUuid* out, const char* buffer)
{
    // Checked in full first: the decoder below would set the error chain,
    // and the reading stops at the first bad character, so a short text is
    // never read past its end.
    char digits[32];
    int n = 0;
    for (int i = 0; i < text_length; ++i) {
        char c = buffer[i];
        if (is_hyphen_position(i)) {
            if (c != '-')
                return 0;
        } else if (g_ascii_isxdigit(c) && !g_ascii_isupper(c)) {
            digits[n++] = c;
        } else {
            return 0;
        }
    }
    // 36 positions minus 4 hyphens leaves exactly 32 digits. *out is written only after all of
    // them passed, so a failure leaves it unchanged.
    for (int i = 0; i < 16; ++i)
        kv_util_decode_base16_byte(&out->bytes[i], digits + 2 * i);
    return 1;
}

void kv_uuid_set_nil(KvUuid* uuid)
{
    memset(uuid->bytes, 0, sizeof uuid->bytes);
}

int kv_uuid_is_nil(const KvUuid* uuid)
{
    // Any nonzero byte makes the identifier non-nil.
    for (unsigned char byte : uuid->bytes) {
        if (byte)
            return 0;
    }
    return 1;
}
