/*
 * Builds a picker whose options are langstrs on top of the generic picker. Each added langstr is
 * cloned, the clone belongs to the picker, and the destroy callback frees it. Reading the current
 * option returns a new clone. The option labels come from kv_langstr_picker_option_text, which
 * receives the settings as its data.
 */
#include "gui/langstr_picker.h"

#include "foundation/langstr.h"
#include "gui/picker_text.h"

struct _KvLangstrPicker {
    KvGenericPicker parent_instance;
    // Not owned by the picker; the same pointer is passed as the text callback's data.
    const KvSettings* settings;
};

G_DEFINE_TYPE(KvLangstrPicker, kv_langstr_picker, KV_TYPE_GENERIC_PICKER)

namespace {

void destroy_option(gpointer option)
{
    kv_langstr_free(static_cast<KvLangstr*>(option));
}

}  // namespace

static void kv_langstr_picker_class_init(KvLangstrPickerClass*) {}

static void kv_langstr_picker_init(KvLangstrPicker*) {}

GtkWidget* kv_langstr_picker_new(const KvSettings* settings)
{
    auto* picker = KV_LANGSTR_PICKER(g_object_new(KV_TYPE_LANGSTR_PICKER, nullptr));
    picker->settings = settings;
    kv_generic_picker_set_option_text_callback(KV_GENERIC_PICKER(picker), kv_langstr_picker_option_text,
                                               const_cast<KvSettings*>(settings));
    // Frees each stored clone when the generic picker releases an option.
    kv_generic_picker_set_option_destroy_callback(KV_GENERIC_PICKER(picker), destroy_option);
    return GTK_WIDGET(picker);
}

int kv_langstr_picker_add_option(KvLangstrPicker* picker, const KvLangstr* langstr)
{
    // Stores a clone, so the caller keeps its own langstr.
    return kv_generic_picker_add_option(KV_GENERIC_PICKER(picker), kv_langstr_clone(langstr));
}

KvLangstr* kv_langstr_picker_get_current_option(KvLangstrPicker* picker)
{
    auto* generic = KV_GENERIC_PICKER(picker);
    int index = kv_generic_picker_get_current_option_index(generic);
    auto* option = static_cast<const KvLangstr*>(kv_generic_picker_get_option_at_index(generic, index));
    // The caller must free the returned clone; the result is NULL when the current index yields no
    // option.
    return option ? kv_langstr_clone(option) : nullptr;
}

void kv_langstr_picker_set_current_option_index(KvLangstrPicker* picker, int index)
{
    kv_generic_picker_set_current_option_index(KV_GENERIC_PICKER(picker), index);
}
