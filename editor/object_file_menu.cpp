/*
 * Builds the object-file popup menu from a fixed table and reports which entry was activated. Each
 * item carries its entry number as item data. The activate callback writes that number into a
 * local int of run_object_file_menu, which stays OBJECT_FILE_MENU_NONE when the menu closes
 * without a choice.
 */
#include "editor/object_file_menu.h"

#include "gui/gui_menu.h"

#include <gtk/gtk.h>

namespace {

// Only Save is followed by a separator.
constexpr ObjectFileMenuItem items[] = {
    {OBJECT_FILE_MENU_CLOSE, "Close", false},
    {OBJECT_FILE_MENU_SAVE, "Save", true},
    {OBJECT_FILE_MENU_MANAGE_IMAGES, "Manage images", false},
    {OBJECT_FILE_MENU_CONFIGURE, "Configure object file", false},
};

void on_chosen(GtkWidget* item, gpointer data)
{
    *static_cast<int*>(data) = GPOINTER_TO_INT(kv_gui_menu_get_item_data(item));
}

}  // namespace

std::span<const ObjectFileMenuItem> object_file_menu_items(void)
{
    return items;
}

int run_object_file_menu(EditorSession*)
{
    int chosen = OBJECT_FILE_MENU_NONE;
    GtkWidget* menu = gtk_menu_new();
    for (const ObjectFileMenuItem& item : items) {
        kv_gui_menu_append_item_with_activate_callback(menu, item.label, GINT_TO_POINTER(item.number), 0,
                                                       G_CALLBACK(on_chosen), &chosen);
        if (item.separator_after)
            kv_gui_menu_append_separator(menu);
    }
    // Returns only once the menu is finished and destroyed, so every callback's pointer to chosen
    // stays valid while it can fire.
    kv_gui_menu_run_and_destroy(menu, nullptr);
    return chosen;
}
