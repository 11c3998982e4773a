/*
 * Tests the display options menu: its fourteen numbered items in menu order, which items a
 * DisplayOptions value checks and which it makes insensitive, and a run of the menu that returns
 * the number of the chosen item or 0 when dismissed. The run fixture shows a window, queues the
 * action for when the menu appears, then calls run_display_options_menu inside a synthetic click.
 * The action therefore works on the shown menu while the run is still in progress.
 */
#include "editor/display_options_menu.h"

#include "support/gtk_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(DisplayOptionsMenu, ItemsAreNumberedInMenuOrder)
{
    std::vector<int> numbers;
    std::vector<std::string> labels;
    for (const DisplayOptionsItem& item : display_options_menu_items()) {
        numbers.push_back(item.number);
        labels.push_back(item.label);
    }
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
    EXPECT_EQ(labels, (std::vector<std::string>{"Zoom in", "Zoom out", "Zoom to fit window",
                                                "Zoom to image resolution", "Teleport", "Show view summary",
                                                "Show erased marks", "Hide unchanged marks", "Hide all marks",
                                                "Hide close-ups", "Normal", "Milky", "White",
                                                "Reset to default display settings"}));
}

TEST(DisplayOptionsMenu, ChecksAndSensitivitiesComeFromTheOptions)
{
    DisplayOptions options{};
    options.show_erased_marks = 1;
    options.hide_closeups = 1;
    options.background_style = 2;
    // The sensitivity array is indexed by item number minus one, so index 0 is item 1 and index 9
    // is item 10.
    options.sensitivity[0] = 1;  // zoom in
    options.sensitivity[9] = 1;  // hide close-ups
    std::vector<int> checked;
    std::vector<int> insensitive;
    for (int number = 1; number <= 14; ++number) {
        if (display_options_item_is_checked(&options, number))
            checked.push_back(number);
        // A nonzero result marks the item as insensitive; the two set flags give items 1 and 10.
        if (display_options_item_sensitivity(&options, number))
            insensitive.push_back(number);
    }
    // show_erased_marks checks item 7 and hide_closeups item 10; the background items begin at 11
    // for style 0, so style 2 checks item 13, White.
    EXPECT_EQ(checked, (std::vector<int>{7, 10, 13}));
    EXPECT_EQ(insensitive, (std::vector<int>{1, 10}));
}

class DisplayOptionsMenuRun : public kvtest::GtkTest {
protected:
    // Runs the menu from a click, letting `choose` act on it once shown.
    int run(const DisplayOptions& options, std::function<void(GtkWidget*)> choose)
    {
        GtkWidget* window = new_window();
        gtk_widget_show(window);
        kvtest::flush_events();
        int result = -1;
        // The action is queued first, because the menu is shown and acted on while
        // run_display_options_menu is still running inside the click.
        kvtest::call_when_menu_shown(std::move(choose));
        kvtest::call_in_click(window, [&] { result = run_display_options_menu(nullptr, &options); });
        return result;
    }

    // Returns the last child whose menu item label equals `label`, or null; children with no label
    // are skipped.
    static GtkWidget* item_labelled(GtkWidget* menu, const char* label)
    {
        GtkWidget* found = nullptr;
        GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
        for (GList* l = children; l; l = l->next) {
            const char* text = gtk_menu_item_get_label(GTK_MENU_ITEM(l->data));
            if (text && std::string(text) == label)
                found = GTK_WIDGET(l->data);
        }
        g_list_free(children);
        return found;
    }
};

TEST_F(DisplayOptionsMenuRun, ReturnsTheNumberOfTheChosenItem)
{
    DisplayOptions options{};
    options.hide_all_marks = 1;
    bool was_checked = false;
    // The item is activated through the menu shell, as a click would be, and the run returns its
    // number, 9.
    int result = run(options, [&](GtkWidget* menu) {
        GtkWidget* item = item_labelled(menu, "Hide all marks");
        ASSERT_TRUE(item);
        was_checked = gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item));
        gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu), item, TRUE);
    });
    EXPECT_TRUE(was_checked);
    EXPECT_EQ(result, 9);

    result = run(options, [&](GtkWidget* menu) {
        gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu), item_labelled(menu, "Zoom out"), TRUE);
    });
    EXPECT_EQ(result, 2);
}

TEST_F(DisplayOptionsMenuRun, BackgroundStylesAreInASubmenu)
{
    DisplayOptions options{};
    options.background_style = 1;
    bool milky_checked = false;
    int result = run(options, [&](GtkWidget* menu) {
        GtkWidget* background = item_labelled(menu, "Background");
        ASSERT_TRUE(background);
        GtkWidget* submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(background));
        milky_checked = gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item_labelled(submenu, "Milky")));
        gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item_labelled(submenu, "White")), TRUE);
        // Only White's check is set and the menu is then closed without activating any item, yet
        // the run returns 13, White's number.
        gtk_menu_shell_deactivate(GTK_MENU_SHELL(menu));
    });
    EXPECT_TRUE(milky_checked);
    EXPECT_EQ(result, 13);
}

TEST_F(DisplayOptionsMenuRun, DismissedGivesZero)
{
    DisplayOptions options{};
    // Escape closes the menu with no choice.
    int result = run(options, [](GtkWidget* menu) { kvtest::press_key(menu, GDK_KEY_Escape); });
    EXPECT_EQ(result, 0);
}

}  // namespace
