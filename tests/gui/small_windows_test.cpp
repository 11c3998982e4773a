/*
 * Tests small windows (creating an object file, editing a remark, showing a mark's history) and
 * the pure code and description checks of the remark window. Each window test first queues an
 * action through when_shown. Once the window is on the stack, that action fills in widgets, clicks
 * buttons by their labels and must close the window. The GUI call that follows returns only after
 * that, so the test can then check its result, the messages caught by MessageSeam and that depth()
 * is back to 0.
 */
#include "gui/mark_gui.h"
#include "gui/object_file_gui.h"
#include "gui/remark_gui.h"
#include "gui/remark_gui_rules.h"

#include "foundation/dlist.h"
#include "foundation/langstr_test_helpers.h"
#include "foundation/remark_list.h"
#include "gui/langstr_editor.h"
#include "gui/spacifying_entry.h"
#include "model/codeset.h"
#include "model/mark.h"
#include "model/object_file.h"
#include "model/report.h"
#include "model/report_type.h"
#include "model/view.h"
#include "support/dialog_seams.h"
#include "support/gtk_test_support.h"
#include "support/test_support.h"
#include "support/window_stack_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using kvtest::button_labelled;
using kvtest::find_all;
using kvtest::Nodes;

// Builds a remark with `code` and a Finnish description and adds it to the codeset's remark list
// in sorted position.
void add_remark(KvCodeset* codeset, const char* code, const char* description)
{
    KvRemark* remark = kv_remark_new();
    remark->code = g_strdup(code);
    kv_langstr_set_translation(&remark->description, "fi", description);
    kv_remark_list_add_remark_sorted(codeset->remarks, remark);
}

// Lets a codeset be destroyed at the end of its scope even when a failed ASSERT returns early.
struct CodesetDeleter {
    void operator()(KvCodeset* p) const { kv_codeset_destroy(p); }
};
using CodesetPtr = std::unique_ptr<KvCodeset, CodesetDeleter>;

// Gives the shared data for the remark tests: codes A1 ("Crack") and A2 ("Dent").
CodesetPtr codeset_with_a1_and_a2()
{
    CodesetPtr codeset(kv_codeset_new());
    add_remark(codeset.get(), "A1", "Crack");
    add_remark(codeset.get(), "A2", "Dent");
    return codeset;
}

TEST(RemarkWindowRules, CodeChecks)
{
    CodesetPtr codeset = codeset_with_a1_and_a2();
    // `own` plays the remark being edited, which already holds A1, and `fresh` plays a new remark
    // with no code. Both live on the stack and are never destroyed, so the const_cast only serves
    // the field's type.
    KvRemark own = {};
    own.code = const_cast<char*>("A1");
    KvRemark fresh = {};
    struct Case {
        const KvRemark* remark;
        const KvCodeset* codeset;
        const char* code;
        const char* message;
    };
    // An empty code is refused with or without a codeset. A code is "taken" only if another remark
    // in the codeset has it: `own` may keep A1, but `fresh` may not use it. "a1" passes, so the
    // comparison is case-sensitive, and without a codeset no code counts as taken.
    const Case cases[] = {
        {&own, codeset.get(), "", "Missing a code."},
        {&fresh, nullptr, "", "Missing a code."},
        {&own, codeset.get(), "A1", nullptr},
        {&own, codeset.get(), "A2", "That code is already taken."},
        {&fresh, codeset.get(), "A1", "That code is already taken."},
        {&fresh, codeset.get(), "a1", nullptr},
        {&fresh, codeset.get(), "A3", nullptr},
        {&fresh, nullptr, "A1", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(kv_remark_gui_check_code(c.remark, c.codeset, c.code), c.message) << c.code;
    // A null description counts as missing, while one Finnish translation is enough.
    EXPECT_STREQ(kv_remark_gui_check_description(nullptr), "Missing a description.");
    kvtest::Langstr description(Nodes{{"fi", "Crack"}});
    EXPECT_EQ(kv_remark_gui_check_description(description.get()), nullptr);
}

class SmallWindowTest : public kvtest::WindowStackTest {
protected:
    void SetUpGtk() override
    {
        WindowStackTest::SetUpGtk();
        // Languages without spell-check dictionaries.
        settings = kvtest::settings_with({"fi", "it"});
    }

    // Calls `act` with the window once it runs on the stack; `act` must close it.
    void when_shown(const std::function<void(GtkWidget*)>& act)
    {
        // Runs on idle, after the GUI call below has put its window on the stack. A failed ASSERT
        // leaves only this lambda, so `act` is then skipped.
        kvtest::call_when_idle([this, act] {
            ASSERT_NE(top(), nullptr);
            act(GTK_WIDGET(top()->window));
        });
    }
    static void click(GtkWidget* window, const char* label)
    {
        // A missing button is skipped here; the test's later checks then fail.
        if (GtkWidget* button = button_labelled(window, label))
            gtk_button_clicked(GTK_BUTTON(button));
    }
    // The window's first spacifying entry.
    static KvSpacifyingEntry* entry(GtkWidget* window)
    {
        // Searches all widgets under `window` and returns them in tree order, so the first one is
        // the topmost spacifying entry.
        auto entries = find_all(window, [](GtkWidget* w) { return KV_IS_SPACIFYING_ENTRY(w); });
        EXPECT_FALSE(entries.empty());
        return entries.empty() ? nullptr : KV_SPACIFYING_ENTRY(entries[0]);
    }

    kvtest::SettingsPtr settings;
    kvtest::MessageSeam messages;
};

// New object file

TEST_F(SmallWindowTest, NewObjectFileIsMadeForTheEnteredId)
{
    // The new object file must copy this mark id style (checked below as 2).
    kv_settings_set_default_mark_id_style(settings.get(), 2);
    when_shown([&](GtkWidget* window) {
        EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window)), "Create a new object file");
        EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(window)), GTK_WIDGET(entry(window)));
        EXPECT_EQ(gtk_window_get_default_widget(GTK_WINDOW(window)), button_labelled(window, "OK"));
        // Outer blanks are stripped and the inner double blank becomes one. The UTF-8 "å" arrives
        // as Latin-1 byte 0xE5, so the expected id is "INV 12\xe5".
        gtk_entry_set_text(GTK_ENTRY(entry(window)), "  INV  12\xc3\xa5 ");
        click(window, "OK");
    });
    // Owns the returned file, so it is destroyed even when a later check fails.
    std::unique_ptr<KvObjectFile, decltype(&kv_object_file_destroy)> object_file(
        kv_object_file_gui_create_object_file(stack, settings.get()), kv_object_file_destroy);
    ASSERT_NE(object_file, nullptr);
    EXPECT_STREQ(object_file->id, "INV 12\xe5");
    EXPECT_EQ(object_file->mark_id_style, 2);
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(depth(), 0);
}

TEST_F(SmallWindowTest, NewObjectFileWindowRefusesAnEmptyIdAndCancelMakesNone)
{
    when_shown([&](GtkWidget* window) {
        // Blanks only strip down to an empty id. OK then shows one error and leaves the window
        // open, which is why Cancel is still needed to close it.
        gtk_entry_set_text(GTK_ENTRY(entry(window)), "   ");
        click(window, "OK");
        EXPECT_EQ(messages.messages.size(), 1u);
        click(window, "Cancel");
    });
    // Cancel makes no object file, so the call returns null.
    EXPECT_EQ(kv_object_file_gui_create_object_file(stack, settings.get()), nullptr);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].kind, KV_MESSAGE_KIND_ERROR);
    EXPECT_EQ(messages.messages[0].text, "You forgot to enter an ID.");
    EXPECT_EQ(depth(), 0);
}

// Remark window

TEST_F(SmallWindowTest, RemarkWindowRefusesACodeTheCodesetAlreadyUses)
{
    CodesetPtr codeset = codeset_with_a1_and_a2();
    // The window edits a clone, so the codeset's own A1 stays as it is and still makes A2 count as
    // taken by another remark.
    KvRemark* remark = kv_remark_clone(kv_remark_list_get_remark_for_code(codeset->remarks, "A1"));
    when_shown([&](GtkWidget* window) {
        EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window)), "Edit remark");
        EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(window)), GTK_WIDGET(entry(window)));
        gtk_entry_set_text(GTK_ENTRY(entry(window)), "A2");
        click(window, "OK");
        EXPECT_EQ(messages.messages.size(), 1u);
        click(window, "Cancel");
    });
    // Cancel after a refused OK returns 0 and leaves the clone's code at A1.
    EXPECT_EQ(kv_remark_gui_edit_remark(stack, settings.get(), remark, codeset.get(), "Edit remark"), 0);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "That code is already taken.");
    EXPECT_STREQ(remark->code, "A1");
    kv_remark_destroy(remark);
}

TEST_F(SmallWindowTest, RemarkWindowKeepsItsOwnCodeAndStoresTheNewDescription)
{
    CodesetPtr codeset = codeset_with_a1_and_a2();
    KvRemark* remark = kv_remark_clone(kv_remark_list_get_remark_for_code(codeset->remarks, "A1"));
    when_shown([&](GtkWidget* window) {
        auto editors = find_all(window, [](GtkWidget* w) { return KV_IS_LANGSTR_EDITOR(w); });
        ASSERT_EQ(editors.size(), 1u);
        // Row 0 of the language-string editor holds the Finnish text shown for the remark.
        LangstrEditorRow* row = kv::dlist::get(KV_LANGSTR_EDITOR(editors[0])->rows_head, 0);
        kv_spacifying_entry_set_text(KV_SPACIFYING_ENTRY(row->text_widget), "Deep crack");
        click(window, "OK");
    });
    // OK returns 1 and stores the new description. The code remains A1, because a remark's own
    // code never counts as taken.
    EXPECT_EQ(kv_remark_gui_edit_remark(stack, settings.get(), remark, codeset.get(), "Edit remark"), 1);
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_STREQ(remark->code, "A1");
    EXPECT_EQ(kvtest::nodes_of(remark->description), (Nodes{{"fi", "Deep crack"}}));
    kv_remark_destroy(remark);
}

TEST_F(SmallWindowTest, RemarkWindowAsksForTheMissingParts)
{
    struct Case {
        const char* code;
        const char* description;
        const char* message;
    };
    const Case cases[] = {
        {"", "Crack", "Missing a code."},
        {"B1", "", "Missing a description."},
    };
    // For each case, the messages are cleared and a fresh remark with the description "Old" is
    // made. This shows that a refused OK followed by Cancel stores nothing.
    for (const Case& c : cases) {
        messages.messages.clear();
        KvRemark* remark = kv_remark_new();
        kv_langstr_set_translation(&remark->description, "fi", "Old");
        when_shown([&](GtkWidget* window) {
            gtk_entry_set_text(GTK_ENTRY(entry(window)), c.code);
            auto editors = find_all(window, [](GtkWidget* w) { return KV_IS_LANGSTR_EDITOR(w); });
            ASSERT_EQ(editors.size(), 1u);
            LangstrEditorRow* row = kv::dlist::get(KV_LANGSTR_EDITOR(editors[0])->rows_head, 0);
            kv_spacifying_entry_set_text(KV_SPACIFYING_ENTRY(row->text_widget), c.description);
            click(window, "OK");
            click(window, "Cancel");
        });
        // With no codeset, only the checks for a missing code and a missing description can
        // refuse.
        EXPECT_EQ(kv_remark_gui_edit_remark(stack, settings.get(), remark, nullptr, "New remark"), 0);
        ASSERT_EQ(messages.messages.size(), 1u) << c.message;
        EXPECT_EQ(messages.messages[0].text, c.message);
        EXPECT_EQ(remark->code, nullptr);
        EXPECT_EQ(kvtest::nodes_of(remark->description), (Nodes{{"fi", "Old"}}));
        kv_remark_destroy(remark);
    }
}

// Mark history window

TEST_F(SmallWindowTest, MarkHistoryWindowShowsTheHistoryWithBoldHeadings)
{
    // Builds the chain that the history reads: object file, report type, view and mark (item 2),
    // then a report whose view appearance holds an appearance of that mark.
    KvObjectFile* object_file = kv_util_create_object_file("X", nullptr);
    KvReportType* type = kv_report_type_new(nullptr);
    kv_object_file_add_report_type(object_file, type);
    KvView* view = kv_view_new();
    kv_report_type_add_view(type, view);
    KvMark* mark = kv_mark_new();
    mark->item_id = 2;
    kv_view_add_mark(view, mark);
    KvReport* report = kv_report_new();
    kv_report_set_signature(report, "<b>R1</b>");
    kv_report_type_add_report(type, report);
    KvViewAppearance* view_appearance = kv_view_appearance_new(view);
    kv_report_add_view_appearance(report, view_appearance);
    kv_view_appearance_add_mark_appearance(view_appearance, kv_mark_appearance_new(mark));
    // The mark's id string as the object file formats item 2, used in the expected label.
    const std::string id = kvtest::take(kv_object_file_get_item_id_string(object_file, 2));

    when_shown([&](GtkWidget* window) {
        EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window)), "Mark history");
        EXPECT_EQ(kvtest::label_texts(window), std::vector<std::string>{"Complete history for mark " + id + ":"});
        auto views = find_all(window, [](GtkWidget* w) { return GTK_IS_TEXT_VIEW(w); });
        ASSERT_EQ(views.size(), 1u);
        EXPECT_FALSE(gtk_text_view_get_editable(GTK_TEXT_VIEW(views[0])));
        GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(views[0]));
        GtkTextIter start;
        GtkTextIter end;
        gtk_text_buffer_get_bounds(buffer, &start, &end);
        // The signature is shown as literal text inside parentheses, markup included, followed by
        // a blank line and the single "- Created" entry.
        EXPECT_EQ(kvtest::take(gtk_text_buffer_get_text(buffer, &start, &end, FALSE)),
                  "(<b>R1</b>)\n\n- Created");
        GtkTextTag* bold = gtk_text_tag_table_lookup(gtk_text_buffer_get_tag_table(buffer), "bold");
        ASSERT_NE(bold, nullptr);
        EXPECT_TRUE(gtk_text_iter_has_tag(&start, bold));
        gtk_text_iter_set_line(&end, 2);
        EXPECT_FALSE(gtk_text_iter_has_tag(&end, bold));
        // The window has no buttons, so the action closes it by destroying it.
        EXPECT_TRUE(find_all(window, [](GtkWidget* w) { return GTK_IS_BUTTON(w); }).empty());
        gtk_widget_destroy(window);
    });
    kv_mark_gui_show_history(stack, settings.get(), object_file, type, mark);
    // show_history has returned, because destroying the window took it off the stack.
    EXPECT_EQ(depth(), 0);
    kv_object_file_destroy(object_file);
}

}  // namespace
