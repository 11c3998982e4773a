/*
 * Tests the fonts manager: text_callback, which reads the full font name from a file path, the
 * application configuration, and the main window over a temporary workspace. The window test
 * queues file-dialog answers and collects messages through seams. It then works the window from an
 * idle callback, clicking "Add from file" twice and reading the list model, and destroys the
 * window so that run_main_window returns to the checks.
 */
#include "fonts_manager/fonts_manager.h"

#include "model/workspace.h"
#include "support/dialog_seams.h"
#include "support/gtk_test_support.h"
#include "support/test_support.h"
#include "support/window_stack_fixture.h"

#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

using kvtest::take;

std::string shipped_font(const char* name)
{
    // Fonts shipped under KV_TEST_BIN_DIR, used as real font files.
    return std::string(KV_TEST_BIN_DIR) + "/fonts/" + name;
}

TEST(FontsManagerNames, FullNameOfAFontAndNoneForOtherFiles)
{
    kvtest::TempDir dir;
    kvtest::write_file(dir.file("x.ttf"), "not a font, only its name");
    kvtest::write_file(dir.file("empty.ttf"), "");
    ASSERT_EQ(g_mkdir(dir.file("folder.ttf").c_str(), 0700), 0);
    struct Case {
        std::string path;
        const char* name;
    };
    // Only the real font files yield a name. Text that is not a font, an empty file, a directory
    // and a missing path all give none, which shows as "<NULL>".
    const Case cases[] = {
        {shipped_font("LiberationSans-Bold.ttf"), "Liberation Sans Bold"},
        {shipped_font("VeraBd.ttf"), "Bitstream Vera Sans Bold"},
        {dir.file("x.ttf"), "<NULL>"},
        {dir.file("empty.ttf"), "<NULL>"},
        {dir.file("folder.ttf"), "<NULL>"},
        {dir.file("missing.ttf"), "<NULL>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(take(text_callback(c.path.c_str(), nullptr)), c.name) << c.path;
}

// Without a writer, reading a named pipe would wait for ever.
TEST(FontsManagerNames, NoneForANamedPipeAtOnce)
{
    kvtest::TempDir dir;
    ASSERT_EQ(mkfifo(dir.file("pipe.ttf").c_str(), 0600), 0);
    // Running in a child process with a limit of 5 makes a read that blocks fail the check instead
    // of hanging the run.
    const kvtest::ChildRun run =
        kvtest::run_in_child([&] { return take(text_callback(dir.file("pipe.ttf").c_str(), nullptr)); }, 5);
    EXPECT_EQ(run.result, "<NULL>");
}

TEST(FontsManagerProgram, RunsInAnyNumberOfCopies)
{
    KvApplicationConfiguration config = {};
    fonts_manager_configure(&config);
    EXPECT_STREQ(config.application_id, "org.kavelstrom.FontsManager");
    EXPECT_NE(config.run, nullptr);
    EXPECT_EQ(config.present, nullptr);
}

class FontsManagerTest : public kvtest::WindowStackTest {
protected:
    void SetUpGtk() override
    {
        WindowStackTest::SetUpGtk();
        // The workspace folder is the temporary directory, so the fonts folder checked below is
        // its fonts subfolder.
        workspace.folder_path = g_strdup(dir.path().c_str());
        manager.window_stack = stack;
        manager.workspace = &workspace;
    }
    void TearDownGtk() override
    {
        g_free(workspace.folder_path);
        WindowStackTest::TearDownGtk();
    }

    kvtest::TempDir dir;
    KvWorkspace workspace = {};
    KvComponentsManager manager = {};
    kvtest::MessageSeam messages;
    kvtest::FileDialogSeam files;
};

TEST_F(FontsManagerTest, ListsFontsByNameAndOffersNoEditing)
{
    ASSERT_EQ(g_mkdir(dir.file("fonts").c_str(), 0700), 0);
    kvtest::write_file(dir.file("fonts/x.ttf"), "not a font");
    kvtest::write_file(dir.file("a.otf"), "");
    // The two clicks use these answers in order. The shipped font is copied into the fonts folder,
    // and a.otf is refused with the single message about the ".ttf" ending.
    files.answer(shipped_font("VeraBd.ttf"));
    files.answer(dir.file("a.otf"));
    std::vector<std::string> listed;
    std::vector<std::string> buttons;
    kvtest::call_when_idle([&] {
        GtkWidget* window = GTK_WIDGET(top()->window);
        EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window)), "Kavelstrom Fonts Manager 3.2.3");
        for (GtkWidget* b : kvtest::find_all(window, [](GtkWidget* w) { return GTK_IS_BUTTON(w); }))
            buttons.emplace_back(gtk_button_get_label(GTK_BUTTON(b)));
        GtkWidget* add = kvtest::button_labelled(window, "Add from file");
        gtk_button_clicked(GTK_BUTTON(add));
        gtk_button_clicked(GTK_BUTTON(add));
        auto lists = kvtest::find_all(window, [](GtkWidget* w) { return GTK_IS_TREE_VIEW(w); });
        GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(lists.at(0)));
        GtkTreeIter iter;
        for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok;
             ok = gtk_tree_model_iter_next(model, &iter)) {
            char* text = nullptr;
            char* file = nullptr;
            gtk_tree_model_get(model, &iter, 0, &text, 1, &file, -1);
            // Column 0 holds the font name and column 1 the file name. A row with no name, such as
            // the x.ttf that is not a font, shows as "<red>".
            listed.push_back(std::string(text ? text : "<red>") + " | " + file);
            g_free(text);
            g_free(file);
        }
        // Destroying the window ends run_main_window, so the checks after it can run.
        gtk_widget_destroy(window);
    });
    run_main_window(&manager);
    EXPECT_EQ(buttons, (std::vector<std::string>{"Add from file", "Save a copy", "Delete", "Refresh list"}));
    EXPECT_EQ(listed, (std::vector<std::string>{"<red> | x.ttf", "Bitstream Vera Sans Bold | VeraBd.ttf"}));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "The file name must end with \".ttf\".");
    // The added font must be a byte-for-byte copy of the chosen file.
    EXPECT_EQ(kvtest::read_file(dir.file("fonts/VeraBd.ttf")), kvtest::read_file(shipped_font("VeraBd.ttf")));
}

}  // namespace
