/*
 * Exercises the menu helpers: appending and creating plain, Latin-1, check and separator items,
 * reading back the value each item stores, and running a menu with kv_gui_menu_run_and_destroy.
 * The first tests build items and check their order, labels, visibility, sensitivity, stored
 * values and which handlers fire. The running tests queue an idle action with when_menu_shown,
 * which waits until the menu is on screen and then activates or cancels it. Each menu is tracked
 * through a RunRecord whose weak pointer shows whether the run destroyed the menu. Widgets that no
 * menu owns are passed through the fixture's keep.
 */
#include "gui/gui.h"
#include "foundation/guards.h"
#include "gui/gui_menu.h"
#include "support/gtk_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

class Menus : public kvtest::GtkTest {};

// Returns the menu's children in packing order. The GList from gtk_container_get_children is
// handed to kv::GListPtr, which owns the list; the widgets in it stay owned by the menu.
std::vector<GtkWidget*> items_of(GtkWidget* menu)
{
    std::vector<GtkWidget*> items;
    kv::GListPtr children(gtk_container_get_children(GTK_CONTAINER(menu)));
    for (GList* l = children.get(); l; l = l->next)
        items.push_back(static_cast<GtkWidget*>(l->data));
    return items;
}

// gtk_menu_item_get_label can return NULL, so it is mapped to an empty string rather than building
// a std::string from a null pointer.
std::string label_of(GtkWidget* item)
{
    const char* label = gtk_menu_item_get_label(GTK_MENU_ITEM(item));
    return label ? label : "";
}

// Collects, in firing order, the stored value of each item whose handler ran.
struct Activations {
    std::vector<gpointer> values;
};

// Serves as both "activate" and "toggled" handler. It records the value read back through
// kv_gui_menu_get_item_data rather than its own data argument, so each entry checks the value the
// helper stored on the item.
void record_activation(GtkWidget* item, gpointer data)
{
    static_cast<Activations*>(data)->values.push_back(kv_gui_menu_get_item_data(item));
}

// The integer after the value is the insensitive flag (0 sensitive, 1 insensitive). Only items
// built with a callback may record anything.
TEST_F(Menus, ItemsCarryTheirValueAndSensitivity)
{
    GtkWidget* menu = keep(gtk_menu_new());
    Activations activations;
    GtkWidget* first = kv_gui_menu_append_item(menu, "First", GINT_TO_POINTER(0), 0);
    GtkWidget* second = kv_gui_menu_append_item_with_activate_callback(
        menu, "Second", GINT_TO_POINTER(7), 1, G_CALLBACK(record_activation), &activations);
    GtkWidget* separator = kv_gui_menu_append_separator(menu);
    // The value here is a real pointer, &activations, not a GINT_TO_POINTER integer, to show that
    // any pointer is stored. The label bytes are Latin-1 and are expected back as UTF-8.
    GtkWidget* latin1 = kv_gui_menu_append_latin1_item(menu, "Caf\xe9", &activations, 0);
    GtkWidget* latin1_cb = kv_gui_menu_append_latin1_item_with_activate_callback(
        menu, "\xc5sa", GINT_TO_POINTER(-3), 0, G_CALLBACK(record_activation), &activations);

    EXPECT_EQ(items_of(menu), (std::vector<GtkWidget*>{first, second, separator, latin1, latin1_cb}));
    EXPECT_EQ(label_of(first), "First");
    EXPECT_EQ(label_of(latin1), "Caf\xc3\xa9");
    EXPECT_EQ(label_of(latin1_cb), "\xc3\x85sa");
    EXPECT_TRUE(GTK_IS_SEPARATOR_MENU_ITEM(separator));
    for (GtkWidget* item : items_of(menu))
        EXPECT_TRUE(gtk_widget_get_visible(item));

    EXPECT_EQ(kv_gui_menu_get_item_data(first), GINT_TO_POINTER(0));
    EXPECT_EQ(kv_gui_menu_get_item_data(second), GINT_TO_POINTER(7));
    EXPECT_EQ(kv_gui_menu_get_item_data(latin1), &activations);
    // Reads the object data key directly, which pins the name under which the value is stored.
    // Renaming that key makes this line fail.
    EXPECT_EQ(g_object_get_data(G_OBJECT(latin1_cb), "kavelstrom_menu_item_data"), GINT_TO_POINTER(-3));

    EXPECT_TRUE(gtk_widget_get_sensitive(first));
    EXPECT_FALSE(gtk_widget_get_sensitive(second));

    // Only latin1_cb has a handler among the two items activated, so the list holds just -3. The
    // second item, which has a handler, is never activated here.
    gtk_menu_item_activate(GTK_MENU_ITEM(latin1_cb));
    gtk_menu_item_activate(GTK_MENU_ITEM(first));  // no handler
    EXPECT_EQ(activations.values, (std::vector<gpointer>{GINT_TO_POINTER(-3)}));
}

// Created items have no parent yet are already shown. keep holds them because no menu owns them.
TEST_F(Menus, CreatedItemsAreNotAppended)
{
    Activations activations;
    GtkWidget* item = keep(kv_gui_menu_create_item_with_activate_callback(
        "Alone", GINT_TO_POINTER(4), 0, G_CALLBACK(record_activation), &activations));
    EXPECT_EQ(gtk_widget_get_parent(item), nullptr);
    EXPECT_TRUE(gtk_widget_get_visible(item));
    gtk_menu_item_activate(GTK_MENU_ITEM(item));
    EXPECT_EQ(activations.values, (std::vector<gpointer>{GINT_TO_POINTER(4)}));

    GtkWidget* plain = keep(kv_gui_menu_create_item("Plain", GINT_TO_POINTER(9), 1));
    EXPECT_EQ(kv_gui_menu_get_item_data(plain), GINT_TO_POINTER(9));
    EXPECT_FALSE(gtk_widget_get_sensitive(plain));
    GtkWidget* separator = keep(kv_gui_menu_create_separator());
    EXPECT_TRUE(GTK_IS_SEPARATOR_MENU_ITEM(separator));
    EXPECT_TRUE(gtk_widget_get_visible(separator));
}

// The check-item arguments after the value are the insensitive flag and then the initial active
// state. "On" is sensitive and active; "Off" is insensitive and inactive.
TEST_F(Menus, CheckItemsStartInTheirStateWithoutCallingTheHandler)
{
    GtkWidget* menu = keep(gtk_menu_new());
    Activations toggles;
    GtkWidget* on = kv_gui_menu_append_check_item_with_toggled_callback(
        menu, "On", GINT_TO_POINTER(1), 0, 1, G_CALLBACK(record_activation), &toggles);
    GtkWidget* off = kv_gui_menu_append_check_item(menu, "Off", GINT_TO_POINTER(2), 1, 0);
    // Setting the initial state must not reach the handler, so nothing is recorded at creation.
    EXPECT_TRUE(toggles.values.empty());
    EXPECT_TRUE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(on)));
    EXPECT_FALSE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(off)));
    EXPECT_TRUE(gtk_widget_get_sensitive(on));
    EXPECT_FALSE(gtk_widget_get_sensitive(off));
    EXPECT_TRUE(gtk_widget_get_visible(off));
    EXPECT_EQ(kv_gui_menu_get_item_data(off), GINT_TO_POINTER(2));
    EXPECT_EQ(items_of(menu), (std::vector<GtkWidget*>{on, off}));

    // Turning the item off emits "toggled" once, which records its value 1.
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(on), FALSE);
    EXPECT_EQ(toggles.values, (std::vector<gpointer>{GINT_TO_POINTER(1)}));
}

// Waits inside the menu's own loop until the menu is on screen, then acts.
void when_menu_shown(GtkWidget* menu, std::function<void()> action)
{
    // Re-queues itself on every idle pass until the menu is mapped and has an allocated width
    // above 1; a width of 1 or less is treated as not yet laid out. Because the wait happens
    // inside the run's loop, the caller's locals captured by reference stay alive.
    kvtest::call_when_idle([menu, action] {
        if (!gtk_widget_get_mapped(menu) || gtk_widget_get_allocated_width(menu) <= 1) {
            when_menu_shown(menu, action);
            return;
        }
        action();
    });
}

// Filled by on_run_item_activate while the menu runs. The menu field is written by GObject's weak
// pointer, so the record must outlive the menu.
struct RunRecord {
    GtkWidget* menu = nullptr;  // weak
    bool menu_alive_in_handler = false;
    guint level_in_handler = 0;
    std::vector<gpointer> values;
};

// A new menu; `record.menu` is cleared when it is destroyed.
GtkWidget* new_tracked_menu(RunRecord& record)
{
    GtkWidget* menu = gtk_menu_new();
    record.menu = menu;
    // The weak pointer sets record.menu to null when the menu is finalized, which is how the tests
    // see that the run destroyed it.
    g_object_add_weak_pointer(G_OBJECT(menu), reinterpret_cast<gpointer*>(&record.menu));
    return menu;
}

// Records the item's value, whether the menu still existed when the handler ran, and the
// gtk_main_level at that moment.
void on_run_item_activate(GtkWidget* item, gpointer data)
{
    auto* record = static_cast<RunRecord*>(data);
    record->values.push_back(kv_gui_menu_get_item_data(item));
    record->menu_alive_in_handler = record->menu != nullptr;
    record->level_in_handler = gtk_main_level();
}

// A 230-pixel-wide button is placed in a window at 100,100. The menu run under it must be exactly
// as wide and must open at the button's lower-left corner. Its handler runs with the menu still
// alive at loop level 1. Once the run ends, the menu is destroyed and the level is back to 0.
TEST_F(Menus, RunUnderAWidgetDropsDownAsWideAsIt)
{
    GtkWidget* window = new_window();
    gtk_window_move(GTK_WINDOW(window), 100, 100);
    GtkWidget* box = kv_gui_add_vbox(window, 0);
    GtkWidget* button = kv_gui_pack_button(box, "Pick", 0);
    gtk_widget_set_size_request(button, 230, -1);
    gtk_widget_show(window);
    ASSERT_TRUE(kvtest::wait_until(
        [&] { return gtk_widget_get_mapped(button) && gtk_widget_get_allocated_width(button) == 230; }));

    RunRecord record;
    GtkWidget* menu = new_tracked_menu(record);
    kv_gui_menu_append_item(menu, "A", GINT_TO_POINTER(0), 0);
    GtkWidget* b = kv_gui_menu_append_item_with_activate_callback(menu, "B", GINT_TO_POINTER(1), 0,
                                                                  G_CALLBACK(on_run_item_activate), &record);

    int menu_width = 0;
    int menu_x = 0, menu_y = 0, button_x = 0, button_y = 0;
    when_menu_shown(menu, [&] {
        menu_width = gtk_widget_get_allocated_width(menu);
        // The menu's screen position is the origin of its toplevel, the popup window that holds
        // it.
        gdk_window_get_origin(gtk_widget_get_window(gtk_widget_get_toplevel(menu)), &menu_x, &menu_y);
        GtkAllocation allocation;
        gtk_widget_get_allocation(button, &allocation);
        gdk_window_get_origin(gtk_widget_get_window(button), &button_x, &button_y);
        // A button allocation is relative to its GdkWindow, so it is added to that window's
        // origin. Adding the height gives the bottom edge, where the menu's top is expected.
        button_x += allocation.x;
        button_y += allocation.y + allocation.height;
        // force_deactivate TRUE also closes the menu, which ends the run.
        gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu), b, TRUE);
    });
    // The menu is run from within a click on the button, with the button as the widget it drops
    // down under.
    kvtest::call_in_click(button, [&] { kv_gui_menu_run_and_destroy(menu, button); });

    EXPECT_EQ(record.menu, nullptr) << "the menu was not destroyed";
    EXPECT_EQ(record.values, (std::vector<gpointer>{GINT_TO_POINTER(1)}));
    EXPECT_TRUE(record.menu_alive_in_handler);
    EXPECT_EQ(record.level_in_handler, 1u);
    EXPECT_EQ(gtk_main_level(), 0u);
    EXPECT_EQ(menu_width, 230);
    EXPECT_EQ(menu_x, button_x);
    EXPECT_EQ(menu_y, button_y);
}

// With a null widget the menu opens at the pointer. Cancelling it activates nothing, yet the run
// must still return and destroy the menu.
TEST_F(Menus, RunAtThePointerEndsWhenTheMenuIsDismissed)
{
    GtkWidget* window = new_window();
    gtk_widget_show(window);
    kvtest::flush_events();

    RunRecord record;
    GtkWidget* menu = new_tracked_menu(record);
    kv_gui_menu_append_item_with_activate_callback(menu, "Never", GINT_TO_POINTER(5), 0,
                                                   G_CALLBACK(on_run_item_activate), &record);
    bool shown = false;
    when_menu_shown(menu, [&] {
        shown = true;
        gtk_menu_shell_cancel(GTK_MENU_SHELL(menu));
    });
    kv_gui_menu_run_and_destroy(menu, nullptr);

    EXPECT_TRUE(shown);
    EXPECT_TRUE(record.values.empty());
    EXPECT_EQ(record.menu, nullptr);
    EXPECT_EQ(gtk_main_level(), 0u);
}

// When another program holds the pointer, GTK cannot grab it and leaves the
// menu down; running it must not wait for a close that never comes.
TEST_F(Menus, RunReturnsWhenTheMenuCannotPopUp)
{
    // The test is meaningless unless another client really holds the pointer, hence the assertion.
    kvtest::ForeignPointerGrab grab;
    ASSERT_TRUE(grab.held());

    RunRecord record;
    GtkWidget* menu = new_tracked_menu(record);
    kv_gui_menu_append_item_with_activate_callback(menu, "Never", GINT_TO_POINTER(5), 0,
                                                   G_CALLBACK(on_run_item_activate), &record);
    // No idle action is queued, so if the run waited for the menu to close it would never return.
    kv_gui_menu_run_and_destroy(menu, nullptr);
    EXPECT_EQ(record.menu, nullptr);
    EXPECT_TRUE(record.values.empty());
}

}  // namespace
