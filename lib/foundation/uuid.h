#pragma once

// Report identifiers: 16 bytes in text order (byte i holds hexadecimal
// digits 2i and 2i+1 of the text form). Text form: 36 lower-case characters,
// groups of 8, 4, 4, 4 and 12 digits joined by hyphens.

struct KvUuid {
    unsigned char bytes[16];
};

// A new random identifier.
int kv_uuid_generate(KvUuid* out);
// Writes the 36 characters, and a NUL when `terminate` is set.
void kv_uuid_to_char_buf(const KvUuid* uuid, char* buffer, int terminate);
// A new 37-byte string.
char* kv_uuid_to_string(const KvUuid* uuid);
// Parse exactly 36 characters; 0 (error chain untouched, *out unchanged)
// when the text is not a text form.
int kv_uuid_from_string(KvUuid* out, const char* text);
int kv_uuid_from_char_buf(KvUuid* out, const char* buffer);
void kv_uuid_set_nil(KvUuid* uuid);
int kv_uuid_is_nil(const KvUuid* uuid);
