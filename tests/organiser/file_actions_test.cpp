// The main window's file actions on object files in a workspace and an
// archive on disk, with stub programs in a test install folder.

#include "organiser/file_actions.h"

#include "model/archive.h"
#include "organiser/exe_launch.h"
#include "organiser/organiser_window_test.h"
#include "support/dialog_seams.h"
#include "support/gtk_test_support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// Adds an install folder inside the test folder and points the launcher at it, so only stubs
// written there can be started. It is reset to null before the base teardown.
class FileActions : public kvtest::MainWindowTest {
protected:
    void SetUpGtk() override
    {
        MainWindowTest::SetUpGtk();
        install = dir.file("install");
        ASSERT_EQ(mkdir(install.c_str(), 0700), 0);
        kv_exe_set_install_folder_path(install.c_str());
    }
    void TearDownGtk() override
    {
        kv_exe_set_install_folder_path(nullptr);
        MainWindowTest::TearDownGtk();
    }

    // A stub Editor that appends one line per start to "starts": the
    // monotonic-enough clock in seconds and its arguments.
    void add_editor_stub()
    {
        std::string path = install + "/kavelstrom-editor";
        // Each start appends "seconds.nanoseconds arguments" taken from date, so the times of two
        // starts can be compared.
        kvtest::write_file(path, "#!/bin/sh\necho \"$(date +%s.%N) $*\" >> \"$0.starts\"\n");
        ASSERT_EQ(chmod(path.c_str(), 0755), 0);
    }
    // Waits until at least count complete lines exist and returns whatever was read, even after a
    // timeout, so callers check the size. The whole file is reread on each poll into a cleared
    // list, so no line is counted twice, and a line without its newline is left for the next poll.
    std::vector<std::pair<double, std::string>> editor_starts(size_t count)
    {
        std::string path = install + "/kavelstrom-editor.starts";
        std::vector<std::pair<double, std::string>> starts;
        kvtest::wait_until([&] {
            if (!kvtest::file_exists(path))
                return false;
            starts.clear();
            std::string text = kvtest::read_file(path);
            for (size_t at = 0; at < text.size();) {
                size_t end = text.find('\n', at);
                if (end == std::string::npos)
                    break;
                std::string line = text.substr(at, end - at);
                size_t blank = line.find(' ');
                // Splits at the first blank: the time comes before it and the full argument string
                // after, so "-e /path" stays whole.
                starts.emplace_back(std::stod(line.substr(0, blank)), line.substr(blank + 1));
                at = end + 1;
            }
            return starts.size() >= count;
        });
        return starts;
    }

    static Strings texts(const kvtest::MessageSeam& messages)
    {
        Strings out;
        for (const kvtest::RecordedMessage& m : messages.messages)
            out.push_back(m.text);
        return out;
    }

    static void click(GtkWidget* window, const char* label, int page = 0)
    {
        // page picks among buttons that share a label, such as one per notebook page; at throws
        // when fewer buttons carry the label.
        gtk_button_clicked(GTK_BUTTON(buttons_labelled(window, label).at(page)));
    }

    std::string install;
};

TEST_F(FileActions, OpenTwoFilesAsksAndStartsTheEditorTwoSecondsApart)
{
    add_editor_stub();
    kvtest::write_object_file(document("A1"), "A1");
    kvtest::write_object_file(document("A2"), "A2");
    kvtest::MessageSeam messages;
    // A single yes answers the one question about opening more than one file.
    messages.answer(GTK_RESPONSE_YES);
    run([&](GtkWidget* window) {
        GtkWidget* view = views(window).at(0);
        ASSERT_TRUE(wait_for_rows(view, 2));
        select_all(view);
        click(window, "Open");
    });
    EXPECT_EQ(texts(messages),
              Strings{"You have selected more than one object file. Do you want to open both selected files?"});
    auto starts = editor_starts(2);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0].second, "-e " + document("A1"));
    EXPECT_EQ(starts[1].second, "-e " + document("A2"));
    // The two starts of the Editor must be nearly two seconds apart; 1.9 leaves room for timing
    // slack.
    EXPECT_GE(starts[1].first - starts[0].first, 1.9);
}

TEST_F(FileActions, OpenDeclinedStartsNothingAndAMissingEditorIsReported)
{
    kvtest::write_object_file(document("A1"), "A1");
    kvtest::write_object_file(document("A2"), "A2");
    kvtest::MessageSeam messages;
    // Answering no starts nothing. With no stub installed, the later "New object file" click fails
    // and is reported.
    messages.answer(GTK_RESPONSE_NO);
    run([&](GtkWidget* window) {
        GtkWidget* view = views(window).at(0);
        ASSERT_TRUE(wait_for_rows(view, 2));
        select_all(view);
        click(window, "Open");
        // The selection is cleared so the next click acts with no rows selected.
        gtk_tree_selection_unselect_all(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)));
        click(window, "New object file");
    });
    EXPECT_EQ(texts(messages),
              (Strings{"You have selected more than one object file. Do you want to open both selected files?",
                       "An error occured when trying to start the editor"}));
}

TEST_F(FileActions, CancellingTheFirstSaveDialogCopiesNone)
{
    for (const char* id : {"A1", "A2", "A3"})
        kvtest::write_object_file(document(id), id);
    kvtest::FileDialogSeam files;
    // Cancelling the first save dialog ends the whole copy: only one dialog, for A1, is shown and
    // the out folder stays empty.
    files.cancel();
    const std::string out = dir.file("out");
    ASSERT_EQ(mkdir(out.c_str(), 0700), 0);
    run([&](GtkWidget* window) {
        GtkWidget* view = views(window).at(0);
        ASSERT_TRUE(wait_for_rows(view, 3));
        select_all(view);
        click(window, "Copy to elsewhere");
    });
    ASSERT_EQ(files.dialogs.size(), 1u);
    EXPECT_EQ(files.dialogs[0].name, "A1.kavelstrom");
    EXPECT_TRUE(kvtest::folder_entries(out).empty());
}

TEST_F(FileActions, CopyToElsewhereOntoItselfUnderAnotherPathIsANoOp)
{
    const std::string bytes = kvtest::write_object_file(document("A1"), "A1");
    // This path reaches A1's own file through "..".
    const std::string same = workspace_folder + "/documents/../documents/A1.kavelstrom";
    kvtest::FileDialogSeam files;
    files.answer(same);
    kvtest::MessageSeam messages;
    messages.answer(GTK_RESPONSE_YES);  // the save dialog's question to overwrite
    run([&](GtkWidget* window) {
        GtkWidget* view = views(window).at(0);
        ASSERT_TRUE(wait_for_rows(view, 1));
        select_all(view);
        click(window, "Copy to elsewhere");
    });
    ASSERT_EQ(messages.messages.size(), 1u);
    // The overwrite question is asked and answered yes, yet the file keeps its bytes.
    EXPECT_TRUE(messages.messages[0].text.starts_with("A file with that name already exists."));
    EXPECT_EQ(kvtest::read_file(document("A1")), bytes);
}

TEST_F(FileActions, DeletingAFileLockedInTheArchiveOffersToUnlockIt)
{
    kvtest::write_object_file(document("A1"), "A1");
    kvtest::write_object_file(archived("A1"), "A1");
    KvArchive* archive = kv_archive_open(archive_folder.c_str());
    ASSERT_NE(archive, nullptr);
    ASSERT_EQ(kv_archive_lock_object_file(archive, "A1"), 1);
    kvtest::MessageSeam messages;
    messages.answer(GTK_RESPONSE_YES);
    // The first yes confirms the delete and the second agrees to unlock the archived copy.
    messages.answer(GTK_RESPONSE_YES);
    run([&](GtkWidget* window) {
        GtkWidget* view = views(window).at(0);
        ASSERT_TRUE(wait_for_rows(view, 1));
        select_all(view);
        click(window, "Delete");
        EXPECT_TRUE(wait_for_rows(view, 0));
    });
    EXPECT_EQ(texts(messages), (Strings{"Do you really want to delete the object file for A1?",
                                        "The object file for A1 in the archive is locked. Do you want to unlock it?"}));
    EXPECT_FALSE(kvtest::file_exists(document("A1")));
    // The archived copy stays present but loses its lock flag.
    EXPECT_EQ(kv_archive_get_object_file_status(archive, "A1"), KV_ARCHIVE_OBJECT_FILE_PRESENT);
    kv_archive_close(archive);
}

TEST_F(FileActions, DetailsNeedExactlyOneRow)
{
    kvtest::write_object_file(document("A1"), "A1");
    kvtest::write_object_file(document("A2"), "A2");
    kvtest::MessageSeam messages;
    run([&](GtkWidget* window) {
        GtkWidget* view = views(window).at(0);
        ASSERT_TRUE(wait_for_rows(view, 2));
        click(window, "Show details");
        // With no selection the first click shows neither a window nor a message, and depth stays
        // at 1.
        EXPECT_EQ(depth(), 1);
        select_all(view);
        // With two rows selected the second click only shows the message.
        click(window, "Show details");
    });
    EXPECT_EQ(texts(messages), Strings{"Please select only one object file when viewing details."});
}

TEST_F(FileActions, DetailsOfOneWorkspaceFile)
{
    // The ID in the file name (A1) differs from the one in the contents (Other), and the window
    // shows both.
    kvtest::write_object_file(document("A1"), "Other", {"Inv 9"});
    run([&](GtkWidget* window) {
        GtkWidget* view = views(window).at(0);
        ASSERT_TRUE(wait_for_rows(view, 1));
        select_all(view);
        call_when_window_shown("Object file details", [&](GtkWidget* details) {
            EXPECT_EQ(kvtest::label_texts(details),
                      (Strings{"ID in file name:", "ID in object file contents:", "Inventory IDs:", "A1", "Other",
                               "Inv 9"}));
            gtk_widget_destroy(details);
        });
        click(window, "Show details");
    });
}

TEST_F(FileActions, DetailsOfLongIdsKeepToTheScreen)
{
    // IDs of 5000 characters test that the details window still fits on the screen.
    const std::string id(5000, 'W');
    const std::string inventory_id = "Inv " + std::string(4996, '9');
    kvtest::write_object_file(document("A1"), id.c_str(), {inventory_id});
    bool checked = false;
    run([&](GtkWidget* window) {
        GtkWidget* view = views(window).at(0);
        ASSERT_TRUE(wait_for_rows(view, 1));
        select_all(view);
        call_when_window_shown("Object file details", [&](GtkWidget* details) {
            checked = true;
            // The texts stay whole; only their display is cut.
            EXPECT_EQ(kvtest::label_texts(details),
                      (Strings{"ID in file name:", "ID in object file contents:", "Inventory IDs:", "A1", id,
                               inventory_id}));
            EXPECT_TRUE(kvtest::window_lies_on_screen(details));
            gtk_widget_destroy(details);
        });
        click(window, "Show details");
    });
    EXPECT_TRUE(checked);
}

}  // namespace

namespace {

TEST_F(FileActions, NewObjectFileStartsTheEditorAndShowsTheNotice)
{
    add_editor_stub();
    run([&](GtkWidget* window) {
        // Looks for the "Loading the editor" label and reports whether it is visible; it reports
        // false when no such label exists.
        auto notice = [&] {
            for (GtkWidget* label : kvtest::find_all(window, [](GtkWidget* w) { return GTK_IS_LABEL(w); }))
                if (g_strcmp0(gtk_label_get_text(GTK_LABEL(label)), "Loading the editor") == 0)
                    return gtk_widget_is_visible(label) != 0;
            return false;
        };
        EXPECT_FALSE(notice());
        click(window, "New object file");
        // The notice is visible as soon as the click returns.
        EXPECT_TRUE(notice());
    });
    auto starts = editor_starts(1);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].second, "-n");
}

TEST_F(FileActions, LeftHandedPutsTheButtonColumnsFirst)
{
    // The window is built once per setting. The button column is the page's first child only when
    // left-handed is 1.
    for (int left_handed : {0, 1}) {
        kv_settings_set_left_handed(workspace->settings, left_handed);
        run([&](GtkWidget* window) {
            GtkWidget* new_button = kvtest::button_labelled(window, "New object file");
            GtkWidget* column = gtk_widget_get_parent(new_button);
            GtkWidget* page = gtk_widget_get_parent(column);
            GList* children = gtk_container_get_children(GTK_CONTAINER(page));
            EXPECT_EQ(children->data == column, left_handed == 1) << left_handed;
            g_list_free(children);
        });
    }
}

}  // namespace

namespace {

TEST_F(FileActions, ArchivePageLocksUnlocksAndPeeks)
{
    add_editor_stub();
    kvtest::write_object_file(archived("X1"), "X1");
    KvArchive* archive = kv_archive_open(archive_folder.c_str());
    ASSERT_NE(archive, nullptr);
    kvtest::MessageSeam messages;
    run([&](GtkWidget* window) {
        GtkWidget* notebook = kvtest::find_all(window, [](GtkWidget* w) { return GTK_IS_NOTEBOOK(w); }).at(0);
        // The archive is on page 1, and its view is the second one found.
        gtk_notebook_set_current_page(GTK_NOTEBOOK(notebook), 1);
        GtkWidget* view = views(window).at(1);
        ASSERT_TRUE(wait_for_rows(view, 1));
        select_all(view);
        click(window, "Lock");
        EXPECT_EQ(kv_archive_get_object_file_status(archive, "X1"),
                  KV_ARCHIVE_OBJECT_FILE_PRESENT | KV_ARCHIVE_OBJECT_FILE_LOCKED);
        // Locking again fails: the lock is taken.
        click(window, "Lock");
        click(window, "Unlock");
        EXPECT_EQ(kv_archive_get_object_file_status(archive, "X1"), KV_ARCHIVE_OBJECT_FILE_PRESENT);
        click(window, "Peek");
    });
    EXPECT_EQ(texts(messages), Strings{"An error occured when locking the object file for X1."});
    auto starts = editor_starts(1);
    ASSERT_EQ(starts.size(), 1u);
    // Peek starts the Editor with -p on the archived file's path.
    EXPECT_EQ(starts[0].second, "-p " + archived("X1"));
    kv_archive_close(archive);
}

}  // namespace
