#pragma once

// Text helpers of the GUI that need no display.

// Pango markup of an input field's label: the name and a colon, and for a
// required field an italic, half-transparent "(Required)". The name is
// escaped. New text; the caller frees it.
char* kv_util_format_input_field_label_markup(const char* field_name, int is_required);
