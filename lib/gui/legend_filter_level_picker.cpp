/*
 * A KvGenericPicker subclass whose options are legend filter levels, stored as integers packed
 * into pointers. The constructor records the filter kind and the default level from the settings,
 * installs option_text to label each level, adds the offered levels and selects the default.
 * Reading back falls back to that default when nothing is selected.
 */
#include "gui/legend_filter_level_picker.h"

#include "gui/legend_filter_levels.h"

struct _KvPrintingGuiLegendFilterLevelPicker {
    KvGenericPicker parent_instance;
    int by_marks;
    // Fallback for get_current as well as the level selected at creation.
    int initial_level;
};

G_DEFINE_TYPE(KvPrintingGuiLegendFilterLevelPicker, kv_printing_gui_legend_filter_level_picker,
              KV_TYPE_GENERIC_PICKER)

namespace {

// Options are the levels themselves, as pointers.
char* option_text(int, gpointer option, gpointer data)
{
    auto* picker = static_cast<KvPrintingGuiLegendFilterLevelPicker*>(data);
    // The level text is static storage; a copy is returned for the picker.
    return g_strdup(kv_printing_gui_legend_filter_level_get_text(picker->by_marks, GPOINTER_TO_INT(option)));
}

}  // namespace

static void kv_printing_gui_legend_filter_level_picker_class_init(KvPrintingGuiLegendFilterLevelPickerClass*) {}

static void kv_printing_gui_legend_filter_level_picker_init(KvPrintingGuiLegendFilterLevelPicker*) {}

GtkWidget* kv_printing_gui_legend_filter_level_picker_new(const KvSettings* settings, int view_page, int by_marks)
{
    auto* picker = KV_PRINTING_GUI_LEGEND_FILTER_LEVEL_PICKER(
        g_object_new(KV_TYPE_PRINTING_GUI_LEGEND_FILTER_LEVEL_PICKER, nullptr));
    auto* generic = KV_GENERIC_PICKER(picker);
    picker->by_marks = by_marks;
    picker->initial_level = kv_printing_gui_legend_filter_level_get_default(settings, view_page, by_marks);
    kv_generic_picker_set_option_text_callback(generic, option_text, picker);
    // Room for 3, as kv_printing_gui_legend_filter_level_get_options requires.
    int levels[3];
    int count = kv_printing_gui_legend_filter_level_get_options(view_page, by_marks, levels);
    for (int i = 0; i < count; i++)
        kv_generic_picker_add_option(generic, GINT_TO_POINTER(levels[i]));
    // For the text page by marks only 3 and 1 are offered. A stored default of 2 then selects
    // nothing, and get_current reports 2.
    kv_printing_gui_legend_filter_level_picker_set_current(picker, picker->initial_level);
    return GTK_WIDGET(picker);
}

int kv_printing_gui_legend_filter_level_picker_get_current(KvPrintingGuiLegendFilterLevelPicker* picker)
{
    auto* generic = KV_GENERIC_PICKER(picker);
    int index = kv_generic_picker_get_current_option_index(generic);
    gpointer option = kv_generic_picker_get_option_at_index(generic, index);
    // Levels are 1 to 3, so a real option is never a NULL pointer, and NULL can mean only that
    // nothing is selected.
    return option ? GPOINTER_TO_INT(option) : picker->initial_level;
}

void kv_printing_gui_legend_filter_level_picker_set_current(KvPrintingGuiLegendFilterLevelPicker* picker,
                                                            int level)
{
    kv_generic_picker_set_current_option(KV_GENERIC_PICKER(picker), GINT_TO_POINTER(level));
}

GtkWidget* kv_printing_gui_create_legend_filter_level_picker(const KvSettings* settings, int view_page,
                                                             int by_marks)
{
    GtkWidget* picker = kv_printing_gui_legend_filter_level_picker_new(settings, view_page, by_marks);
    gtk_widget_show(picker);
    return picker;
}

GtkWidget* kv_printing_gui_pack_legend_filter_level_picker(GtkWidget* box, const KvSettings* settings,
                                                           int view_page, int by_marks)
{
    GtkWidget* picker = kv_printing_gui_create_legend_filter_level_picker(settings, view_page, by_marks);
    // Packed without expanding or filling, with no padding.
    gtk_box_pack_start(GTK_BOX(box), picker, FALSE, FALSE, 0);
    return picker;
}
