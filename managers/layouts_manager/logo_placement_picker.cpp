/*
 * A generic picker whose options are the logo placements from 0 to
 * KV_LAYOUT_LOGO_PLACEMENT_FLOAT_RIGHT. They are added in order, so an option's index equals its
 * placement value, and get and set pass indexes straight through.
 */
#include "layouts_manager/logo_placement_picker.h"

#include "model/layout.h"

struct _LogoPlacementPicker {
    KvGenericPicker parent_instance;
};

G_DEFINE_TYPE(LogoPlacementPicker, logo_placement_picker, KV_TYPE_GENERIC_PICKER)

namespace {

// The count relies on the placements being numbered from 0 with FLOAT_RIGHT as the last one.
constexpr int placement_count = KV_LAYOUT_LOGO_PLACEMENT_FLOAT_RIGHT + 1;

// Options are the placements' display texts, static; an option's index is
// its placement.
char* option_text(int index, gpointer, gpointer)
{
    return g_strdup(kv_layout_logo_placement_get_name(index));
}

}  // namespace

static void logo_placement_picker_class_init(LogoPlacementPickerClass*) {}

static void logo_placement_picker_init(LogoPlacementPicker*) {}

GtkWidget* logo_placement_picker_new(void)
{
    auto* picker = KV_GENERIC_PICKER(g_object_new(LAYOUTS_TYPE_LOGO_PLACEMENT_PICKER, nullptr));
    kv_generic_picker_set_option_text_callback(picker, option_text, nullptr);
    for (int placement = 0; placement < placement_count; ++placement)
        kv_generic_picker_add_option(picker, const_cast<char*>(kv_layout_logo_placement_get_name(placement)));
    // ALIGN_LEFT is index 0, the first option added.
    kv_generic_picker_set_current_option_index(picker, KV_LAYOUT_LOGO_PLACEMENT_ALIGN_LEFT);
    return GTK_WIDGET(picker);
}

int logo_placement_picker_get_current(LogoPlacementPicker* picker)
{
    return kv_generic_picker_get_current_option_index(KV_GENERIC_PICKER(picker));
}

void logo_placement_picker_set_current(LogoPlacementPicker* picker, int placement)
{
    kv_generic_picker_set_current_option_index(KV_GENERIC_PICKER(picker), placement);
}
