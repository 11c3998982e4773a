#pragma once

// Text helpers of the GUI that need no display.

// Pango markup of an input field's label: the name and a colon, and for a
// required field an italic, half-transparent "(Required)". The name is
// escaped. New text; the caller frees it.
char* kv_util_format_input_field_label_markup(const char* field_name, int is_required);

// The length in characters of the longest line of a UTF-8 text (lines end
// at line feeds); 0 for NULL.
long kv_util_get_longest_line_length(const char* text);
// The lines a UTF-8 text takes when each of its lines is broken after every
// `width` characters: about the lines of a wrapping label that many
// characters wide. An empty line counts.
long kv_util_get_wrapped_line_count(const char* text, long width);
