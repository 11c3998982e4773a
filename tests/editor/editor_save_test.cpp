/*
 * Tests how save_object_file questions the user and where it writes, and how open_object_file
 * reports files it refuses. Seams answer questions and file dialogs from answers queued in order,
 * and record each question shown. SaveTest starts from a modified session and varies the target:
 * no path, a missing file, a workspace file under the object ID's name or another name, or a file
 * outside the workspace. TwoEditorsTest opens one workspace file in two sessions. A save over a
 * file changed on disk since that session opened or saved it must warn with a separate question.
 * Every failed or cancelled save must leave the old file's bytes and the session's modified flag
 * as they were.
 */
#include "editor/editor_session.h"
#include "editor_test_helpers.h"

#include "foundation/error.h"
#include "foundation/guards.h"
#include "gui/dialog_test_seam.h"
#include "model/object_file_io.h"
#include "model/object_file_test_helpers.h"
#include "model/report.h"
#include "model/report_type.h"
#include "support/dialog_seams.h"
#include "support/gtk_test_support.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace {

using kvtest::file_exists;
using kvtest::read_file;

// The responses of the save questions' buttons.
constexpr int overwrite = 1;
constexpr int elsewhere = 2;
constexpr int to_workspace = 3;

using Buttons = std::vector<std::pair<std::string, int>>;

// Buttons are compared in order, label with response, so each question's button order is part of
// what these tests pin down.
const Buttons where_buttons = {{"Save to workspace", to_workspace}, {"Save elsewhere", elsewhere},
                               {"_Cancel", GTK_RESPONSE_CANCEL}};
const Buttons workspace_file_buttons = {{"Overwrite", overwrite}, {"Save elsewhere", elsewhere},
                                        {"_Cancel", GTK_RESPONSE_CANCEL}};
// The overwrite question for a file outside the workspace adds "Save to workspace", which the
// question for the workspace file leaves out.
const Buttons elsewhere_file_buttons = {{"Overwrite", overwrite}, {"Save elsewhere", elsewhere},
                                        {"Save to workspace", to_workspace}, {"_Cancel", GTK_RESPONSE_CANCEL}};
// A successful save ends with this info message; expect_saved_to checks that it is the last one
// recorded.
const char saved_text[] = "The object file was saved successfully.";

class SaveTest : public kvtest::WorkspaceSessionTest {
protected:
    // Adds an inventory ID, an embryonic legacy report type with one report, and remark A, then
    // marks the session modified. A save therefore writes real content, which expect_saved_to
    // compares against the session by dump.
    void SetUpGtk() override
    {
        WorkspaceSessionTest::SetUpGtk();
        KvObjectFile* file = session()->object_file;
        kv_object_file_add_inventory_id(file, "INV 7");
        KvReportType* type = kv_report_type_new_legacy();
        type->embryonic = 1;
        kv_report_type_add_report(type, kv_report_new());
        kv_object_file_add_report_type(file, type);
        kv_remark_list_add_remark_last(file->remarks, kvtest::remark_of("A", {{"en", "Crack"}}));
        session()->is_modified = 1;
    }

    // The session's object file as another file of its ID would hold it.
    std::string write_other_file(const std::string& path)
    {
        // Returns the bytes written, which tests keep in order to show later that a refused or
        // cancelled save left the file byte for byte unchanged.
        return kvtest::write_object_file(path, session()->object_file->id);
    }

    // Checks that the file at `path` reads back as the session's object file.
    void expect_saved_to(const std::string& path)
    {
        // Passes only when the file reads back as the session's own object file. The session must
        // also be clean, no longer new, and pointing at `path`. An ASSERT here returns from this
        // helper only, and the EXPECTs that follow it in the caller still run.
        kvtest::ObjectFilePtr read(kv_object_file_io_read(path.c_str()));
        ASSERT_NE(read, nullptr) << kv_error_get();
        EXPECT_EQ(kvtest::dump_object_file(read.get()), kvtest::dump_object_file(session()->object_file));
        EXPECT_EQ(session()->is_modified, 0);
        EXPECT_EQ(session()->is_new, 0);
        EXPECT_EQ(kvtest::or_null(session()->file_path), path);
        ASSERT_FALSE(messages_.messages.empty());
        EXPECT_EQ(messages_.messages.back().kind, KV_MESSAGE_KIND_INFO);
        EXPECT_EQ(messages_.messages.back().text, saved_text);
    }

    void expect_question(size_t index, const std::string& title, const std::string& text, const Buttons& buttons)
    {
        // `index` picks a recorded message in the order shown, so index 1 is the second question
        // of a save.
        kvtest::expect_question(messages_, stack, index, title, text, buttons);
    }

    // Answers queued with answer() are consumed by the questions in the order they appear, which
    // lets one save walk through several questions.
    kvtest::MessageSeam messages_;
    kvtest::FileDialogSeam files_;
};

// A read-only session returns 0 before any question or file dialog, leaving both the file's bytes
// and the modified flag as they were.
TEST_F(SaveTest, APeekedFileSavesNothingAndShowsNothing)
{
    const std::string path = workspace_path("OBJ-1");
    const std::string bytes = write_other_file(path);
    record_.set_path(path);
    session()->read_only = 1;
    EXPECT_EQ(save_object_file(session()), 0);
    EXPECT_TRUE(messages_.messages.empty());
    EXPECT_TRUE(files_.dialogs.empty());
    EXPECT_EQ(read_file(path), bytes);
    EXPECT_EQ(session()->is_modified, 1);
}

// Cancel first: 0, one message, bytes unchanged. Then Overwrite: 1 and three messages in all,
// counting the cancelled question, the second question and the success info.
TEST_F(SaveTest, TheFileOpenedFromTheWorkspaceStillAsksBeforeOverwriting)
{
    const std::string path = workspace_path("OBJ-1");
    const std::string bytes = write_other_file(path);
    record_.set_path(path);

    messages_.answer(GTK_RESPONSE_CANCEL);
    EXPECT_EQ(save_object_file(session()), 0);
    expect_question(0, "Overwrite?", "Overwrite the file for OBJ-1 in your workspace?", workspace_file_buttons);
    EXPECT_EQ(messages_.messages.size(), 1u);
    EXPECT_EQ(read_file(path), bytes);
    EXPECT_EQ(session()->is_modified, 1);

    messages_.answer(overwrite);
    EXPECT_EQ(save_object_file(session()), 1);
    expect_saved_to(path);
    EXPECT_EQ(messages_.messages.size(), 3u);
}

TEST_F(SaveTest, AFileWithoutPathGoesWhereTheUserSays)
{
    const std::string chosen = dir_.file("chosen.kavelstrom");
    struct Case {
        const char* what;
        int answer;
        std::string saved_to;  // "" when nothing is saved
    };
    const Case cases[] = {
        {"to the workspace", to_workspace, workspace_path("OBJ-1")},
        {"elsewhere", elsewhere, chosen},
        {"cancelled", GTK_RESPONSE_CANCEL, ""},
        {"closed", GTK_RESPONSE_DELETE_EVENT, ""},
    };
    // Each pass resets the session to a never-saved, modified one and clears both seams' records,
    // so every case starts from the same state.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removing both targets keeps a file written by an earlier case from turning this case's
        // save into an overwrite question.
        std::filesystem::remove(workspace_path("OBJ-1"));
        std::filesystem::remove(chosen);
        // std::exchange hands the old path to g_free and leaves nullptr, as for a session that was
        // never saved.
        g_free(std::exchange(session()->file_path, nullptr));
        session()->is_new = 1;
        session()->is_modified = 1;
        messages_.messages.clear();
        files_.dialogs.clear();
        messages_.answer(c.answer);
        if (c.answer == elsewhere)
            files_.answer(chosen);
        // A Cancel or a closed question (GTK_RESPONSE_DELETE_EVENT) both return 0, and the only
        // message then is the where question.
        EXPECT_EQ(save_object_file(session()), c.saved_to.empty() ? 0 : 1);
        expect_question(0, "Save where?", "Where would you like to save the object file?", where_buttons);
        if (c.answer == elsewhere) {
            ASSERT_EQ(files_.dialogs.size(), 1u);
            EXPECT_EQ(files_.dialogs[0].kind, KV_FILE_DIALOG_KIND_SAVE);
            // The file dialog suggests the object ID with the .kavelstrom extension, here
            // "OBJ-1.kavelstrom".
            EXPECT_EQ(files_.dialogs[0].name, "OBJ-1.kavelstrom");
        }
        if (c.saved_to.empty()) {
            EXPECT_EQ(messages_.messages.size(), 1u);
            EXPECT_EQ(session()->is_modified, 1);
            EXPECT_EQ(session()->is_new, 1);
            EXPECT_EQ(session()->file_path, nullptr);
            EXPECT_FALSE(file_exists(workspace_path("OBJ-1")));
        } else {
            expect_saved_to(c.saved_to);
        }
    }
}

// A path whose file does not exist gets the where question, as if there were no path, rather than
// an overwrite question.
TEST_F(SaveTest, AFileThatIsGoneAsksWhereToSave)
{
    record_.set_path(dir_.file("gone.kavelstrom"));
    messages_.answer(GTK_RESPONSE_CANCEL);
    EXPECT_EQ(save_object_file(session()), 0);
    expect_question(0, "Save where?", "Where would you like to save the object file?", where_buttons);
}

TEST_F(SaveTest, AFileOutsideTheWorkspaceIsOverwrittenOrSavedElsewhere)
{
    const std::string path = dir_.file("outside.kavelstrom");
    const std::string chosen = dir_.file("chosen.kavelstrom");
    struct Case {
        const char* what;
        int answer;
        std::string saved_to;
    };
    const Case cases[] = {
        {"overwrite", overwrite, path},
        {"elsewhere", elsewhere, chosen},
        {"to the workspace", to_workspace, workspace_path("OBJ-1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rewritten on each pass, because the previous pass may have overwritten it with the
        // session's content.
        write_other_file(path);
        record_.set_path(path);
        session()->is_modified = 1;
        messages_.messages.clear();
        messages_.answer(c.answer);
        if (c.answer == elsewhere)
            files_.answer(chosen);
        EXPECT_EQ(save_object_file(session()), 1);
        // The outside file is named by its full quoted path, whereas the workspace question names
        // the object ID.
        expect_question(0, "Overwrite?", "Overwrite the file \"" + path + "\"?", elsewhere_file_buttons);
        expect_saved_to(c.saved_to);
    }
}

TEST_F(SaveTest, SavingToTheWorkspaceOverAFileOfTheSameIdAsksFirst)
{
    const std::string path = dir_.file("outside.kavelstrom");
    write_other_file(path);
    const std::string in_workspace = workspace_path("OBJ-1");
    const std::string bytes = write_other_file(in_workspace);
    record_.set_path(path);
    // The first answer takes the outside file's question to the workspace. The second cancels the
    // further question about the workspace file of the same ID, which is why the check below uses
    // index 1.
    messages_.answer(to_workspace);
    messages_.answer(GTK_RESPONSE_CANCEL);
    EXPECT_EQ(save_object_file(session()), 0);
    expect_question(1, "Overwrite?", "Overwrite the file for OBJ-1 in your workspace?", workspace_file_buttons);
    EXPECT_EQ(read_file(in_workspace), bytes);
}

TEST_F(SaveTest, AWorkspaceFileOfAnotherNameOffersTheObjectIdsFile)
{
    // A file in the workspace's documents folder under a name other than the object ID's.
    const std::string other = std::string(workspace_->documents_folder_path) + "/other.kavelstrom";
    const Buttons buttons = {{"Overwrite", overwrite}, {"Save to OBJ-1", to_workspace},
                             {"Save elsewhere", elsewhere}, {"_Cancel", GTK_RESPONSE_CANCEL}};
    struct Case {
        const char* what;
        int answer;
        std::string saved_to;
    };
    const Case cases[] = {
        {"overwrite", overwrite, other},
        {"to the object ID's file", to_workspace, workspace_path("OBJ-1")},
        {"cancel", GTK_RESPONSE_CANCEL, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = write_other_file(other);
        // Removing the object ID's file lets "Save to OBJ-1" write without a further overwrite
        // question.
        std::filesystem::remove(workspace_path("OBJ-1"));
        record_.set_path(other);
        session()->is_modified = 1;
        messages_.messages.clear();
        messages_.answer(c.answer);
        EXPECT_EQ(save_object_file(session()), c.saved_to.empty() ? 0 : 1);
        // For a workspace file the question quotes only the file name, not the full path.
        expect_question(0, "Overwrite?", "Overwrite the file \"other.kavelstrom\" in your workspace?", buttons);
        if (c.saved_to.empty())
            EXPECT_EQ(read_file(other), bytes);
        else
            expect_saved_to(c.saved_to);
    }
}

TEST_F(SaveTest, AFailedSaveKeepsTheFileModified)
{
    // A chosen path whose parent is a file.
    kvtest::write_file(dir_.file("plain"), "x");
    messages_.answer(elsewhere);
    files_.answer(dir_.file("plain") + "/new.kavelstrom");
    // Writing under a regular file fails, so the save returns 0 after two messages: the where
    // question, then the error.
    EXPECT_EQ(save_object_file(session()), 0);
    ASSERT_EQ(messages_.messages.size(), 2u);
    EXPECT_EQ(messages_.messages[1].kind, KV_MESSAGE_KIND_ERROR);
    // rfind(prefix, 0) == 0 is a starts-with test: the error text opens with the fixed sentence,
    // and the failure detail follows it.
    EXPECT_EQ(messages_.messages[1].text.rfind("Something went wrong when saving.\n\n", 0), 0u)
        << messages_.messages[1].text;
    EXPECT_EQ(session()->is_modified, 1);
    // The chosen path is not taken over when the write fails, so the session still has no path.
    EXPECT_EQ(session()->file_path, nullptr);
}

TEST_F(SaveTest, AFullDiskLeavesTheOldFileAndTheSessionAsTheyWere)
{
    const std::string path = workspace_path("OBJ-1");
    const std::string bytes = write_other_file(path);
    record_.set_path(path);
    session()->is_new = 1;
    messages_.answer(overwrite);
    {
        // The limit holds only within this block, so the reads and folder listing below run
        // without it.
        kvtest::FileSizeLimit limit(64);
        EXPECT_EQ(save_object_file(session()), 0);
    }
    ASSERT_EQ(messages_.messages.size(), 2u);
    EXPECT_EQ(messages_.messages[1].kind, KV_MESSAGE_KIND_ERROR);
    EXPECT_EQ(messages_.messages[1].text.rfind("Something went wrong when saving.\n\n", 0), 0u)
        << messages_.messages[1].text;
    EXPECT_EQ(read_file(path), bytes);
    EXPECT_EQ(session()->is_modified, 1);
    EXPECT_EQ(session()->is_new, 1);
    // The documents folder must hold only the original file, so the failed write leaves no extra
    // file beside it.
    EXPECT_EQ(kvtest::folder_entries(workspace_->documents_folder_path),
              std::vector<std::string>{std::filesystem::path(path).filename().string()});
}

TEST_F(SaveTest, AnUnreadableObjectFileIsReportedWithItsPath)
{
    const std::string path = dir_.file("broken.kavelstrom");
    kvtest::write_file(path, "not an object file");
    EXPECT_EQ(open_object_file(session(), path.c_str()), nullptr);
    ASSERT_EQ(messages_.messages.size(), 1u);
    EXPECT_EQ(messages_.messages[0].kind, KV_MESSAGE_KIND_ERROR);
    const std::string& text = messages_.messages[0].text;
    EXPECT_EQ(text.rfind("Could not open the file with Kavelstrom Editor 3.2.3.\n\n", 0), 0u) << text;
    EXPECT_NE(text.find("The file is not a valid object file."), std::string::npos) << text;
    // 13 is the length of "\n\nFile name:\n": 2 newlines, 10 characters of "File name:" and 1 more
    // newline. The text must therefore end with that line followed by the path.
    EXPECT_EQ(text.substr(text.size() - path.size() - 13), "\n\nFile name:\n" + path) << text;
}

// Zeroed on disk from the count of codesets on, the file reads field by
// field as an object file without report types, basic data or remarks,
// with bytes to spare. It is refused, so no save can replace the original.
TEST_F(SaveTest, AFileDamagedInTheMiddleIsNotOpenedSoNothingIsSavedOverIt)
{
    const std::string path = dir_.file("damaged.kavelstrom");
    // The file is written from the session's own object file, so its fields up to the codesets
    // count have the lengths the sum below uses: 20 + 4 + 9 + 10 + 4 = 47.
    ASSERT_EQ(kv_object_file_io_write(session()->object_file, path.c_str()), 1) << kv_error_get();
    std::string bytes = read_file(path);
    // Magic, version, object ID "OBJ-1", inventory ID "INV 7", no images.
    const size_t codesets_at = 20 + 4 + (4 + 5) + (4 + 6) + 4;
    ASSERT_GT(bytes.size(), codesets_at + 100);
    // Checks the 8 bytes at that offset before zeroing, so a change to the layout fails here
    // instead of damaging some other field.
    ASSERT_EQ(bytes.substr(codesets_at, 8), std::string("\0\0\0\0\1\0\0\0", 8));
    std::fill(bytes.begin() + std::ptrdiff_t(codesets_at), bytes.end(), '\0');
    kvtest::write_file(path, bytes);

    kvtest::ObjectFilePtr opened(open_object_file(session(), path.c_str()));
    EXPECT_EQ(opened.get(), nullptr);
    ASSERT_EQ(messages_.messages.size(), 1u);
    EXPECT_EQ(messages_.messages[0].kind, KV_MESSAGE_KIND_ERROR);
    const std::string& text = messages_.messages[0].text;
    // The refusal names the file as broken, and the bytes after the failed open are still exactly
    // the damaged ones written above.
    EXPECT_NE(text.find("\n\nFile I/O error when reading file: The file is broken.\n\n"), std::string::npos) << text;
    EXPECT_EQ(read_file(path), bytes);
}

// Two Editors on one workspace file, as when it is opened twice from the
// Organiser: each session opens the file as start-up does.
class TwoEditorsTest : public kvtest::WorkspaceSessionTest {
protected:
    void SetUpGtk() override
    {
        // The second session shares the workspace and window stack with the first, and both open
        // the same freshly written file.
        WorkspaceSessionTest::SetUpGtk();
        path_ = workspace_path("OBJ-1");
        changed_text = changed_text_for(path_);
        kvtest::write_object_file(path_, "OBJ-1");
        second_.session.workspace = workspace_;
        second_.session.window_stack = stack;
        open_in(first());
        open_in(second());
    }

    EditorSession* first() { return session(); }
    EditorSession* second() { return &second_.session; }

    void open_in(EditorSession* editor)
    {
        // The ASSERT returns only from this helper, so a failed open still lets the caller's later
        // checks run.
        kvtest::ObjectFilePtr opened(open_object_file(editor, path_.c_str()));
        ASSERT_NE(opened, nullptr) << kv_error_get();
        // release() hands the opened file to the session, and std::exchange returns the replaced
        // one so it can be destroyed; without release the ObjectFilePtr would destroy the file the
        // session now holds.
        kv_object_file_destroy(std::exchange(editor->object_file, opened.release()));
        g_free(std::exchange(editor->file_path, g_strdup(path_.c_str())));
    }

    // A change the user makes in that Editor.
    static void change(EditorSession* editor, const char* inventory_id)
    {
        kv_object_file_add_inventory_id(editor->object_file, inventory_id);
        editor->is_modified = 1;
    }

    // The file holds what the Editor shows.
    void expect_file_holds(const std::string& path, EditorSession* editor)
    {
        kvtest::ObjectFilePtr read(kv_object_file_io_read(path.c_str()));
        ASSERT_NE(read, nullptr) << kv_error_get();
        EXPECT_EQ(kvtest::dump_object_file(read.get()), kvtest::dump_object_file(editor->object_file));
    }

    // The first Editor saves its change over the file both opened.
    void save_in_first()
    {
        // A MessageSeam of its own, local to this helper. The first session changed nothing on
        // disk since opening, so only the routine overwrite question must appear.
        kvtest::MessageSeam messages;
        change(first(), "First");
        messages.answer(overwrite);
        ASSERT_EQ(save_object_file(first()), 1);
        kvtest::expect_question(messages, stack, 0, "Overwrite?", overwrite_text, workspace_file_buttons);
        expect_file_holds(path_, first());
    }

    static std::string changed_text_for(const std::string& path)
    {
        // The path is quoted as given, so a warning reached through a symlink names the link
        // rather than the file it leads to.
        return "The file \"" + path +
               "\" has been changed since it was opened or saved here, by another program or another Kavelstrom "
               "Editor.\n\nOverwriting it loses those changes.";
    }

    std::string changed_text;  // of the workspace file
    const std::string overwrite_text = "Overwrite the file for OBJ-1 in your workspace?";
    // Nothing like the routine question, which users answer by habit.
    const std::string changed_title = "File changed on disk";
    // Unlike the routine question, this one offers no "Save to workspace".
    const Buttons changed_buttons = {{"Overwrite Their Changes", overwrite}, {"Save elsewhere", elsewhere},
                                     {"_Cancel", GTK_RESPONSE_CANCEL}};
    std::string path_;
    // A second session record of its own, opened on the same path in SetUpGtk.
    kvtest::SessionRecord second_;
};

TEST_F(TwoEditorsTest, TheSecondSaveSaysWhatItWouldLoseAndOverwritesOnlyWhenTold)
{
    const std::string chosen = dir_.file("chosen.kavelstrom");
    struct Case {
        const char* what;
        int answer;
        int saved;
        std::string holds;  // "first", "second": whose change the workspace file holds
    };
    const Case cases[] = {
        {"cancelled", GTK_RESPONSE_CANCEL, 0, "first"},
        {"closed", GTK_RESPONSE_DELETE_EVENT, 0, "first"},
        {"saved elsewhere", elsewhere, 1, "first"},
        {"overwritten", overwrite, 1, "second"},
    };
    // Each pass rewrites the file and reopens both sessions, then the first saves and the second
    // changes. A cancelled or closed warning returns 0. Save elsewhere returns 1 and clears the
    // flag but leaves the first's change in the workspace file. Only Overwrite replaces it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kvtest::write_object_file(path_, "OBJ-1");
        open_in(first());
        open_in(second());
        save_in_first();
        change(second(), "Second");
        kvtest::MessageSeam messages;
        kvtest::FileDialogSeam files;
        messages.answer(c.answer);
        if (c.answer == elsewhere)
            files.answer(chosen);
        EXPECT_EQ(save_object_file(second()), c.saved);
        kvtest::expect_question(messages, stack, 0, changed_title, changed_text, changed_buttons);
        // Two messages when saved, the warning then the success info, and one otherwise.
        EXPECT_EQ(messages.messages.size(), c.saved ? 2u : 1u);
        expect_file_holds(path_, c.holds == "first" ? first() : second());
        EXPECT_EQ(second()->is_modified, c.saved ? 0 : 1);
        if (c.answer == elsewhere)
            expect_file_holds(chosen, second());
    }
    // Overwritten, the first Editor's next save warns in its turn.
    kvtest::MessageSeam messages;
    // After the last pass the second session's overwrite changed the file since the first saved
    // it, so the first now gets the warning.
    messages.answer(GTK_RESPONSE_CANCEL);
    EXPECT_EQ(save_object_file(first()), 0);
    kvtest::expect_question(messages, stack, 0, changed_title, changed_text, changed_buttons);
    expect_file_holds(path_, second());
}

// However the file is reached: through the file dialog, or under another
// path that leads to it.
TEST_F(TwoEditorsTest, EveryWayOntoTheChangedFileAsksFirst)
{
    save_in_first();
    change(second(), "Second");
    const std::string bytes = read_file(path_);
    const std::string link = dir_.file("link.kavelstrom");
    // A symlink gives a second path that leads to the same file.
    ASSERT_EQ(symlink(path_.c_str(), link.c_str()), 0);
    kvtest::MessageSeam messages;
    kvtest::FileDialogSeam files;
    for (const std::string& chosen : {path_, link}) {
        SCOPED_TRACE(chosen);
        messages.messages.clear();
        // The opening warning is answered Save elsewhere, which leads to the file dialog and then
        // to the questions queued below.
        messages.answer(elsewhere);
        files.answer(chosen);
        // The file dialog's own question, then the warning.
        messages.answer(GTK_RESPONSE_YES);
        messages.answer(GTK_RESPONSE_CANCEL);
        EXPECT_EQ(save_object_file(second()), 0);
        ASSERT_EQ(messages.messages.size(), 3u);
        // The repeated warning is at index 2 and quotes the path the dialog returned.
        kvtest::expect_question(messages, stack, 2, changed_title, changed_text_for(chosen), changed_buttons);
        EXPECT_EQ(read_file(path_), bytes);
    }
}

// The same, answered on the real question with the keys that answer its
// default.
TEST_F(TwoEditorsTest, ReturnAndEscapeLeaveTheOtherEditorsWorkInPlace)
{
    save_in_first();
    change(second(), "Second");
    const std::string bytes = read_file(path_);
    for (guint key : {GDK_KEY_Return, GDK_KEY_KP_Enter, GDK_KEY_Escape}) {
        SCOPED_TRACE(gdk_keyval_name(key));
        // Presses the key on each dialog shown and records its title and text. The warning is the
        // only question seen, and its default keeps the other editor's work and the modified flag.
        kvtest::KeyOnEveryDialog keyboard(key);
        const int saved = save_object_file(second());
        EXPECT_EQ(saved, 0);
        EXPECT_EQ(keyboard.seen, std::vector<std::string>{changed_title + "|" + changed_text});
        EXPECT_EQ(read_file(path_), bytes);
        EXPECT_EQ(second()->is_modified, 1);
    }
}

TEST_F(TwoEditorsTest, AFileRemovedElsewhereIsSavedAsBefore)
{
    // With the file gone there is no changed-file warning, and the question is the usual one for a
    // missing file.
    ASSERT_EQ(unlink(path_.c_str()), 0);
    change(first(), "First");
    kvtest::MessageSeam messages;
    messages.answer(to_workspace);
    EXPECT_EQ(save_object_file(first()), 1);
    kvtest::expect_question(messages, stack, 0, "Save where?", "Where would you like to save the object file?",
                            where_buttons);
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_EQ(messages.messages[1].text, saved_text);
    expect_file_holds(path_, first());
}

// A file last written by this session's own save does not count as changed, so each of the three
// saves asks only the routine question.
TEST_F(TwoEditorsTest, AnEditorsOwnSavesAskAsBefore)
{
    kvtest::MessageSeam messages;
    for (const char* inventory_id : {"First", "Then", "Last"}) {
        SCOPED_TRACE(inventory_id);
        change(first(), inventory_id);
        messages.messages.clear();
        messages.answer(overwrite);
        EXPECT_EQ(save_object_file(first()), 1);
        kvtest::expect_question(messages, stack, 0, "Overwrite?", overwrite_text, workspace_file_buttons);
        expect_file_holds(path_, first());
    }
}

}  // namespace
