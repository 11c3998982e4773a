/*
 * Fills a generic picker with one option per entry of the paper table, added in table order, so an
 * option's index equals its paper index. Names are looked up by that index, and get and set pass
 * the index straight through to the generic picker.
 */
#include "gui/printout_paper_picker.h"

#include "foundation/printout_paper.h"

struct _KvPrintoutPaperPicker {
    KvGenericPicker parent_instance;
};

G_DEFINE_TYPE(KvPrintoutPaperPicker, kv_printout_paper_picker, KV_TYPE_GENERIC_PICKER)

namespace {

// Returns a fresh copy of the paper name for the option index; the data pointers are not used.
char* option_text(int index, gpointer, gpointer)
{
    return g_strdup(kv_printout_paper_get_name(index));
}

}  // namespace

static void kv_printout_paper_picker_class_init(KvPrintoutPaperPickerClass*) {}

static void kv_printout_paper_picker_init(KvPrintoutPaperPicker* picker)
{
    auto* generic = KV_GENERIC_PICKER(picker);
    kv_generic_picker_set_option_text_callback(generic, option_text, nullptr);
    // The index is all an option needs; its pointer only has to be unique.
    for (int i = 0; i < kv_printout_paper_get_count(); i++)
        kv_generic_picker_add_option(generic, GINT_TO_POINTER(i + 1));
    // This selects the default paper by its table index, which is only its option index because
    // options were added in table order.
    kv_generic_picker_set_current_option_index(generic, kv_printout_paper_get_default());
}

GtkWidget* kv_printout_paper_picker_new(void)
{
    return GTK_WIDGET(g_object_new(KV_TYPE_PRINTOUT_PAPER_PICKER, nullptr));
}

int kv_printout_paper_picker_get_current(KvPrintoutPaperPicker* picker)
{
    return kv_generic_picker_get_current_option_index(KV_GENERIC_PICKER(picker));
}

void kv_printout_paper_picker_set_current(KvPrintoutPaperPicker* picker, int index)
{
    kv_generic_picker_set_current_option_index(KV_GENERIC_PICKER(picker), index);
}
