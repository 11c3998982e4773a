/*
 * Tests moving remark codesets between two sentinel-bounded lists, and the "Included remark
 * codesets" window that edits which of the session's available codesets the object file includes.
 * The fixture gives the file Alpha and Beta and makes Gamma available. swap_and_press queues its
 * actions and then runs the window, so the checks happen inside its loop. On OK the two lists
 * exchange codesets by moving the objects, the session is marked modified and new translations
 * taken into remarks in use are reported in a message; Cancel leaves both lists and every stored
 * part as they were.
 */
#include "editor/codeset_gui.h"
#include "editor/codeset_lists.h"

#include "config_window_test_helpers.h"
#include "foundation/dlist.h"
#include "model/codeset.h"
#include "support/dialog_seams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kvtest::act_on_window;
using kvtest::click;
using kvtest::codeset_of;
using Names = std::vector<std::string>;

// Collects the English name of each codeset in list order.
Names names_of(const KvCodeset* head)
{
    Names names;
    KV_DLIST_FOR(codeset, head)
        names.emplace_back(kv_langstr_get_string(codeset->name, "en", 0));
    return names;
}

TEST(CodesetListsTest, MovesCodesetsBetweenListsInTheGivenOrder)
{
    KvCodeset* a_head = nullptr;
    KvCodeset* a_tail = nullptr;
    KvCodeset* b_head = nullptr;
    KvCodeset* b_tail = nullptr;
    // The four pointers freed at the end of the test are the sentinels that init sets here.
    kv::dlist::init(a_head, a_tail);
    kv::dlist::init(b_head, b_tail);
    KvCodeset* one = codeset_of("One", nullptr, {});
    KvCodeset* two = codeset_of("Two", nullptr, {});
    KvCodeset* three = codeset_of("Three", nullptr, {});
    kv::dlist::append(a_tail, one);
    kv::dlist::append(a_tail, two);
    kv::dlist::append(b_tail, three);

    // Each move appends its codesets, in array order, to the list whose tail it gets, unlinking
    // them from where they were. After the first move a holds Two, Three, One; moving Two to b
    // leaves Three, One.
    KvCodeset* to_a[] = {three, one};
    KvCodeset* to_b[] = {two};
    move_codesets_to_list(a_tail, to_a);
    move_codesets_to_list(b_tail, to_b);
    EXPECT_EQ(names_of(a_head), (Names{"Three", "One"}));
    EXPECT_EQ(names_of(b_head), (Names{"Two"}));

    // clear destroys the codesets, while the sentinels are freed separately in the next loop.
    for (KvCodeset* head : {a_head, b_head})
        kv::dlist::clear(head, kv_codeset_destroy);
    for (KvCodeset* sentinel : {a_head, a_tail, b_head, b_tail})
        g_free(sentinel);
}

class CodesetDialogTest : public kvtest::ConfigWindowTest {
protected:
    void SetUpGtk() override
    {
        ConfigWindowTest::SetUpGtk();
        kv_object_file_add_codeset(object_file(), codeset_of("Alpha", nullptr, {"1"}));
        kv_object_file_add_codeset(object_file(), codeset_of("Beta", nullptr, {"2"}));
        insert_available_codeset(session(), codeset_of("Gamma", nullptr, {"3"}));
    }

    // Removes "Alpha", then adds "Gamma" from the drop-down list, and
    // presses `button`.
    void swap_and_press(const char* button)
    {
        // The lambda runs from the idle queue while run_codeset_dialog's loop shows the window.
        act_on_window(stack, [&, button](GtkWidget* window) {
            EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window)), "Included remark codesets");
            GtkTreeView* list = kvtest::tree_view_in(window);
            EXPECT_EQ(kvtest::row_texts(list), (Names{"Alpha", "Beta"}));
            GtkWidget* add = kvtest::button_labelled(window, "Add");
            // Add stays insensitive until a codeset is chosen in the drop-down, and is insensitive
            // again once that codeset has been added.
            EXPECT_FALSE(gtk_widget_get_sensitive(add));
            kvtest::select_row(list, 0);
            click(window, "Remove");
            auto combos = kvtest::find_all(window, [](GtkWidget* w) { return GTK_IS_COMBO_BOX(w); });
            ASSERT_EQ(combos.size(), 1u);
            GtkComboBox* combo = GTK_COMBO_BOX(combos[0]);
            EXPECT_EQ(gtk_combo_box_get_active(combo), -1);
            // After the removal the drop-down offers two entries with none chosen; index 0 is
            // Gamma.
            EXPECT_EQ(gtk_tree_model_iter_n_children(gtk_combo_box_get_model(combo), nullptr), 2);
            gtk_combo_box_set_active(combo, 0);  // "Gamma"
            EXPECT_TRUE(gtk_widget_get_sensitive(add));
            click(window, "Add");
            EXPECT_FALSE(gtk_widget_get_sensitive(add));
            EXPECT_EQ(kvtest::row_texts(list), (Names{"Beta", "Gamma"}));
            // The added codeset goes to the end of the list and becomes the selected row.
            EXPECT_EQ(kvtest::selected_row(list), 1);
            click(window, button);
        });
        run_codeset_dialog(session());
        EXPECT_EQ(depth(), 0);
    }

    kvtest::MessageSeam messages_;
};

TEST_F(CodesetDialogTest, OkMovesTheCodesetsAndChangesNothingElse)
{
    auto before = kvtest::object_file_parts(object_file());
    // The head sentinel's successor is the first available codeset, Gamma; its pointer is kept so
    // it can be compared with the file's last codeset after OK.
    KvCodeset* gamma = session()->available_codesets_head->next;
    swap_and_press("OK");
    EXPECT_EQ(names_of(object_file()->codesets_head), (Names{"Beta", "Gamma"}));
    // Alpha, removed in the window, is back among the available codesets.
    EXPECT_EQ(record_.available_names(), (Names{"Alpha"}));
    EXPECT_EQ(object_file()->codesets_tail->prev, gamma);  // moved, not copied
    EXPECT_EQ(session()->is_modified, 1);
    EXPECT_EQ(kvtest::changed_parts(before, kvtest::object_file_parts(object_file())), (Names{"codesets"}));
    EXPECT_TRUE(messages_.messages.empty());
}

TEST_F(CodesetDialogTest, CancelLeavesBothListsAsTheyWere)
{
    auto before = kvtest::object_file_parts(object_file());
    swap_and_press("Cancel");
    EXPECT_EQ(names_of(object_file()->codesets_head), (Names{"Alpha", "Beta"}));
    EXPECT_EQ(record_.available_names(), (Names{"Gamma"}));
    EXPECT_EQ(session()->is_modified, 0);
    EXPECT_EQ(kvtest::object_file_parts(object_file()), before);
}

TEST_F(CodesetDialogTest, AnIncludedCodesetAddsItsTranslationsToTheRemarksInUseOnOk)
{
    // The file has a remark with code 3 in English only, and Gamma's first remark gets a Swedish
    // description, so including Gamma on OK adds that translation and reports code 3 in one
    // message.
    kv_remark_list_add_remark_last(object_file()->remarks, kvtest::remark_of("3", {{"en", "3 text"}}));
    kv_langstr_set_translation(&session()->available_codesets_head->next->remarks->head->next->description, "sv",
                               "3 text p\xe5 svenska");
    swap_and_press("OK");
    ASSERT_EQ(messages_.messages.size(), 1u);
    EXPECT_EQ(messages_.messages[0].text, "The following remark codes have had translations into new languages "
                                          "added from the remark codeset \"Gamma\":\n\n3");
    EXPECT_STREQ(kv_langstr_get_string(object_file()->remarks->head->next->description, "sv", 0),
                 "3 text p\xe5 svenska");
}

}  // namespace
