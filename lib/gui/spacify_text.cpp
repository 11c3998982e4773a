/*
 * Converts text between UTF-8 and Latin-1 for entries and text views. kv_spacify_fix_text turns
 * each Unicode white space character into a blank, or keeps the newline when the mode keeps
 * newlines. It also drops each character the Latin-1 test rejects. The conversion functions apply
 * the fix, convert, and then call the strip function chosen by the mode from the strip set of that
 * encoding. kv_spacify_text_needs_fixing reports whether the fix would change the text.
 */
#include "gui/spacify_text.h"

#include "foundation/char.h"
#include "foundation/convert.h"
#include "foundation/guards.h"

namespace {

// Unicode's White_Space property: GLib's test leaves out the vertical tab
// and the next-line character.
bool is_white_space(gunichar c)
{
    // Those are U+000B and U+0085.
    return g_unichar_isspace(c) || c == 0x0B || c == 0x85;
}

// Only text views keep newlines; both entry modes turn them into blanks.
bool keeps_newlines(KvSpacifyMode mode)
{
    return mode == KV_SPACIFY_TEXT_VIEW;
}

// The strips of one encoding, one for each mode.
struct Strips {
    char* (*entry)(const char*);
    char* (*compact_entry)(const char*);
    char* (*text_view)(const char*);
};

constexpr Strips latin1_strips = {kv_strip_surrounding_and_spacify_in_new_for_latin1,
                                  kv_strip_surrounding_and_spacify_compactly_in_new_for_latin1,
                                  kv_strip_surrounding_and_detabify_in_new_for_latin1};
constexpr Strips utf8_strips = {kv_strip_surrounding_and_spacify_in_new_for_utf8,
                                kv_strip_surrounding_and_spacify_compactly_in_new_for_utf8,
                                kv_strip_surrounding_and_detabify_in_new_for_utf8};

char* stripped(const char* text, KvSpacifyMode mode, const Strips& strips)
{
    switch (mode) {
    case KV_SPACIFY_ENTRY:
        return strips.entry(text);
    case KV_SPACIFY_ENTRY_COMPACT:
        return strips.compact_entry(text);
    case KV_SPACIFY_TEXT_VIEW:
        break;
    }
    // A mode value outside the switch also falls through to the text view strip.
    return strips.text_view(text);
}

}  // namespace

int kv_spacify_text_needs_fixing(const char* text, gssize length, int keep_newlines)
{
    const char* end = nullptr;
    // With length -1 the text is checked up to its terminator; invalid UTF-8 always needs fixing.
    if (!g_utf8_validate(text, length, &end))
        return 1;
    for (const char* p = text; p < end; p = g_utf8_next_char(p)) {
        if (!kv_convert_test_utf8_char_for_latin1(p))
            return 1;
        gunichar c = g_utf8_get_char(p);
        // For example, "a\tb" gives 1 because the tab is white space but not a blank, while "a\nb"
        // gives 0 only when newlines are kept.
        if (c != ' ' && is_white_space(c) && !(keep_newlines && c == '\n'))
            return 1;
    }
    return 0;
}

char* kv_spacify_fix_text(const char* text, gssize length, int keep_newlines)
{
    const char* end = nullptr;
    // Invalid UTF-8 gives null, not a partial result.
    if (!g_utf8_validate(text, length, &end))
        return nullptr;
    // The result is never longer than the input, because each white space character, of one or
    // more bytes, becomes one byte.
    GString* fixed = g_string_sized_new(static_cast<gsize>(end - text));
    for (const char* p = text; p < end; p = g_utf8_next_char(p)) {
        gunichar c = g_utf8_get_char(p);
        // For example, "x\ty\nz" becomes "x y z", or "x y\nz" when newlines are kept.
        if (is_white_space(c))
            g_string_append_c(fixed, keep_newlines && c == '\n' ? '\n' : ' ');
        else if (kv_convert_test_utf8_char_for_latin1(p))
            g_string_append_len(fixed, p, g_utf8_next_char(p) - p);
    }
    return g_string_free(fixed, FALSE);
}

char* kv_spacify_text_to_latin1(const char* text, KvSpacifyMode mode)
{
    int keep_newlines = keeps_newlines(mode);
    kv::GStr fixed(kv_spacify_fix_text(text, -1, keep_newlines));
    // Null when the text is not valid UTF-8 or cannot be converted to Latin-1.
    if (!fixed)
        return nullptr;
    kv::GStr latin1(kv_convert_utf8_to_latin1(fixed.get()));
    if (!latin1)
        return nullptr;
    // The strip returns new text, and the guard frees the intermediate Latin-1 copy.
    return stripped(latin1.get(), mode, latin1_strips);
}

char* kv_spacify_text_from_latin1(const char* text, KvSpacifyMode mode)
{
    kv::GStr utf8(kv_convert_latin1_to_utf8(text));
    // Fixing first also turns the white space that the strip does not know
    // (vertical tab, next line) into blanks.
    kv::GStr fixed(kv_spacify_fix_text(utf8.get(), -1, keeps_newlines(mode)));
    return stripped(fixed.get(), mode, utf8_strips);
}
