/*
 * Tests the shared components window, run here as a Templates Manager over a templates folder in a
 * temporary workspace, with a second temporary folder as the install folder for shipped items.
 * Test files carry their UI text after a "T:" prefix, which ui_text returns; any other content
 * counts as incompatible and lists with no text. run queues a script for when the window is on top
 * and destroys the window after it, and dialogs that a click opens are scripted by idle callbacks
 * queued just before that click. Message and file-dialog seams record each dialog and reply with
 * queued answers in order.
 */
#include "components/components_gui.h"

#include "foundation/guards.h"
#include "model/workspace.h"
#include "support/dialog_seams.h"
#include "support/gtk_test_support.h"
#include "support/test_support.h"
#include "support/window_stack_fixture.h"

#include <glib/gstdio.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using kvtest::button_labelled;
using kvtest::read_file;
using kvtest::write_file;

// The UI text of a test component: what follows "T:" in the file.
char* ui_text(const char* path, void*)
{
    // An unreadable file yields null; the contents are owned by GStr, and only a copy of the text
    // after "T:" is returned, so a file without the prefix also yields null.
    gchar* bytes = nullptr;
    if (!g_file_get_contents(path, &bytes, nullptr, nullptr))
        return nullptr;
    kv::GStr owned(bytes);
    return g_str_has_prefix(bytes, "T:") ? g_strdup(bytes + 2) : nullptr;
}

// One list row as the tests compare it; operator<< lets gtest print rows when a comparison fails.
struct Row {
    std::string text;  // "<red>" for an incompatible file
    std::string file;
    bool operator==(const Row&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Row& row)
{
    return out << row.text << " | " << row.file;
}

class ComponentsWindowTest : public kvtest::WindowStackTest {
protected:
    void SetUpGtk() override
    {
        WindowStackTest::SetUpGtk();
        workspace.folder_path = g_strdup(dir.path().c_str());
        // The templates folder exists from set-up on; one test removes it to see it recreated.
        ASSERT_EQ(g_mkdir(folder().c_str(), 0700), 0);
        // The install folder path is set for the duration of each test and reset to null in
        // TearDownGtk.
        kv_components_gui_set_install_folder_path(install.path().c_str());
    }
    void TearDownGtk() override
    {
        kv_components_gui_set_install_folder_path(nullptr);
        g_free(workspace.folder_path);
        WindowStackTest::TearDownGtk();
    }

    std::string folder() const { return dir.file("templates"); }
    std::string in_folder(const char* name) const { return folder() + "/" + name; }
    GtkWidget* top_window() { return GTK_WIDGET(top()->window); }

    // Stands in for the editor: records each path and creates a missing file with the text "Made",
    // which is how the file from Add new gets its row text.
    static int edit(const char* path, void* data)
    {
        auto* self = static_cast<ComponentsWindowTest*>(data);
        self->edited.emplace_back(path);
        if (!kvtest::file_exists(path))
            write_file(path, "T:Made");
        return 1;
    }
    static int is_editable(const char* path, void*)
    {
        // Only files ending in "locked.template" count as not editable; it takes part only when a
        // test assigns it to editable_callback.
        return !g_str_has_suffix(path, "locked.template");
    }

    // Runs the Templates Manager's window; `script` acts inside it, then it
    // is closed.
    void run(const std::function<void(GtkWidget* window)>& script)
    {
        // The script gets the window on top of the stack; destroying the window afterwards ends
        // the blocking run call below.
        kvtest::call_when_idle([&] {
            GtkWidget* window = top_window();
            script(window);
            gtk_widget_destroy(window);
        });
        // Without with_editing no edit callback is passed, and the fixture itself is the user data
        // that edit casts back.
        kv_components_gui_main_window_run(stack, &workspace, "Kavelstrom Templates Manager 3.2.3", "templates",
                                          KV_FILE_TYPE_TEMPLATE, offers_shipped_items, ui_text,
                                          with_editing ? edit : nullptr, editable_callback, this);
    }

    static GtkWidget* list_of(GtkWidget* window)
    {
        auto lists = kvtest::find_all(window, [](GtkWidget* w) { return GTK_IS_TREE_VIEW(w); });
        EXPECT_EQ(lists.size(), 1u);
        return lists.empty() ? nullptr : lists[0];
    }

    static std::vector<Row> rows(GtkWidget* window)
    {
        std::vector<Row> result;
        GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(list_of(window)));
        GtkTreeIter iter;
        for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok;
             ok = gtk_tree_model_iter_next(model, &iter)) {
            char* text = nullptr;
            char* file = nullptr;
            gtk_tree_model_get(model, &iter, 0, &text, 1, &file, -1);
            // Column 0 holds the UI text and column 1 the file name; a null text becomes the
            // "<red>" marker.
            result.push_back({text ? text : "<red>", file});
            g_free(text);
            g_free(file);
        }
        return result;
    }

    static void select(GtkWidget* window, const std::string& file)
    {
        GtkTreeView* list = GTK_TREE_VIEW(list_of(window));
        GtkTreeModel* model = gtk_tree_view_get_model(list);
        GtkTreeIter iter;
        for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok;
             ok = gtk_tree_model_iter_next(model, &iter)) {
            char* name = nullptr;
            gtk_tree_model_get(model, &iter, 1, &name, -1);
            kv::GStr owned(name);
            // Rows are matched on the file name column; when no row matches, the test fails and
            // nothing is selected.
            if (file == name) {
                gtk_tree_selection_select_iter(gtk_tree_view_get_selection(list), &iter);
                return;
            }
        }
        ADD_FAILURE() << "no row " << file;
    }

    static bool label_shown(GtkWidget* window, const char* start)
    {
        for (GtkWidget* label : kvtest::find_all(window, [](GtkWidget* w) { return GTK_IS_LABEL(w); })) {
            // The first label that starts with the text decides, and its visibility is the answer.
            if (g_str_has_prefix(gtk_label_get_label(GTK_LABEL(label)), start))
                return gtk_widget_get_visible(label);
        }
        ADD_FAILURE() << "no label " << start;
        return false;
    }

    static GtkWidget* entry_of(GtkWidget* window)
    {
        auto entries = kvtest::find_all(window, [](GtkWidget* w) { return GTK_IS_ENTRY(w); });
        EXPECT_EQ(entries.size(), 1u);
        return entries.empty() ? nullptr : entries[0];
    }

    static void click(GtkWidget* window, const char* label)
    {
        if (GtkWidget* button = button_labelled(window, label))
            gtk_button_clicked(GTK_BUTTON(button));
    }

    kvtest::TempDir dir;
    kvtest::TempDir install;
    KvWorkspace workspace = {};
    kvtest::MessageSeam messages;
    kvtest::FileDialogSeam files;
    std::vector<std::string> edited;
    bool with_editing = true;
    int offers_shipped_items = 1;
    KvComponentsIsEditableCallback editable_callback = nullptr;
};

// The extension check ignores case, notes.txt and a folder named like a template are left out, the
// incompatible file comes first, and the other two follow in the order of their UI texts.
TEST_F(ComponentsWindowTest, ListsByExtensionAndMarksIncompatibleFiles)
{
    write_file(in_folder("Basic.TEMPLATE"), "T:Basic");
    write_file(in_folder("b.template"), "T:Alpha");
    write_file(in_folder("bad.template"), "junk");
    write_file(in_folder("notes.txt"), "T:Notes");
    ASSERT_EQ(g_mkdir(in_folder("x.template").c_str(), 0700), 0);
    run([&](GtkWidget* window) {
        EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window)), "Kavelstrom Templates Manager 3.2.3");
        std::vector<Row> listed = rows(window);
        ASSERT_EQ(listed.size(), 3u);
        EXPECT_EQ(std::vector<Row>(listed.end() - 2, listed.end()),
                  (std::vector<Row>{{"Alpha", "b.template"}, {"Basic", "Basic.TEMPLATE"}}));
        EXPECT_EQ(listed[0], (Row{"<red>", "bad.template"}));
        EXPECT_TRUE(label_shown(window, "Some incompatible files found."));
        EXPECT_EQ(gtk_tree_selection_count_selected_rows(gtk_tree_view_get_selection(GTK_TREE_VIEW(list_of(window)))),
                  0);

        // After the incompatible file is removed, a refresh drops its row and hides the warning
        // label.
        ASSERT_EQ(g_unlink(in_folder("bad.template").c_str()), 0);
        click(window, "Refresh list");
        EXPECT_EQ(rows(window).size(), 2u);
        EXPECT_FALSE(label_shown(window, "Some incompatible files found."));
    });
}

TEST_F(ComponentsWindowTest, SelectionShowsTheFileNameAndSetsTheButtons)
{
    write_file(in_folder("locked.template"), "T:Locked");
    write_file(in_folder("open.template"), "T:Open");
    editable_callback = is_editable;
    run([&](GtkWidget* window) {
        GtkWidget* entry = entry_of(window);
        // The file name entry shows the selected file but cannot be edited.
        EXPECT_FALSE(gtk_editable_get_editable(GTK_EDITABLE(entry)));
        struct Case {
            const char* file;  // nullptr: no selection
            bool any;
            bool editable;
        };
        // The cases run in order on one window: first with nothing selected, then a file the
        // callback refuses, which enables only Save a copy and Delete, then an editable one.
        const Case cases[] = {{nullptr, false, false}, {"locked.template", true, false}, {"open.template", true, true}};
        for (const Case& c : cases) {
            if (c.file)
                select(window, c.file);
            EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), c.file ? c.file : "");
            EXPECT_EQ(gtk_widget_get_sensitive(button_labelled(window, "Save a copy")), c.any);
            EXPECT_EQ(gtk_widget_get_sensitive(button_labelled(window, "Delete")), c.any);
            EXPECT_EQ(gtk_widget_get_sensitive(button_labelled(window, "Clone")), c.editable);
            EXPECT_EQ(gtk_widget_get_sensitive(button_labelled(window, "Edit")), c.editable);
        }
    });
}

// With neither editing nor shipped items, Add new, Clone, Edit and Add bundled are absent and four
// buttons remain in this order.
TEST_F(ComponentsWindowTest, WithoutEditingOrShippedItemsOnlyFourButtons)
{
    with_editing = false;
    offers_shipped_items = 0;
    run([&](GtkWidget* window) {
        std::vector<std::string> labels;
        for (GtkWidget* b : kvtest::find_all(window, [](GtkWidget* w) { return GTK_IS_BUTTON(w); }))
            labels.emplace_back(gtk_button_get_label(GTK_BUTTON(b)));
        EXPECT_EQ(labels, (std::vector<std::string>{"Add from file", "Save a copy", "Delete", "Refresh list"}));
    });
}

// The chosen file is refused for its extension, so nothing is copied into the folder.
TEST_F(ComponentsWindowTest, AddFromFileRefusesAnotherExtension)
{
    write_file(dir.file("notes.txt"), "T:Notes");
    files.answer(dir.file("notes.txt"));
    run([&](GtkWidget* window) { click(window, "Add from file"); });
    ASSERT_EQ(files.dialogs.size(), 1u);
    EXPECT_EQ(files.dialogs[0].title, "Select a file to add");
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "The file name must end with \".template\".");
    EXPECT_EQ(kvtest::folder_entries(folder()), std::vector<std::string>{});
}

TEST_F(ComponentsWindowTest, AddFromFileMakesTheFolderAndAsksBeforeOverwriting)
{
    // The folder is removed first, so Add from file must create it again before copying.
    ASSERT_EQ(g_rmdir(folder().c_str()), 0);
    write_file(dir.file("a.template"), "T:New");
    files.answer(dir.file("a.template"));
    run([&](GtkWidget* window) {
        click(window, "Add from file");
        EXPECT_EQ(rows(window), (std::vector<Row>{{"New", "a.template"}}));
    });
    EXPECT_EQ(read_file(in_folder("a.template")), "T:New");

    write_file(in_folder("a.template"), "T:Old");
    // With a same-named file present, the warning question names both UI texts; No keeps "Old",
    // Yes copies "New" over it.
    for (int answer : {GTK_RESPONSE_NO, GTK_RESPONSE_YES}) {
        files.answer(dir.file("a.template"));
        messages.answer(answer);
        run([&](GtkWidget* window) { click(window, "Add from file"); });
        ASSERT_FALSE(messages.messages.empty());
        EXPECT_EQ(messages.messages.back().text, "Really overwrite \"Old\" with \"New\"?");
        EXPECT_EQ(messages.messages.back().icon_name, "dialog-warning");
        EXPECT_EQ(read_file(in_folder("a.template")), answer == GTK_RESPONSE_YES ? "T:New" : "T:Old");
    }
}

TEST_F(ComponentsWindowTest, AddingOrSavingAFileOntoItselfKeepsIt)
{
    write_file(in_folder("a.template"), "T:Kept");
    // The "/./" path names the file already in the folder, yet adding still asks before
    // overwriting, and saving a copy onto it gets the save dialog's yes/no question; the contents
    // stay "T:Kept".
    std::string other_path_text = dir.path() + "/./templates/a.template";
    files.answer(other_path_text);
    messages.answer(GTK_RESPONSE_YES);  // overwrite "Kept" with "Kept"
    files.answer(other_path_text);
    messages.answer(GTK_RESPONSE_YES);  // the save dialog's overwrite question
    run([&](GtkWidget* window) {
        click(window, "Add from file");
        select(window, "a.template");
        click(window, "Save a copy");
    });
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_EQ(messages.messages[0].text, "Really overwrite \"Kept\" with \"Kept\"?");
    EXPECT_EQ(messages.messages[1].kind, KV_MESSAGE_KIND_YES_NO);
    EXPECT_EQ(files.dialogs[1].name, "a.template");
    EXPECT_EQ(read_file(in_folder("a.template")), "T:Kept");
}

TEST_F(ComponentsWindowTest, SaveACopyWritesTheChosenFile)
{
    write_file(in_folder("a.template"), "T:A");
    files.answer(dir.file("copy.template"));
    // The second target lies under a plain file used as a folder, so only that save fails, with
    // one error message naming the path.
    files.answer(dir.file("templates.template/no.template"));
    write_file(dir.file("templates.template"), "a file, not a folder");
    run([&](GtkWidget* window) {
        select(window, "a.template");
        click(window, "Save a copy");
        select(window, "a.template");
        click(window, "Save a copy");
    });
    EXPECT_EQ(read_file(dir.file("copy.template")), "T:A");
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "An error occured when saving the copy of the file.\n\n" +
                                             dir.file("templates.template/no.template"));
}

TEST_F(ComponentsWindowTest, AddNewChecksTheNameThenEdits)
{
    write_file(in_folder("taken.template"), "T:Taken");
    run([&](GtkWidget* window) {
        // The Add new dialog starts with ".template" and the cursor at 0 with no selection; each
        // OK tries one name: an empty stem, an upper-case letter, a hyphen, a taken name, and
        // finally a padded upper-case extension that is accepted after trimming.
        kvtest::call_when_idle([&] {
            GtkWidget* add_new = top_window();
            EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(add_new)), "Add new");
            GtkWidget* entry = entry_of(add_new);
            EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), ".template");
            EXPECT_FALSE(gtk_editable_get_selection_bounds(GTK_EDITABLE(entry), nullptr, nullptr));
            EXPECT_EQ(gtk_editable_get_position(GTK_EDITABLE(entry)), 0);
            for (const char* text :
                 {".template", "A.template", "a-b.template", "taken.template", " plan_2.TEMPLATE "}) {
                gtk_entry_set_text(GTK_ENTRY(entry), text);
                click(add_new, "OK");
            }
        });
        click(window, "Add new");
        EXPECT_EQ(rows(window), (std::vector<Row>{{"Made", "plan_2.TEMPLATE"}, {"Taken", "taken.template"}}));
    });
    std::vector<std::string> texts;
    for (const auto& m : messages.messages)
        texts.push_back(m.text);
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "The file name must contain at least one character and then end with \".template\"",
                         "The character \"A\" is not permitted.", "The character \"-\" is not permitted.",
                         "That file name is already taken for \"Taken\""}));
    // Only the accepted name reaches the edit callback, with its spaces removed.
    EXPECT_EQ(edited, std::vector<std::string>{in_folder("plan_2.TEMPLATE")});
}

TEST_F(ComponentsWindowTest, CloneCopiesToTheNewName)
{
    write_file(in_folder("a.template"), "T:A");
    run([&](GtkWidget* window) {
        select(window, "a.template");
        kvtest::call_when_idle([&] {
            GtkWidget* add_new = top_window();
            gtk_entry_set_text(GTK_ENTRY(entry_of(add_new)), "b.template");
            click(add_new, "OK");
        });
        // Clone copies the selected file under the name typed into the Add new dialog and never
        // calls the edit callback.
        click(window, "Clone");
        EXPECT_EQ(rows(window), (std::vector<Row>{{"A", "a.template"}, {"A", "b.template"}}));
    });
    EXPECT_EQ(read_file(in_folder("b.template")), "T:A");
    EXPECT_TRUE(edited.empty());
}

TEST_F(ComponentsWindowTest, EditingAShippedItemAsksUntilItIsChanged)
{
    ASSERT_EQ(g_mkdir(install.file("templates").c_str(), 0700), 0);
    write_file(install.file("templates/basic.template"), "T:Basic");
    write_file(in_folder("basic.template"), "T:Basic");
    // While the workspace file equals the shipped one, each Edit asks first: No skips editing, Yes
    // edits; once the contents differ, Edit asks nothing, so two edits and two questions are
    // recorded.
    messages.answer(GTK_RESPONSE_NO);
    messages.answer(GTK_RESPONSE_YES);
    run([&](GtkWidget* window) {
        for (int i = 0; i < 2; i++) {
            select(window, "basic.template");
            click(window, "Edit");
        }
        write_file(in_folder("basic.template"), "T:Basic changed");
        select(window, "basic.template");
        click(window, "Edit");
    });
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_EQ(messages.messages[0].text,
              "This item was bundled with Kavelstrom. You might want to clone it first, to make your own "
              "independent copy.\n\nProceed anyway?");
    EXPECT_EQ(edited, (std::vector<std::string>{in_folder("basic.template"), in_folder("basic.template")}));
}

TEST_F(ComponentsWindowTest, AddBundledListsTheShippedItems)
{
    // No shipped folder: an empty list, and OK reports that.
    run([&](GtkWidget* window) {
        // With no shipped folder the list is empty, OK with nothing selected reports it, and
        // Cancel closes the dialog.
        kvtest::call_when_idle([&] {
            GtkWidget* bundled = top_window();
            EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(bundled)), "Select one to add");
            EXPECT_TRUE(rows(bundled).empty());
            click(bundled, "OK");
            click(bundled, "Cancel");
        });
        click(window, "Add bundled");
    });
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "None selected.");

    ASSERT_EQ(g_mkdir(install.file("templates").c_str(), 0700), 0);
    write_file(install.file("templates/z.template"), "T:Zeta");
    write_file(install.file("templates/y.template"), "no text");
    run([&](GtkWidget* window) {
        kvtest::call_when_idle([&] {
            GtkWidget* bundled = top_window();
            // A shipped file with UI text lists by that text, one without by its file name, and
            // the second column holds the full install path.
            EXPECT_EQ(rows(bundled), (std::vector<Row>{{"Zeta", install.file("templates/z.template")},
                                                       {"y.template", install.file("templates/y.template")}}));
            select(bundled, install.file("templates/z.template"));
            click(bundled, "OK");
        });
        click(window, "Add bundled");
    });
    EXPECT_EQ(read_file(in_folder("z.template")), "T:Zeta");
}

TEST_F(ComponentsWindowTest, DeleteAsksWithTheUiText)
{
    write_file(in_folder("a.template"), "T:Alpha");
    write_file(in_folder("bad.template"), "junk");
    // Answers No, Yes, Yes: the first Delete is declined, the second removes a.template, and the
    // third removes bad.template, which has no UI text and so is named by file name.
    messages.answer(GTK_RESPONSE_NO);
    messages.answer(GTK_RESPONSE_YES);
    messages.answer(GTK_RESPONSE_YES);
    run([&](GtkWidget* window) {
        for (const char* file : {"a.template", "a.template", "bad.template"}) {
            select(window, file);
            click(window, "Delete");
        }
        EXPECT_TRUE(rows(window).empty());
    });
    ASSERT_EQ(messages.messages.size(), 3u);
    EXPECT_EQ(messages.messages[0].text, "Do you really want to delete \"Alpha\" from your workspace?");
    EXPECT_EQ(messages.messages[2].text, "Do you really want to delete \"bad.template\" from your workspace?");
}

TEST_F(ComponentsWindowTest, FailedCopiesAndDeletionsAreReported)
{
    // A source that cannot be opened, a row whose file went away, and a
    // row whose file became a folder, which cannot be unlinked.
    ASSERT_EQ(symlink("loop.template", dir.file("loop.template").c_str()), 0);
    write_file(in_folder("gone.template"), "T:Gone");
    write_file(in_folder("held.template"), "T:Held");
    files.answer(dir.file("loop.template"));
    run([&](GtkWidget* window) {
        click(window, "Add from file");

        select(window, "gone.template");
        ASSERT_EQ(g_unlink(in_folder("gone.template").c_str()), 0);
        kvtest::call_when_idle([&] {
            GtkWidget* add_new = top_window();
            gtk_entry_set_text(GTK_ENTRY(entry_of(add_new)), "clone.template");
            click(add_new, "OK");
        });
        // Cloning a row whose file was deleted reports a copy error and creates no clone.
        click(window, "Clone");

        select(window, "held.template");
        ASSERT_EQ(g_unlink(in_folder("held.template").c_str()), 0);
        ASSERT_EQ(g_mkdir(in_folder("held.template").c_str(), 0700), 0);
        // The file inside keeps the folder from being removed, so Delete reports an error; the
        // list is still empty afterwards, as folders are not listed.
        write_file(in_folder("held.template/inside"), "");
        messages.answer(GTK_RESPONSE_YES);
        click(window, "Delete");
        EXPECT_TRUE(rows(window).empty());
    });
    std::vector<std::string> texts;
    for (const auto& m : messages.messages)
        texts.push_back(m.text);
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "An error occured when writing file.\n\n" + in_folder("loop.template"),
                         "An error occured when copying the file.",
                         "Do you really want to delete \"held.template\" from your workspace?",
                         "Couldn't delete the file.\n\n" + in_folder("held.template")}));
    EXPECT_FALSE(kvtest::file_exists(in_folder("loop.template")));
    EXPECT_FALSE(kvtest::file_exists(in_folder("clone.template")));
}

}  // namespace
