/*
 * Tests the new-workspace assistant and the start of a user session. Pure helpers are checked
 * directly: entry text to folder path, page order and the intro text. The fixture then calls
 * kv_user_session_start with no stored or default workspace, which runs the assistant in its own
 * loop. Each test's script is queued as an idle callback so it can act inside that loop. The
 * returned flag, the opened workspace, the stored path, the files on disk and the messages caught
 * by the seam show how the session ended.
 */
#include "gui/user_session.h"

#include "foundation/error.h"
#include "foundation/settings.h"
#include "gui/workspace_gui.h"
#include "gui/workspace_gui_new_workspace_assistant.h"
#include "model/workspace.h"
#include "model/workspace_test_helpers.h"
#include "support/dialog_seams.h"
#include "support/gtk_test_support.h"
#include "support/test_support.h"
#include "support/window_stack_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using kvtest::take;

// The error text expected when the chosen location already holds a folder or a file.
constexpr char existing_text[] = "There is already a folder or a file with that name.\n\nPlease choose a new location.";

// Surrounding blanks are trimmed and trailing slashes dropped, but a path made only of slashes
// keeps the root "/". Text that is empty after trimming gives an empty path.
TEST(NewWorkspaceAssistantLogic, EntryTextBecomesTheFolderPath)
{
    struct Case {
        const char* text;
        const char* path;
    };
    const Case cases[] = {
        {"/data/Kavelstrom Workspace", "/data/Kavelstrom Workspace"},
        {"  /data/ws \t", "/data/ws"},
        {"/data/ws///", "/data/ws"},
        {"/", "/"},
        {" /// ", "/"},
        {"", ""},
        {"   ", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(take(kv_workspace_gui_create_workspace_path_from_entry_text(c.text)), c.path) << c.text;
}

TEST(NewWorkspaceAssistantLogic, ConfirmationPageLeadsToTheSummaryOnlyAfterCreation)
{
    // The second argument tells whether creation succeeded. From the confirmation page, 0 sends
    // the user back to the intro page and 1 moves on to the summary.
    EXPECT_EQ(kv_workspace_gui_get_next_assistant_page(KV_NEW_WORKSPACE_PAGE_INTRO, 0), KV_NEW_WORKSPACE_PAGE_CONFIRM);
    EXPECT_EQ(kv_workspace_gui_get_next_assistant_page(KV_NEW_WORKSPACE_PAGE_CONFIRM, 0), KV_NEW_WORKSPACE_PAGE_INTRO);
    EXPECT_EQ(kv_workspace_gui_get_next_assistant_page(KV_NEW_WORKSPACE_PAGE_CONFIRM, 1),
              KV_NEW_WORKSPACE_PAGE_SUMMARY);
    // Nothing follows the summary, so the result 3 lies past the three pages.
    EXPECT_EQ(kv_workspace_gui_get_next_assistant_page(KV_NEW_WORKSPACE_PAGE_SUMMARY, 1), 3);
}

// The introduction names the folder that holds the offered workspace folder.
TEST(NewWorkspaceAssistantLogic, IntroTextNamesTheFolderOfTheOfferedWorkspace)
{
    const std::string text =
        take(kv_workspace_gui_get_intro_text("/home/anna/Dokument/Kavelstrom Workspace"));
    EXPECT_EQ(text,
              "Before you can start using Kavelstrom we need to create a workspace for you. This is a personal\n"
              "folder on the computer where the following things are stored:\n\n"
              "- The object files you are working with\n"
              "- Your remark codesets\n"
              "- Your object file templates\n"
              "- Your print layouts\n"
              "- Your personal program settings\n\n"
              "The typical place for the workspace is in a folder named \"Kavelstrom Workspace\" in "
              "\"/home/anna/Dokument\",\n"
              "but this guide will let you choose a different location should you want to.\n\n"
              "Click [Next] to continue.");
    // For a path one level shallower, the parent quoted in the text is "/home/anna", with the last
    // component dropped.
    EXPECT_NE(take(kv_workspace_gui_get_intro_text("/home/anna/Kavelstrom Workspace"))
                  .find(" in \"/home/anna\",\n"),
              std::string::npos);
}

// No stored workspace path, no default workspace folder, and an install
// folder of empty component folders.
class UserSessionTest : public kvtest::WindowStackTest {
protected:
    // The base setup runs first, so the stack exists before anything else. The install folder must
    // be set before the default path is asked for. The assertion ensures no default workspace
    // already exists, so the session has nothing to open and must show the assistant.
    void SetUpGtk() override
    {
        WindowStackTest::SetUpGtk();
        for (const char* folder : {"codesets", "layouts", "templates"})
            std::filesystem::create_directories(install_ + "/" + folder);
        kv_workspace_set_install_folder_path(install_.c_str());
        default_path_ = take(kv_workspace_get_default_folder_path());
        ASSERT_FALSE(kvtest::file_exists(default_path_));
    }
    // The install folder and the error chain are process-wide, so both are reset before the base
    // teardown. Otherwise a later test would inherit them.
    void TearDownGtk() override
    {
        kv_workspace_set_install_folder_path(nullptr);
        kv_error_clear();
        WindowStackTest::TearDownGtk();
    }

    // The running assistant is expected to be the window on top of the stack. Anything else
    // records a failure and yields null.
    GtkAssistant* assistant()
    {
        GtkWindow* window = top() ? top()->window : nullptr;
        EXPECT_TRUE(window && GTK_IS_ASSISTANT(window));
        return window && GTK_IS_ASSISTANT(window) ? GTK_ASSISTANT(window) : nullptr;
    }
    // Does nothing when no button with that label is found, so a missing button shows up only
    // through the test's later checks.
    void click(const char* label)
    {
        if (GtkWidget* button = kvtest::button_labelled(GTK_WIDGET(assistant()), label))
            gtk_button_clicked(GTK_BUTTON(button));
    }
    int page() { return gtk_assistant_get_current_page(assistant()); }
    GtkEntry* entry()
    {
        // The location page has exactly one entry. Finding none or several is reported, and null
        // is returned if there is none.
        auto entries = kvtest::find_all(GTK_WIDGET(assistant()), [](GtkWidget* w) { return GTK_IS_ENTRY(w); });
        EXPECT_EQ(entries.size(), 1u);
        return entries.empty() ? nullptr : GTK_ENTRY(entries[0]);
    }

    // Runs the session start with `script` acting in the assistant.
    int start(const std::function<void()>& script)
    {
        // kv_user_session_start blocks while the assistant runs, so the script must be queued
        // first. It then runs inside that loop, and the result is 1 once a workspace is open and 0
        // when the program should end.
        kvtest::call_when_idle(script);
        return kv_user_session_start(stack, &workspace_);
    }

    kvtest::StoredWorkspacePath stored_path_;
    kvtest::TempDir dir_;
    // Built from dir_ in its initializer, which works only because dir_ is declared, and so
    // constructed, before install_.
    std::string install_ = dir_.file("install");
    std::string default_path_;
    // Filled by kv_user_session_start only when a workspace was opened. It stays null on cancel or
    // failure.
    KvWorkspace* workspace_ = nullptr;
    // Collects the message dialogs shown during the test instead of displaying them.
    kvtest::MessageSeam messages_;
};

TEST_F(UserSessionTest, WithoutWorkspaceTheAssistantRunsAndCancelEndsTheProgram)
{
    std::vector<std::string> titles;
    std::vector<int> types;
    int first_page = -1;
    std::vector<std::string> intro_labels;
    // Everything is read from the live assistant before Cancel destroys it.
    EXPECT_EQ(start([&] {
                  GtkAssistant* shown = assistant();
                  for (GtkWidget* label : kvtest::find_all(gtk_assistant_get_nth_page(shown, 0),
                                                           [](GtkWidget* w) { return GTK_IS_LABEL(w); }))
                      intro_labels.emplace_back(gtk_label_get_text(GTK_LABEL(label)));
                  for (int i = 0; i < gtk_assistant_get_n_pages(shown); i++) {
                      GtkWidget* page = gtk_assistant_get_nth_page(shown, i);
                      titles.emplace_back(gtk_assistant_get_page_title(shown, page));
                      types.push_back(gtk_assistant_get_page_type(shown, page));
                  }
                  first_page = page();
                  click("_Cancel");
              }),
              0);
    EXPECT_EQ(workspace_, nullptr);
    const std::string title = "Kavelstrom Workspace Setup";
    EXPECT_EQ(titles, (std::vector<std::string>{title, title, title}));
    EXPECT_EQ(types, (std::vector<int>{GTK_ASSISTANT_PAGE_INTRO, GTK_ASSISTANT_PAGE_CONFIRM,
                                       GTK_ASSISTANT_PAGE_SUMMARY}));
    EXPECT_EQ(first_page, KV_NEW_WORKSPACE_PAGE_INTRO);
    EXPECT_EQ(intro_labels, std::vector<std::string>{take(kv_workspace_gui_get_intro_text(default_path_.c_str()))});
    // The intro must name the default path's parent folder, in quotes.
    EXPECT_NE(intro_labels.at(0).find("\"" + std::filesystem::path(default_path_).parent_path().string() + "\""),
              std::string::npos);
    EXPECT_TRUE(messages_.messages.empty());
    // "<NULL>" is how the helper reports that no workspace path was stored.
    EXPECT_EQ(kvtest::stored_workspace_path(), "<NULL>");
}

TEST_F(UserSessionTest, AssistantCreatesTheWorkspaceThatTheSessionOpens)
{
    const std::string path = dir_.file("My Workspace");
    std::string proposed;
    int summary_page = -1;
    ASSERT_EQ(start([&] {
                  click("_Next");
                  proposed = gtk_entry_get_text(entry());
                  // Surrounding blanks and a trailing slash are added to show that the entry text
                  // is normalised before creation.
                  gtk_entry_set_text(entry(), ("  " + path + "/ ").c_str());
                  click("_Apply");
                  summary_page = page();
                  click("_Close");
              }),
              1);
    EXPECT_EQ(proposed, default_path_);
    EXPECT_EQ(summary_page, KV_NEW_WORKSPACE_PAGE_SUMMARY);
    ASSERT_NE(workspace_, nullptr);
    EXPECT_EQ(std::string(workspace_->folder_path), path);
    EXPECT_EQ(kvtest::stored_workspace_path(), path);
    // A created workspace has a "documents" subfolder.
    EXPECT_TRUE(std::filesystem::is_directory(path + "/documents"));
    EXPECT_TRUE(messages_.messages.empty());
    kv_user_session_end(workspace_);
}

TEST_F(UserSessionTest, ExistingFolderIsRefusedAndTheAssistantShowsItsFirstPageAgain)
{
    const std::string path = dir_.path();
    int page_after_apply = -1;
    int page_after_next = -1;
    int page_after_back = -1;
    std::string kept;
    EXPECT_EQ(start([&] {
                  click("_Next");
                  gtk_entry_set_text(entry(), path.c_str());
                  // Apply on a location that already exists shows the error and falls back to the
                  // intro page. Next then returns to the confirmation page, and the refused path
                  // stays in the entry.
                  click("_Apply");
                  page_after_apply = page();
                  click("_Next");
                  page_after_next = page();
                  kept = gtk_entry_get_text(entry());
                  click("_Back");
                  page_after_back = page();
                  click("_Cancel");
              }),
              0);
    ASSERT_EQ(messages_.messages.size(), 1u);
    EXPECT_EQ(messages_.messages[0].kind, KV_MESSAGE_KIND_ERROR);
    EXPECT_EQ(messages_.messages[0].text, existing_text);
    EXPECT_EQ(page_after_apply, KV_NEW_WORKSPACE_PAGE_INTRO);
    EXPECT_EQ(page_after_next, KV_NEW_WORKSPACE_PAGE_CONFIRM);
    EXPECT_EQ(kept, path);
    EXPECT_EQ(page_after_back, KV_NEW_WORKSPACE_PAGE_INTRO);
    EXPECT_EQ(kvtest::stored_workspace_path(), "<NULL>");
}

TEST_F(UserSessionTest, FailedCreationIsReportedAndTheFolderIsLeftAlone)
{
    // A regular file used as the parent folder, so that creating beneath it fails.
    kvtest::write_file(dir_.file("file"), "not a folder");
    // A symbolic link to itself: its status cannot be asked, even by root.
    ASSERT_EQ(symlink("loop", dir_.file("loop").c_str()), 0);
    struct Case {
        std::string path;
        std::string opening;  // the chain's latest text comes first
    };
    // The loop case fails while checking the location, so its message opens with the access error
    // chain. The other two cases fail during creation itself. "missing" is never made, so creation
    // there needs a parent that does not exist.
    const Case cases[] = {
        {dir_.file("loop") + "/ws", "Cannot access the specified location.\n\nCannot get file status.\n\n"},
        {dir_.file("file") + "/ws", "Creating a workspace at the chosen location failed."},
        {dir_.file("missing") + "/ws", "Creating a workspace at the chosen location failed."},
    };
    for (const Case& c : cases) {
        // The fixture's seam is shared by every case, so it is cleared to count only this case's
        // message.
        messages_.messages.clear();
        int page_after_apply = -1;
        EXPECT_EQ(start([&] {
                      click("_Next");
                      gtk_entry_set_text(entry(), c.path.c_str());
                      click("_Apply");
                      page_after_apply = page();
                      click("_Cancel");
                  }),
                  0);
        ASSERT_EQ(messages_.messages.size(), 1u) << c.path;
        EXPECT_EQ(messages_.messages[0].kind, KV_MESSAGE_KIND_ERROR);
        const std::string& text = messages_.messages[0].text;
        EXPECT_TRUE(text.starts_with(c.opening)) << text;
        EXPECT_EQ(page_after_apply, KV_NEW_WORKSPACE_PAGE_INTRO);
        // After a failure, nothing may exist at the chosen path.
        EXPECT_FALSE(kvtest::file_exists(c.path));
    }
}

TEST_F(UserSessionTest, BrowsePutsTheWorkspaceFolderIntoTheChosenParent)
{
    // Answers are queued in order. The first Browse gets "/chosen/parent" and the second is
    // cancelled.
    kvtest::FileDialogSeam files;
    files.answer("/chosen/parent");
    files.cancel();
    std::string chosen;
    std::string after_cancel;
    EXPECT_EQ(start([&] {
                  click("_Next");
                  click("Browse...");
                  chosen = gtk_entry_get_text(entry());
                  click("Browse...");
                  after_cancel = gtk_entry_get_text(entry());
                  click("_Cancel");
              }),
              0);
    // The chosen folder becomes the parent, and the folder name "Kavelstrom Workspace" is appended
    // to it.
    EXPECT_EQ(chosen, "/chosen/parent/Kavelstrom Workspace");
    EXPECT_EQ(after_cancel, chosen);
    ASSERT_EQ(files.dialogs.size(), 2u);
    EXPECT_EQ(files.dialogs[0].kind, KV_FILE_DIALOG_KIND_FOLDER);
    EXPECT_EQ(files.dialogs[0].title, "Select a parent folder for your workspace");
}

// Once Apply has created the workspace, closing the assistant by destroying it still opens the
// workspace and returns 1.
TEST_F(UserSessionTest, CreatedWorkspaceCountsWhicheverWayTheAssistantCloses)
{
    const std::string path = dir_.file("ws");
    EXPECT_EQ(start([&] {
                  click("_Next");
                  gtk_entry_set_text(entry(), path.c_str());
                  click("_Apply");
                  gtk_widget_destroy(GTK_WIDGET(assistant()));
              }),
              1);
    ASSERT_NE(workspace_, nullptr);
    kv_user_session_end(workspace_);
}

TEST_F(UserSessionTest, NewWorkspaceThatCannotBeOpenedEndsTheProgram)
{
    const std::string path = dir_.file("ws");
    EXPECT_EQ(start([&] {
                  click("_Next");
                  gtk_entry_set_text(entry(), path.c_str());
                  click("_Apply");
                  // The new folder is removed between creation and Close, so opening it must fail.
                  // The session then reports an error and returns 0.
                  std::filesystem::remove_all(path);
                  click("_Close");
              }),
              0);
    EXPECT_EQ(workspace_, nullptr);
    ASSERT_EQ(messages_.messages.size(), 1u);
    EXPECT_EQ(messages_.messages[0].kind, KV_MESSAGE_KIND_ERROR);
    EXPECT_EQ(messages_.messages[0].text, "Something went wrong when opening your new workspace.");
}

TEST_F(UserSessionTest, BrokenSettingsFileWarnsAndTheSessionGoesOn)
{
    const std::string path = dir_.file("ws");
    std::filesystem::create_directory(path);
    // A settings file cut off in the middle of a tag, so reading it fails.
    kvtest::write_file(path + "/settings.xml", "<settings><archive");
    // With a stored workspace path the session opens that folder directly, without the assistant.
    // A settings read failure is only a warning, and the session still returns 1.
    ASSERT_EQ(kv_workspace_save_folder_path(path.c_str()), 1);
    ASSERT_EQ(kv_user_session_start(stack, &workspace_), 1);
    ASSERT_NE(workspace_, nullptr);
    EXPECT_EQ(std::string(workspace_->folder_path), path);
    ASSERT_EQ(messages_.messages.size(), 1u);
    EXPECT_EQ(messages_.messages[0].kind, KV_MESSAGE_KIND_WARNING);
    EXPECT_EQ(messages_.messages[0].text, "Something went wrong when reading your personal settings.");
    kv_user_session_end(workspace_);
}

TEST_F(UserSessionTest, ExistingWorkspaceOpensWithoutAssistantAndLoadsEverySettingsGroup)
{
    const std::string path = dir_.file("ws");
    // The workspace is made in advance and its settings saved with KV_SETTINGS_ALL. The session
    // must then read back both the archive path and the left-handed flag.
    ASSERT_EQ(kv_workspace_create(path.c_str()), 1) << kv_error_get();
    {
        KvSettings* settings = kv_settings_new(path.c_str());
        kv_settings_set_archive_path(settings, "/shared/archive");
        kv_settings_set_left_handed(settings, 1);
        ASSERT_EQ(kv_settings_save(settings, KV_SETTINGS_ALL), 1) << kv_error_get();
        kv_settings_destroy(settings);
    }
    ASSERT_EQ(kv_user_session_start(stack, &workspace_), 1);
    ASSERT_NE(workspace_, nullptr);
    EXPECT_STREQ(workspace_->settings->archive_path, "/shared/archive");
    EXPECT_EQ(workspace_->settings->left_handed, 1);
    EXPECT_TRUE(messages_.messages.empty());
    kv_user_session_end(workspace_);
}

}  // namespace
