/*
 * Implements the LengthEntry box: a number entry packed first and a string picker filled from
 * length_value_units after it. The picker's option indexes are the indexes of that table, so a
 * unit index from length_value can be set on the picker directly. set_value splits a stored length
 * and shows its parts. get_value composes the typed text and the picker's index back into stored
 * form.
 */
#include "layouts_manager/length_entry.h"

#include "foundation/guards.h"
#include "foundation/util.h"
#include "gui/gui.h"
#include "gui/string_picker.h"
#include "layouts_manager/length_value.h"

struct _LengthEntry {
    GtkBox parent_instance;
    GtkWidget* number;
    GtkWidget* unit;  // KvStringPicker
};

G_DEFINE_TYPE(LengthEntry, length_entry, GTK_TYPE_BOX)

namespace {

// Index of "pt" in length_value_units, selected when the entry is created; it has to follow that
// table's order.
constexpr int unit_pt = 3;

}  // namespace

static void length_entry_class_init(LengthEntryClass*) {}

static void length_entry_init(LengthEntry*) {}

GtkWidget* length_entry_new(int activates_default)
{
    auto* entry = LAYOUTS_LENGTH_ENTRY(
        g_object_new(LAYOUTS_TYPE_LENGTH_ENTRY, "orientation", GTK_ORIENTATION_HORIZONTAL, "spacing",
                     kv_gui_get_default_margin(), nullptr));
    // The number entry is packed to expand, while the picker is packed without expanding, so extra
    // width goes to the number.
    entry->number = kv_gui_pack_entry(GTK_WIDGET(entry), 1, "", activates_default);
    entry->unit = kv_string_picker_new();
    for (const char* unit : length_value_units)
        kv_string_picker_add_option(KV_STRING_PICKER(entry->unit), unit);
    kv_string_picker_set_current_option_index(KV_STRING_PICKER(entry->unit), unit_pt);
    gtk_widget_show(entry->unit);
    gtk_box_pack_start(GTK_BOX(entry), entry->unit, FALSE, FALSE, 0);
    return GTK_WIDGET(entry);
}

void length_entry_clear_number(LengthEntry* entry)
{
    kv_gui_set_entry_text(entry->number, "");
}

void length_entry_set_number(LengthEntry* entry, double number)
{
    // Formatted with the locale's decimal character, so 2.5 appears as "2,5" under a locale that
    // uses a comma.
    kv::GStr text(kv_util_format_double_for_locale(number));
    kv_gui_set_entry_text(entry->number, text.get());
}

int length_entry_set_unit(LengthEntry* entry, const char* unit)
{
    const int index = length_value_find_unit(unit);
    // An unknown unit returns before the picker is touched, so the current selection stays.
    if (index < 0)
        return 0;
    kv_string_picker_set_current_option_index(KV_STRING_PICKER(entry->unit), index);
    return 1;
}

int length_entry_set_value(LengthEntry* entry, const char* value)
{
    double number = 0;
    int unit = 0;
    // Both the picker and the number are set only after a successful split, so a bad stored text
    // leaves the entry as it was.
    if (!length_value_split(value, &number, &unit))
        return 0;
    kv_string_picker_set_current_option_index(KV_STRING_PICKER(entry->unit), unit);
    length_entry_set_number(entry, number);
    return 1;
}

int length_entry_get_value(LengthEntry* entry, char** value)
{
    // The picker's index comes from options added from the table, and compose still rejects any
    // index outside it.
    return length_value_compose(kv_gui_get_entry_text(entry->number),
                                kv_string_picker_get_current_option_index(KV_STRING_PICKER(entry->unit)), value);
}

GtkWidget* length_entry_get_number_entry(LengthEntry* entry)
{
    return entry->number;
}

GtkWidget* length_entry_get_unit_picker(LengthEntry* entry)
{
    return entry->unit;
}
