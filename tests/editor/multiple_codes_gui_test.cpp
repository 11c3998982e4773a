/*
 * Drives the "Select multiple codes" dialog through GTK and checks the remark list it returns. The
 * fixture puts two file remarks, A1 and B2, in the session. run registers the act callback with
 * when_window before run_multiple_codes_dialog is called, so each test does all its clicking
 * inside that callback and checks the result once the dialog has returned. add opens the Add
 * button's menu and picks an entry from its "Other remark codes" submenu, while rows and list_of
 * read the single tree view back as display strings.
 */
#include "editor/multiple_codes_gui.h"

#include "remark_gui_test_helpers.h"
#include "support/dialog_seams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using editortest::activate_in_menu;
using editortest::item_labelled;
using editortest::menu_labels;
using kvtest::remark_of;

class MultipleCodesTest : public editortest::RemarkGuiTest {
protected:
    void SetUpGtk() override
    {
        RemarkGuiTest::SetUpGtk();
        // These two remarks are the only codes the "Other remark codes" submenu can offer in these
        // tests.
        add_file_remark(remark_of("A1", {{"en", "Crack"}}));
        add_file_remark(remark_of("B2", {{"en", "Dent"}}));
    }

    // Runs the window; `act` gets it once shown.
    KvRemarkList* run(std::function<void(GtkWidget*)> act)
    {
        when_window("Select multiple codes", std::move(act));
        return run_multiple_codes_dialog(session(), nullptr);
    }

    // "Add", choosing the file's remark with the label from "Other remark
    // codes"; returns the menu's labels.
    std::vector<std::string> add(GtkWidget* window, const char* label)
    {
        std::vector<std::string> labels;
        // The menu hook is registered before the click below because the menu appears and is
        // handled inside call_in_click; labels is filled from whichever menu shows up.
        kvtest::call_when_menu_shown([&](GtkWidget* menu) {
            labels = menu_labels(menu);
            GtkWidget* others = gtk_menu_item_get_submenu(GTK_MENU_ITEM(item_labelled(menu, "Other remark codes")));
            activate_in_menu(menu, item_labelled(others, label));
        });
        GtkWidget* button = kvtest::button_labelled(window, "Add");
        kvtest::call_in_click(window, [&] { gtk_button_clicked(GTK_BUTTON(button)); });
        return labels;
    }

    static GtkTreeView* list_of(GtkWidget* window)
    {
        auto found = kvtest::find_all(window, [](GtkWidget* w) { return GTK_IS_TREE_VIEW(w); });
        // Exactly one tree view is expected; if there is none, at(0) throws rather than reading
        // past an empty vector.
        EXPECT_EQ(found.size(), 1u);
        return GTK_TREE_VIEW(found.at(0));
    }

    static std::vector<std::string> rows(GtkWidget* window)
    {
        std::vector<std::string> texts;
        GtkTreeModel* model = gtk_tree_view_get_model(list_of(window));
        GtkTreeIter iter;
        for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
            char* text = nullptr;
            // Column 0 holds the row's display text, for example "B2. Dent".
            gtk_tree_model_get(model, &iter, 0, &text, -1);
            texts.emplace_back(kvtest::take(text));
        }
        return texts;
    }
};

TEST_F(MultipleCodesTest, OkWithoutCodesDoesNothingAndCancelGivesNone)
{
    bool still_open = false;
    KvRemarkList* result = run([&](GtkWidget* window) {
        EXPECT_FALSE(gtk_widget_get_sensitive(kvtest::button_labelled(window, "Remove")));
        click(window, "OK");
        // OK with no codes chosen must not end the dialog, so the dialog window is expected to
        // still be on top here.
        still_open = top() && GTK_WIDGET(top()->window) == window;
        click(window, "Cancel");
    });
    EXPECT_TRUE(still_open);
    // Cancel gives a null list, not an empty one.
    EXPECT_EQ(result, nullptr);
}

TEST_F(MultipleCodesTest, ChosenCodesAreListedAndGivenInNaturalOrder)
{
    kvtest::MessageSeam messages;
    std::vector<std::string> menu, listed;
    KvRemarkList* result = run([&](GtkWidget* window) {
        menu = add(window, "B2. Dent");
        add(window, "A1. Crack");
        // Adding A1 a second time is refused with one message and leaves a single A1 row.
        add(window, "A1. Crack");
        listed = rows(window);
        click(window, "OK");
    });
    EXPECT_EQ(menu, (std::vector<std::string>{"Other remark codes", "Recent custom remark codes",
                                              "New custom remark code...", "-", "Included remark codesets..."}));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "That code has already been selected.");
    // Rows keep the order they were added in, B2 then A1, while the returned list below is in
    // natural order, A1 before B2.
    EXPECT_EQ(listed, (std::vector<std::string>{"B2. Dent", "A1. Crack"}));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(kvtest::dump(result), "{'A1' [en:Crack]; 'B2' [en:Dent]}");
    kv_remark_list_destroy(result);
}

TEST_F(MultipleCodesTest, RemoveDeletesTheSelectedCode)
{
    bool remove_sensitive = false;
    std::vector<std::string> listed;
    KvRemarkList* result = run([&](GtkWidget* window) {
        add(window, "A1. Crack");
        add(window, "B2. Dent");
        GtkTreePath* first = gtk_tree_path_new_first();
        // Selects the first row, A1, which is what makes Remove sensitive.
        gtk_tree_selection_select_path(gtk_tree_view_get_selection(list_of(window)), first);
        gtk_tree_path_free(first);
        remove_sensitive = gtk_widget_get_sensitive(kvtest::button_labelled(window, "Remove"));
        click(window, "Remove");
        listed = rows(window);
        click(window, "OK");
    });
    EXPECT_TRUE(remove_sensitive);
    // Only B2 remains, both in the view and in the returned list.
    EXPECT_EQ(listed, std::vector<std::string>{"B2. Dent"});
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(kvtest::dump(result), "{'B2' [en:Dent]}");
    kv_remark_list_destroy(result);
}

}  // namespace
