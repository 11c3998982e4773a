/*
 * Shows a generic picker with two options whose text comes from the orientation name table by
 * option index. The option pointers only have to be distinct, and the current value read or
 * written is the option index itself. It starts at index 0.
 */
#include "gui/printout_paper_orientation_picker.h"

#include "foundation/printout_paper.h"

struct _KvPrintoutPaperOrientationPicker {
    KvGenericPicker parent_instance;
};

G_DEFINE_TYPE(KvPrintoutPaperOrientationPicker, kv_printout_paper_orientation_picker, KV_TYPE_GENERIC_PICKER)

namespace {

// The name depends only on the index, so both data pointers go unused; each call returns a newly
// allocated copy.
char* option_text(int index, gpointer, gpointer)
{
    return g_strdup(kv_printout_paper_orientation_get_name(index));
}

}  // namespace

static void kv_printout_paper_orientation_picker_class_init(KvPrintoutPaperOrientationPickerClass*) {}

static void kv_printout_paper_orientation_picker_init(KvPrintoutPaperOrientationPicker* picker)
{
    auto* generic = KV_GENERIC_PICKER(picker);
    kv_generic_picker_set_option_text_callback(generic, option_text, nullptr);
    // The pointers start at 1 because GINT_TO_POINTER(0) is NULL; the option text ignores them.
    kv_generic_picker_add_option(generic, GINT_TO_POINTER(1));
    kv_generic_picker_add_option(generic, GINT_TO_POINTER(2));
    kv_generic_picker_set_current_option_index(generic, 0);
}

GtkWidget* kv_printout_paper_orientation_picker_new(void)
{
    return GTK_WIDGET(g_object_new(KV_TYPE_PRINTOUT_PAPER_ORIENTATION_PICKER, nullptr));
}

int kv_printout_paper_orientation_picker_get_current(KvPrintoutPaperOrientationPicker* picker)
{
    return kv_generic_picker_get_current_option_index(KV_GENERIC_PICKER(picker));
}

void kv_printout_paper_orientation_picker_set_current(KvPrintoutPaperOrientationPicker* picker, int orientation)
{
    kv_generic_picker_set_current_option_index(KV_GENERIC_PICKER(picker), orientation);
}
