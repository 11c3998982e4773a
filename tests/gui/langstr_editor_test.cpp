/*
 * Tests the multilingual-text editor widget by building it with make() inside a shown window,
 * between a button before it and a button after it. Each test then drives the editor through its
 * add and remove buttons, language combo boxes, text widgets and public calls. It checks the rows,
 * widget sensitivities, the text read back, how often "shrunk" is emitted, spell checking and
 * focus movement. The fixture's settings prefer fi, it and nl-be unless a test replaces them
 * before calling make. Tests that build several editors destroy the window after each pass.
 */
#include "gui/langstr_editor.h"

#include "foundation/dlist.h"
#include "foundation/error.h"
#include "foundation/langstr_test_helpers.h"
#include "gui/gui_langstr_widgets.h"
#include "gui/spacifying_entry.h"
#include "gui/spacifying_text_view.h"
#include "support/dialog_seams.h"
#include "support/gtk_test_support.h"
#include "support/test_support.h"
#include "support/window_stack_fixture.h"

#include <gspell/gspell.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kvtest::Langstr;
using kvtest::Nodes;

// The text the editor both posts as an error message and leaves in kv_error_get when locked texts
// have no row to hold them, as LockedTextsWithoutRowsBreakTheEditor checks.
constexpr char ui_error[] = "An error occured with the user interface.";

class LangstrEditorTest : public kvtest::WindowStackTest {
protected:
    // Runs before each test body; a test that needs other preferred languages must replace
    // settings before calling make, which reads it when building the editor.
    void SetUpGtk() override
    {
        WindowStackTest::SetUpGtk();
        // Languages without spell-check dictionaries: loading one takes
        // seconds under the sanitizers. Spell checking has its own test.
        settings = kvtest::settings_with({"fi", "it", "nl-be"});
    }

    // An editor in a shown window, below a button before it and above one
    // after it (for the focus to go to).
    KvLangstrEditor* make(int multi_line, const Nodes& nodes, const Nodes* locked = nullptr)
    {
        // An empty nodes list reaches the editor as NULL rather than as an empty langstr;
        // NewRowsPreselectTheFirstFreePreferredLanguage shows that this gives a single blank row.
        Langstr langstr(nodes);
        Langstr locked_langstr(locked ? *locked : Nodes{});
        window = new_window();
        GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        gtk_container_add(GTK_CONTAINER(window), box);
        before = gtk_button_new_with_label("before");
        gtk_box_pack_start(GTK_BOX(box), before, FALSE, FALSE, 0);
        GtkWidget* editor = kv_langstr_editor_new(stack, settings.get(), multi_line,
                                                  nodes.empty() ? nullptr : langstr.get(),
                                                  locked ? locked_langstr.get() : nullptr, 0);
        gtk_box_pack_start(GTK_BOX(box), editor, TRUE, TRUE, 0);
        after = gtk_button_new_with_label("after");
        gtk_box_pack_start(GTK_BOX(box), after, FALSE, FALSE, 0);
        gtk_widget_show_all(window);
        // Waiting for the map and then flushing events lets size allocation and focus setup settle
        // before a test reads the layout or moves the focus.
        kvtest::wait_until([&] { return gtk_widget_get_mapped(window); });
        kvtest::flush_events();
        // The handler only counts emissions into shrunk_count. The unary plus turns the
        // captureless lambda into a plain function pointer for G_CALLBACK. It is connected after
        // the editor is built, so building the rows from nodes never adds to the count.
        g_signal_connect(editor, "shrunk", G_CALLBACK(+[](KvLangstrEditor*, gpointer data) {
                             ++*static_cast<int*>(data);
                         }),
                         &shrunk_count);
        return KV_LANGSTR_EDITOR(editor);
    }

    // Walks the editor's row list from rows_head in display order; the tests index the result by
    // position.
    static std::vector<LangstrEditorRow*> rows(KvLangstrEditor* editor)
    {
        std::vector<LangstrEditorRow*> result;
        KV_DLIST_FOR(row, editor->rows_head)
            result.push_back(row);
        return result;
    }

    static std::string language(LangstrEditorRow* row)
    {
        // Returns the combo's active display text, such as "Finnish [fi]", not the bare language
        // tag.
        return kvtest::take(gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(row->language_box)));
    }

    static std::vector<std::string> languages(KvLangstrEditor* editor)
    {
        std::vector<std::string> result;
        for (LangstrEditorRow* row : rows(editor))
            result.push_back(language(row));
        return result;
    }

    static int entry_count(LangstrEditorRow* row)
    {
        // Counts the languages the row's combo offers: 3 with the fixture's preferred languages,
        // and 4 when the row's own language lies outside them.
        return gtk_tree_model_iter_n_children(gtk_combo_box_get_model(GTK_COMBO_BOX(row->language_box)), nullptr);
    }

    static void set_text(LangstrEditorRow* row, const char* text)
    {
        // The text widget's type follows the editor's mode, so the matching setter must be chosen.
        if (row->editor->multi_line)
            kv_spacifying_text_view_set_text(KV_SPACIFYING_TEXT_VIEW(row->text_widget), text);
        else
            kv_spacifying_entry_set_text(KV_SPACIFYING_ENTRY(row->text_widget), text);
    }

    static Nodes text_of(KvLangstrEditor* editor)
    {
        Langstr result;
        // Reading is expected to succeed; if it fails, the error text is printed with the failed
        // expectation.
        EXPECT_EQ(kv_langstr_editor_get_text(editor, result.out()), 1) << kv_error_get();
        return result.nodes();
    }

    GtkWidget* focus() const { return gtk_window_get_focus(GTK_WINDOW(window)); }

    kvtest::SettingsPtr settings;
    GtkWidget* window = nullptr;
    GtkWidget* before = nullptr;
    GtkWidget* after = nullptr;
    int shrunk_count = 0;
};

// Display names as the combo boxes show them, listed in the fixture's preferred order.
const char finnish[] = "Finnish [fi]";
const char italian[] = "Italian [it]";
const char dutch[] = "Dutch/Belgium [nl-be]";

TEST_F(LangstrEditorTest, ShowsOneRowPerTranslationAndReadsThemBack)
{
    const Nodes texts = {{"fi", "Crack"}, {"it", "Spricka p\xe5 kanten"}};
    // The same translations are checked in both modes; the window is destroyed at the end of each
    // pass so that make starts fresh.
    for (int multi_line : {0, 1}) {
        SCOPED_TRACE(multi_line ? "multi-line" : "single line");
        KvLangstrEditor* editor = make(multi_line, texts);
        ASSERT_EQ(rows(editor).size(), 2u);
        EXPECT_EQ(languages(editor), (std::vector<std::string>{finnish, italian}));
        EXPECT_EQ(text_of(editor), texts);
        EXPECT_EQ(kv_langstr_editor_has_locked_texts(editor), 0);
        for (LangstrEditorRow* row : rows(editor)) {
            // Three choices, the fixture's preferred languages, which already include both rows'
            // own languages.
            EXPECT_EQ(entry_count(row), 3);
            EXPECT_TRUE(gtk_widget_get_sensitive(row->remove_button));
            if (multi_line) {
                EXPECT_TRUE(KV_IS_SPACIFYING_TEXT_VIEW(row->text_widget));
                EXPECT_EQ(gtk_widget_get_parent(row->text_widget), row->scrolled_window);
                EXPECT_EQ(gtk_text_view_get_wrap_mode(GTK_TEXT_VIEW(row->text_widget)), GTK_WRAP_WORD_CHAR);
            } else {
                EXPECT_TRUE(KV_IS_SPACIFYING_ENTRY(row->text_widget));
                EXPECT_EQ(gtk_entry_get_width_chars(GTK_ENTRY(row->text_widget)), 68);
            }
        }
        guint table_rows = 0;
        g_object_get(editor->table, "n-rows", &table_rows, nullptr);
        // The test expects two table rows per translation in multi-line mode and one in
        // single-line mode, so 2 translations give 4 or 2.
        EXPECT_EQ(table_rows, multi_line ? 4u : 2u);
        gtk_widget_destroy(window);
    }
}

TEST_F(LangstrEditorTest, NewRowsPreselectTheFirstFreePreferredLanguage)
{
    KvLangstrEditor* editor = make(0, {});
    ASSERT_EQ(rows(editor).size(), 1u);
    EXPECT_EQ(languages(editor), std::vector<std::string>{finnish});
    // The only row cannot be removed.
    EXPECT_FALSE(gtk_widget_get_sensitive(rows(editor)[0]->remove_button));
    EXPECT_EQ(text_of(editor), Nodes{});

    // Each click adds a row preselecting the first preferred language no row uses yet: Italian
    // first, then Dutch/Belgium.
    gtk_button_clicked(GTK_BUTTON(editor->add_button));
    gtk_button_clicked(GTK_BUTTON(editor->add_button));
    EXPECT_EQ(languages(editor), (std::vector<std::string>{finnish, italian, dutch}));
    // Every preferred language taken: the first entry.
    gtk_button_clicked(GTK_BUTTON(editor->add_button));
    EXPECT_EQ(languages(editor), (std::vector<std::string>{finnish, italian, dutch, finnish}));
}

TEST_F(LangstrEditorTest, AddedRowAfterTwoTranslationsGetsTheThirdLanguage)
{
    KvLangstrEditor* editor = make(1, {{"fi", "Crack"}, {"it", "Spricka"}});
    gtk_button_clicked(GTK_BUTTON(editor->add_button));
    ASSERT_EQ(rows(editor).size(), 3u);
    EXPECT_EQ(language(rows(editor)[2]), dutch);
}

TEST_F(LangstrEditorTest, LanguageOutsideThePreferredOnesIsKept)
{
    // Norwegian is not a preferred language and the empty tag shows as "Undefined". Each row then
    // offers 4 choices, the three preferred languages plus its own, and both texts read back
    // unchanged.
    KvLangstrEditor* editor = make(0, {{"no", "Fissure"}, {"", "Crack"}});
    std::vector<LangstrEditorRow*> r = rows(editor);
    EXPECT_EQ(language(r[0]), "Norwegian [no]");
    EXPECT_EQ(entry_count(r[0]), 4);
    EXPECT_EQ(language(r[1]), "Undefined");
    EXPECT_EQ(entry_count(r[1]), 4);
    EXPECT_EQ(text_of(editor), (Nodes{{"no", "Fissure"}, {"", "Crack"}}));
}

TEST_F(LangstrEditorTest, WithoutPreferredLanguagesRowsAreUndefined)
{
    // With no preferred languages the Italian row offers 2 choices, and an added row starts as
    // "Undefined" with only 1.
    settings = kvtest::settings_with({});
    KvLangstrEditor* editor = make(0, {{"it", "Spricka"}});
    gtk_button_clicked(GTK_BUTTON(editor->add_button));
    std::vector<LangstrEditorRow*> r = rows(editor);
    EXPECT_EQ(language(r[0]), italian);
    EXPECT_EQ(entry_count(r[0]), 2);
    EXPECT_EQ(language(r[1]), "Undefined");
    EXPECT_EQ(entry_count(r[1]), 1);
}

TEST_F(LangstrEditorTest, TwoTextsInOneLanguageCannotBeRead)
{
    KvLangstrEditor* editor = make(0, {{"fi", "Crack"}, {"it", "Spricka"}});
    LangstrEditorRow* second = rows(editor)[1];
    // Index 0 is Finnish, so both rows now carry "fi"; reading fails and produces no langstr.
    gtk_combo_box_set_active(GTK_COMBO_BOX(second->language_box), 0);
    Langstr result;
    EXPECT_EQ(kv_langstr_editor_get_text(editor, result.out()), 0);
    EXPECT_EQ(result.get(), nullptr);
    EXPECT_STREQ(kv_error_get(), "Each language may only appear once. Language \"fi\" appears several times.");

    // Once the duplicate row's text is emptied, reading succeeds and that row is left out of the
    // result.
    set_text(second, "");
    EXPECT_EQ(text_of(editor), (Nodes{{"fi", "Crack"}}));
}

TEST_F(LangstrEditorTest, LockedRowsAreReadOnly)
{
    const Nodes locked = {{"it", "Spricka"}, {"", "Bruise"}};
    KvLangstrEditor* editor = make(0, {{"fi", "Crack"}, {"it", "Spricka"}, {"", "Bruise"}}, &locked);
    EXPECT_EQ(kv_langstr_editor_has_locked_texts(editor), 1);
    std::vector<LangstrEditorRow*> r = rows(editor);
    struct Expected {
        int locked, language_locked;
        bool text_sensitive, language_sensitive, remove_sensitive;
    };
    // Row by row: fi is fully editable; it is locked together with its language; the empty-tag row
    // has locked text but language_locked 0, so its language box stays sensitive. No locked row
    // can be removed.
    const Expected expected[] = {
        {0, 0, true, true, true},
        {1, 1, false, false, false},
        {1, 0, false, true, false},
    };
    for (size_t i = 0; i < r.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r[i]->locked, expected[i].locked);
        EXPECT_EQ(r[i]->language_locked, expected[i].language_locked);
        EXPECT_EQ(gtk_widget_get_sensitive(r[i]->text_widget), expected[i].text_sensitive);
        EXPECT_EQ(gtk_widget_get_sensitive(r[i]->language_box), expected[i].language_sensitive);
        EXPECT_EQ(gtk_widget_get_sensitive(r[i]->remove_button), expected[i].remove_sensitive);
    }
    // Clearing keeps the locked rows only.
    kv_langstr_editor_clear(editor);
    // Only the unlocked fi row is removed, so shrunk fires once.
    EXPECT_EQ(shrunk_count, 1);
    EXPECT_EQ(text_of(editor), (Nodes{{"it", "Spricka"}, {"", "Bruise"}}));
}

TEST_F(LangstrEditorTest, LockedTextsWithoutRowsBreakTheEditor)
{
    // Each case locks one text that the editor's own texts, which hold only fi, do not contain:
    // once with a real tag and once with the empty tag.
    const Nodes cases[] = {{{"nl-be", "Riss"}}, {{"", "Dent"}}};
    for (const Nodes& locked : cases) {
        SCOPED_TRACE(locked[0].first);
        // Created before make so that it captures the error posted while the editor is being
        // built.
        kvtest::MessageSeam messages;
        KvLangstrEditor* editor = make(0, {{"fi", "Crack"}}, &locked);
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].kind, KV_MESSAGE_KIND_ERROR);
        EXPECT_EQ(messages.messages[0].text, ui_error);
        Langstr result;
        EXPECT_EQ(kv_langstr_editor_get_text(editor, result.out()), 0);
        EXPECT_STREQ(kv_error_get(), ui_error);
        gtk_widget_destroy(window);
    }
}

TEST_F(LangstrEditorTest, RemovingARowEmitsShrunk)
{
    KvLangstrEditor* editor = make(1, {{"fi", "Crack"}, {"it", "Spricka"}});
    // Captures the message that the second removal below posts.
    kvtest::MessageSeam messages;
    gtk_button_clicked(GTK_BUTTON(rows(editor)[0]->remove_button));
    EXPECT_EQ(shrunk_count, 1);
    EXPECT_EQ(text_of(editor), (Nodes{{"it", "Spricka"}}));
    // With a single row left its remove button turns insensitive, and the table shrinks from 4
    // rows to 2.
    EXPECT_FALSE(gtk_widget_get_sensitive(rows(editor)[0]->remove_button));
    guint table_rows = 0;
    g_object_get(editor->table, "n-rows", &table_rows, nullptr);
    EXPECT_EQ(table_rows, 2u);

    // The last row stays, with a message.
    gtk_button_clicked(GTK_BUTTON(rows(editor)[0]->remove_button));
    // Clicking in code still reaches the handler, which refuses: there is no further shrunk
    // emission and exactly one error message.
    EXPECT_EQ(shrunk_count, 1);
    ASSERT_EQ(rows(editor).size(), 1u);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].kind, KV_MESSAGE_KIND_ERROR);
    EXPECT_EQ(messages.messages[0].text, "There must be at least one row.");
}

TEST_F(LangstrEditorTest, ClearingEmptiesTheFirstRowAndRemovesTheRest)
{
    KvLangstrEditor* editor = make(0, {{"it", "Spricka"}, {"fi", "Crack"}, {"nl-be", "Riss"}});
    // Three rows become one, so shrunk fires once per removed row, 2 times here. The remaining row
    // takes the first preferred language, Finnish, even though it held Italian.
    kv_langstr_editor_clear(editor);
    EXPECT_EQ(shrunk_count, 2);
    ASSERT_EQ(rows(editor).size(), 1u);
    EXPECT_EQ(language(rows(editor)[0]), finnish);
    EXPECT_EQ(text_of(editor), Nodes{});
}

TEST_F(LangstrEditorTest, SpellCheckingFollowsTheRowLanguage)
{
    // en-uk and sv have dictionaries; "sw" maps to one that is not
    // installed, "fi" and the empty tag to none at all.
    for (int multi_line : {0, 1}) {
        SCOPED_TRACE(multi_line ? "multi-line" : "single line");
        // Replaced on each pass before make, so the combo indexes 0, 1 and 2 used below mean
        // en-uk, sv and fi.
        settings = kvtest::settings_with({"en-uk", "sv", "fi"});
        KvLangstrEditor* editor = make(multi_line, {{"en-uk", "Crack"}, {"sw", "Ufa"}, {"", "Dent"}});
        // The checker's language, "off" without inline checking.
        auto checking = [&](LangstrEditorRow* row) -> std::string {
            GspellChecker* checker;
            bool on;
            if (multi_line) {
                GtkTextView* view = GTK_TEXT_VIEW(row->text_widget);
                on = gspell_text_view_get_inline_spell_checking(gspell_text_view_get_from_gtk_text_view(view));
                // The text view's language menu is expected to stay disabled whether or not
                // checking is on.
                EXPECT_FALSE(gspell_text_view_get_enable_language_menu(gspell_text_view_get_from_gtk_text_view(view)));
                checker = gspell_text_buffer_get_spell_checker(
                    gspell_text_buffer_get_from_gtk_text_buffer(gtk_text_view_get_buffer(view)));
            } else {
                GtkEntry* entry = GTK_ENTRY(row->text_widget);
                on = gspell_entry_get_inline_spell_checking(gspell_entry_get_from_gtk_entry(entry));
                checker = gspell_entry_buffer_get_spell_checker(
                    gspell_entry_buffer_get_from_gtk_entry_buffer(gtk_entry_get_buffer(entry)));
            }
            if (!on)
                return "off";
            const GspellLanguage* language = checker ? gspell_checker_get_language(checker) : nullptr;
            return language ? gspell_language_get_code(language) : "<none>";
        };
        std::vector<LangstrEditorRow*> r = rows(editor);
        // en-uk maps to the en_GB dictionary. sw has no installed dictionary and the empty tag has
        // none at all, so checking is off on both of those rows.
        EXPECT_EQ(checking(r[0]), "en_GB");
        EXPECT_EQ(checking(r[1]), "off");
        EXPECT_EQ(checking(r[2]), "off");
        if (!multi_line) {
            // From one dictionary to another (each load takes seconds under
            // the sanitizers: once is enough).
            gtk_combo_box_set_active(GTK_COMBO_BOX(r[0]->language_box), 1);
            EXPECT_EQ(checking(r[0]), "sv_SE");
        }
        // A language without dictionary switches checking off; the row's
        // text gets the focus.
        gtk_widget_grab_focus(r[1]->text_widget);
        // Index 2 is fi, which has no dictionary. Checking turns off and the focus moves from row
        // 1's text to row 0's.
        gtk_combo_box_set_active(GTK_COMBO_BOX(r[0]->language_box), 2);
        EXPECT_EQ(checking(r[0]), "off");
        EXPECT_EQ(focus(), r[0]->text_widget);
        gtk_widget_destroy(window);
    }
}

TEST_F(LangstrEditorTest, TabAndArrowsMoveBetweenTheRowsTexts)
{
    const Nodes locked = {{"nl-be", "Riss"}};
    // The third row (nl-be) is locked, so its text is never a focus target below.
    KvLangstrEditor* editor = make(0, {{"fi", "Crack"}, {"it", "Spricka"}, {"nl-be", "Riss"}, {"no", "Fissure"}},
                                   &locked);
    std::vector<LangstrEditorRow*> r = rows(editor);
    // GTK moves the focus between widgets only in the active window.
    gtk_window_present(GTK_WINDOW(window));
    ASSERT_TRUE(kvtest::wait_until([&] { return gtk_window_is_active(GTK_WINDOW(window)); }));
    // Emitting move-focus on the window acts like pressing Tab or an arrow key, so the editor's
    // own focus handling runs.
    auto move = [&](GtkDirectionType direction) { g_signal_emit_by_name(window, "move-focus", direction); };

    // Entering from before the editor goes to the first row's text.
    gtk_widget_grab_focus(before);
    move(GTK_DIR_TAB_FORWARD);
    EXPECT_EQ(focus(), r[0]->text_widget);
    move(GTK_DIR_DOWN);
    EXPECT_EQ(focus(), r[1]->text_widget);
    // The locked row's text is passed over.
    move(GTK_DIR_TAB_FORWARD);
    EXPECT_EQ(focus(), r[3]->text_widget);
    move(GTK_DIR_UP);
    EXPECT_EQ(focus(), r[1]->text_widget);
    // From a language box: back to the row's text, on to the next row's.
    gtk_widget_grab_focus(r[1]->language_box);
    // Grabbing a combo box may focus a widget inside it, so either the box itself or one of its
    // descendants is accepted.
    ASSERT_TRUE(gtk_widget_is_ancestor(focus(), r[1]->language_box) || focus() == r[1]->language_box);
    move(GTK_DIR_LEFT);
    EXPECT_EQ(focus(), r[1]->text_widget);
    gtk_widget_grab_focus(r[0]->remove_button);
    // Up from the first row's remove button is expected to reach the last row's text.
    move(GTK_DIR_UP);
    EXPECT_EQ(focus(), r[3]->text_widget);
    // After the last row the focus leaves the editor.
    move(GTK_DIR_TAB_FORWARD);
    EXPECT_EQ(focus(), after);
    // Entering backwards goes to the last row's text.
    move(GTK_DIR_TAB_BACKWARD);
    EXPECT_EQ(focus(), r[3]->text_widget);
    // From the add button Up goes to the row before the last, which is
    // locked, so on to the one before that.
    gtk_widget_grab_focus(editor->add_button);
    move(GTK_DIR_UP);
    EXPECT_EQ(focus(), r[1]->text_widget);
    gtk_widget_grab_focus(editor->add_button);
    // Left from the add button goes to the last row's text.
    move(GTK_DIR_LEFT);
    EXPECT_EQ(focus(), r[3]->text_widget);
    gtk_widget_grab_focus(r[0]->text_widget);
    // Tab backward from the first row's text leaves the editor for the button before it.
    move(GTK_DIR_TAB_BACKWARD);
    EXPECT_EQ(focus(), before);
}

TEST_F(LangstrEditorTest, PackedEditorIsShownAndDoesNotExpand)
{
    // The editor is packed by kv_gui_pack_langstr_editor rather than make, with no window shown.
    // The test checks that the editor is made visible, packed without expand, and keeps its text.
    GtkWidget* box = keep(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0));
    Langstr langstr(Nodes{{"fi", "Crack"}});
    GtkWidget* editor = kv_gui_pack_langstr_editor(box, stack, settings.get(), 0, langstr.get(), nullptr, 1);
    ASSERT_TRUE(KV_IS_LANGSTR_EDITOR(editor));
    EXPECT_TRUE(gtk_widget_get_visible(editor));
    gboolean expand = TRUE;
    gtk_container_child_get(GTK_CONTAINER(box), editor, "expand", &expand, nullptr);
    EXPECT_FALSE(expand);
    EXPECT_EQ(text_of(KV_LANGSTR_EDITOR(editor)), (Nodes{{"fi", "Crack"}}));
}

TEST_F(LangstrEditorTest, ShowAllShowsOnlyTheEditor)
{
    KvLangstrEditor* editor = make(0, {{"fi", "Crack"}});
    // After hiding the editor and one of its children, show_all on the window must show the editor
    // again but leave that language box hidden.
    gtk_widget_hide(GTK_WIDGET(editor));
    gtk_widget_hide(rows(editor)[0]->language_box);
    gtk_widget_show_all(window);
    EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(editor)));
    EXPECT_FALSE(gtk_widget_get_visible(rows(editor)[0]->language_box));
    EXPECT_TRUE(gtk_widget_get_visible(rows(editor)[0]->text_widget));
}

}  // namespace
