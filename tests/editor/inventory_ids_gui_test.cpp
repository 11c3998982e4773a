/*
 * Drives the inventory ID dialog through its buttons with scripted windows and checks the object
 * file afterwards. The fixture puts two IDs in the file out of order. edit_and_press then runs one
 * fixed sequence of adds, edits and an erase, whose duplicate errors the message seam records, and
 * finally presses OK or Cancel. Each test compares the stored IDs, the modified flag and which
 * parts of the object file changed.
 */
#include "editor/inventory_ids_gui.h"

#include "config_window_test_helpers.h"
#include "gui/spacifying_entry.h"
#include "support/dialog_seams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kvtest::act_on_window;
using kvtest::click;
using Texts = std::vector<std::string>;

constexpr char duplicate[] = "The entered inventory ID already exists for this object.";

class InventoryIdsTest : public kvtest::ConfigWindowTest {
protected:
    // INV-B goes in before INV-A so that the dialog's sorted list and the untouched file order can
    // be told apart.
    void SetUpGtk() override
    {
        ConfigWindowTest::SetUpGtk();
        for (const char* id : {"INV-B", "INV-A"})
            kv_object_file_add_inventory_id(object_file(), id);
    }

    // Presses `button` in the main window and answers the ID window that it
    // opens with `id` (UTF-8).
    void press_and_enter(GtkWidget* window, const char* button, const char* id)
    {
        // The handler is queued before the click because the click is what opens the ID window.
        act_on_window(stack, [this, id](GtkWidget* id_window) {
            EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(id_window)), "Enter inventory ID");
            auto entries = kvtest::find_all(id_window, [](GtkWidget* w) { return KV_IS_SPACIFYING_ENTRY(w); });
            ASSERT_EQ(entries.size(), 1u);
            gtk_entry_set_text(GTK_ENTRY(entries[0]), id);
            click(id_window, "OK");
        });
        click(window, button);
    }

    Texts inventory_ids()
    {
        Texts ids;
        for (guint i = 0; i < object_file()->inventory_ids->len; ++i)
            ids.emplace_back(static_cast<const char*>(g_ptr_array_index(object_file()->inventory_ids, i)));
        return ids;
    }

    // Edits the list and presses `button`.
    void edit_and_press(const char* button)
    {
        act_on_window(stack, [&, button](GtkWidget* window) {
            EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window)), "Edit inventory IDs");
            GtkTreeView* list = kvtest::tree_view_in(window);
            EXPECT_EQ(kvtest::row_texts(list), (Texts{"INV-A", "INV-B"}));
            gtk_tree_selection_unselect_all(gtk_tree_view_get_selection(list));
            EXPECT_FALSE(gtk_widget_get_sensitive(kvtest::button_labelled(window, "Edit")));
            EXPECT_FALSE(gtk_widget_get_sensitive(kvtest::button_labelled(window, "Erase")));

            // INV-B already exists, so this add records the first error and leaves the list as it
            // was.
            press_and_enter(window, "Add", "INV-B");
            EXPECT_EQ(messages_.messages.size(), 1u);
            // The UTF-8 ID sorts after the ASCII ones and its new row becomes the selected one.
            press_and_enter(window, "Add", "INV-\xc3\x84");
            EXPECT_EQ(kvtest::row_texts(list), (Texts{"INV-A", "INV-B", "INV-\xc3\x84"}));
            EXPECT_EQ(kvtest::selected_row(list), 2);
            EXPECT_TRUE(gtk_widget_get_sensitive(kvtest::button_labelled(window, "Edit")));

            // Row 0 is INV-A. Renaming it to INV-B records the second error, and keeping its own
            // name records none. INV-C then replaces it, and the list is sorted again.
            kvtest::select_row(list, 0);
            press_and_enter(window, "Edit", "INV-B");
            EXPECT_EQ(messages_.messages.size(), 2u);
            press_and_enter(window, "Edit", "INV-A");  // unchanged: no error
            press_and_enter(window, "Edit", "INV-C");
            EXPECT_EQ(kvtest::row_texts(list), (Texts{"INV-B", "INV-C", "INV-\xc3\x84"}));

            kvtest::select_row(list, 0);
            click(window, "Erase");
            EXPECT_EQ(kvtest::row_texts(list), (Texts{"INV-C", "INV-\xc3\x84"}));
            click(window, button);
        });
        // Opens the dialog, which runs the queued script; depth 0 means no window is left open
        // when it returns.
        object_file_gui_edit_inventory_ids(session());
        EXPECT_EQ(depth(), 0);
        ASSERT_EQ(messages_.messages.size(), 2u);
        for (const kvtest::RecordedMessage& message : messages_.messages) {
            EXPECT_EQ(message.kind, KV_MESSAGE_KIND_ERROR);
            EXPECT_EQ(message.text, duplicate);
        }
    }

    kvtest::MessageSeam messages_;
};

TEST_F(InventoryIdsTest, OkStoresTheSortedListAndChangesNothingElse)
{
    auto before = kvtest::object_file_parts(object_file());
    edit_and_press("OK");
    // The stored list is sorted, and the non-ASCII ID is kept as the single byte \xc4 rather than
    // the two UTF-8 bytes typed into the dialog.
    EXPECT_EQ(inventory_ids(), (Texts{"INV-C", "INV-\xc4"}));
    EXPECT_EQ(session()->is_modified, 1);
    EXPECT_EQ(kvtest::changed_parts(before, kvtest::object_file_parts(object_file())), Texts{"inventory"});
}

TEST_F(InventoryIdsTest, CancelKeepsTheInventoryIds)
{
    auto before = kvtest::object_file_parts(object_file());
    edit_and_press("Cancel");
    // Cancel leaves the file's own order, INV-B before INV-A, and no part of the object file
    // changes.
    EXPECT_EQ(inventory_ids(), (Texts{"INV-B", "INV-A"}));
    EXPECT_EQ(session()->is_modified, 0);
    EXPECT_EQ(kvtest::object_file_parts(object_file()), before);
}

}  // namespace
