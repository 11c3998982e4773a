/*
 * Builds and runs the display options popup from a fixed table of items numbered 1 to 14, and
 * returns the chosen number or 0. Items 1 to 10 take their sensitivity from options. Check items 6
 * to 10 and the three background items show the state in options. The background items go into a
 * submenu created at the first of them, and a separator follows it in the main menu.
 */
#include "editor/display_options_menu.h"

#include "gui/gui_menu.h"

#include <gtk/gtk.h>

namespace {

using Kind = DisplayOptionsItemKind;

// The numbers are the values returned. Items 11 to 13 must stay consecutive from
// first_background_item, because background_style is compared with their offset from it.
constexpr DisplayOptionsItem items[] = {
    {1, "Zoom in", Kind::item, false},
    {2, "Zoom out", Kind::item, false},
    {3, "Zoom to fit window", Kind::item, false},
    {4, "Zoom to image resolution", Kind::item, false},
    {5, "Teleport", Kind::item, true},
    {6, "Show view summary", Kind::check, true},
    {7, "Show erased marks", Kind::check, false},
    {8, "Hide unchanged marks", Kind::check, false},
    {9, "Hide all marks", Kind::check, false},
    {10, "Hide close-ups", Kind::check, true},
    {11, "Normal", Kind::background, false},
    {12, "Milky", Kind::background, false},
    {13, "White", Kind::background, false},
    {14, "Reset to default display settings", Kind::item, false},
};

constexpr int first_background_item = 11;

// Writes the activated or toggled item's number into the caller's chosen.
void on_chosen(GtkWidget* item, gpointer data)
{
    *static_cast<int*>(data) = GPOINTER_TO_INT(kv_gui_menu_get_item_data(item));
}

GtkWidget* append_item(GtkWidget* menu, const DisplayOptionsItem& item, const DisplayOptions* options,
                       int* chosen)
{
    gpointer number = GINT_TO_POINTER(item.number);
    // Numbers outside 1 to 10 get a sensitivity of 0.
    int sensitivity = display_options_item_sensitivity(options, item.number);
    if (item.kind == Kind::item)
        return kv_gui_menu_append_item_with_activate_callback(menu, item.label, number, sensitivity,
                                                              G_CALLBACK(on_chosen), chosen);
    // Check items and background items are both built as check items; a background item shows
    // checked when it matches background_style.
    return kv_gui_menu_append_check_item_with_toggled_callback(
        menu, item.label, number, sensitivity, display_options_item_is_checked(options, item.number),
        G_CALLBACK(on_chosen), chosen);
}

}  // namespace

std::span<const DisplayOptionsItem> display_options_menu_items(void)
{
    return items;
}

int display_options_item_sensitivity(const DisplayOptions* options, int number)
{
    // sensitivity is indexed from item 1, so item 10 reads sensitivity[9].
    return number >= 1 && number <= 10 ? options->sensitivity[number - 1] : 0;
}

bool display_options_item_is_checked(const DisplayOptions* options, int number)
{
    // The order follows items 6 to 10: item 8, for example, reads checks[2], which is
    // hide_unchanged_marks.
    const int checks[] = {options->view_summary, options->show_erased_marks, options->hide_unchanged_marks,
                          options->hide_all_marks, options->hide_closeups};
    if (number >= 6 && number <= 10)
        return checks[number - 6] != 0;
    // Item 11 stands for style 0, item 12 for style 1 and item 13 for style 2.
    if (number >= first_background_item && number <= first_background_item + 2)
        return options->background_style == number - first_background_item;
    return false;
}

int run_display_options_menu(EditorSession*, const DisplayOptions* options)
{
    // Stays 0 if the menu closes with no choice.
    int chosen = 0;
    GtkWidget* menu = gtk_menu_new();
    GtkWidget* background_menu = nullptr;
    for (const DisplayOptionsItem& item : items) {
        GtkWidget* target = menu;
        if (item.kind == Kind::background) {
            // The submenu is created at the first background item, so "Background" comes after
            // item 10 and its separator.
            if (!background_menu) {
                background_menu = gtk_menu_new();
                GtkWidget* submenu_item = kv_gui_menu_append_item(menu, "Background", nullptr, 0);
                gtk_menu_item_set_submenu(GTK_MENU_ITEM(submenu_item), background_menu);
            }
            target = background_menu;
        }
        append_item(target, item, options, &chosen);
        if (item.separator_after)
            kv_gui_menu_append_separator(target);
        // After item 13 a separator goes into the main menu, before the reset item.
        if (item.kind == Kind::background && item.number == first_background_item + 2)
            kv_gui_menu_append_separator(menu);
    }
    kv_gui_menu_run_and_destroy(menu, nullptr);
    return chosen;
}
