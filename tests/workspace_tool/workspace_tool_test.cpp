/*
 * Tests the workspace tool end to end. Storing a typed path trims it, and a text of only spaces
 * and tabs deletes the stored path. The program is set up for a single instance with run and
 * present callbacks. The window shows the stored path, fills it from the folder dialog, stores on
 * OK and stores nothing on Cancel. Read and save failures appear as messages. Window tests run the
 * real main window with dialogs answered by seams and act on it from an idle callback.
 */
#include "workspace_tool/workspace_tool.h"

#include "foundation/error.h"
#include "model/workspace_test_helpers.h"
#include "support/dialog_seams.h"
#include "support/gtk_test_support.h"
#include "support/test_support.h"
#include "support/window_stack_fixture.h"

#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using kvtest::stored_workspace_path;

TEST(WorkspaceToolStore, StoresTheTrimmedPathAndDeletesOnAnEmptyText)
{
    kvtest::StoredWorkspacePath scope;
    struct Case {
        const char* text;
        const char* stored;
    };
    // The stored value reads "<NULL>" when no path is kept, and both an empty text and one of only
    // tabs and spaces give it.
    const Case cases[] = {
        {"  /home/u/Work space \t", "/home/u/Work space"},
        {"", "<NULL>"},
        {"/srv/ws", "/srv/ws"},
        {" \t ", "<NULL>"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(workspace_tool_store_path(c.text)) << kv_error_get();
        EXPECT_EQ(stored_workspace_path(), c.stored) << c.text;
    }
}

TEST(WorkspaceToolProgram, IsSingleInstance)
{
    KvApplicationConfiguration config = {};
    workspace_tool_configure(&config);
    EXPECT_STREQ(config.application_id, "org.kavelstrom.WorkspaceTool");
    EXPECT_NE(config.run, nullptr);
    EXPECT_NE(config.present, nullptr);
}

class WorkspaceToolTest : public kvtest::WindowStackTest {
protected:
    // Runs the window; `act` works in it.
    void run(const std::function<void(GtkWidget* window, GtkEntry* entry)>& act)
    {
        // Queued before the main loop starts, so act runs once the window is on the stack. The OK
        // or Cancel click inside act closes the window, which lets run_main_window return.
        kvtest::call_when_idle([this, act] {
            ASSERT_NE(top(), nullptr);
            GtkWidget* window = GTK_WIDGET(top()->window);
            auto entries = kvtest::find_all(window, [](GtkWidget* w) { return GTK_IS_ENTRY(w); });
            ASSERT_EQ(entries.size(), 1u);
            act(window, GTK_ENTRY(entries[0]));
        });
        run_main_window(stack);
    }
    static void click(GtkWidget* window, const char* label)
    {
        // A missing button clicks nothing, leaving the later expectations to fail.
        if (GtkWidget* button = kvtest::button_labelled(window, label))
            gtk_button_clicked(GTK_BUTTON(button));
    }
    static std::string registry_file()
    {
        return std::string(g_get_user_config_dir()) + "/kavelstrom/registry.ini";
    }

    kvtest::StoredWorkspacePath scope;
    kvtest::MessageSeam messages;
    kvtest::FileDialogSeam files;
};

TEST_F(WorkspaceToolTest, ShowsTheStoredPathAndStoresTheTrimmedText)
{
    ASSERT_TRUE(kv_workspace_save_folder_path("/old/ws"));
    // The folder dialog is answered in advance, so Browse fills the entry without a user.
    files.answer("/picked/ws");
    run([&](GtkWidget* window, GtkEntry* entry) {
        EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window)), "Kavelstrom Workspace Tool 3.2.3");
        EXPECT_STREQ(gtk_entry_get_text(entry), "/old/ws");
        EXPECT_EQ(gtk_entry_get_width_chars(entry), 70);
        click(window, "Browse...");
        EXPECT_STREQ(gtk_entry_get_text(entry), "/picked/ws");
        gtk_entry_set_text(entry, "  /new/ws  ");
        click(window, "OK");
    });
    ASSERT_EQ(files.dialogs.size(), 1u);
    EXPECT_EQ(files.dialogs[0].kind, KV_FILE_DIALOG_KIND_FOLDER);
    EXPECT_EQ(files.dialogs[0].title, "Select the workspace folder");
    EXPECT_EQ(stored_workspace_path(), "/new/ws");
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(WorkspaceToolTest, AnEmptyTextDeletesTheStoredPathAndCancelStoresNothing)
{
    ASSERT_TRUE(kv_workspace_save_folder_path("/old/ws"));
    run([&](GtkWidget* window, GtkEntry* entry) {
        gtk_entry_set_text(entry, "/other");
        click(window, "Cancel");
    });
    EXPECT_EQ(stored_workspace_path(), "/old/ws");
    // Three spaces trim to nothing, which deletes the stored path.
    run([&](GtkWidget* window, GtkEntry* entry) {
        gtk_entry_set_text(entry, "   ");
        click(window, "OK");
    });
    EXPECT_EQ(stored_workspace_path(), "<NULL>");
}

TEST_F(WorkspaceToolTest, ReadAndSaveFailuresAreShown)
{
    // A folder where the registry file belongs can be neither read nor
    // replaced, whoever runs the test.
    g_unlink(registry_file().c_str());
    ASSERT_EQ(g_mkdir_with_parents(registry_file().c_str(), 0700), 0);
    bool still_open = false;
    run([&](GtkWidget* window, GtkEntry* entry) {
        EXPECT_STREQ(gtk_entry_get_text(entry), "");
        gtk_entry_set_text(entry, "/new/ws");
        click(window, "OK");
        // A failed save keeps the window open, so Cancel is still needed to end the run.
        still_open = top() && top()->window == GTK_WINDOW(window);
        click(window, "Cancel");
    });
    // Removed before the checks so that a failing assertion leaves no folder where the registry
    // file belongs.
    ASSERT_EQ(g_rmdir(registry_file().c_str()), 0);
    EXPECT_TRUE(still_open);
    ASSERT_EQ(messages.messages.size(), 2u);
    // rfind from position 0 matches only at the start, so this is a prefix check. The first
    // message comes from reading at start-up, the second from OK.
    EXPECT_EQ(messages.messages[0].text.rfind("Failed to read stored workspace folder path.\n\n", 0), 0u)
        << messages.messages[0].text;
    EXPECT_EQ(messages.messages[1].text.rfind("Could not save the workspace folder path.\n\n", 0), 0u)
        << messages.messages[1].text;
}

}  // namespace
