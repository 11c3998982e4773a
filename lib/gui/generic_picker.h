#pragma once

#include <gtk/gtk.h>

// A button showing the current choice with a drop-down arrow; a click pops
// up the menu of the choices under it. The picker holds any list of options
// through two callbacks, the option's text and how to free it, and reports a
// choice with the signal "picked" (one int: the option's index), after it
// has relabelled itself. Subclasses only set the callbacks.

#define KV_TYPE_GENERIC_PICKER (kv_generic_picker_get_type())
G_DECLARE_DERIVABLE_TYPE(KvGenericPicker, kv_generic_picker, KV, GENERIC_PICKER, GtkBin)

struct _KvGenericPickerClass {
    GtkBinClass parent_class;
};

// A new UTF-8 text (the caller frees it) naming the option at `index`.
typedef char* (*KvGenericPickerOptionTextFunc)(int index, gpointer option, gpointer data);
typedef void (*KvGenericPickerOptionDestroyFunc)(gpointer option);

// An empty picker, insensitive until the first option is added.
GtkWidget* kv_generic_picker_new(void);
void kv_generic_picker_set_option_text_callback(KvGenericPicker* picker, KvGenericPickerOptionTextFunc callback,
                                                gpointer data);
// Frees every option when the picker is destroyed.
void kv_generic_picker_set_option_destroy_callback(KvGenericPicker* picker,
                                                   KvGenericPickerOptionDestroyFunc callback);
// Appends the option (the picker owns it from now on) and returns its index.
int kv_generic_picker_add_option(KvGenericPicker* picker, gpointer option);
// A separator takes an index like an option.
void kv_generic_picker_add_separator(KvGenericPicker* picker);
// Borrowed; NULL for a separator or an index past the end.
gpointer kv_generic_picker_get_option_at_index(KvGenericPicker* picker, int index);
// -1 for none.
int kv_generic_picker_get_current_option_index(KvGenericPicker* picker);
// Selects and relabels; emits nothing. An index that names no option (-1,
// a separator, past the end) empties the label.
void kv_generic_picker_set_current_option_index(KvGenericPicker* picker, int index);
// Selects the first option that is this pointer: 1, or 0 when there is none
// (nothing changes).
int kv_generic_picker_set_current_option(KvGenericPicker* picker, gpointer option);
// The label shown while the picker has no options.
void kv_generic_picker_set_no_options_text(KvGenericPicker* picker, const char* text);
