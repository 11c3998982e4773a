/*
 * Tests the remark code descriptions window, which lists the object file's live remarks and edits
 * one description at a time in a multilingual text window. In the fixture, code 1 has a report
 * that froze both its texts and a codeset, "Sarja", that agrees on "fi" and adds "en". The
 * codeset's text for code 2 contradicts the live one. run checks the title, passes the window and
 * its list to act and then destroys the window. The test can then check messages, remarks and
 * which object file parts changed.
 */
#include "editor/remark_descriptions_gui.h"

#include "config_window_test_helpers.h"
#include "foundation/langstr_test_helpers.h"
#include "gui/langstr_display.h"
#include "model/codeset.h"
#include "model/report.h"
#include "model/report_type.h"
#include "support/dialog_seams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kvtest::act_on_window;
using kvtest::click;
using kvtest::Nodes;
using kvtest::remark_of;
using Texts = std::vector<std::string>;

class RemarkDescriptionsTest : public kvtest::ConfigWindowTest {
protected:
    void SetUpGtk() override
    {
        ConfigWindowTest::SetUpGtk();
        KvRemarkList* live = object_file()->remarks;
        kv_remark_list_add_remark_last(live, remark_of("1", {{"fi", "Halkeama"}, {"it", "Crepa"}}));
        kv_remark_list_add_remark_last(live, remark_of("2", {{"fi", "Lommo"}}));
        // A started report froze both translations of code 1.
        KvReportType* type = kv_report_type_new(nullptr);
        KvReport* report = kv_report_new();
        kv_remark_list_add_remark_last(report->remarks, remark_of("1", {{"fi", "Halkeama"}, {"it", "Crepa"}}));
        kv_report_type_add_report(type, report);
        kv_object_file_add_report_type(object_file(), type);
        // A codeset knows code 1 in English too, and another code 2.
        KvCodeset* codeset = kvtest::codeset_of("Sarja", nullptr, {});
        kv_remark_list_add_remark_last(codeset->remarks, remark_of("1", {{"fi", "Halkeama"}, {"en", "Crack"}}));
        // "Toinen" differs from the live "Lommo" in "fi", so this code 2 does not merge.
        kv_remark_list_add_remark_last(codeset->remarks, remark_of("2", {{"fi", "Toinen"}}));
        kv_object_file_add_codeset(object_file(), codeset);
    }

    // The rows of the multilingual text window's editor as (text, locked).
    static std::vector<std::pair<std::string, int>> editor_rows(GtkWidget* window)
    {
        std::vector<std::pair<std::string, int>> rows;
        auto editors = kvtest::find_all(window, [](GtkWidget* w) { return KV_IS_LANGSTR_EDITOR(w); });
        // Any number of editors other than one gives no rows, which makes the comparison fail.
        if (editors.size() != 1)
            return rows;
        // Each row pairs its entry text with its locked flag.
        KV_DLIST_FOR(row, KV_LANGSTR_EDITOR(editors[0])->rows_head)
            rows.emplace_back(gtk_entry_get_text(GTK_ENTRY(row->text_widget)), row->locked);
        return rows;
    }

    void run(std::function<void(GtkWidget* window, GtkTreeView* list)> act)
    {
        act_on_window(stack, [act](GtkWidget* window) {
            EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window)), "Remark code descriptions");
            act(window, kvtest::tree_view_in(window));
            gtk_widget_destroy(window);
        });
        before_ = kvtest::object_file_parts(object_file());
        run_remark_code_descriptions_dialog(session());
        EXPECT_EQ(depth(), 0);
    }

    static std::string frame_label(GtkWidget* window)
    {
        auto frames = kvtest::find_all(window, [](GtkWidget* w) {
            // Only a frame that holds a langstr display counts, so other frames in the window are
            // ignored.
            return GTK_IS_FRAME(w) && !kvtest::find_all(w, [](GtkWidget* c) { return KV_IS_LANGSTR_DISPLAY(c); })
                                           .empty();
        });
        const char* label = frames.size() == 1 ? gtk_frame_get_label(GTK_FRAME(frames[0])) : nullptr;
        return label ? label : "<none>";
    }

    Texts changed() { return kvtest::changed_parts(before_, kvtest::object_file_parts(object_file())); }

    kvtest::MessageSeam messages_;
    std::map<std::string, std::string> before_;
};

TEST_F(RemarkDescriptionsTest, EditingLocksTheFrozenAndCodesetTextsAndMergesTheCodesetsOnOk)
{
    run([&](GtkWidget* window, GtkTreeView* list) {
        EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(window)), GTK_WIDGET(list));
        EXPECT_EQ(kvtest::row_texts(list), (Texts{"1. Halkeama", "2. Lommo"}));
        gtk_tree_selection_unselect_all(gtk_tree_view_get_selection(list));
        // With nothing selected there is no description frame and editing is disabled.
        EXPECT_EQ(frame_label(window), "<none>");
        EXPECT_FALSE(gtk_widget_get_sensitive(kvtest::button_labelled(window, "Edit description")));

        kvtest::select_row(list, 0);
        EXPECT_EQ(frame_label(window), "Description for 1");
        act_on_window(stack, [](GtkWidget* text_window) {
            EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(text_window)), "Edit remark code description");
            // Both texts of code 1 are locked: the report froze them, and the codeset also carries
            // "fi".
            EXPECT_EQ(editor_rows(text_window), (std::vector<std::pair<std::string, int>>{{"Halkeama", 1},
                                                                                          {"Crepa", 1}}));
            Texts labels = kvtest::label_texts(text_window);
            EXPECT_NE(std::find(labels.begin(), labels.end(),
                                "Some texts are locked because of their existence in previous reports or "
                                "included codesets"),
                      labels.end());
            click(text_window, "OK");
        });
        // The hook above is set before this click, which opens the text window.
        click(window, "Edit description");

        kvtest::select_row(list, 1);
        EXPECT_EQ(frame_label(window), "Description for 2");
        // The codeset's code 2 does not merge with the live one: nothing locked.
        act_on_window(stack, [this](GtkWidget* text_window) {
            EXPECT_EQ(editor_rows(text_window), (std::vector<std::pair<std::string, int>>{{"Lommo", 0}}));
            // Answers the second text window with the Finnish text "Kuhmu".
            kvtest::answer_langstr_window(stack, "Edit remark code description", "Kuhmu");
        });
        click(window, "Edit description");
        // The list row shows the new text at once.
        EXPECT_EQ(kvtest::row_texts(list), (Texts{"1. Halkeama", "2. Kuhmu"}));
    });
    ASSERT_EQ(messages_.messages.size(), 1u);
    // Only code 1 is reported, since it is the code the codeset extended with a new language.
    EXPECT_EQ(messages_.messages[0].text, "The following remark codes have had translations into new languages "
                                          "added from the remark codeset \"Sarja\":\n\n1");
    // head->next and tail->prev are the first and last remarks. Code 1 gained "en" after its own
    // texts, and code 2 holds only the edited text.
    EXPECT_EQ(kvtest::nodes_of(object_file()->remarks->head->next->description),
              (Nodes{{"fi", "Halkeama"}, {"it", "Crepa"}, {"en", "Crack"}}));
    EXPECT_EQ(kvtest::nodes_of(object_file()->remarks->tail->prev->description), (Nodes{{"fi", "Kuhmu"}}));
    EXPECT_EQ(session()->is_modified, 1);
    // Only the "remarks" part of the object file changed.
    EXPECT_EQ(changed(), Texts{"remarks"});
}

TEST_F(RemarkDescriptionsTest, ACancelledEditChangesNothing)
{
    run([&](GtkWidget* window, GtkTreeView* list) {
        kvtest::select_row(list, 1);
        // A null answer cancels the text window.
        kvtest::answer_langstr_window(stack, "Edit remark code description", nullptr);
        click(window, "Edit description");
    });
    // No merge message appears either, even though code 1 could take "en" from the codeset.
    EXPECT_TRUE(changed().empty());
    EXPECT_EQ(session()->is_modified, 0);
    EXPECT_TRUE(messages_.messages.empty());
}

}  // namespace
