#pragma once

#include "gui/generic_picker.h"

struct KvLangstr;
struct KvSettings;

// A picker of multi-language strings, each shown in the preferred language
// of the settings; each option is a clone owned by the picker.

#define KV_TYPE_LANGSTR_PICKER (kv_langstr_picker_get_type())
G_DECLARE_FINAL_TYPE(KvLangstrPicker, kv_langstr_picker, KV, LANGSTR_PICKER, KvGenericPicker)

// The settings are borrowed and outlive the picker.
GtkWidget* kv_langstr_picker_new(const KvSettings* settings);
// Adds a clone of the string; returns its index.
int kv_langstr_picker_add_option(KvLangstrPicker* picker, const KvLangstr* langstr);
// A new clone of the current option, or NULL.
KvLangstr* kv_langstr_picker_get_current_option(KvLangstrPicker* picker);
void kv_langstr_picker_set_current_option_index(KvLangstrPicker* picker, int index);
