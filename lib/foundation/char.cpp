/*
 * Holds text checks, GLib-based string builders, UTF-16 helpers and one white-space strip engine
 * shared by many public wrappers. Each strip wrapper picks a mode for inner white space (detabify,
 * spacify or compact) and an encoding. It then calls strip_in_place, or strip_in_new, which runs
 * the same code on a copy. space_at decides what counts as white space: the C set for Latin-1 and
 * GLib's Unicode test for UTF-8. The checks report failures through the error chain and return
 * NULL.
 */
#include "foundation/char.h"

#include "foundation/error.h"

#include <string.h>

namespace {

// Non-NULL, non-empty text passes; NULL and "" each set their own message and yield NULL.
const char* assert_nonempty(const char* text)
{
    if (!text) {
        kv_error_set("Text content does not exist.");
        return nullptr;
    }
    if (!*text) {
        kv_error_set("Text content is empty.");
        return nullptr;
    }
    return text;
}

// Looks at bytes only, since ASCII is the same byte range in Latin-1 and UTF-8, so both public
// ASCII checks share this; `text` must not be NULL.
const char* assert_ascii(const char* text)
{
    for (const char* p = text; *p; ++p) {
        if (static_cast<unsigned char>(*p) >= 0x80) {
            kv_error_set("Non-ascii byte found where not allowed.");
            return nullptr;
        }
    }
    return text;
}

enum class Inner { detabify, spacify, compact };
enum class Encoding { latin1, utf8 };

bool is_c_space(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Length in bytes of the white-space character at `p`, or 0 when `p` is not
// white space. `*ch` receives the character.
size_t space_at(const char* p, Encoding encoding, gunichar* ch)
{
    unsigned char c = static_cast<unsigned char>(*p);
    // Latin-1 bytes and ASCII bytes of UTF-8 are one character each; c != 0 keeps the terminator
    // from counting as space, so the scanning loops stop at the end of the text.
    if (encoding == Encoding::latin1 || c < 0x80) {
        *ch = c;
        bool space = encoding == Encoding::latin1 ? is_c_space(c) : (c != 0 && g_unichar_isspace(c));
        return space ? 1 : 0;
    }
    // For multi-byte UTF-8, an invalid or cut sequence gives -1 or -2 and counts as content, so
    // its bytes are copied unchanged; a space sequence returns its full byte length so the caller
    // skips it whole.
    gunichar u = g_utf8_get_char_validated(p, -1);
    if (u == static_cast<gunichar>(-1) || u == static_cast<gunichar>(-2) || !g_unichar_isspace(u))
        return 0;
    *ch = u;
    return static_cast<size_t>(g_utf8_next_char(p) - p);
}

// Rewrites `text` in place (the result never grows) and returns the start of
// the result inside `text`.
char* strip_in_place(char* text, Inner inner, Encoding encoding)
{
    gunichar ch;
    char* start = text;
    // Skips leading white space; space_at returns 0 at the terminator, so an empty or all-space
    // text leaves start on the NUL and the result is "".
    while (size_t n = space_at(start, encoding, &ch))
        start += n;

    // Writes go through `out` behind the read position `in`; every character read yields at most
    // one byte, so out never overtakes in and one buffer is enough.
    char* out = start;
    char* end_of_content = start;  // just after the last non-space byte written
    const char* in = start;
    bool in_run = false;
    while (*in) {
        size_t n = space_at(in, encoding, &ch);
        // Multi-byte non-space characters are copied one byte at a time, because their
        // continuation bytes are not taken as space either.
        if (n == 0) {
            *out++ = *in++;
            end_of_content = out;
            in_run = false;
            continue;
        }
        in += n;
        // Each space character, even a multi-byte one, becomes at most one byte: for "a \t\nb",
        // detabify gives "a  \nb", spacify gives "a   b" and compact gives "a b".
        switch (inner) {
        case Inner::detabify:
            *out++ = ch == '\n' ? '\n' : ' ';
            break;
        case Inner::spacify:
            *out++ = ' ';
            break;
        case Inner::compact:
            if (!in_run)
                *out++ = ' ';
            break;
        }
        in_run = true;
    }
    *end_of_content = '\0';
    // The terminator placed at end_of_content cuts off the trailing white space the loop had
    // written; for "  ab  " the result is "ab", starting two bytes into `text`.
    return start;
}

// Strips a copy, then copies again from the result start, so the caller gets a pointer it can pass
// to g_free; the offset start inside the first copy is not such a pointer.
char* strip_in_new(const char* text, Inner inner, Encoding encoding)
{
    char* copy = g_strdup(text);
    char* start = strip_in_place(copy, inner, encoding);
    char* result = g_strdup(start);
    g_free(copy);
    return result;
}

}  // namespace

const char* kv_ascii_assert_in_latin1(const char* text)
{
    return assert_ascii(text);
}

const char* kv_ascii_assert_in_utf8(const char* text)
{
    return assert_ascii(text);
}

const char* kv_latin1_assert_nonempty(const char* text)
{
    return assert_nonempty(text);
}

const char* kv_utf8_assert_nonempty(const char* text)
{
    return assert_nonempty(text);
}

// On failure the text is freed (g_free ignores NULL) and NULL returned; on success the caller
// keeps ownership.
char* kv_latin1_assert_nonempty_or_free(char* text)
{
    if (assert_nonempty(text))
        return text;
    g_free(text);
    return nullptr;
}

char* kv_utf8_assert_nonempty_or_free(char* text)
{
    return kv_latin1_assert_nonempty_or_free(text);
}

char* kv_char_replace_char(char* text, char from, char to)
{
    for (char* p = text; *p; ++p) {
        if (*p == from)
            *p = to;
    }
    return text;
}

char* kv_char_strdup_replace(const char* text, const char* search, const char* replacement)
{
    // g_strsplit needs a non-empty delimiter, so a NULL or "" search returns an unchanged copy.
    if (!search || !*search)
        return g_strdup(text);
    // Splitting and rejoining replaces every occurrence: "a.b.c" with "." and "--" gives
    // "a--b--c".
    char** parts = g_strsplit(text, search, -1);
    char* result = g_strjoinv(replacement, parts);
    g_strfreev(parts);
    return result;
}

char* kv_char_strdup_replace_and_free(char* text, const char* search, const char* replacement)
{
    char* result = kv_char_strdup_replace(text, search, replacement);
    g_free(text);
    return result;
}

char* kv_utf8_cat_(const char* const* strings, int n)
{
    GString* s = g_string_new(nullptr);
    for (int i = 0; i < n; ++i) {
        if (strings[i])
            g_string_append(s, strings[i]);
    }
    return g_string_free(s, FALSE);
}

int kv_utf8_has_suffix_case_insensitive_ascii(const char* text, const char* suffix)
{
    size_t text_length = strlen(text);
    size_t suffix_length = strlen(suffix);
    // Guards the pointer arithmetic below; only the last suffix_length bytes are compared, with
    // ASCII letters case-folded, so "Data.CSV" ends with ".csv".
    if (text_length < suffix_length)
        return 0;
    return g_ascii_strcasecmp(text + text_length - suffix_length, suffix) == 0;
}

int kv_utf8_is_all_whitespace(const char* text)
{
    // An empty text returns 1; any invalid UTF-8 sequence or non-space character returns 0.
    for (const char* p = text; *p; p = g_utf8_next_char(p)) {
        gunichar u = g_utf8_get_char_validated(p, -1);
        if (u == static_cast<gunichar>(-1) || u == static_cast<gunichar>(-2) || !g_unichar_isspace(u))
            return 0;
    }
    return 1;
}

void kv_latin1_strfreev(char** strings)
{
    g_strfreev(strings);
}

void kv_utf8_strfreev(char** strings)
{
    g_strfreev(strings);
}

GString* kv_latin1_string_new(const char* init)
{
    return g_string_new(init);
}

void kv_latin1_string_append(GString* string, const char* text)
{
    g_string_append(string, text);
}

void kv_latin1_string_append_printf(GString* string, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    g_string_append_vprintf(string, format, args);
    va_end(args);
}

void kv_latin1_string_append_vprintf(GString* string, const char* format, va_list args)
{
    g_string_append_vprintf(string, format, args);
}

// A nonzero free_segment frees the text and returns NULL; 0 hands the text to the caller, who
// frees it with g_free.
char* kv_latin1_string_free(GString* string, int free_segment)
{
    return g_string_free(string, free_segment ? TRUE : FALSE);
}

GString* kv_utf8_string_new(const char* init)
{
    return g_string_new(init);
}

void kv_utf8_string_append(GString* string, const char* text)
{
    g_string_append(string, text);
}

void kv_utf8_string_append_printf(GString* string, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    g_string_append_vprintf(string, format, args);
    va_end(args);
}

void kv_utf8_string_append_vprintf(GString* string, const char* format, va_list args)
{
    g_string_append_vprintf(string, format, args);
}

void kv_utf8_string_append_byte(GString* string, char byte)
{
    g_string_append_c(string, byte);
}

char* kv_utf8_string_free(GString* string, int free_segment)
{
    return g_string_free(string, free_segment ? TRUE : FALSE);
}

// Counts 16-bit units up to the zero unit, so a surrogate pair counts as two.
gsize kv_utf16_strlen(const gunichar2* text)
{
    gsize n = 0;
    while (text[n])
        ++n;
    return n;
}

gunichar2* kv_utf16_strcpy(gunichar2* dest, const gunichar2* src)
{
    gsize i = 0;
    // The do-while also copies the terminating zero unit, so `dest` needs room for the length plus
    // one units.
    do {
        dest[i] = src[i];
    } while (src[i++]);
    return dest;
}

gunichar2* kv_utf16_replace_code_unit(gunichar2* text, gunichar2 from, gunichar2 to)
{
    for (gunichar2* p = text; *p; ++p) {
        if (*p == from)
            *p = to;
    }
    return text;
}

char* kv_strip_surrounding_and_detabify_within_original_for_latin1(char* text)
{
    return strip_in_place(text, Inner::detabify, Encoding::latin1);
}

char* kv_strip_surrounding_and_detabify_in_new_for_latin1(const char* text)
{
    return strip_in_new(text, Inner::detabify, Encoding::latin1);
}

char* kv_strip_surrounding_and_detabify_within_original_for_utf8(char* text)
{
    return strip_in_place(text, Inner::detabify, Encoding::utf8);
}

char* kv_strip_surrounding_and_detabify_in_new_for_utf8(const char* text)
{
    return strip_in_new(text, Inner::detabify, Encoding::utf8);
}

char* kv_strip_surrounding_and_spacify_within_original_for_latin1(char* text)
{
    return strip_in_place(text, Inner::spacify, Encoding::latin1);
}

char* kv_strip_surrounding_and_spacify_in_new_for_latin1(const char* text)
{
    return strip_in_new(text, Inner::spacify, Encoding::latin1);
}

char* kv_strip_surrounding_and_spacify_within_original_for_utf8(char* text)
{
    return strip_in_place(text, Inner::spacify, Encoding::utf8);
}

char* kv_strip_surrounding_and_spacify_in_new_for_utf8(const char* text)
{
    return strip_in_new(text, Inner::spacify, Encoding::utf8);
}

char* kv_strip_surrounding_and_spacify_compactly_within_original_for_latin1(char* text)
{
    return strip_in_place(text, Inner::compact, Encoding::latin1);
}

char* kv_strip_surrounding_and_spacify_compactly_within_original_for_ascii(char* text)
{
    return strip_in_place(text, Inner::compact, Encoding::latin1);
}

char* kv_strip_surrounding_and_spacify_compactly_in_new_for_latin1(const char* text)
{
    return strip_in_new(text, Inner::compact, Encoding::latin1);
}

char* kv_strip_surrounding_and_spacify_compactly_within_original_for_utf8(char* text)
{
    return strip_in_place(text, Inner::compact, Encoding::utf8);
}

char* kv_strip_surrounding_and_spacify_compactly_in_new_for_utf8(const char* text)
{
    return strip_in_new(text, Inner::compact, Encoding::utf8);
}
