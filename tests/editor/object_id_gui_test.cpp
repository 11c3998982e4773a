/*
 * Tests the object ID window in its two modes. When editing the object ID, an empty entry is
 * refused with an error message and the window stays open. An accepted new ID replaces the object
 * file's id, clears the session's file path, marks the file modified and retitles the main window.
 * The inventory ID mode changes nothing itself and returns the entered text, or null on Cancel.
 */
#include "editor/object_id_gui.h"

#include "config_window_test_helpers.h"
#include "gui/gui_util.h"
#include "gui/spacifying_entry.h"
#include "support/dialog_seams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kvtest::act_on_window;
using kvtest::click;

KvSpacifyingEntry* entry_in(GtkWidget* window)
{
    auto entries = kvtest::find_all(window, [](GtkWidget* w) { return KV_IS_SPACIFYING_ENTRY(w); });
    EXPECT_EQ(entries.size(), 1u);
    // Returns null instead of indexing an empty result.
    return entries.empty() ? nullptr : KV_SPACIFYING_ENTRY(entries[0]);
}

class IdWindowTest : public kvtest::ConfigWindowTest {
protected:
    void SetUpGtk() override
    {
        ConfigWindowTest::SetUpGtk();
        // A saved path lets the tests see whether a changed ID drops it.
        record_.set_path("/somewhere/OBJ-1.kavelstrom");
    }

    kvtest::MessageSeam messages_;
};

TEST_F(IdWindowTest, AnEmptyObjectIdIsRefusedAndANewOneReplacesTheIdAndForgetsThePath)
{
    auto before = kvtest::object_file_parts(object_file());
    act_on_window(stack, [&](GtkWidget* window) {
        EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window)), "Enter object ID");
        KvSpacifyingEntry* entry = entry_in(window);
        // The entry has focus and starts with the current object ID.
        EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(window)), GTK_WIDGET(entry));
        EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), "OBJ-1");
        kv_spacifying_entry_set_text(entry, "");
        click(window, "OK");
        EXPECT_EQ(kvtest::top_window(stack), window);  // still open
        // The stored id keeps this byte as given, while the window title below carries it as a
        // two-byte sequence.
        kv_spacifying_entry_set_text(entry, "OBJ-\xe9");
        click(window, "OK");
    });
    object_file_gui_edit_object_id(session());
    EXPECT_EQ(depth(), 0);
    ASSERT_EQ(messages_.messages.size(), 1u);
    EXPECT_EQ(messages_.messages[0].kind, KV_MESSAGE_KIND_ERROR);
    EXPECT_EQ(messages_.messages[0].text, "Missing ID in field.");
    EXPECT_STREQ(object_file()->id, "OBJ-\xe9");
    // Changing the ID drops the file path, so the file is no longer tied to its old name.
    EXPECT_EQ(session()->file_path, nullptr);
    EXPECT_EQ(session()->is_modified, 1);
    // Only the "id" part differs from the snapshot.
    EXPECT_EQ(kvtest::changed_parts(before, kvtest::object_file_parts(object_file())),
              std::vector<std::string>{"id"});
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(main_window_.window)), "OBJ-\xc3\xa9 - Kavelstrom Editor 3.2.3");
}

TEST_F(IdWindowTest, TheSameObjectIdOrCancelChangesNothing)
{
    for (const char* button : {"OK", "Cancel"}) {
        SCOPED_TRACE(button);
        // Pressing OK on the unchanged text has the same effect as Cancel.
        act_on_window(stack, [&](GtkWidget* window) { click(window, button); });
        object_file_gui_edit_object_id(session());
        EXPECT_STREQ(object_file()->id, "OBJ-1");
        EXPECT_STREQ(session()->file_path, "/somewhere/OBJ-1.kavelstrom");
        EXPECT_EQ(session()->is_modified, 0);
    }
    EXPECT_TRUE(messages_.messages.empty());
}

TEST_F(IdWindowTest, TheInventoryIdModeReturnsTheEnteredIdOrNone)
{
    act_on_window(stack, [&](GtkWidget* window) {
        EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window)), "Enter inventory ID");
        EXPECT_EQ(kvtest::label_texts(window),
                  std::vector<std::string>{kvtest::take(kv_util_format_input_field_label_markup("Inventory ID", 1))});
        KvSpacifyingEntry* entry = entry_in(window);
        EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), "INV 7");
        // Leading and trailing whitespace is dropped and the inner tab becomes one space, which
        // gives "INV 8".
        kv_spacifying_entry_set_text(entry, "  INV\t8 ");
        click(window, "OK");
    });
    EXPECT_EQ(kvtest::take(object_file_gui_edit_inventory_id(session(), "INV 7")), "INV 8");
    act_on_window(stack, [&](GtkWidget* window) { click(window, "Cancel"); });
    // Started with no ID and cancelled, this mode returns null; neither run marks the file
    // modified.
    EXPECT_EQ(object_file_gui_edit_inventory_id(session(), nullptr), nullptr);
    EXPECT_TRUE(messages_.messages.empty());
    EXPECT_EQ(session()->is_modified, 0);
}

}  // namespace
