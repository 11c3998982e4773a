/*
 * Tests the remark codesets manager: the text of one remark row, the program's start-up
 * configuration, the text callback used to list codeset files, and the editing window driven by
 * scripted idle callbacks. The fixture puts a workspace with two languages and a temporary folder
 * into a components manager; edit queues a script that acts on the window on top of the stack,
 * then calls edit_callback, which does not return until that script closes the window. A
 * MessageSeam records every message and question and replies with queued answers in order. Two
 * tests nest edit calls so that two copies of one codeset are open together.
 */
#include "codesets_manager/codeset_editing_gui.h"
#include "codesets_manager/codeset_rows.h"
#include "codesets_manager/codesets_manager.h"

#include "foundation/dlist.h"
#include "foundation/guards.h"
#include "foundation/langstr_test_helpers.h"
#include "gui/changed_file_question.h"
#include "gui/langstr_display.h"
#include "gui/langstr_editor.h"
#include "gui/spacifying_entry.h"
#include "model/codeset_io.h"
#include "model/model_test_helpers.h"
#include "model/workspace.h"
#include "support/dialog_seams.h"
#include "support/gtk_test_support.h"
#include "support/test_support.h"
#include "support/window_stack_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using kvtest::button_labelled;
using kvtest::find_all;
using kvtest::Nodes;

// Builds a codeset with the Finnish name "Vauriot"; each pair becomes a remark with only a Finnish
// description and is added through the sorted insert.
kv::CodesetPtr codeset_with(std::initializer_list<std::pair<const char*, const char*>> remarks)
{
    kv::CodesetPtr codeset(kv_codeset_new());
    kv_langstr_set_translation(&codeset->name, "fi", "Vauriot");
    for (const auto& [code, text] : remarks)
        kv_remark_list_add_remark_sorted(codeset->remarks, kvtest::remark_of(code, {{"fi", text}}));
    return codeset;
}

TEST(CodesetRows, CodeAndDescriptionInThePreferredLanguage)
{
    kvtest::SettingsPtr settings = kvtest::settings_with({"it", "fi"});
    struct Case {
        const char* code;
        Nodes description;
        const char* text;
    };
    // The settings prefer Italian, then Finnish: A1 has both translations, so the Italian one is
    // shown; B2 has only Finnish, so the row falls back to it.
    const Case cases[] = {
        {"A1", {{"fi", "Halkeama"}, {"it", "Crepa"}}, "A1. Crepa"},
        {"B2", {{"fi", "K\xE4\xE4nt\xF6"}}, "B2. K\xC3\xA4\xC3\xA4nt\xC3\xB6"},
    };
    for (const Case& c : cases) {
        kvtest::Langstr description(c.description);
        KvRemark remark = {};
        // The remark lives on the stack and only borrows its code and description, so nothing here
        // frees them; the cast is only because the field is a non-const char pointer.
        remark.code = const_cast<char*>(c.code);
        remark.description = description.get();
        EXPECT_EQ(kvtest::take(codeset_remark_row_text(settings.get(), &remark)), c.text);
    }
}

// Checks that the codesets manager configures no present callback, which is what lets it run in
// any number of copies.
TEST(CodesetsManagerProgram, RunsInAnyNumberOfCopies)
{
    KvApplicationConfiguration config = {};
    codesets_manager_configure(&config);
    EXPECT_STREQ(config.application_id, "org.kavelstrom.RemarkCodesetsManager");
    EXPECT_NE(config.run, nullptr);
    EXPECT_EQ(config.present, nullptr);
}

class CodesetsManagerTest : public kvtest::WindowStackTest {
protected:
    void SetUpGtk() override
    {
        WindowStackTest::SetUpGtk();
        // Languages without spell-check dictionaries.
        settings = kvtest::settings_with({"fi", "it"});
        // The folder path is a private copy freed in TearDownGtk; the settings object belongs to
        // the fixture and outlives the workspace that points at it.
        workspace.folder_path = g_strdup(dir.path().c_str());
        workspace.settings = settings.get();
        manager.window_stack = stack;
        manager.workspace = &workspace;
    }
    void TearDownGtk() override
    {
        g_free(workspace.folder_path);
        WindowStackTest::TearDownGtk();
    }

    // Runs the editing window on the path; `act` works in it and must close it.
    int edit(const std::string& path, const std::function<void(GtkWidget*)>& act)
    {
        // The script is queued before edit_callback blocks, so it runs once the editing window is
        // on top; an ASSERT failure inside it only leaves the lambda, and the window then stays
        // open.
        kvtest::call_when_idle([this, act] {
            ASSERT_NE(top(), nullptr);
            act(GTK_WIDGET(top()->window));
        });
        // The tests read the result as 1 when the codeset was saved and 0 when the window closed
        // without saving.
        return edit_callback(path.c_str(), &manager);
    }
    static void click(GtkWidget* window, const char* label)
    {
        // A label that matches no button makes the click do nothing here.
        if (GtkWidget* button = button_labelled(window, label))
            gtk_button_clicked(GTK_BUTTON(button));
    }
    static KvLangstrEditor* editor(GtkWidget* window, size_t index)
    {
        // Editors are counted in widget-tree order; in the editing window index 0 is the name and
        // index 1 the author.
        auto editors = find_all(window, [](GtkWidget* w) { return KV_IS_LANGSTR_EDITOR(w); });
        EXPECT_GT(editors.size(), index);
        return editors.size() > index ? KV_LANGSTR_EDITOR(editors[index]) : nullptr;
    }
    static void type_into(KvLangstrEditor* editor, const char* text)
    {
        // Only the editor's first row, the first language, receives the text.
        LangstrEditorRow* row = kv::dlist::get(editor->rows_head, 0);
        kv_spacifying_entry_set_text(KV_SPACIFYING_ENTRY(row->text_widget), text);
    }
    static GtkTreeView* list_of(GtkWidget* window)
    {
        auto lists = find_all(window, [](GtkWidget* w) { return GTK_IS_TREE_VIEW(w); });
        EXPECT_EQ(lists.size(), 1u);
        return lists.empty() ? nullptr : GTK_TREE_VIEW(lists[0]);
    }
    static std::vector<std::string> rows(GtkWidget* window)
    {
        std::vector<std::string> texts;
        GtkTreeModel* model = gtk_tree_view_get_model(list_of(window));
        GtkTreeIter iter;
        // Reads column 0 of each row in model order, which the tests expect sorted by remark code.
        for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok;
             ok = gtk_tree_model_iter_next(model, &iter)) {
            char* text = nullptr;
            gtk_tree_model_get(model, &iter, 0, &text, -1);
            texts.emplace_back(text);
            g_free(text);
        }
        return texts;
    }
    static void select_row(GtkWidget* window, int index)
    {
        GtkTreePath* path = gtk_tree_path_new_from_indices(index, -1);
        gtk_tree_selection_select_path(gtk_tree_view_get_selection(list_of(window)), path);
        gtk_tree_path_free(path);
    }
    // Scripts the remark window that the next click opens.
    void fill_remark_window(const char* code, const char* description)
    {
        // Queued before the click that opens the remark window, so it runs once that window's loop
        // is idle. The window is found by title among all toplevels; the loop deletes each list
        // link as it goes, freeing the list, and the last match wins.
        kvtest::call_when_idle([code, description] {
            GtkWidget* window = nullptr;
            for (GList* w = gtk_window_list_toplevels(); w; w = g_list_delete_link(w, w)) {
                if (g_strcmp0(gtk_window_get_title(GTK_WINDOW(w->data)), "Edit remark code") == 0)
                    window = GTK_WIDGET(w->data);
            }
            ASSERT_NE(window, nullptr);
            auto entries = find_all(window, [](GtkWidget* w) { return KV_IS_SPACIFYING_ENTRY(w); });
            ASSERT_FALSE(entries.empty());
            // The first spacifying entry in the remark window is the code; the description goes
            // into its first language editor.
            kv_spacifying_entry_set_text(KV_SPACIFYING_ENTRY(entries[0]), code);
            type_into(editor(window, 0), description);
            click(window, "OK");
        });
    }

    // The temporary folder is declared first, so it is destroyed after the workspace and manager
    // that refer to its path.
    kvtest::TempDir dir;
    kvtest::SettingsPtr settings;
    KvWorkspace workspace = {};
    KvComponentsManager manager = {};
    kvtest::MessageSeam messages;
};

TEST_F(CodesetsManagerTest, TextCallbackNamesReadableCodesets)
{
    kv::CodesetPtr codeset = codeset_with({{"A1", "Halkeama"}});
    kv_langstr_set_translation(&codeset->author, "fi", "Museo");
    codeset->version = g_strdup("2");
    ASSERT_TRUE(kv_codeset_io_write_to_file(codeset.get(), dir.file("a.codeset").c_str()));
    kvtest::write_file(dir.file("b.codeset"), "not a codeset");
    EXPECT_EQ(kvtest::take(text_callback(dir.file("a.codeset").c_str(), &manager)),
              kvtest::take(kv_util_get_codeset_string(settings.get(), codeset.get())));
    // A file that does not read as a codeset is listed with the text "<NULL>".
    EXPECT_EQ(kvtest::take(text_callback(dir.file("b.codeset").c_str(), &manager)), "<NULL>");
}

TEST_F(CodesetsManagerTest, ACodesetWithoutRemarksIsNotSaved)
{
    std::string path = dir.file("new.codeset");
    // Saving with no remarks is refused, Cancel on the close question keeps the window open, and
    // Close on the second question closes it unsaved.
    int saved = edit(path, [&](GtkWidget* window) {
        EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window)), "Edit remark codeset - new.codeset");
        EXPECT_TRUE(rows(window).empty());
        type_into(editor(window, 0), "Vauriot");
        click(window, "Save codeset");
        messages.answer(GTK_RESPONSE_CANCEL);
        click(window, "Close");
        ASSERT_NE(top(), nullptr);
        EXPECT_EQ(top()->window, GTK_WINDOW(window));  // Cancel keeps it
        messages.answer(GTK_RESPONSE_CLOSE);
        click(window, "Close");
    });
    EXPECT_EQ(saved, 0);
    EXPECT_FALSE(kvtest::file_exists(path));
    // The refusal plus two close questions, one for each Close click.
    ASSERT_EQ(messages.messages.size(), 3u);
    EXPECT_EQ(messages.messages[0].text, "There must be at least one remark code in the codeset.");
    EXPECT_EQ(messages.messages[1].title, "Really close?");
    EXPECT_EQ(messages.messages[1].text, "Are you sure you want to close the codeset without saving?");
}

TEST_F(CodesetsManagerTest, NewCodesetNeedsANameAndIsSavedWithItsRemarks)
{
    std::string path = dir.file("new.codeset");
    int saved = edit(path, [&](GtkWidget* window) {
        // Two remarks are added out of order; the list shows them sorted, with "A10" before "B2"
        // as text.
        fill_remark_window("B2", "Naarmu");
        click(window, "Add new");
        fill_remark_window("A10", "Lommo");
        click(window, "Add new");
        EXPECT_EQ(rows(window), (std::vector<std::string>{"A10. Lommo", "B2. Naarmu"}));
        // This save fails for lack of a name; the second one, after the name is typed, writes the
        // file.
        click(window, "Save codeset");
        type_into(editor(window, 0), "Vauriot");
        type_into(editor(window, 1), "Museo");
        auto entries = find_all(window, [](GtkWidget* w) { return KV_IS_SPACIFYING_ENTRY(w); });
        // The third spacifying entry is the version, after those of the name and author editors;
        // its surrounding spaces are gone in the saved file.
        kv_spacifying_entry_set_text(KV_SPACIFYING_ENTRY(entries[2]), " 1.1 ");
        click(window, "Save codeset");
    });
    EXPECT_EQ(saved, 1);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "The codeset must have a name.");
    kv::CodesetPtr read(kv_codeset_io_read_from_file(path.c_str()));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(kvtest::nodes_of(read->name), (Nodes{{"fi", "Vauriot"}}));
    EXPECT_EQ(kvtest::nodes_of(read->author), (Nodes{{"fi", "Museo"}}));
    EXPECT_STREQ(read->version, "1.1");
    std::vector<std::string> codes;
    KV_DLIST_FOR(remark, read->remarks->head)
        codes.emplace_back(remark->code);
    EXPECT_EQ(codes, (std::vector<std::string>{"A10", "B2"}));
}

TEST_F(CodesetsManagerTest, EditingMovesARemarkAndDeletingClearsTheDisplay)
{
    std::string path = dir.file("a.codeset");
    kv::CodesetPtr codeset = codeset_with({{"A1", "Halkeama"}, {"A2", "Lommo"}, {"A3", "Naarmu"}});
    ASSERT_TRUE(kv_codeset_io_write_to_file(codeset.get(), path.c_str()));
    int saved = edit(path, [&](GtkWidget* window) {
        EXPECT_EQ(rows(window), (std::vector<std::string>{"A1. Halkeama", "A2. Lommo", "A3. Naarmu"}));
        GtkWidget* edit_button = button_labelled(window, "Edit");
        GtkWidget* delete_button = button_labelled(window, "Delete");
        EXPECT_FALSE(gtk_widget_get_sensitive(edit_button));
        select_row(window, 0);
        EXPECT_TRUE(gtk_widget_get_sensitive(edit_button));
        // Editing A1 into A9 moves the row to the end of the sorted list, so row 1 afterwards is
        // A3.
        fill_remark_window("A9", "Halkeama");
        click(window, "Edit");
        EXPECT_EQ(rows(window), (std::vector<std::string>{"A2. Lommo", "A3. Naarmu", "A9. Halkeama"}));

        select_row(window, 1);
        auto displays = find_all(window, [](GtkWidget* w) { return KV_IS_LANGSTR_DISPLAY(w); });
        ASSERT_EQ(displays.size(), 1u);
        // The language string display wraps a text view whose buffer holds the shown description.
        GtkWidget* view = gtk_bin_get_child(GTK_BIN(displays[0]));
        GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
        auto text = [&] {
            GtkTextIter start, end;
            gtk_text_buffer_get_bounds(buffer, &start, &end);
            return kvtest::take(gtk_text_buffer_get_text(buffer, &start, &end, FALSE));
        };
        EXPECT_NE(text().find("Naarmu"), std::string::npos) << text();
        // Deleting the selected remark empties the display and leaves no selection, so Edit and
        // Delete lose their sensitivity.
        click(window, "Delete");
        EXPECT_EQ(rows(window), (std::vector<std::string>{"A2. Lommo", "A9. Halkeama"}));
        EXPECT_EQ(text(), "");
        EXPECT_FALSE(gtk_widget_get_sensitive(edit_button));
        EXPECT_FALSE(gtk_widget_get_sensitive(delete_button));
        messages.answer(GTK_RESPONSE_CLOSE);
        click(window, "Close");
    });
    EXPECT_EQ(saved, 0);
    // Closing without saving leaves the file as it was.
    kv::CodesetPtr read(kv_codeset_io_read_from_file(path.c_str()));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(kv::dlist::count(read->remarks->head), 3);
}

TEST_F(CodesetsManagerTest, UnreadableCodesetIsReported)
{
    kvtest::write_file(dir.file("bad.codeset"), "not xml");
    EXPECT_EQ(edit_callback(dir.file("bad.codeset").c_str(), &manager), 0);
    ASSERT_EQ(messages.messages.size(), 1u);
    // rfind at position 0 checks that the message starts with the error text and the path; the
    // rest of the message is not compared.
    EXPECT_EQ(messages.messages[0].text.rfind("Error when loading the codeset file:\n\n" + dir.file("bad.codeset"), 0),
              0u)
        << messages.messages[0].text;
}

// Two copies of the manager on one codeset: the later save asks before it
// undoes the earlier one, and only its overwrite button does.
TEST_F(CodesetsManagerTest, TheLaterOfTwoSavesAsksBeforeUndoingTheEarlier)
{
    const std::string path = dir.file("condition.codeset");
    auto codes_in_file = [&] {
        kv::CodesetPtr read(kv_codeset_io_read_from_file(path.c_str()));
        std::vector<std::string> codes;
        if (read) {
            KV_DLIST_FOR(remark, read->remarks->head)
                codes.emplace_back(remark->code);
        }
        return codes;
    };
    // Each round restores the file with A1 and A2, then answers the changed-file question with
    // Cancel, a closed dialog or overwrite; int{} gives the list one element type.
    for (int answer : {int{GTK_RESPONSE_CANCEL}, int{GTK_RESPONSE_DELETE_EVENT}, KV_CHANGED_FILE_OVERWRITE}) {
        SCOPED_TRACE(answer);
        ASSERT_TRUE(kv_codeset_io_write_to_file(codeset_with({{"A1", "Halkeama"}, {"A2", "Lommo"}}).get(),
                                                path.c_str()));
        // Clearing the recorded messages makes the changed-file question message 0 in every round.
        messages.messages.clear();
        int saved_first = -1;
        int saved_second = edit(path, [&](GtkWidget* second) {
            // The first copy deletes a remark and saves while this one is open.
            saved_first = edit(path, [&](GtkWidget* first) {
                select_row(first, 0);
                click(first, "Delete");
                click(first, "Save codeset");
            });
            auto entries = find_all(second, [](GtkWidget* w) { return KV_IS_SPACIFYING_ENTRY(w); });
            // Changing the version gives the outer copy something to save.
            kv_spacifying_entry_set_text(KV_SPACIFYING_ENTRY(entries[2]), "2");
            messages.answer(answer);
            click(second, "Save codeset");
            // Without overwrite the outer save leaves the file alone and the window stays open, so
            // it is closed with a Close answer to the unsaved-changes question.
            if (answer != KV_CHANGED_FILE_OVERWRITE) {
                EXPECT_EQ(codes_in_file(), std::vector<std::string>{"A2"});
                messages.answer(GTK_RESPONSE_CLOSE);
                click(second, "Close");
            }
        });
        EXPECT_EQ(saved_first, 1);
        EXPECT_EQ(saved_second, answer == KV_CHANGED_FILE_OVERWRITE ? 1 : 0);
        kvtest::expect_changed_file_question(messages, 0, path, false, "Kavelstrom Remark Codesets Manager");
        EXPECT_EQ(codes_in_file(), answer == KV_CHANGED_FILE_OVERWRITE ? (std::vector<std::string>{"A1", "A2"})
                                                                        : (std::vector<std::string>{"A2"}));
    }
}

// Both copies add the same new codeset: the later save does not replace the
// earlier one's file unasked.
TEST_F(CodesetsManagerTest, AddingANameThatAnotherCopyHasSavedSinceAsks)
{
    const std::string path = dir.file("new.codeset");
    auto add_and_save = [&](GtkWidget* window, const char* code) {
        fill_remark_window(code, "Naarmu");
        click(window, "Add new");
        type_into(editor(window, 0), "Vauriot");
        click(window, "Save codeset");
    };
    int saved_first = -1;
    // Both answers are queued before either window opens: Cancel for the changed-file question the
    // outer save raises, and Close for its close question. The nested copy saves onto a path that
    // does not exist yet, so it is asked nothing.
    messages.answer(GTK_RESPONSE_CANCEL);
    messages.answer(GTK_RESPONSE_CLOSE);
    int saved_second = edit(path, [&](GtkWidget* second) {
        saved_first = edit(path, [&](GtkWidget* first) { add_and_save(first, "B1"); });
        add_and_save(second, "B2");
        click(second, "Close");
    });
    EXPECT_EQ(saved_first, 1);
    EXPECT_EQ(saved_second, 0);
    ASSERT_EQ(messages.messages.size(), 2u);
    kvtest::expect_changed_file_question(messages, 0, path, true, "Kavelstrom Remark Codesets Manager");
    kv::CodesetPtr read(kv_codeset_io_read_from_file(path.c_str()));
    ASSERT_NE(read, nullptr);
    // The file still holds the nested copy's remark B1 rather than the outer copy's B2.
    EXPECT_STREQ(read->remarks->head->next->code, "B1");
}

}  // namespace
