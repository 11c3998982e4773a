#pragma once

#include "gui/generic_picker.h"

// A picker of UTF-8 texts; each option is a copy owned by the picker.

#define KV_TYPE_STRING_PICKER (kv_string_picker_get_type())
G_DECLARE_FINAL_TYPE(KvStringPicker, kv_string_picker, KV, STRING_PICKER, KvGenericPicker)

GtkWidget* kv_string_picker_new(void);
// Adds a copy of the text; returns its index.
int kv_string_picker_add_option(KvStringPicker* picker, const char* text);
// A new copy of the option's text, or NULL.
char* kv_string_picker_get_option_at_index(KvStringPicker* picker, int index);
int kv_string_picker_get_current_option_index(KvStringPicker* picker);
void kv_string_picker_set_current_option_index(KvStringPicker* picker, int index);
