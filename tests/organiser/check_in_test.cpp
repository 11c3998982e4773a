/*
 * Tests check-in at three levels: the pure rules for list heights and for copying the window's
 * rows back into choices, check_in_object_files against a real workspace and archive, and the
 * check-in window with its callback from the main window. The workspace fixture provides the
 * window stack, workspace, archive and a message seam, so every test checks files on disk and the
 * recorded messages. CheckInChoice carries an ID, whether it is already archived, and the keep and
 * export flags that the window sets and that the check-in reads. Failures are shown as messages
 * while later files still go ahead.
 */
#include "organiser/check_in.h"
#include "organiser/check_in_rules.h"
#include "organiser/check_in_window.h"

#include "foundation/formats.h"
#include "foundation/fs_utils.h"
#include "foundation/settings.h"
#include "organiser/organiser_main_window.h"
#include "model/object_file.h"
#include "model/object_file_io.h"
#include "model/object_file_samples.h"
#include "organiser_workspace_fixture.h"
#include "support/copy_seam.h"
#include "support/gtk_test_support.h"

#include <errno.h>
#include <gtest/gtest.h>

#include <filesystem>

#include <string>
#include <vector>

namespace {

using kvtest::file_exists;
using kvtest::read_file;
using kvtest::take;

// Pure rules

TEST(CheckInRules, ListHeights)
{
    // The listed cases fit 400 * rows / total with a floor of 50: 1 of 9 gives 44, raised to 50; 3
    // of 4 gives 300.
    struct Case {
        int rows, total, expect;
    };
    for (const Case& c : {Case{1, 1, 400}, Case{1, 4, 100}, Case{3, 4, 300}, Case{1, 9, 50}, Case{2, 20, 50}})
        EXPECT_EQ(check_in_list_height(c.rows, c.total), c.expect) << c.rows << "/" << c.total;
    // room for the rows, one more and half a row
    EXPECT_EQ(check_in_fitted_height(25, 20, 3), 25 + 80 + 10);
    // A negative first value adds nothing: two rows of 21 make 42, plus 10 for half a row of 21.
    EXPECT_EQ(check_in_fitted_height(-4, 21, 1), 42 + 10);
}

// Builds choices with keep and export at 0; the IDs are literals cast to char* and are never
// freed.
std::vector<CheckInChoice> choices_of(std::initializer_list<std::pair<const char*, int>> ids)
{
    std::vector<CheckInChoice> choices;
    for (auto [id, in_archive] : ids)
        choices.push_back({const_cast<char*>(id), in_archive, 0, 0});
    return choices;
}

TEST(CheckInRules, RowsGoBackToTheirChoicesListByList)
{
    // Latin-1 "\xe5" is shown as UTF-8 "\xc3\xa5".
    std::vector<CheckInChoice> choices = choices_of({{"old", 1}, {"\xe5", 0}, {"new", 0}});
    // The first list holds rows for choices not yet in the archive and the second list rows for
    // archived ones, each in choice order; each row is {shown ID, keep, export}. The Latin-1 ID
    // "\xe5" is matched by its UTF-8 form.
    ASSERT_TRUE(check_in_copy_rows({{"\xc3\xa5", true, false}, {"new", false, true}}, {{"old", true, true}},
                                   choices.data(), 3));
    EXPECT_EQ(choices[0].keep, 1);
    EXPECT_EQ(choices[0].export_file, 1);
    EXPECT_EQ(choices[1].keep, 1);
    EXPECT_EQ(choices[1].export_file, 0);
    EXPECT_EQ(choices[2].keep, 0);
    EXPECT_EQ(choices[2].export_file, 1);
}

TEST(CheckInRules, MismatchedRowsCopyNothing)
{
    struct Case {
        std::vector<CheckInRow> new_rows;
        std::vector<CheckInRow> existing_rows;
    };
    const Case cases[] = {
        {{{"b", true, true}, {"a", true, true}}, {}},  // order swapped
        {{{"a", true, true}}, {}},                     // a row missing
        {{{"a", true, true}, {"b", true, true}}, {{"c", true, true}}},  // a row too many
        {{{"a", true, true}}, {{"b", true, true}}},    // in the wrong list
    };
    // Every mismatch returns false and leaves all flags at 0, so nothing is half copied.
    for (const Case& c : cases) {
        std::vector<CheckInChoice> choices = choices_of({{"a", 0}, {"b", 0}});
        EXPECT_FALSE(check_in_copy_rows(c.new_rows, c.existing_rows, choices.data(), 2));
        EXPECT_EQ(choices[0].keep + choices[1].keep + choices[0].export_file + choices[1].export_file, 0);
    }
}

// Checking files in

class CheckInTest : public kvtest::OrganiserWorkspaceTest {
protected:
    std::string lock_path(const char* id)
    {
        // The lock file's FAT-safe path in the archive folder, taken over as a std::string.
        return take(kv_object_file_create_fat_safe_file_path(archive->folder_path, id, KV_FILE_TYPE_LOCK));
    }
    void check_in(const char* id, int keep, int export_file, const char* export_folder = nullptr)
    {
        // Always a single choice marked as not yet in the archive.
        CheckInChoice choice = {const_cast<char*>(id), 0, keep, export_file};
        check_in_object_files(stack, workspace, archive, export_folder, &choice, 1);
    }
    std::vector<std::string> message_texts() const
    {
        std::vector<std::string> texts;
        for (const auto& m : messages.messages)
            texts.push_back(m.text);
        return texts;
    }
};

TEST_F(CheckInTest, KeepingLeavesTheWorkspaceCopyAndTheLock)
{
    const std::string bytes = kvtest::write_object_file(workspace_path("A-1"), "A-1");
    check_in("A-1", 1, 0);
    // The streamed text is evaluated only when the check fails, that is, when at least one message
    // exists.
    EXPECT_TRUE(messages.messages.empty()) << messages.messages[0].text;
    EXPECT_EQ(read_file(archive_path("A-1")), bytes);
    EXPECT_EQ(read_file(workspace_path("A-1")), bytes);
    EXPECT_EQ(read_file(lock_path("A-1")),
              "This is the lock file for A-1\n\nDelete this file to unlock the object file\n");
    // No earlier archive copy existed, so no backup is made.
    EXPECT_FALSE(file_exists(archive_path("A-1") + ".bak"));
}

TEST_F(CheckInTest, NotKeepingDeletesTheWorkspaceCopyUnlocksAndKeepsTheBackup)
{
    // The earlier archive copy must end up as the .bak backup once the new copy replaces it.
    const std::string earlier = kvtest::write_object_file(archive_path("A-1"), "A-1", {"earlier"});
    kvtest::write_file(lock_path("A-1"), "locked");
    const std::string bytes = kvtest::write_object_file(workspace_path("A-1"), "A-1");
    check_in("A-1", 0, 0);
    EXPECT_TRUE(messages.messages.empty()) << messages.messages[0].text;
    EXPECT_EQ(read_file(archive_path("A-1")), bytes);
    EXPECT_EQ(read_file(archive_path("A-1") + ".bak"), earlier);
    EXPECT_FALSE(file_exists(lock_path("A-1")));
    EXPECT_FALSE(file_exists(workspace_path("A-1")));
}

TEST_F(CheckInTest, AnArchiveAtTheDocumentsFolderKeepsTheFileCheckedIn)
{
    // The archive is the workspace's own documents folder: the workspace
    // file is the archive copy, which must not be deleted.
    kv_archive_close(archive);
    // The archive now points at the documents folder, so archive and workspace paths name the same
    // file.
    archive = kv_archive_open(workspace->documents_folder_path);
    ASSERT_NE(archive, nullptr) << kv_error_get();
    const std::string bytes = kvtest::write_object_file(workspace_path("A-1"), "A-1");
    kvtest::write_file(lock_path("A-1"), "locked");
    check_in("A-1", 0, 0);
    EXPECT_TRUE(messages.messages.empty()) << messages.messages[0].text;
    EXPECT_EQ(read_file(workspace_path("A-1")), bytes);
    EXPECT_FALSE(file_exists(lock_path("A-1")));
    EXPECT_FALSE(file_exists(workspace_path("A-1") + ".bak"));
}

TEST_F(CheckInTest, ExportFileIsWrittenOnlyWhenAskedAndAFolderIsSet)
{
    kvtest::TempDir exports;
    struct Case {
        int export_file;
        const char* folder;
        bool written;
    };
    // Only export_file 1 with a non-empty folder writes the XML; a null folder and an empty folder
    // both turn export off.
    for (const Case& c : {Case{1, exports.path().c_str(), true}, Case{0, exports.path().c_str(), false},
                          Case{1, nullptr, false}, Case{1, "", false}}) {
        kvtest::write_object_file(workspace_path("E&1"), "E&1");
        check_in("E&1", 1, c.export_file, c.folder);
        EXPECT_EQ(file_exists(exports.file("E&1.xml")), c.written) << c.export_file << " " << kvtest::or_null(c.folder);
        // Removing the export between cases lets each case start from an empty folder.
        std::filesystem::remove(exports.file("E&1.xml"));
    }
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(CheckInTest, OldFileIsCheckedInButItsExportIsRefused)
{
    kvtest::TempDir exports;
    const std::string bytes = kvtest::samples::old_version_file(21);
    kvtest::write_file(workspace_path("old"), bytes);
    // the scenario's own object ID is what the file holds
    std::unique_ptr<KvObjectFileSummary, decltype(&kv_object_file_summary_destroy)> summary(
        kv_object_file_io_read_summary(workspace_path("old").c_str()), kv_object_file_summary_destroy);
    // The ID is read from the sample itself, and the file is renamed so its workspace name matches
    // the ID it holds.
    ASSERT_TRUE(summary) << kv_error_get();
    const std::string id = summary->id;
    std::filesystem::rename(workspace_path("old"), workspace_path(id.c_str()));
    check_in(id.c_str(), 0, 1, exports.path().c_str());
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text,
              "The object file for " + id +
                  " was checked in, but an error occurred when creating the export file.\n\n"
                  "The object file is too old to be exported. Please open and resave the file first.");
    // The check-in still goes ahead; only the export is refused, so the export folder stays empty.
    EXPECT_EQ(read_file(archive_path(id.c_str())), bytes);
    EXPECT_TRUE(kvtest::folder_entries(exports.path()).empty());
}

TEST_F(CheckInTest, FailuresAreToldAndTheNextFileFollows)
{
    // Four failure and success cases: "gone" is missing, B holds ID "C", "broken" cannot be read,
    // and the last file is fine.
    kvtest::write_object_file(workspace_path("B"), "C");  // holds another ID
    kvtest::write_file(workspace_path("broken"), "not an object file");
    const std::string good = kvtest::write_object_file(workspace_path("\xe5-ok"), "\xe5-ok");
    CheckInChoice choices[] = {{const_cast<char*>("gone"), 0, 0, 0},
                               {const_cast<char*>("B"), 0, 0, 0},
                               {const_cast<char*>("broken"), 0, 0, 0},
                               {const_cast<char*>("\xe5-ok"), 0, 0, 0}};
    check_in_object_files(stack, workspace, archive, nullptr, choices, 4);
    const std::vector<std::string> texts = message_texts();
    // One message per failing file, in choice order; the good file after them is still checked in.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "The object file for gone is no longer in your workspace. Perhaps someone has removed it?");
    EXPECT_EQ(texts[1], "The object ID in the file for B is inconsistent. Aborting check in. Click the [Show details] "
                        "button for more information.");
    EXPECT_EQ(texts[2].rfind("Couldn't read the object file for broken.\n", 0), 0u) << texts[2];
    EXPECT_TRUE(file_exists(workspace_path("B")));
    EXPECT_FALSE(file_exists(archive_path("B")));
    EXPECT_FALSE(file_exists(archive_path("C")));
    EXPECT_EQ(read_file(archive_path("\xe5-ok")), good);
    EXPECT_FALSE(file_exists(workspace_path("\xe5-ok")));
}

TEST_F(CheckInTest, FailedCopyIsToldAndKeepsTheWorkspaceFile)
{
    kvtest::write_object_file(workspace_path("A"), "A");
    // the archive's target is a folder, which no copy can replace
    std::filesystem::create_directory(archive_path("A"));
    std::filesystem::create_directory(archive_path("A") + "/x");
    check_in("A", 0, 0);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "An error occurred when checking in the object file for A.");
    EXPECT_TRUE(file_exists(workspace_path("A")));
}

// The Editor saves the workspace file while the check-in copies it: the
// saved file stays, since it is not what went into the archive.
TEST_F(CheckInTest, AFileSavedDuringTheCheckInIsKeptInTheWorkspace)
{
    const std::string copied = kvtest::write_object_file(workspace_path("A-1"), "A-1");
    kvtest::write_file(lock_path("A-1"), "locked");
    const std::string saved = kvtest::write_object_file(file("saved"), "A-1", {"INV 2"});
    // Runs during the next copy, atomically replacing the workspace file with other content while
    // the copy is under way.
    kvtest::DuringNextCopy save([&] {
        ASSERT_TRUE(kv_fs_utils_write_file_atomically(workspace_path("A-1").c_str(), saved.data(), saved.size(), 0666))
            << kv_error_get();
    });
    check_in("A-1", 0, 0);
    EXPECT_TRUE(save.ran());
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].kind, KV_MESSAGE_KIND_WARNING);
    EXPECT_EQ(messages.messages[0].text,
              "The object file for A-1 was checked in, but the local file was changed during the check in, so it "
              "was kept in your workspace. Check it in again to archive those changes.");
    // The archive holds what was copied and the workspace keeps the later save, while the lock is
    // still removed.
    EXPECT_EQ(read_file(archive_path("A-1")), copied);
    EXPECT_EQ(read_file(workspace_path("A-1")), saved);
    EXPECT_FALSE(file_exists(lock_path("A-1")));
}

// The copy is in the archive, but the lock file cannot be written or
// removed (something else has its name).
TEST_F(CheckInTest, ALockFileThatCannotBeWrittenOrRemovedIsTold)
{
    struct Case {
        int keep;
        std::string text;
        bool kept_in_workspace;
    };
    // With keep 1 the lock cannot be written (rename fails with EISDIR) and the workspace copy
    // stays; with keep 0 the lock cannot be unlinked, yet the workspace copy is deleted.
    const Case cases[] = {
        {1,
         "The object file for \xc3\xa5-1 was checked in, but its lock file could not be written, so it is not "
         "locked in the archive.\n\n" +
             kvtest::errno_message("Cannot rename file/folder.", EISDIR),
         true},
        {0,
         "The object file for \xc3\xa5-1 was checked in, but its lock file could not be removed, so it is still "
         "locked in the archive.\n\n" +
             kvtest::errno_message("Cannot unlink file.", EISDIR),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keep);
        // The folder at the lock path stays between cases; creating it again does nothing.
        messages.messages.clear();
        std::filesystem::create_directories(lock_path("\xe5-1") + "/in the way");
        const std::string bytes = kvtest::write_object_file(workspace_path("\xe5-1"), "\xe5-1", {"INV 1"});
        // The ID is Latin-1 "\xe5-1", while the message shows it in UTF-8.
        check_in("\xe5-1", c.keep, 0);
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].kind, KV_MESSAGE_KIND_ERROR);
        EXPECT_EQ(messages.messages[0].text, c.text);
        EXPECT_EQ(read_file(archive_path("\xe5-1")), bytes);
        EXPECT_EQ(file_exists(workspace_path("\xe5-1")), c.kept_in_workspace);
    }
}

// The "Check in" button over a workspace list of the IDs, all selected.
class CheckInCallbackTest : public CheckInTest {
protected:
    void select(std::initializer_list<const char*> utf8_ids)
    {
        // Only column 0 (the ID) is filled; the view holds the store, so the local reference is
        // dropped.
        GtkListStore* store = gtk_list_store_new(2, G_TYPE_STRING, G_TYPE_POINTER);
        for (const char* id : utf8_ids)
            gtk_list_store_insert_with_values(store, nullptr, -1, 0, id, -1);
        main.workspace_view = keep(gtk_tree_view_new_with_model(GTK_TREE_MODEL(store)));
        g_object_unref(store);
        GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(main.workspace_view));
        gtk_tree_selection_set_mode(selection, GTK_SELECTION_MULTIPLE);
        // The callback works on the selected rows, so every row is selected.
        gtk_tree_selection_select_all(selection);
        main.archive = archive;
    }
    // Zero-initialised; only the workspace view and the archive are set, by select.
    OrganiserMainWindow main = {};
};

TEST_F(CheckInCallbackTest, SelectedFilesAreCheckedInAndExported)
{
    kvtest::TempDir exports;
    // The export folder comes from the workspace settings, not from an argument.
    kv_settings_set_export_folder_path(workspace->settings, exports.path().c_str());
    const std::string new_file = kvtest::write_object_file(workspace_path("A-1"), "A-1");
    kvtest::write_object_file(archive_path("\xe5-2"), "\xe5-2", {"earlier"});
    const std::string changed = kvtest::write_object_file(workspace_path("\xe5-2"), "\xe5-2");
    // The list shows IDs in UTF-8; "\xc3\xa5-2" has to map to the Latin-1 files "\xe5-2".
    select({"A-1", "\xc3\xa5-2"});
    std::vector<std::string> labels;
    kvtest::call_when_idle([&] {
        GtkWidget* window = GTK_WIDGET(top()->window);
        labels = kvtest::label_texts(window);
        gtk_button_clicked(GTK_BUTTON(kvtest::button_labelled(window, "Export all")));
        gtk_button_clicked(GTK_BUTTON(kvtest::button_labelled(window, "Proceed")));
    });
    check_in_callback(&main);
    EXPECT_TRUE(messages.messages.empty()) << messages.messages[0].text;
    // One new file and one overwrite give both lists, each with its own label.
    EXPECT_EQ(labels, (std::vector<std::string>{"New files:", "These files will overwrite existing copies in the archive:"}));
    EXPECT_EQ(read_file(archive_path("A-1")), new_file);
    EXPECT_EQ(read_file(archive_path("\xe5-2")), changed);
    EXPECT_FALSE(file_exists(workspace_path("A-1")));
    EXPECT_FALSE(file_exists(workspace_path("\xe5-2")));
    EXPECT_EQ(kvtest::folder_entries(exports.path()), (std::vector<std::string>{"A-1.xml", "`e5-2.xml"}));
}

TEST_F(CheckInCallbackTest, IdOutsideLatin1IsRefusedBeforeTheWindow)
{
    // "\xc4\x80" is a UTF-8 character outside Latin-1, so check-in stops before any window opens,
    // and depth stays 0.
    select({"A-1", "\xc4\x80"});
    check_in_callback(&main);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "Invalid object ID.");
    EXPECT_EQ(depth(), 0);
}

TEST_F(CheckInCallbackTest, NothingWithoutAnArchive)
{
    kvtest::write_object_file(workspace_path("A-1"), "A-1");
    select({"A-1"});
    // Without an archive the callback does nothing and shows no message.
    main.archive = nullptr;
    check_in_callback(&main);
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_TRUE(file_exists(workspace_path("A-1")));
    EXPECT_FALSE(file_exists(archive_path("A-1")));
}

// The window

class CheckInWindowTest : public kvtest::WindowStackTest {
protected:
    GtkWidget* window() { return GTK_WIDGET(top()->window); }
    std::vector<GtkWidget*> views()
    {
        return kvtest::find_all(window(), [](GtkWidget* w) { return GTK_IS_TREE_VIEW(w); });
    }
    // Toggles the cell of `column` (1 keep, 2 export) in a row of a list.
    void toggle(GtkWidget* view, int column, int row)
    {
        // Emits "toggled" on the column's first cell renderer, with the row index as the tree path
        // string.
        GtkTreeViewColumn* tree_column = gtk_tree_view_get_column(GTK_TREE_VIEW(view), column);
        GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(tree_column));
        g_signal_emit_by_name(cells->data, "toggled", std::to_string(row).c_str());
        g_list_free(cells);
    }
    bool active(const char* label)
    {
        return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(kvtest::button_labelled(window(), label)));
    }
    void click(const char* label) { gtk_button_clicked(GTK_BUTTON(kvtest::button_labelled(window(), label))); }
};

TEST_F(CheckInWindowTest, OnlyArchivedFilesShowOnlyTheOverwriteList)
{
    // Both files are already archived and 0 is passed as the second argument, so no new files list
    // and no export column are expected.
    std::vector<CheckInChoice> choices = choices_of({{"a", 1}, {"b", 1}});
    std::vector<std::string> labels;
    size_t columns = 0;
    bool export_all = true;
    kvtest::call_when_idle([&] {
        labels = kvtest::label_texts(window());
        ASSERT_EQ(views().size(), 1u);
        columns = gtk_tree_view_get_n_columns(GTK_TREE_VIEW(views()[0]));
        export_all = !kvtest::find_all(window(), [](GtkWidget* w) {
                          return GTK_IS_BUTTON(w) && g_strcmp0(gtk_button_get_label(GTK_BUTTON(w)), "Export all") == 0;
                      }).empty();
        click("Abort");
    });
    // Abort makes the run return 0.
    EXPECT_EQ(check_in_window_run(stack, 0, choices.data(), 2), 0);
    EXPECT_EQ(labels, std::vector<std::string>{"These files will overwrite existing copies in the archive:"});
    EXPECT_EQ(columns, 2u);
    EXPECT_FALSE(export_all);
}

TEST_F(CheckInWindowTest, AllButtonsFollowTheRowsAndSetThem)
{
    std::vector<CheckInChoice> choices = choices_of({{"n1", 0}, {"old", 1}, {"n2", 0}});
    std::vector<std::string> labels;
    std::vector<bool> keep_all_states;
    kvtest::call_when_idle([&] {
        labels = kvtest::label_texts(window());
        std::vector<GtkWidget*> lists = views();
        ASSERT_EQ(lists.size(), 2u);
        EXPECT_EQ(gtk_tree_view_get_n_columns(GTK_TREE_VIEW(lists[0])), 3u);
        // Trace of "Keep all": marking both new rows leaves "old" unset (false), marking "old"
        // completes the set (true), and unmarking n2 clears it again (false).
        toggle(lists[0], 1, 0);
        toggle(lists[0], 1, 1);
        keep_all_states.push_back(active("Keep all"));
        toggle(lists[1], 1, 0);
        keep_all_states.push_back(active("Keep all"));
        toggle(lists[0], 1, 1);
        keep_all_states.push_back(active("Keep all"));
        // by hand, "Export all" sets the whole column
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(kvtest::button_labelled(window(), "Export all")), TRUE);
        toggle(lists[1], 2, 0);
        click("Proceed");
    });
    // Proceed makes the run return 1 and writes the row flags back into choices.
    EXPECT_EQ(check_in_window_run(stack, 1, choices.data(), 3), 1);
    EXPECT_EQ(labels,
              (std::vector<std::string>{"New files:", "These files will overwrite existing copies in the archive:"}));
    EXPECT_EQ(keep_all_states, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(choices[0].keep, 1);
    EXPECT_EQ(choices[1].keep, 1);
    EXPECT_EQ(choices[2].keep, 0);
    EXPECT_EQ(choices[0].export_file, 1);
    EXPECT_EQ(choices[1].export_file, 0);
    EXPECT_EQ(choices[2].export_file, 1);
}

TEST_F(CheckInWindowTest, ListsShrinkToTheirRows)
{
    std::vector<CheckInChoice> choices = choices_of({{"n1", 0}, {"n2", 0}});
    int height = 0;
    kvtest::call_when_idle([&] {
        GtkWidget* scrolled = gtk_widget_get_parent(views()[0]);
        // Polls until the scrolled window's height request drops below 400, then checks that it
        // lies between 50 and 200.
        ASSERT_TRUE(kvtest::wait_until([&] {
            gtk_widget_get_size_request(scrolled, nullptr, &height);
            return height < 400;
        }));
        click("Abort");
    });
    EXPECT_EQ(check_in_window_run(stack, 0, choices.data(), 2), 0);
    EXPECT_GT(height, 50);
    EXPECT_LT(height, 200);
}

}  // namespace
