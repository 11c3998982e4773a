/*
 * Text helpers built only on GLib: input field label markup, and line measures counted in UTF-8
 * characters, with lines ending at line feeds.
 */
#include "gui/gui_util.h"

#include "foundation/guards.h"

#include <glib.h>

char* kv_util_format_input_field_label_markup(const char* field_name, int is_required)
{
    // A NULL name is treated as empty, which gives just ":".
    kv::GStr escaped(g_markup_escape_text(field_name ? field_name : "", -1));
    return g_strdup_printf("%s:%s", escaped.get(),
                           is_required ? " <span style=\"italic\" alpha=\"50%\">(Required)</span>" : "");
}

long kv_util_get_longest_line_length(const char* text)
{
    long longest = 0;
    long length = 0;
    for (const char* c = text; c && *c; c = g_utf8_next_char(c)) {
        // A line feed resets the count without counting itself: "ab\ncde" gives 3.
        length = *c == '\n' ? 0 : length + 1;
        longest = MAX(longest, length);
    }
    return longest;
}

long kv_util_get_wrapped_line_count(const char* text, long width)
{
    long lines = 0;
    long length = 0;
    for (const char* c = text ? text : "";; c = g_utf8_next_char(c)) {
        if (*c == '\n' || !*c) {
            // An empty line still takes one; with width 4 a 9-character line takes (9 + 3) / 4 =
            // 3, and a final line feed adds one empty line.
            lines += length == 0 ? 1 : (length + width - 1) / width;
            length = 0;
            if (!*c)
                return lines;
        } else {
            length++;
        }
    }
}
