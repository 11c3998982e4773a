/*
 * Drives the GUI flows that add an object file to a workspace and check one out of an archive. The
 * flows are called with a null parent window, and what they would show is read through a message
 * seam instead of real dialogs. For every test, a fixture builds a fresh install folder, workspace
 * and archive folder under a temporary directory, and tears them down in reverse order. Each test
 * sets up files, locks and queued answers, runs one flow, then checks its return value, the
 * recorded messages, the bytes on disk and the archive's lock status. A copy seam lets a test
 * write into the workspace in the middle of a flow's copy, to show that a file arriving then is
 * kept.
 */
#include "gui/archive_gui.h"
#include "gui/workspace_gui.h"

#include "foundation/error.h"
#include "model/archive.h"
#include "model/workspace.h"
#include "model/workspace_test_helpers.h"
#include "support/copy_seam.h"
#include "support/dialog_seams.h"
#include "support/gtk_test_support.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using kvtest::file_exists;
using kvtest::read_file;
using kvtest::take;

// Expected text of the error both flows give when the workspace already holds a file for the test
// id; it is compared byte for byte.
const std::string already_text = "You already have an object file for \xc3\xa5-1 in your workspace.";

// A fresh workspace, opened, and an archive folder beside it. The flows run
// without a window stack; their messages still need a display.
class WorkspaceFlowTest : public kvtest::GtkTest {
protected:
    // The install folder path is set before the workspace is created, and the archive folder is
    // made before it is opened. Failures are reported with the library's error text but do not
    // stop construction, so a later step may see a null handle.
    WorkspaceFlowTest()
    {
        std::filesystem::create_directory(install_);
        kv_workspace_set_install_folder_path(install_.c_str());
        EXPECT_EQ(kv_workspace_create(dir_.file("ws").c_str()), 1) << kv_error_get();
        workspace_ = kv_workspace_open();
        EXPECT_NE(workspace_, nullptr) << kv_error_get();
        std::filesystem::create_directory(dir_.file("archive"));
        archive_ = kv_archive_open(dir_.file("archive").c_str());
        EXPECT_NE(archive_, nullptr) << kv_error_get();
    }
    // Closes the archive before the workspace, resets the install folder path to null and clears
    // the error text, so neither the setting nor an error carries into the next test.
    ~WorkspaceFlowTest() override
    {
        kv_archive_close(archive_);
        kv_workspace_close(workspace_);
        kv_workspace_set_install_folder_path(nullptr);
        kv_error_clear();
    }

    // Asks the model for the path it gives the id; take turns the returned string into a
    // std::string.
    std::string workspace_path(const char* id) { return take(kv_workspace_create_object_file_path(workspace_, id)); }
    std::string archive_path(const char* id) { return take(kv_archive_create_object_file_path(archive_, id)); }
    // Returns bit flags built from KV_ARCHIVE_OBJECT_FILE_PRESENT and
    // KV_ARCHIVE_OBJECT_FILE_LOCKED, or 0 when the archive has no file for the id.
    int archive_status(const char* id) { return kv_archive_get_object_file_status(archive_, id); }

    // Declared first, so it is built before every other member and destroyed after them.
    kvtest::StoredWorkspacePath stored_path_;
    kvtest::TempDir dir_;
    // Initialised from dir_, which must stay declared above it because members are built in
    // declaration order.
    std::string install_ = dir_.file("install");
    KvWorkspace* workspace_ = nullptr;
    KvArchive* archive_ = nullptr;
    // Records every message the flows show and hands out queued answers; its messages vector is
    // what the tests inspect.
    kvtest::MessageSeam messages_;
};

// Adding a file

TEST_F(WorkspaceFlowTest, AddFileCopiesTheObjectFileUnderItsId)
{
    // The source's name plays no part: the copy lands at the path the workspace derives from the
    // id written inside the file.
    const std::string source = dir_.file("anything.kavelstrom");
    const std::string bytes = kvtest::write_object_file(source, "\xe5-1");
    const std::string added = take(kv_workspace_gui_add_file(nullptr, workspace_, source.c_str()));
    EXPECT_EQ(added, workspace_path("\xe5-1"));
    EXPECT_EQ(read_file(added), bytes);
    // The source is unchanged, so adding copies rather than moves the file.
    EXPECT_EQ(read_file(source), bytes);
    EXPECT_TRUE(messages_.messages.empty());
}

TEST_F(WorkspaceFlowTest, AddFileKeepsIdsWithPathCharactersInTheDocumentsFolder)
{
    const std::filesystem::path documents = workspace_->documents_folder_path;
    // Ids shaped like relative or absolute paths must still yield a file directly inside the
    // documents folder, checked by comparing the added path's parent.
    for (const char* id : {"../x", "a/b", "..", "/etc/passwd"}) {
        const std::string source = dir_.file("source.kavelstrom");
        kvtest::write_object_file(source, id);
        const std::string added = take(kv_workspace_gui_add_file(nullptr, workspace_, source.c_str()));
        ASSERT_FALSE(added.empty()) << id;
        EXPECT_EQ(std::filesystem::path(added).parent_path(), documents) << id;
        EXPECT_TRUE(file_exists(added)) << id;
    }
    // Only the four entries made by the fixture and the test remain at the top of the temp folder,
    // so no stray file appeared there.
    EXPECT_EQ(kvtest::folder_entries(dir_.path()).size(), 4u);  // install, ws, archive, source
    EXPECT_TRUE(messages_.messages.empty());
}

TEST_F(WorkspaceFlowTest, AddFileRefusesAnIdTheWorkspaceHas)
{
    const std::string existing = kvtest::write_object_file(workspace_path("\xe5-1"), "\xe5-1");
    const std::string source = dir_.file("other.kavelstrom");
    // The extra argument makes the source's bytes differ from the existing file's, so the last
    // check can tell whether the existing file was overwritten.
    kvtest::write_object_file(source, "\xe5-1", {"inventory"});
    EXPECT_EQ(kv_workspace_gui_add_file(nullptr, workspace_, source.c_str()), nullptr);
    ASSERT_EQ(messages_.messages.size(), 1u);
    EXPECT_EQ(messages_.messages[0].kind, KV_MESSAGE_KIND_ERROR);
    EXPECT_EQ(messages_.messages[0].text, already_text);
    EXPECT_EQ(read_file(workspace_path("\xe5-1")), existing);
}

TEST_F(WorkspaceFlowTest, AddFileKeepsAFileThatAppearsInTheWorkspaceMeanwhile)
{
    const std::string source = dir_.file("other.kavelstrom");
    kvtest::write_object_file(source, "\xe5-1", {"inventory"});
    std::string appeared;
    // The callback runs during the flow's next copy, so the target appears in the workspace while
    // the copy is under way.
    kvtest::DuringNextCopy import([&] { appeared = kvtest::write_object_file(workspace_path("\xe5-1"), "\xe5-1"); });
    // take shows a null result as "<NULL>", so this expects the flow to return null.
    EXPECT_EQ(take(kv_workspace_gui_add_file(nullptr, workspace_, source.c_str())), "<NULL>");
    EXPECT_TRUE(import.ran());
    ASSERT_EQ(messages_.messages.size(), 1u);
    EXPECT_EQ(messages_.messages[0].kind, KV_MESSAGE_KIND_ERROR);
    EXPECT_EQ(messages_.messages[0].text, already_text);
    EXPECT_EQ(read_file(workspace_path("\xe5-1")), appeared);
    // A single entry means the flow left nothing of its own beside the file that appeared.
    EXPECT_EQ(kvtest::folder_entries(workspace_->documents_folder_path).size(), 1u);
}

TEST_F(WorkspaceFlowTest, AddFileReportsAFileItCannotRead)
{
    const std::string source = dir_.file("broken.kavelstrom");
    kvtest::write_file(source, "not an object file");
    EXPECT_EQ(kv_workspace_gui_add_file(nullptr, workspace_, source.c_str()), nullptr);
    ASSERT_EQ(messages_.messages.size(), 1u);
    EXPECT_EQ(messages_.messages[0].kind, KV_MESSAGE_KIND_ERROR);
    // Only the start is compared, since the message goes on after the path.
    EXPECT_TRUE(messages_.messages[0].text.starts_with("Couldn't read the file:\n\n" + source))
        << messages_.messages[0].text;
}

TEST_F(WorkspaceFlowTest, AddFileReportsAFailedCopy)
{
    const std::string source = dir_.file("source.kavelstrom");
    kvtest::write_object_file(source, "\xe5-1");
    // Replacing the documents folder with a plain file makes the copy into it fail.
    std::filesystem::remove_all(workspace_->documents_folder_path);
    kvtest::write_file(workspace_->documents_folder_path, "a file where the folder was");
    EXPECT_EQ(kv_workspace_gui_add_file(nullptr, workspace_, source.c_str()), nullptr);
    ASSERT_EQ(messages_.messages.size(), 1u);
    EXPECT_EQ(messages_.messages[0].text, "An error occured when copying the file for \xc3\xa5-1 to your workspace.");
}

// Checking out

struct CheckOutCase {
    const char* name;
    // Whether the archive holds the file, whether it is locked there, and whether the workspace
    // already has one before the flow runs.
    bool in_archive;
    bool locked;
    bool in_workspace;
    int answer;  // to the locked question; 0 when none is asked
    // Expected return of the check-out: 1 on success, 0 otherwise.
    int result;
    int kind;  // of the one message, -1 without one
    std::string text;
    // Expected status flags afterwards; 0 means the archive holds no file.
    int archive_status_after;
    // Whether the workspace ends up with the archive's bytes.
    bool copied;
};

// Question asked before checking out a locked file; only a yes answer lets the check-out go on.
const std::string locked_question =
    "The object file for \xc3\xa5-1 is locked.\n\nIt has already been checked out by someone.\n\nYou can force "
    "this check out, but that is generally not recommended. Do you want to check out the file in spite of it "
    "being locked in the archive?";

TEST_F(WorkspaceFlowTest, CheckOutAsksAndRefusesAsTheStateRequires)
{
    constexpr int present = KV_ARCHIVE_OBJECT_FILE_PRESENT;
    constexpr int locked = KV_ARCHIVE_OBJECT_FILE_PRESENT | KV_ARCHIVE_OBJECT_FILE_LOCKED;
    // In "plain", the unlocked file is copied with no message and its status becomes present and
    // locked, so a check-out takes the lock. "in workspace" is refused and the status stays merely
    // present. A no and a closed dialog both refuse; only yes copies, and the lock stays.
    const CheckOutCase cases[] = {
        {"plain", true, false, false, 0, 1, -1, "", locked, true},
        {"missing", false, false, false, 0, 0, KV_MESSAGE_KIND_WARNING,
         "The object file for \xc3\xa5-1 could not be checked out, because it is no longer present in the archive.",
         0, false},
        {"in workspace", true, false, true, 0, 0, KV_MESSAGE_KIND_ERROR, already_text, present, false},
        {"locked, no", true, true, false, GTK_RESPONSE_NO, 0, KV_MESSAGE_KIND_YES_NO, locked_question, locked,
         false},
        {"locked, closed", true, true, false, GTK_RESPONSE_DELETE_EVENT, 0, KV_MESSAGE_KIND_YES_NO, locked_question,
         locked, false},
        {"locked, yes", true, true, false, GTK_RESPONSE_YES, 1, KV_MESSAGE_KIND_YES_NO, locked_question, locked,
         true},
    };
    for (const CheckOutCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Recreating the archive folder drops the previous case's file and lock; removing a
        // workspace file that is not there just returns false.
        std::filesystem::remove_all(dir_.file("archive"));
        std::filesystem::create_directory(dir_.file("archive"));
        std::filesystem::remove(workspace_path("\xe5-1"));
        messages_.messages.clear();
        std::string bytes;
        if (c.in_archive)
            bytes = kvtest::write_object_file(archive_path("\xe5-1"), "\xe5-1");
        if (c.locked) {
            ASSERT_EQ(kv_archive_lock_object_file(archive_, "\xe5-1"), 1);
        }
        std::string workspace_bytes;
        if (c.in_workspace)
            workspace_bytes = kvtest::write_object_file(workspace_path("\xe5-1"), "\xe5-1", {"mine"});
        // An answer is queued only for cases that expect the lock question, so no stray answer is
        // left for a later case.
        if (c.answer)
            messages_.answer(c.answer);

        EXPECT_EQ(kv_archive_gui_check_out_object_file(nullptr, workspace_, archive_, "\xe5-1"), c.result);
        if (c.kind < 0) {
            EXPECT_TRUE(messages_.messages.empty());
        } else {
            ASSERT_EQ(messages_.messages.size(), 1u);
            EXPECT_EQ(messages_.messages[0].kind, c.kind);
            EXPECT_EQ(messages_.messages[0].text, c.text);
            // The lock question must also carry the warning icon and a recorded default answer of
            // 0.
            if (c.kind == KV_MESSAGE_KIND_YES_NO) {
                EXPECT_EQ(messages_.messages[0].icon_name, "dialog-warning");
                EXPECT_EQ(messages_.messages[0].default_answer, 0);
            }
        }
        EXPECT_EQ(archive_status("\xe5-1"), c.archive_status_after);
        // The workspace file must hold the archive's bytes after a check-out, keep its own
        // distinct bytes when the check-out was refused, and otherwise not exist.
        if (c.copied) {
            EXPECT_EQ(read_file(workspace_path("\xe5-1")), bytes);
        } else if (c.in_workspace) {
            EXPECT_EQ(read_file(workspace_path("\xe5-1")), workspace_bytes);
        } else {
            EXPECT_FALSE(file_exists(workspace_path("\xe5-1")));
        }
    }
}

TEST_F(WorkspaceFlowTest, FailedCheckOutReportsAndLeavesTheLockAsItWas)
{
    // Runs once with an unlocked and once with a locked file; the locked run answers yes so the
    // flow reaches the copy.
    for (bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "locked" : "unlocked");
        messages_.messages.clear();
        std::filesystem::remove_all(dir_.file("archive"));
        std::filesystem::create_directory(dir_.file("archive"));
        kvtest::write_object_file(archive_path("\xe5-1"), "\xe5-1");
        if (locked) {
            ASSERT_EQ(kv_archive_lock_object_file(archive_, "\xe5-1"), 1);
            messages_.answer(GTK_RESPONSE_YES);
        }
        // The documents folder's parent is a file: no copy can land there.
        std::filesystem::remove_all(workspace_->documents_folder_path);
        kvtest::write_file(workspace_->documents_folder_path, "a file where the folder was");

        EXPECT_EQ(kv_archive_gui_check_out_object_file(nullptr, workspace_, archive_, "\xe5-1"), 0);
        // back() is used because the locked run records the lock question before the error.
        ASSERT_FALSE(messages_.messages.empty());
        EXPECT_EQ(messages_.messages.back().kind, KV_MESSAGE_KIND_ERROR);
        EXPECT_EQ(messages_.messages.back().text, "An error occurred when checking out the object file for \xc3\xa5-1.");
        // A check-out whose copy fails leaves the status as it found it: an unlocked file ends
        // unlocked and a locked one stays locked.
        EXPECT_EQ(archive_status("\xe5-1"),
                  KV_ARCHIVE_OBJECT_FILE_PRESENT | (locked ? KV_ARCHIVE_OBJECT_FILE_LOCKED : 0));
        // Restores the documents folder so the next run and the fixture's teardown find a folder
        // there.
        std::filesystem::remove(workspace_->documents_folder_path);
        std::filesystem::create_directory(workspace_->documents_folder_path);
    }
}

// A file put into the workspace while the check-out copies (a second
// Organiser, a CSV import) stays, and the lock is as it was.
TEST_F(WorkspaceFlowTest, CheckOutKeepsAFileThatAppearsInTheWorkspaceMeanwhile)
{
    for (bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "locked" : "unlocked");
        messages_.messages.clear();
        std::filesystem::remove_all(dir_.file("archive"));
        std::filesystem::create_directory(dir_.file("archive"));
        std::filesystem::remove(workspace_path("\xe5-1"));
        kvtest::write_object_file(archive_path("\xe5-1"), "\xe5-1");
        if (locked) {
            ASSERT_EQ(kv_archive_lock_object_file(archive_, "\xe5-1"), 1);
            messages_.answer(GTK_RESPONSE_YES);
        }
        std::string appeared;
        kvtest::DuringNextCopy other([&] {
            appeared = kvtest::write_object_file(workspace_path("\xe5-1"), "\xe5-1", {"theirs"});
        });

        EXPECT_EQ(kv_archive_gui_check_out_object_file(nullptr, workspace_, archive_, "\xe5-1"), 0);
        EXPECT_TRUE(other.ran());
        // The locked run records two messages, the lock question and then the error; the unlocked
        // run records only the error.
        ASSERT_EQ(messages_.messages.size(), locked ? 2u : 1u);
        EXPECT_EQ(messages_.messages.back().kind, KV_MESSAGE_KIND_ERROR);
        EXPECT_EQ(messages_.messages.back().text, already_text);
        // The callback's file keeps its bytes and is the only entry in the documents folder.
        EXPECT_EQ(read_file(workspace_path("\xe5-1")), appeared);
        EXPECT_EQ(kvtest::folder_entries(workspace_->documents_folder_path).size(), 1u);
        EXPECT_EQ(archive_status("\xe5-1"),
                  KV_ARCHIVE_OBJECT_FILE_PRESENT | (locked ? KV_ARCHIVE_OBJECT_FILE_LOCKED : 0));
    }
}

}  // namespace
