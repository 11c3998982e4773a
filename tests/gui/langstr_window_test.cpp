/*
 * Tests the window that runs a langstr editor through kv_langstr_window_run. run() queues an idle
 * callback before calling it. Once the window is on the stack, the callback finds its single
 * editor and passes it, with the window, to a test's act lambda. act must close the window, and
 * afterwards run checks that act ran and that the stack is empty. The tests cover the title and
 * labels, OK and Cancel results, read-only mode, duplicate languages, optional input, the note and
 * shrinking.
 */
#include "gui/langstr_window_gui.h"

#include "foundation/dlist.h"
#include "foundation/langstr_test_helpers.h"
#include "gui/gui_util.h"
#include "gui/langstr_editor.h"
#include "gui/spacifying_entry.h"
#include "support/dialog_seams.h"
#include "support/gtk_test_support.h"
#include "support/test_support.h"
#include "support/window_stack_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using kvtest::Langstr;
using kvtest::Nodes;

using kvtest::button_labelled;
using kvtest::find_all;

// Collects the text of every label under root except those inside buttons, so it can be compared
// with the expected field label and note.
std::vector<std::string> label_texts(GtkWidget* root)
{
    std::vector<std::string> texts;
    for (GtkWidget* label : find_all(root, [](GtkWidget* w) { return GTK_IS_LABEL(w); })) {
        // Button labels are not the window's own.
        if (!GTK_IS_BUTTON(gtk_widget_get_parent(label)))
            texts.emplace_back(gtk_label_get_label(GTK_LABEL(label)));
    }
    return texts;
}

class LangstrWindowTest : public kvtest::WindowStackTest {
protected:
    void SetUpGtk() override
    {
        WindowStackTest::SetUpGtk();
        // Languages without spell-check dictionaries (see the editor's tests).
        settings = kvtest::settings_with({"fi", "it", "nl-be"});
    }

    // Defaults for the plain case: single line, no locked texts, editable and required. Title,
    // labels, note and OK label are NULL, which the tests show gives "Enter multilingual text",
    // "Text" and "OK".
    struct Options {
        int multi_line = 0;
        const Nodes* locked = nullptr;
        int read_only = 0;
        int optional = 0;
        const char* title = nullptr;
        const char* field_label = nullptr;
        const char* note = nullptr;
        const char* ok_label = nullptr;
    };

    // Runs the window on `langstr`, calling `act` with the window and its
    // editor once it runs; `act` must close it.
    int run(Langstr& langstr, const Options& options, const std::function<void(GtkWidget*, KvLangstrEditor*)>& act)
    {
        // Lives until kv_langstr_window_run returns; it is passed only when options.locked is set,
        // otherwise NULL.
        Langstr locked(options.locked ? *options.locked : Nodes{});
        bool acted = false;
        // Queued before the run call, which returns only once the window has closed, so this
        // callback is what drives the window. Its by-reference captures stay valid throughout for
        // the same reason.
        kvtest::call_when_idle([&] {
            ASSERT_NE(top(), nullptr);
            GtkWidget* window = GTK_WIDGET(top()->window);
            auto editors = find_all(window, [](GtkWidget* w) { return KV_IS_LANGSTR_EDITOR(w); });
            ASSERT_EQ(editors.size(), 1u);
            act(window, KV_LANGSTR_EDITOR(editors[0]));
            acted = true;
        });
        // langstr.out() lets the window replace the langstr. The tests expect it to be replaced on
        // OK but left alone on Cancel and in read-only mode.
        int result = kv_langstr_window_run(stack, settings.get(), options.multi_line, langstr.out(),
                                           options.locked ? locked.get() : nullptr, options.read_only,
                                           options.optional, options.title, options.field_label, options.note,
                                           options.ok_label);
        EXPECT_TRUE(acted);
        EXPECT_EQ(depth(), 0);
        return result;
    }

    static LangstrEditorRow* row(KvLangstrEditor* editor, int index)
    {
        // Gets the row at index from the editor's row list.
        return kv::dlist::get(editor->rows_head, index);
    }

    static void set_text(KvLangstrEditor* editor, int index, const char* text)
    {
        // Assumes single-line mode, where each row's text widget is a spacifying entry.
        kv_spacifying_entry_set_text(KV_SPACIFYING_ENTRY(row(editor, index)->text_widget), text);
    }

    static void click(GtkWidget* window, const char* label) { gtk_button_clicked(GTK_BUTTON(button_labelled(window, label))); }

    kvtest::SettingsPtr settings;
};

TEST_F(LangstrWindowTest, OkReplacesTheLangstrWithTheEditedText)
{
    Langstr langstr(Nodes{{"fi", "Crack"}});
    int result = run(langstr, {}, [&](GtkWidget* window, KvLangstrEditor* editor) {
        EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window)), "Enter multilingual text");
        // The only label is the field label markup for "Text" formatted as required (1), since
        // optional defaults to 0.
        EXPECT_EQ(label_texts(window),
                  std::vector<std::string>{kvtest::take(kv_util_format_input_field_label_markup("Text", 1))});
        EXPECT_TRUE(gtk_widget_is_sensitive(GTK_WIDGET(editor)));
        // Enter in the text activates OK, the window's default widget.
        EXPECT_TRUE(gtk_entry_get_activates_default(GTK_ENTRY(row(editor, 0)->text_widget)));
        EXPECT_EQ(gtk_window_get_default_widget(GTK_WINDOW(window)), button_labelled(window, "OK"));
        set_text(editor, 0, "Dent");
        // The added row preselects Italian, so the result is expected to hold fi and it.
        gtk_button_clicked(GTK_BUTTON(editor->add_button));
        set_text(editor, 1, "Bruise");
        click(window, "OK");
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(langstr.nodes(), (Nodes{{"fi", "Dent"}, {"it", "Bruise"}}));
}

TEST_F(LangstrWindowTest, CancelKeepsTheLangstr)
{
    Langstr langstr(Nodes{{"fi", "Crack"}});
    // Kept to show that Cancel does not replace the langstr object.
    KvLangstr* before = langstr.get();
    int result = run(langstr, {}, [&](GtkWidget* window, KvLangstrEditor* editor) {
        set_text(editor, 0, "Dent");
        click(window, "Cancel");
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(langstr.get(), before);
    EXPECT_EQ(langstr.nodes(), (Nodes{{"fi", "Crack"}}));
}

TEST_F(LangstrWindowTest, ReadOnlyOkAcceptsAndLeavesTheLangstrAlone)
{
    Langstr langstr(Nodes{{"fi", "Crack"}});
    KvLangstr* before = langstr.get();
    Options options;
    options.read_only = 1;
    int result = run(langstr, options, [&](GtkWidget* window, KvLangstrEditor* editor) {
        EXPECT_FALSE(gtk_widget_is_sensitive(GTK_WIDGET(editor)));
        click(window, "OK");
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(langstr.get(), before);
    EXPECT_EQ(langstr.nodes(), (Nodes{{"fi", "Crack"}}));
}

TEST_F(LangstrWindowTest, DuplicateLanguageKeepsTheWindowOpen)
{
    Langstr langstr(Nodes{{"fi", "Crack"}, {"it", "Dent"}});
    kvtest::MessageSeam messages;
    int result = run(langstr, {}, [&](GtkWidget* window, KvLangstrEditor* editor) {
        // Making the second row Finnish duplicates "fi", so OK must be refused.
        gtk_combo_box_set_active(GTK_COMBO_BOX(row(editor, 1)->language_box), 0);
        click(window, "OK");
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].kind, KV_MESSAGE_KIND_ERROR);
        EXPECT_EQ(messages.messages[0].text,
                  "Each language may only appear once. Language \"fi\" appears several times.");
        // The window stays on the stack after the refusal.
        EXPECT_EQ(depth(), 1);
        // With the second text emptied the same OK is accepted.
        set_text(editor, 1, "");
        click(window, "OK");
    });
    EXPECT_EQ(result, 1);
    // No second message appears, because the second OK succeeded.
    EXPECT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(langstr.nodes(), (Nodes{{"fi", "Crack"}}));
}

TEST_F(LangstrWindowTest, NothingEnteredIsRefusedUnlessOptional)
{
    kvtest::MessageSeam messages;
    Langstr required;
    // The langstr is empty and optional is 0, so OK is refused and only Cancel closes the window,
    // returning 0.
    int result = run(required, {}, [&](GtkWidget* window, KvLangstrEditor*) {
        click(window, "OK");
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].text, "You haven't entered anything.");
        EXPECT_EQ(depth(), 1);
        click(window, "Cancel");
    });
    EXPECT_EQ(result, 0);

    Langstr optional(Nodes{{"fi", "Crack"}});
    Options options;
    options.optional = 1;
    result = run(optional, options, [&](GtkWidget* window, KvLangstrEditor* editor) {
        EXPECT_EQ(label_texts(window),
                  std::vector<std::string>{kvtest::take(kv_util_format_input_field_label_markup("Text", 0))});
        set_text(editor, 0, "");
        click(window, "OK");
    });
    EXPECT_EQ(result, 1);
    // With optional set, clearing the only text and pressing OK returns 1 and leaves no langstr at
    // all.
    EXPECT_EQ(optional.get(), nullptr);
    EXPECT_EQ(messages.messages.size(), 1u);
}

TEST_F(LangstrWindowTest, NoteShowsOnlyForReadOnlyOrLockedTexts)
{
    const Nodes locked = {{"fi", "Crack"}};
    struct Case {
        int read_only;
        bool with_locked;
        bool note_shown;
    };
    // The note shows when the window is read-only or has locked texts, and not in the plain case.
    const Case cases[] = {{0, false, false}, {1, false, true}, {0, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "read-only " << c.read_only << ", locked " << c.with_locked);
        Langstr langstr(Nodes{{"fi", "Crack"}});
        Options options;
        options.read_only = c.read_only;
        options.locked = c.with_locked ? &locked : nullptr;
        options.title = "Edit remark";
        options.field_label = "Remark";
        options.note = "Locked by the template.";
        options.ok_label = "Save";
        run(langstr, options, [&](GtkWidget* window, KvLangstrEditor*) {
            EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window)), "Edit remark");
            // The field label is formatted as required (1) because optional stays 0 in every case.
            std::vector<std::string> expected{kvtest::take(kv_util_format_input_field_label_markup("Remark", 1))};
            if (c.note_shown)
                expected.emplace_back("Locked by the template.");
            EXPECT_EQ(label_texts(window), expected);
            click(window, "Save");
        });
    }
}

TEST_F(LangstrWindowTest, RemovingARowShrinksTheWindow)
{
    Langstr langstr(Nodes{{"fi", "Crack"}, {"it", "Dent"}, {"nl-be", "Bruise"}});
    Options options;
    options.multi_line = 1;
    int result = run(langstr, options, [&](GtkWidget* window, KvLangstrEditor* editor) {
        // Sizes are meaningful only once the window is mapped and pending events have been
        // handled.
        ASSERT_TRUE(kvtest::wait_until([&] { return gtk_widget_get_mapped(window); }));
        kvtest::flush_events();
        int width, height;
        gtk_window_get_size(GTK_WINDOW(window), &width, &height);
        gtk_button_clicked(GTK_BUTTON(row(editor, 2)->remove_button));
        // Removing row 2 must bring the window's height below the height measured before.
        // wait_until polls because the resize arrives through later events.
        EXPECT_TRUE(kvtest::wait_until([&] {
            int w, h;
            gtk_window_get_size(GTK_WINDOW(window), &w, &h);
            return h < height;
        }));
        click(window, "OK");
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(langstr.nodes(), (Nodes{{"fi", "Crack"}, {"it", "Dent"}}));
}

}  // namespace
