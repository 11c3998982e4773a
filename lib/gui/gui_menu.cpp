/*
 * Builds popup menus whose items each carry a pointer-sized value as object data under
 * KV_GUI_MENU_ITEM_DATA_KEY, which kv_gui_menu_get_item_data reads back. Create functions tag, set
 * sensitivity on and show an item; append functions also add it to the end of the menu shell, and
 * the latin1 variants convert the label to UTF-8 first. kv_gui_menu_run_and_destroy pops a
 * finished menu up and runs a nested main loop. A MenuRun on its stack is shared with the
 * deactivate handler until the menu closes, then the handler is disconnected and the menu
 * destroyed.
 */
#include "gui/gui_menu.h"

#include "foundation/convert.h"
#include "foundation/guards.h"
#include "gui/gui.h"

namespace {

// The item is tagged, made sensitive or not, and shown, but is not in any menu yet; callers append
// it.
GtkWidget* finish_item(GtkWidget* item, gpointer value, int sensitivity)
{
    g_object_set_data(G_OBJECT(item), KV_GUI_MENU_ITEM_DATA_KEY, value);
    kv_gui_set_sensitivity(item, sensitivity);
    gtk_widget_show(item);
    return item;
}

// Returns the item so creation and appending chain in one expression.
GtkWidget* append(GtkWidget* menu, GtkWidget* item)
{
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    return item;
}

// A null handler leaves the item with no toggled handler at all, as kv_gui_menu_append_check_item
// relies on.
GtkWidget* append_check_item(GtkWidget* menu, const char* label, gpointer value, int sensitivity,
                             int is_active, GCallback handler, gpointer data)
{
    GtkWidget* item = gtk_check_menu_item_new_with_label(label);
    g_object_set_data(G_OBJECT(item), KV_GUI_MENU_ITEM_DATA_KEY, value);
    kv_gui_set_sensitivity(item, sensitivity);
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), is_active != 0);
    // Connected after the initial state, so building the menu calls nothing.
    if (handler)
        g_signal_connect(item, "toggled", handler, data);
    append(menu, item);
    gtk_widget_show(item);
    return item;
}

// Lives on the stack of kv_gui_menu_run_and_destroy; closed records that the menu has closed,
// looping that a nested loop is running for it.
struct MenuRun {
    bool closed = false;
    bool looping = false;
};

void on_menu_deactivate(GtkMenuShell*, gpointer data)
{
    auto* run = static_cast<MenuRun*>(data);
    run->closed = true;
    // Only the loop started for this menu is ended, never an outer one.
    if (run->looping)
        gtk_main_quit();
}

}  // namespace

GtkWidget* kv_gui_menu_create_item(const char* label, gpointer value, int sensitivity)
{
    return finish_item(gtk_menu_item_new_with_label(label), value, sensitivity);
}

GtkWidget* kv_gui_menu_create_item_with_activate_callback(const char* label, gpointer value, int sensitivity,
                                                          GCallback handler, gpointer data)
{
    GtkWidget* item = kv_gui_menu_create_item(label, value, sensitivity);
    // The handler receives data, not the item's value; it can read the value back from the item
    // with kv_gui_menu_get_item_data.
    g_signal_connect(item, "activate", handler, data);
    return item;
}

GtkWidget* kv_gui_menu_append_item(GtkWidget* menu, const char* label, gpointer value, int sensitivity)
{
    return append(menu, kv_gui_menu_create_item(label, value, sensitivity));
}

GtkWidget* kv_gui_menu_append_item_with_activate_callback(GtkWidget* menu, const char* label, gpointer value,
                                                          int sensitivity, GCallback handler, gpointer data)
{
    return append(menu, kv_gui_menu_create_item_with_activate_callback(label, value, sensitivity, handler, data));
}

GtkWidget* kv_gui_menu_append_latin1_item(GtkWidget* menu, const char* label, gpointer value, int sensitivity)
{
    // The converted label is a new string; the guard frees it when the function returns, after the
    // item has been built from it.
    kv::GStr utf8(kv_convert_latin1_to_utf8(label));
    return kv_gui_menu_append_item(menu, utf8.get(), value, sensitivity);
}

GtkWidget* kv_gui_menu_append_latin1_item_with_activate_callback(GtkWidget* menu, const char* label,
                                                                 gpointer value, int sensitivity,
                                                                 GCallback handler, gpointer data)
{
    kv::GStr utf8(kv_convert_latin1_to_utf8(label));
    return kv_gui_menu_append_item_with_activate_callback(menu, utf8.get(), value, sensitivity, handler, data);
}

GtkWidget* kv_gui_menu_append_check_item(GtkWidget* menu, const char* label, gpointer value, int sensitivity,
                                         int is_active)
{
    return append_check_item(menu, label, value, sensitivity, is_active, nullptr, nullptr);
}

GtkWidget* kv_gui_menu_append_check_item_with_toggled_callback(GtkWidget* menu, const char* label,
                                                               gpointer value, int sensitivity, int is_active,
                                                               GCallback handler, gpointer data)
{
    return append_check_item(menu, label, value, sensitivity, is_active, handler, data);
}

GtkWidget* kv_gui_menu_create_separator(void)
{
    GtkWidget* item = gtk_separator_menu_item_new();
    gtk_widget_show(item);
    return item;
}

GtkWidget* kv_gui_menu_append_separator(GtkWidget* menu)
{
    return append(menu, kv_gui_menu_create_separator());
}

// NULL both for an item never tagged and for one tagged with a NULL value; the two cannot be told
// apart.
gpointer kv_gui_menu_get_item_data(GtkWidget* item)
{
    return g_object_get_data(G_OBJECT(item), KV_GUI_MENU_ITEM_DATA_KEY);
}

void kv_gui_menu_run_and_destroy(GtkWidget* menu, GtkWidget* widget)
{
    MenuRun run;
    // The handler gets the address of the local run, which is why it must be disconnected before
    // this function returns.
    gulong handler = g_signal_connect(menu, "deactivate", G_CALLBACK(on_menu_deactivate), &run);
    if (widget) {
        // The menu takes the widget's allocated width; -1 leaves its height to the menu.
        gtk_widget_set_size_request(menu, gtk_widget_get_allocated_width(widget), -1);
        // The menu's north-west corner is anchored to the widget's south-west corner, so the menu
        // drops below the widget with their left edges aligned.
        gtk_menu_popup_at_widget(GTK_MENU(menu), widget, GDK_GRAVITY_SOUTH_WEST, GDK_GRAVITY_NORTH_WEST,
                                 nullptr);
    } else {
        gtk_menu_popup(GTK_MENU(menu), nullptr, nullptr, nullptr, nullptr, 0, gtk_get_current_event_time());
    }
    // A menu that could not pop up (GTK refuses it without a pointer grab)
    // stays hidden and would never send "deactivate".
    if (!run.closed && gtk_widget_get_visible(menu)) {
        // A deactivate sent during the popup call already set closed and skips the loop; one sent
        // from here on quits the loop, which then returns.
        run.looping = true;
        gtk_main();
        run.looping = false;
    }
    // Disconnected before the destroy, so no later deactivate can reach the handler once run has
    // gone out of scope.
    g_signal_handler_disconnect(menu, handler);
    gtk_widget_destroy(menu);
}
