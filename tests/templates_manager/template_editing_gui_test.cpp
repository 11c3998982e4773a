// The template editing window run on the window stack: report-type tabs
// and their menu, new report types, saving in tab order, the question
// before closing and the load failures, with the messages through the
// dialog seam.

#include "templates_manager/template_editing_gui.h"

#include "components/components_gui.h"
#include "gui/langstr_editor.h"
#include "gui/langstr_window_script.h"
#include "gui/spacifying_entry.h"
#include "model/template_io.h"
#include "support/dialog_seams.h"
#include "templates_manager/tab_menu_icon.h"
#include "templates_manager_test_helpers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;
using kvtest::add_block;
using kvtest::add_row;
using kvtest::button_labelled;
using kvtest::fi;

// A template file "t.template" named "Malli", version "1", codeset
// "x.codeset", with one report type per name, each with one segment.
class TemplateEditingWindowTest : public kvtest::TemplatesManagerTest {
protected:
    // The base's setup runs first, as the fixture rules require. Then a bottom window is pushed so
    // the editing window always opens above one.
    void SetUpGtk() override
    {
        TemplatesManagerTest::SetUpGtk();
        push_bottom_window();
        path = folder.file("templates/t.template");
    }

    // Each report type gets one segment whose header is the type's own name, with block "B"
    // holding row "R". This lets a test check which segments went with which type after a save. A
    // failed write ends only this helper, through ASSERT, and marks the test as failed.
    void write_template(const std::string& file, const char* name, const Strings& report_types)
    {
        kv::TemplatePtr templ(kv_template_new());
        templ->name = fi(name);
        templ->version = g_strdup("1");
        kv_template_add_codeset(templ.get(), kv_template_codeset_new("x.codeset"));
        for (const std::string& type_name : report_types) {
            KvTemplateReportType* type = kv_template_report_type_new(nullptr);
            type->name = fi(type_name.c_str());
            // The segment is taken out of its smart pointer before it is added, so the helper no
            // longer frees it.
            KvTextSheetSegment* segment = kvtest::new_segment(type_name.c_str()).release();
            add_row(add_block(segment, "B"), "R");
            kv_template_report_type_add_segment(type, segment);
            kv_template_add_report_type(templ.get(), type);
        }
        ASSERT_TRUE(kv_template_io_write_to_file(templ.get(), file.c_str()));
    }

    // Runs the window on the path; `script` gets the window once it is on
    // top and must end by closing it.
    int run(const std::string& file, std::function<void(GtkWidget*)> script)
    {
        // The script is queued first because run_editing_window returns only once the window has
        // closed. In these tests it returns 1 after a save and 0 when the window closes without
        // one.
        when_editing_window_on_top(std::move(script));
        return run_editing_window(&startup, file.c_str());
    }

    void when_editing_window_on_top(std::function<void(GtkWidget*)> action)
    {
        // Polls at each idle. If the top of the stack is not yet an editing window, the callback
        // queues itself again, so `action` runs once, as soon as an editing window is on top.
        kvtest::call_when_idle([this, action] {
            KvWindowStackNode* node = top();
            if (node && node->window && g_str_has_prefix(gtk_window_get_title(node->window), "Edit template - "))
                action(GTK_WIDGET(node->window));
            else
                when_editing_window_on_top(action);
        });
    }

    static GtkNotebook* notebook_of(GtkWidget* window)
    {
        // NULL unless the window holds exactly one notebook.
        auto found = kvtest::find_all(window, [](GtkWidget* w) { return GTK_IS_NOTEBOOK(w); });
        return found.size() == 1 ? GTK_NOTEBOOK(found[0]) : nullptr;
    }

    // The tab texts and the menu labels, which must agree.
    static Strings tab_names(GtkWidget* window)
    {
        GtkNotebook* notebook = notebook_of(window);
        Strings names;
        for (int n = 0; n < gtk_notebook_get_n_pages(notebook); n++) {
            GtkWidget* page = gtk_notebook_get_nth_page(notebook, n);
            // Each tab label must hold exactly one label outside its buttons; an empty name is
            // recorded when there is none. Page 0 is the "Basic data" tab.
            Strings labels = kvtest::label_texts(gtk_notebook_get_tab_label(notebook, page));
            EXPECT_EQ(labels.size(), 1u);
            names.push_back(labels.empty() ? "" : labels[0]);
            EXPECT_EQ(names.back(), gtk_notebook_get_menu_label_text(notebook, page)) << n;
        }
        return names;
    }

    // Clicks the menu icon on tab `page`; the menu's entries, after
    // choosing `choice` (NULL: none).
    Strings tab_menu(GtkWidget* window, int page, const char* choice)
    {
        GtkNotebook* notebook = notebook_of(window);
        GtkWidget* tab = gtk_notebook_get_tab_label(notebook, gtk_notebook_get_nth_page(notebook, page));
        auto icons = kvtest::find_all(tab, [](GtkWidget* w) { return TAB_MENU_IS_ICON(w); });
        EXPECT_EQ(icons.size(), 1u);
        Strings entries;
        if (icons.empty())
            return entries;
        // The answer is set up before the emission, so it is in place when the menu opens from the
        // "clicked" handler.
        kvtest::answer_menu(&entries, choice);
        kvtest::call_in_click(window, [&] { g_signal_emit_by_name(icons[0], "clicked"); });
        return entries;
    }

    static void press(GtkWidget* window, const char* label)
    {
        // Fails the test unless exactly one button carries the label. gtk_button_clicked emits
        // "clicked" without any pointer events.
        gtk_button_clicked(GTK_BUTTON(button_labelled(window, label)));
    }

    // A button of the area beside the tabs.
    static void press_beside_tabs(GtkWidget* window, const char* label)
    {
        // Searches only the notebook's end action widget, so "New" there is not confused with a
        // button of the same label elsewhere in the window.
        GtkWidget* area = gtk_notebook_get_action_widget(notebook_of(window), GTK_PACK_END);
        gtk_button_clicked(GTK_BUTTON(button_labelled(area, label)));
    }

    // Once a chooser on top lists `text`: selects that row and presses OK.
    void pick_in_chooser(const std::string& text)
    {
        // Retries at each idle until the top window holds exactly one tree view with a row whose
        // column 0 reads `text`, then selects that row and presses OK. Two calls queued one after
        // the other each wait for their own text, so they serve two choosers opened in turn.
        kvtest::call_when_idle([this, text] {
            KvWindowStackNode* node = top();
            GtkWidget* window = node && node->window ? GTK_WIDGET(node->window) : nullptr;
            auto lists = window ? kvtest::find_all(window, [](GtkWidget* w) { return GTK_IS_TREE_VIEW(w); })
                                : std::vector<GtkWidget*>{};
            if (lists.size() == 1) {
                GtkTreeView* list = GTK_TREE_VIEW(lists[0]);
                GtkTreeModel* model = gtk_tree_view_get_model(list);
                GtkTreeIter iter;
                for (gboolean more = gtk_tree_model_get_iter_first(model, &iter); more;
                     more = gtk_tree_model_iter_next(model, &iter)) {
                    if (row_text(model, &iter) == text) {
                        gtk_tree_selection_select_iter(gtk_tree_view_get_selection(list), &iter);
                        press(window, "OK");
                        return;
                    }
                }
            }
            pick_in_chooser(text);
        });
    }

    // The texts of the one list in the window.
    static Strings list_texts(GtkWidget* window)
    {
        Strings texts;
        auto lists = kvtest::find_all(window, [](GtkWidget* w) { return GTK_IS_TREE_VIEW(w); });
        // The result is empty when the window holds no list or more than one.
        if (lists.size() != 1)
            return texts;
        GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(lists[0]));
        GtkTreeIter iter;
        for (gboolean more = gtk_tree_model_get_iter_first(model, &iter); more;
             more = gtk_tree_model_iter_next(model, &iter))
            texts.push_back(row_text(model, &iter));
        return texts;
    }

    static std::string row_text(GtkTreeModel* model, GtkTreeIter* iter)
    {
        char* text = nullptr;
        // Column 0 must hold a string. take copies and frees it, and gives "<NULL>" for a row
        // without text.
        gtk_tree_model_get(model, iter, 0, &text, -1);
        return kvtest::take(text);
    }

    // The name and author editors, in that order.
    static std::vector<GtkWidget*> langstr_editors(GtkWidget* window)
    {
        return kvtest::find_all(window, [](GtkWidget* w) { return KV_IS_LANGSTR_EDITOR(w); });
    }

    static void set_name(GtkWidget* window, const char* text)
    {
        // Row 0 of the first editor holds the template name. at(0) throws std::out_of_range if the
        // window has no editor.
        LangstrEditorRow* first = kv::dlist::get(KV_LANGSTR_EDITOR(langstr_editors(window).at(0))->rows_head, 0);
        kv_spacifying_entry_set_text(KV_SPACIFYING_ENTRY(first->text_widget), text);
    }

    // The version entry and the codesets entry, the entries outside the
    // language-string editors.
    static std::vector<GtkWidget*> plain_entries(GtkWidget* window)
    {
        return kvtest::find_all(window, [](GtkWidget* w) {
            // Spacifying entries inside a language-string editor are the editor's own rows, so
            // they are excluded here.
            return KV_IS_SPACIFYING_ENTRY(w) && !gtk_widget_get_ancestor(w, KV_TYPE_LANGSTR_EDITOR);
        });
    }

    static Strings report_types_of(const KvTemplate* templ)
    {
        Strings names;
        KV_DLIST_FOR(type, templ->report_types_head) {
            // dump writes each language text as "[lang:text]", so a name set with fi("B2") reads
            // "[fi:B2]".
            names.push_back(kvtest::dump(type->name));
        }
        return names;
    }

    std::string path;
    kvtest::MessageSeam messages;
    kvtest::LangstrWindowSeen seen;
};

TEST_F(TemplateEditingWindowTest, MovedAndRenamedReportTypesAreSavedInTabOrder)
{
    write_template(path, "Malli", {"A", "B", "C"});
    Strings first_menu;
    Strings last_menu;
    Strings middle_menu;
    const int result = run(path, [&](GtkWidget* window) {
        EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window)), "Edit template - t.template");
        EXPECT_EQ(tab_names(window), (Strings{"Basic data", "A", "B", "C"}));
        // Page 0 is "Basic data", so page 1 is the first report type; "Move right" there swaps A
        // and B.
        first_menu = tab_menu(window, 1, "Move right");
        EXPECT_EQ(tab_names(window), (Strings{"Basic data", "B", "A", "C"}));
        // Page 3 is now C, the last tab; moving it left puts it before A.
        last_menu = tab_menu(window, 3, "Move left");
        EXPECT_EQ(tab_names(window), (Strings{"Basic data", "B", "C", "A"}));
        // The rename window's answer is set up before the menu choice opens that window.
        kvtest::answer_langstr_window(stack, "B2", &seen);
        middle_menu = tab_menu(window, 1, "Rename");
        EXPECT_EQ(tab_names(window), (Strings{"Basic data", "B2", "C", "A"}));
        press(window, "Save template");
    });
    EXPECT_EQ(result, 1);
    // Each menu is recorded before its choice is applied. Moving left is off on the first
    // report-type tab and moving right on the last; "--" is the separator.
    EXPECT_EQ(first_menu, (Strings{"Rename", "--", "Move left (off)", "Move right", "Erase"}));
    EXPECT_EQ(last_menu, (Strings{"Rename", "--", "Move left", "Move right (off)", "Erase"}));
    EXPECT_EQ(middle_menu, (Strings{"Rename", "--", "Move left (off)", "Move right", "Erase"}));
    EXPECT_EQ(seen.title, "Rename the report type");
    EXPECT_TRUE(messages.messages.empty()) << "saved without a question";
    // Reading the file back checks the order on disk, not the window's.
    kv::TemplatePtr back(kv_template_io_read_from_file(path.c_str()));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(report_types_of(back.get()), (Strings{"[fi:B2]", "[fi:C]", "[fi:A]"}));
    // Each report type kept its own segments.
    EXPECT_EQ(kvtest::dump(back->report_types_head->next->next->segments_head->next->header), "[fi:C]");
}

TEST_F(TemplateEditingWindowTest, ReportTypeFromAnotherTemplateGetsItsOwnTab)
{
    write_template(path, "Malli", {"A"});
    write_template(folder.file("templates/other.template"), "Toinen", {"Y", "Z"});
    const int result = run(path, [&](GtkWidget* window) {
        // Both choosers are set up before the button is pressed: first the list of templates,
        // shown as name and version, then the chosen template's report types.
        pick_in_chooser("Toinen 1");
        pick_in_chooser("Z");
        press_beside_tabs(window, "From template");
        EXPECT_EQ(tab_names(window), (Strings{"Basic data", "A", "Z"}));
        // Moving Z left puts it before A, and the saved file follows that tab order.
        tab_menu(window, 2, "Move left");
        press(window, "Save template");
    });
    EXPECT_EQ(result, 1);
    kv::TemplatePtr back(kv_template_io_read_from_file(path.c_str()));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(report_types_of(back.get()), (Strings{"[fi:Z]", "[fi:A]"}));
    // The copied type brought its own segment along, whose header is "Z".
    EXPECT_EQ(kvtest::dump(back->report_types_head->next->segments_head->next->header), "[fi:Z]");
}

TEST_F(TemplateEditingWindowTest, SingleReportTypeMovesNeitherWay)
{
    write_template(path, "Malli", {"A"});
    Strings menu;
    // "Close" always asks first, and this answer lets the window close.
    messages.answer(GTK_RESPONSE_CLOSE);
    run(path, [&](GtkWidget* window) {
        menu = tab_menu(window, 1, nullptr);
        press(window, "Close");
    });
    EXPECT_EQ(menu, (Strings{"Rename", "--", "Move left (off)", "Move right (off)", "Erase"}));
}

TEST_F(TemplateEditingWindowTest, CloseAlwaysAsksAndOnlyItsCloseAnswerCloses)
{
    write_template(path, "Malli", {"A"});
    const std::string before = kvtest::read_file(path);
    bool open_after_cancel = false;
    // Answers are used in order. Cancel answers the window's own close button, a dismissed
    // question (delete-event) answers the first "Close" and keeps the window open as well, and
    // only the Close answer lets the window close.
    messages.answer(GTK_RESPONSE_CANCEL);
    messages.answer(GTK_RESPONSE_DELETE_EVENT);
    messages.answer(GTK_RESPONSE_CLOSE);
    const int result = run(path, [&](GtkWidget* window) {
        // The window's own close button first, then "Close" twice.
        gtk_window_close(GTK_WINDOW(window));
        // The first question may come only once the main loop has run, so the test waits for it
        // before pressing "Close".
        EXPECT_TRUE(kvtest::wait_until([&] { return messages.messages.size() == 1; }));
        press(window, "Close");
        open_after_cancel = top() && top()->window == GTK_WINDOW(window);
        press(window, "Close");
    });
    // Nothing was saved, so the window returns 0.
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(open_after_cancel);
    ASSERT_EQ(messages.messages.size(), 3u);
    for (const kvtest::RecordedMessage& m : messages.messages) {
        EXPECT_EQ(m.title, "Really close?");
        EXPECT_EQ(m.text, "Are you sure you want to close the template without saving?");
        EXPECT_EQ(m.icon_name, "dialog-question");
        EXPECT_EQ(m.buttons, (std::vector<std::pair<std::string, int>>{{"_Close", GTK_RESPONSE_CLOSE},
                                                                        {"_Cancel", GTK_RESPONSE_CANCEL}}));
    }
    EXPECT_EQ(kvtest::read_file(path), before);
}

TEST_F(TemplateEditingWindowTest, ErasedReportTypeIsGoneButTheFileStaysUntilSaved)
{
    write_template(path, "Malli", {"A", "B", "C"});
    const std::string before = kvtest::read_file(path);
    // The first Erase is answered No and changes nothing. The second is answered Yes and removes
    // tab B. The third answer serves the question of the Close button.
    messages.answer(GTK_RESPONSE_NO);
    messages.answer(GTK_RESPONSE_YES);
    messages.answer(GTK_RESPONSE_CLOSE);
    run(path, [&](GtkWidget* window) {
        tab_menu(window, 2, "Erase");
        EXPECT_EQ(tab_names(window), (Strings{"Basic data", "A", "B", "C"}));
        tab_menu(window, 2, "Erase");
        EXPECT_EQ(tab_names(window), (Strings{"Basic data", "A", "C"}));
        press(window, "Close");
    });
    ASSERT_EQ(messages.messages.size(), 3u);
    EXPECT_EQ(messages.messages[0].text, "Do you really want to delete this entire report type?");
    EXPECT_EQ(messages.messages[0].icon_name, "dialog-question");
    // Erasing changes only the window; the file keeps B, since no save follows.
    EXPECT_EQ(kvtest::read_file(path), before);
}

TEST_F(TemplateEditingWindowTest, NewTemplateNeedsANameAndAReportType)
{
    const std::string new_path = folder.file("templates/new_one.template");
    const int result = run(new_path, [&](GtkWidget* window) {
        EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window)), "Edit template - new_one.template");
        EXPECT_TRUE(gtk_window_is_maximized(GTK_WINDOW(window)) ||
                    kvtest::wait_until([window] { return gtk_window_is_maximized(GTK_WINDOW(window)); }));
        EXPECT_EQ(tab_names(window), (Strings{"Basic data"}));
        // The first save is refused for the missing name and the second for the missing report
        // type. Each refusal shows one message and leaves the window open for the next step.
        press(window, "Save template");
        set_name(window, "Uusi malli");
        press(window, "Save template");
        kvtest::answer_langstr_window(stack, "Tyyppi", &seen);
        press_beside_tabs(window, "New");
        EXPECT_EQ(tab_names(window), (Strings{"Basic data", "Tyyppi"}));
        std::vector<GtkWidget*> entries = plain_entries(window);
        ASSERT_EQ(entries.size(), 2u);
        // A new template starts with no codesets.
        EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entries[1])), "");
        kv_spacifying_entry_set_text(KV_SPACIFYING_ENTRY(entries[0]), "2");
        // Codeset names are split on commas and trimmed, empty items are dropped and the given
        // order is kept, so this text saves as b.codeset then a.codeset.
        gtk_entry_set_text(GTK_ENTRY(entries[1]), " b.codeset,, a.codeset , ");
        press(window, "Save template");
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(seen.title, "Name the new report type");
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_EQ(messages.messages[0].text, "The template must have a name.");
    EXPECT_EQ(messages.messages[1].text, "The template must have at least one report type.");
    kv::TemplatePtr back(kv_template_io_read_from_file(new_path.c_str()));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(kvtest::dump(back->name), "[fi:Uusi malli]");
    // No author was typed, so none is saved.
    EXPECT_EQ(back->author, nullptr);
    EXPECT_STREQ(back->version, "2");
    EXPECT_EQ(report_types_of(back.get()), (Strings{"[fi:Tyyppi]"}));
    Strings codesets;
    KV_DLIST_FOR(codeset, back->codesets_head) {
        codesets.emplace_back(codeset->file_name);
    }
    EXPECT_EQ(codesets, (Strings{"b.codeset", "a.codeset"}));
}

TEST_F(TemplateEditingWindowTest, WindowShowsTheTemplateAndAnEmptyVersionIsNone)
{
    write_template(path, "Malli", {"A"});
    const int result = run(path, [&](GtkWidget* window) {
        std::vector<GtkWidget*> entries = plain_entries(window);
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entries[0])), "1");
        EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entries[1])), "x.codeset");
        EXPECT_EQ(langstr_editors(window).size(), 2u);
        // A version made only of blanks is saved as no version at all and reads back as NULL.
        gtk_entry_set_text(GTK_ENTRY(entries[0]), "  ");
        press(window, "Save template");
    });
    EXPECT_EQ(result, 1);
    kv::TemplatePtr back(kv_template_io_read_from_file(path.c_str()));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->version, nullptr);
    EXPECT_EQ(kvtest::dump(back->name), "[fi:Malli]");
}

// Two copies of the manager on one template: the later save asks, and its
// Cancel keeps the earlier save.
TEST_F(TemplateEditingWindowTest, TheLaterOfTwoSavesAsksBeforeUndoingTheEarlier)
{
    write_template(path, "Malli", {"A"});
    auto save_version = [&](GtkWidget* window, const char* version) {
        gtk_entry_set_text(GTK_ENTRY(plain_entries(window)[0]), version);
        press(window, "Save template");
    };
    int saved_first = -1;
    // Cancel answers the changed-file question at the second window's save, and Close answers the
    // question of its Close button.
    messages.answer(GTK_RESPONSE_CANCEL);
    messages.answer(GTK_RESPONSE_CLOSE);
    const int saved_second = run(path, [&](GtkWidget* second) {
        // While the second window is on top, a whole first editing window runs and saves version 2
        // before the second window saves.
        saved_first = run(path, [&](GtkWidget* first) { save_version(first, "2"); });
        save_version(second, "3");
        press(second, "Close");
    });
    EXPECT_EQ(saved_first, 1);
    EXPECT_EQ(saved_second, 0);
    ASSERT_EQ(messages.messages.size(), 2u);
    kvtest::expect_changed_file_question(messages, 0, path, false, "Kavelstrom Templates Manager");
    kv::TemplatePtr back(kv_template_io_read_from_file(path.c_str()));
    ASSERT_NE(back, nullptr);
    // The second window closed without saving, so the first save's version 2 stays on disk.
    EXPECT_STREQ(back->version, "2");
}

TEST_F(TemplateEditingWindowTest, FailedWriteKeepsTheWindowOpen)
{
    // A folder that is a file: nothing can be written below it.
    const std::string blocker = folder.file("templates/blocker");
    kvtest::write_file(blocker, "x");
    // A path below a regular file cannot be opened, since a component is not a folder, so every
    // save to it fails.
    const std::string bad_path = blocker + "/a.template";
    bool open_after_failure = false;
    const int result = run(bad_path, [&](GtkWidget* window) {
        set_name(window, "Malli");
        kvtest::answer_langstr_window(stack, "Tyyppi", &seen);
        press_beside_tabs(window, "New");
        press(window, "Save template");
        open_after_failure = top() && top()->window == GTK_WINDOW(window);
        // This answer is set up only after the failed save, for the question that "Close" asks.
        messages.answer(GTK_RESPONSE_CLOSE);
        press(window, "Close");
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(open_after_failure);
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_EQ(messages.messages[0].kind, KV_MESSAGE_KIND_ERROR);
    EXPECT_EQ(messages.messages[1].title, "Really close?");
}

TEST_F(TemplateEditingWindowTest, CodesetNamesOutsideTheCodesetsFolderAreRefused)
{
    write_template(path, "Malli", {"A"});
    const std::string before = kvtest::read_file(path);
    bool open_after_refusal = false;
    const int result = run(path, [&](GtkWidget* window) {
        std::vector<GtkWidget*> entries = plain_entries(window);
        ASSERT_EQ(entries.size(), 2u);
        // A relative name that climbs out of the codesets folder is refused, and the valid
        // x.codeset beside it is not saved either.
        gtk_entry_set_text(GTK_ENTRY(entries[1]), "x.codeset, ../../../../../etc/passwd");
        press(window, "Save template");
        open_after_refusal = top() && top()->window == GTK_WINDOW(window);
        messages.answer(GTK_RESPONSE_CLOSE);
        press(window, "Close");
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(open_after_refusal);
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_EQ(messages.messages[0].kind, KV_MESSAGE_KIND_ERROR);
    EXPECT_EQ(messages.messages[0].text, "Illegal codeset file name: ../../../../../etc/passwd");
    EXPECT_EQ(messages.messages[1].title, "Really close?");
    // The refusal came before anything was written.
    EXPECT_EQ(kvtest::read_file(path), before);
}

TEST_F(TemplateEditingWindowTest, UnreadableFilesAreReportedWithoutAWindow)
{
    const std::string broken = folder.file("templates/broken.template");
    kvtest::write_file(broken, "not a template");
    const std::string loop = folder.file("templates/loop.template");
    // A link that points to itself, so opening it fails with a system error rather than a parse
    // error.
    ASSERT_EQ(symlink(loop.c_str(), loop.c_str()), 0);
    const int depth_before = depth();
    // Neither file gets a window, so the stack keeps its depth. The parse failure's message holds
    // the path followed by details; the access failure's message holds only the path.
    EXPECT_EQ(run_editing_window(&startup, broken.c_str()), 0);
    EXPECT_EQ(run_editing_window(&startup, loop.c_str()), 0);
    EXPECT_EQ(depth(), depth_before);
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_TRUE(g_str_has_prefix(messages.messages[0].text.c_str(),
                                 ("Error when loading the template file:\n\n" + broken + "\n\n").c_str()))
        << messages.messages[0].text;
    EXPECT_EQ(messages.messages[1].text, "Something went wrong when accessing the template file:\n\n" + loop);
}

TEST_F(TemplateEditingWindowTest, AddNewInTheManagersWindowEditsAndListsTheNewTemplate)
{
    write_template(path, "Malli", {"A"});
    kvtest::TempDir install;  // ships nothing
    kv_components_gui_set_install_folder_path(install.path().c_str());
    // Points the workspace at the fixture's folder, so the manager lists templates/t.template.
    workspace.folder_path = const_cast<char*>(folder.path().c_str());
    Strings listed_before;
    Strings listed_after;
    Strings new_tabs;
    std::string title;
    // The outer callback runs once the manager window is on top. The inner callback and the
    // editing-window watcher are queued before "Add new" is pressed, since the press returns only
    // after the new template has been added and edited.
    kvtest::call_when_idle([&] {
        GtkWidget* manager = GTK_WIDGET(top()->window);
        title = gtk_window_get_title(GTK_WINDOW(manager));
        listed_before = list_texts(manager);
        kvtest::call_when_idle([&] {
            GtkWidget* add_new = GTK_WIDGET(top()->window);
            EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(add_new)), "Add new");
            auto entries = kvtest::find_all(add_new, [](GtkWidget* w) { return GTK_IS_ENTRY(w); });
            ASSERT_EQ(entries.size(), 1u);
            gtk_entry_set_text(GTK_ENTRY(entries[0]), "plan_2.template");
            press(add_new, "OK");
        });
        when_editing_window_on_top([&](GtkWidget* window) {
            EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window)), "Edit template - plan_2.template");
            new_tabs = tab_names(window);
            set_name(window, "Suunnitelma");
            kvtest::answer_langstr_window(stack, "T", &seen);
            press_beside_tabs(window, "New");
            press(window, "Save template");
        });
        press(manager, "Add new");
        listed_after = list_texts(manager);
        // Destroying the manager window ends run_main_window below.
        gtk_widget_destroy(manager);
    });
    run_main_window(&startup);
    // Resets the install folder path so later tests do not see this empty folder.
    kv_components_gui_set_install_folder_path(nullptr);
    EXPECT_EQ(title, "Kavelstrom Templates Manager 3.2.3");
    EXPECT_EQ(listed_before, (Strings{"Malli 1"}));
    EXPECT_EQ(new_tabs, (Strings{"Basic data"}));
    EXPECT_EQ(listed_after, (Strings{"Malli 1", "Suunnitelma"}));
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(TemplateEditingWindowTest, CallbacksOfTheComponentsWindow)
{
    write_template(path, "Malli", {"A"});
    // The text callback gives name and version, "Malli 1". For a file it cannot load, it returns
    // NULL.
    EXPECT_EQ(kvtest::take(text_callback(path.c_str(), &startup)), "Malli 1");
    const std::string broken = folder.file("templates/broken.template");
    kvtest::write_file(broken, "<template/>");
    EXPECT_EQ(text_callback(broken.c_str(), &startup), nullptr);

    // The edit callback is the editing window.
    when_editing_window_on_top([](GtkWidget* window) { press(window, "Save template"); });
    // edit_callback runs the editing window, and the queued script saves, so it returns 1.
    EXPECT_EQ(edit_callback(path.c_str(), &startup), 1);
}

}  // namespace
