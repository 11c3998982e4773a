/*
 * Checks the object file menu's fixed entry table and the popup built from it.
 * object_file_menu_items gives numbered entries, each with a separator flag. run_object_file_menu
 * shows them as a popup during a click and returns the chosen entry's number, or zero when the
 * menu is dismissed.
 */
#include "editor/object_file_menu.h"

#include "support/gtk_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

TEST(ObjectFileMenu, EntriesAreNumberedInMenuOrderWithASeparatorAfterSave)
{
    std::vector<std::string> shown;
    for (const ObjectFileMenuItem& item : object_file_menu_items()) {
        shown.push_back(std::to_string(item.number) + " " + item.label);
        // A separator is not an entry and takes no number.
        if (item.separator_after)
            shown.emplace_back("-");
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"1 Close", "2 Save", "-", "3 Manage images",
                                               "4 Configure object file"}));
}

class ObjectFileMenuRun : public kvtest::GtkTest {
protected:
    // Runs the menu from a click, letting `choose` act on it once shown.
    int run(std::function<void(GtkWidget*)> choose)
    {
        GtkWidget* window = new_window();
        gtk_widget_show(window);
        // Pending events are processed so the window is on screen before the click that pops up
        // the menu.
        kvtest::flush_events();
        int result = -1;
        // The hook must be in place before the click, because the menu is shown and an item chosen
        // while run_object_file_menu is still running.
        kvtest::call_when_menu_shown(std::move(choose));
        kvtest::call_in_click(window, [&] { result = run_object_file_menu(nullptr); });
        return result;
    }

    // The menu's children as their labels, "-" for a separator.
    static std::vector<std::string> entries(GtkWidget* menu)
    {
        std::vector<std::string> labels;
        GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
        for (GList* l = children; l; l = l->next) {
            const char* label = gtk_menu_item_get_label(GTK_MENU_ITEM(l->data));
            // A separator, or an item without a label, is recorded as "-".
            labels.emplace_back(GTK_IS_SEPARATOR_MENU_ITEM(l->data) || !label ? "-" : label);
        }
        g_list_free(children);
        return labels;
    }

    static GtkWidget* entry(GtkWidget* menu, int index)
    {
        GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
        auto* item = static_cast<GtkWidget*>(g_list_nth_data(children, index));
        g_list_free(children);
        return item;
    }
};

TEST_F(ObjectFileMenuRun, ReturnsTheNumberOfTheChosenEntry)
{
    struct Case {
        int index;  // among the menu's children, the separator included
        int number;
    };
    // Index 2 is the separator, so index 3 is "Manage images" with number 3 and index 4 has number
    // 4.
    for (const Case& c : {Case{0, 1}, Case{1, 2}, Case{3, 3}, Case{4, 4}}) {
        std::vector<std::string> shown;
        int result = run([&](GtkWidget* menu) {
            shown = entries(menu);
            gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu), entry(menu, c.index), TRUE);
        });
        EXPECT_EQ(shown, (std::vector<std::string>{"Close", "Save", "-", "Manage images", "Configure object file"}));
        EXPECT_EQ(result, c.number);
    }
}

TEST_F(ObjectFileMenuRun, DismissedGivesZero)
{
    // Escape closes the menu without a choice.
    EXPECT_EQ(run([](GtkWidget* menu) { kvtest::press_key(menu, GDK_KEY_Escape); }), 0);
}

}  // namespace
