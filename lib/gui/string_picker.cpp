/*
 * Specialises the generic picker to options that are heap copies of strings. The picker owns each
 * copy, frees it with g_free through the destroy callback set at init, and gets its shown text
 * from kv_string_picker_option_text.
 */
#include "gui/string_picker.h"

#include "gui/picker_text.h"

struct _KvStringPicker {
    KvGenericPicker parent_instance;
};

G_DEFINE_TYPE(KvStringPicker, kv_string_picker, KV_TYPE_GENERIC_PICKER)

static void kv_string_picker_class_init(KvStringPickerClass*) {}

static void kv_string_picker_init(KvStringPicker* picker)
{
    kv_generic_picker_set_option_text_callback(KV_GENERIC_PICKER(picker), kv_string_picker_option_text, nullptr);
    kv_generic_picker_set_option_destroy_callback(KV_GENERIC_PICKER(picker), g_free);
}

GtkWidget* kv_string_picker_new(void)
{
    return GTK_WIDGET(g_object_new(KV_TYPE_STRING_PICKER, nullptr));
}

int kv_string_picker_add_option(KvStringPicker* picker, const char* text)
{
    // The copy passes to the picker, which frees it through the destroy callback.
    return kv_generic_picker_add_option(KV_GENERIC_PICKER(picker), g_strdup(text));
}

char* kv_string_picker_get_option_at_index(KvStringPicker* picker, int index)
{
    // Copies the stored text so that the caller owns the result; g_strdup of NULL gives NULL.
    return g_strdup(static_cast<const char*>(kv_generic_picker_get_option_at_index(KV_GENERIC_PICKER(picker), index)));
}

int kv_string_picker_get_current_option_index(KvStringPicker* picker)
{
    return kv_generic_picker_get_current_option_index(KV_GENERIC_PICKER(picker));
}

void kv_string_picker_set_current_option_index(KvStringPicker* picker, int index)
{
    kv_generic_picker_set_current_option_index(KV_GENERIC_PICKER(picker), index);
}
