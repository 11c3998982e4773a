/*
 * Converts texts between UTF-8 and Latin-1 through GLib. It also escapes texts for XML by decoding
 * UTF-8 by hand and writing each character other than an ASCII letter or digit as a hexadecimal
 * character reference. Latin-1 text is escaped by converting it to UTF-8 first. Every result is
 * newly allocated, and every failure returns NULL with the library's error text set.
 */
#include "pelmar/pelmar.h"

#include <string>

namespace {

// Through iconv, as GLib wraps it. `what` names the failure of a character
// without a form in the target set.
char* convert(const char* text, const char* to, const char* from, const char* what)
{
    GError* error = nullptr;
    // The -1 length means the text is NUL-terminated. A character with no form in the target set
    // makes g_convert fail, which sets the `what` message.
    char* result = g_convert(text, -1, to, from, nullptr, nullptr, &error);
    if (result)
        return result;
    if (error && error->domain == G_CONVERT_ERROR && error->code == G_CONVERT_ERROR_NO_CONVERSION)
        pelmar_set_error("Internal error: Conversion to %s from %s not supported by system.\n", to, from);
    else
        pelmar_set_error("%s", what);
    g_clear_error(&error);
    return nullptr;
}

}  // namespace

char* pelmar_utf8_to_latin1(const char* text)
{
    return convert(text, "ISO-8859-1", "UTF-8", "Internal error: Couldn't convert string to Latin-1 from UTF-8.\n");
}

char* pelmar_latin1_to_utf8(const char* text)
{
    return convert(text, "UTF-8", "ISO-8859-1", "Internal error: Couldn't convert string to UTF-8 from Latin1.\n");
}

char* pelmar_utf8_to_xml(const char* text)
{
    std::string out;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    while (*bytes) {
        unsigned char lead = *bytes;
        if (g_ascii_isalnum(lead)) {
            out += static_cast<char>(lead);
            bytes++;
            continue;
        }
        int length;
        guint32 code;
        // The lead byte gives the sequence length and its payload bits: 0xC3 matches 110xxxxx, so
        // the length is 2 and the starting code is 0x03.
        if (lead < 0x80) {
            length = 1;
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07;
        } else {
            // A lone continuation byte (0x80 to 0xBF) or a byte from 0xF8 up matches no pattern
            // and ends up here.
            pelmar_set_error("Internal error: Incorrect UTF-8 encoding.\n");
            return nullptr;
        }
        for (int i = 1; i < length; i++) {
            // Each continuation byte is checked before its six bits are shifted in. The NUL check
            // stops reading at the text's end. "é" as C3 A9 gives (0x03 << 6) | 0x29 = 0xE9,
            // written "&#xe9;".
            if (bytes[i] == 0) {
                pelmar_set_error("Internal error: Unfinished UTF-8 character.\n");
                return nullptr;
            }
            if ((bytes[i] & 0xC0) != 0x80) {
                pelmar_set_error("Internal error: Broken UTF-8 character.\n");
                return nullptr;
            }
            code = (code << 6) | (bytes[i] & 0x3F);
        }
        char reference[16];
        g_snprintf(reference, sizeof reference, "&#x%x;", code);
        out += reference;
        bytes += length;
    }
    // Copied through pelmar_strdup, so the caller frees this result with g_free, as it does the
    // converters' results.
    return pelmar_strdup(out.c_str());
}

char* pelmar_latin1_to_xml(const char* text)
{
    char* utf8 = pelmar_latin1_to_utf8(text);
    if (!utf8)
        return nullptr;
    char* xml = pelmar_utf8_to_xml(utf8);
    g_free(utf8);
    return xml;
}
