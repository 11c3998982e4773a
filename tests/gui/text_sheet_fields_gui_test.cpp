/*
 * Drives the field set-up window of a text-sheet row through GTK and checks its list, its buttons
 * and what reaches the row after OK or Cancel. FieldsWindowTest builds a row with three fields.
 * run() queues a callback for when the loop is idle, and that callback finds the window on top of
 * the stack and its single tree view, then hands control to the test. Helpers read the list model
 * as "type: contents" lines, select entries by index and click buttons by label. Each test's
 * callback ends by clicking Cancel or OK, which closes the window so run can return its result: 0
 * after Cancel and 1 after OK in these tests.
 */
#include "gui/text_sheet_fields_gui.h"

#include "foundation/guards.h"
#include "foundation/langstr_test_helpers.h"
#include "gui/langstr_window_script.h"
#include "gui/text_sheet_gui_test_helpers.h"
#include "support/gtk_test_support.h"
#include "support/window_stack_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using kvtest::button_labelled;
using kvtest::dump_list;
using kvtest::find_all;

// Lets the TreePath handles in select() and selected() free their paths through gtk_tree_path_free
// on every return path.
struct TreePathDeleter {
    void operator()(GtkTreePath* path) const { gtk_tree_path_free(path); }
};
using TreePath = std::unique_ptr<GtkTreePath, TreePathDeleter>;

constexpr int kText = KV_TEXT_SHEET_FIELD_TEXT;
constexpr int kCheckbox = KV_TEXT_SHEET_FIELD_CHECKBOX;

// A row with the fields "a" (text), "b" (checkbox) and "c" (text).
class FieldsWindowTest : public kvtest::WindowStackTest {
protected:
    void SetUpGtk() override
    {
        // The base set-up comes first because it provides the window stack that run() and the
        // helpers use through stack, top() and depth().
        WindowStackTest::SetUpGtk();
        // Languages without spell-check dictionaries keep the editor quick.
        settings = kvtest::settings_with({"fi", "it"});
        // The fields are added in this order, so the list starts as text a at index 0, checkbox b
        // at index 1 and text c at index 2. The tests' indices depend on this order.
        kvtest::add_field(row.get(), kText, "a");
        kvtest::add_field(row.get(), kCheckbox, "b");
        kvtest::add_field(row.get(), kText, "c");
    }

    // Runs the window, calling `act` with it once it runs; `act` closes it.
    int run(const std::function<void()>& act)
    {
        // acted shows that the callback got as far as act(). A failed assertion inside the lambda
        // returns early and leaves it false.
        bool acted = false;
        // kv_text_sheet_fields_gui_run does not return until the window closes. The window can
        // therefore only be reached from a callback that is queued before the call and runs inside
        // the window's loop.
        kvtest::call_when_idle([&] {
            ASSERT_NE(top(), nullptr);
            window = GTK_WIDGET(top()->window);
            // The window must hold exactly one tree view, the field list. listed(), select() and
            // selected() all work on it.
            auto views = find_all(window, [](GtkWidget* w) { return GTK_IS_TREE_VIEW(w); });
            ASSERT_EQ(views.size(), 1u);
            list_view = views[0];
            act();
            acted = true;
        });
        int result = kv_text_sheet_fields_gui_run(stack, settings.get(), row.get());
        EXPECT_TRUE(acted);
        // Depth 0 shows that the window took itself off the stack when it closed.
        EXPECT_EQ(depth(), 0);
        return result;
    }

    // The list as "type: contents" lines.
    std::vector<std::string> listed() const
    {
        // Column 0 holds the type name and column 1 holds the contents text. Checkbox "b", for
        // example, becomes "Checkbox: b".
        std::vector<std::string> lines;
        GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(list_view));
        GtkTreeIter iter;
        for (bool ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
            // GStr frees the strings that gtk_tree_model_get hands out, once each pass of the loop
            // ends.
            kv::GStr type;
            kv::GStr contents;
            gtk_tree_model_get(model, &iter, 0, &type, 1, &contents, -1);
            lines.push_back(std::string(type.get()) + ": " + contents.get());
        }
        return lines;
    }

    GtkTreeSelection* selection() const { return gtk_tree_view_get_selection(GTK_TREE_VIEW(list_view)); }

    void select(int index)
    {
        // A path with a single index addresses an entry of the flat list. Selecting it fires the
        // selection handlers that update the sensitivity of Edit.
        TreePath path(gtk_tree_path_new_from_indices(index, -1));
        gtk_tree_selection_select_path(selection(), path.get());
    }

    // The selected entry's index, -1 for none.
    int selected() const
    {
        GtkTreeModel* model = nullptr;
        GtkTreeIter iter;
        // With nothing selected this returns -1. Because the list is flat, the first index of the
        // path is the entry's position.
        if (!gtk_tree_selection_get_selected(selection(), &model, &iter))
            return -1;
        TreePath path(gtk_tree_model_get_path(model, &iter));
        return gtk_tree_path_get_indices(path.get())[0];
    }

    void click(const char* label) { gtk_button_clicked(GTK_BUTTON(button_labelled(window, label))); }

    // The tests read Edit's sensitivity to see which entries can be edited: it is on for a
    // selected checkbox and off for a text field or for no selection.
    bool edit_sensitive() { return gtk_widget_get_sensitive(button_labelled(window, "Edit")); }

    // Clicks the button that opens the checkbox label window, which is
    // answered with `text` (NULL: Cancel). Returns that window's title.
    std::string click_and_answer_label(const char* button, const char* text)
    {
        // The answer is queued before the click because the label window opens and is handled
        // during the click. seen records whether the window appeared and what its title was.
        kvtest::LangstrWindowSeen seen;
        kvtest::answer_langstr_window(stack, text, &seen);
        click(button);
        EXPECT_TRUE(seen.shown);
        return seen.title;
    }

    kvtest::SettingsPtr settings;
    // The row is created with the fixture, so it outlives run() and its fields can be dumped after
    // the window closes.
    kvtest::RowPtr row = kvtest::new_row("Row");
    GtkWidget* window = nullptr;
    GtkWidget* list_view = nullptr;
};

// Dump of the row as SetUpGtk builds it. Tests that end with Cancel compare against it to show
// that the row was left alone.
const std::string kRowBefore = "{field 0 [fi:a] 0; field 1 [fi:b] 0; field 0 [fi:c] 0}";

TEST_F(FieldsWindowTest, ListsTheFieldsAndEditFollowsTheSelection)
{
    // Edit follows the selection: it is off at the start, on for checkbox b, off for text a, and
    // off again once everything is unselected.
    int result = run([&] {
        EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window)), "Set up fields");
        EXPECT_TRUE(gtk_tree_view_get_headers_visible(GTK_TREE_VIEW(list_view)));
        EXPECT_EQ(listed(), (std::vector<std::string>{"Text field: a", "Checkbox: b", "Text field: c"}));
        EXPECT_FALSE(edit_sensitive());
        select(1);
        EXPECT_TRUE(edit_sensitive());
        select(0);
        EXPECT_FALSE(edit_sensitive());
        select(1);
        gtk_tree_selection_unselect_all(selection());
        EXPECT_FALSE(edit_sensitive());
        click("Cancel");
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(dump_list(row->fields_head), kRowBefore);
}

TEST_F(FieldsWindowTest, CancelKeepsADeletedFieldAndFreesAddedOnes)
{
    // b is deleted from the list but not from the row. After Cancel the row dumps exactly as
    // before, b included.
    int result = run([&] {
        select(1);
        click("Delete");
        EXPECT_EQ(listed(), (std::vector<std::string>{"Text field: a", "Text field: c"}));
        // A new field deleted again goes at once; the other stays listed.
        click("Add text field");
        click("Delete");
        click("Add text field");
        EXPECT_EQ(listed(), (std::vector<std::string>{"Text field: a", "Text field: c", "Text field: "}));
        EXPECT_EQ(selected(), 2);
        click("Cancel");
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(dump_list(row->fields_head), kRowBefore);
}

TEST_F(FieldsWindowTest, OkGivesTheRowTheListedFieldsInOrder)
{
    // Trace: deleting b leaves a, c; adding appends an empty text field, giving a, c, "";
    // selecting index 0 and moving it down gives c, a, "". OK hands this order to the row, and the
    // new field dumps with an empty value [].
    int result = run([&] {
        select(1);
        click("Delete");
        click("Add text field");
        select(0);
        click("Move down");
        EXPECT_EQ(listed(), (std::vector<std::string>{"Text field: c", "Text field: a", "Text field: "}));
        click("OK");
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(dump_list(row->fields_head), "{field 0 [fi:c] 0; field 0 [fi:a] 0; field 0 [] 0}");
}

TEST_F(FieldsWindowTest, DeletingEveryFieldLeavesTheRowEmptyOnOk)
{
    int result = run([&] {
        // Index 0 is selected again on each pass because every Delete shifts the remaining fields
        // up. After three passes the list is empty.
        for (int i = 0; i < 3; i++) {
            select(0);
            click("Delete");
        }
        EXPECT_TRUE(listed().empty());
        click("OK");
    });
    EXPECT_EQ(result, 1);
    // OK on an empty list still returns 1 and leaves the row with no fields.
    EXPECT_EQ(dump_list(row->fields_head), "{}");
}

TEST_F(FieldsWindowTest, EditedCheckboxLabelSurvivesCancel)
{
    int result = run([&] {
        select(1);
        // The label window titled "Edit checkbox" changes the field's label straight away. The
        // dump after Cancel still shows "bee".
        EXPECT_EQ(click_and_answer_label("Edit", "bee"), "Edit checkbox");
        EXPECT_EQ(listed()[1], "Checkbox: bee");
        // A cancelled edit changes nothing.
        EXPECT_EQ(click_and_answer_label("Edit", nullptr), "Edit checkbox");
        EXPECT_EQ(listed()[1], "Checkbox: bee");
        click("Cancel");
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(dump_list(row->fields_head), "{field 0 [fi:a] 0; field 1 [fi:bee] 0; field 0 [fi:c] 0}");
}

TEST_F(FieldsWindowTest, AddCheckboxAsksForItsLabel)
{
    int result = run([&] {
        // A cancelled add window adds nothing, so the list keeps its 3 entries.
        EXPECT_EQ(click_and_answer_label("Add checkbox", nullptr), "Add checkbox");
        EXPECT_EQ(listed().size(), 3u);
        // The answered window appends the new checkbox at index 3 and selects it. Because it is a
        // checkbox, Edit turns on.
        EXPECT_EQ(click_and_answer_label("Add checkbox", "new box"), "Add checkbox");
        EXPECT_EQ(listed().back(), "Checkbox: new box");
        EXPECT_EQ(selected(), 3);
        EXPECT_TRUE(edit_sensitive());
        click("OK");
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(dump_list(row->fields_head),
              "{field 0 [fi:a] 0; field 1 [fi:b] 0; field 0 [fi:c] 0; field 1 [fi:new box] 0}");
}

}  // namespace
