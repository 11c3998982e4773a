/*
 * Tests the Editor's start-up: how a given path is sorted into workspace, archive or other files,
 * the template offer for a new object file, and whole start-up runs in this process. Questions and
 * file choosers go through seams that record each dialog, and the tests queue their answers with
 * answer() in the order the questions are expected. Real top-level windows are driven by
 * WindowScript, which polls on a GLib timeout and acts on each scripted window once it is mapped.
 * StartupStepsTest adds an archive folder holding OBJ-1 to the workspace fixture, and StartupTest
 * calls startup() directly.
 */
#include "editor/startup.h"
#include "editor/editor_session.h"
#include "editor_test_helpers.h"

#include "foundation/settings.h"
#include "gui/dialog_test_seam.h"
#include "model/archive.h"
#include "model/report.h"
#include "model/report_type.h"
#include "support/dialog_seams.h"
#include "support/gtk_test_support.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using kvtest::file_exists;
using kvtest::take;

using Buttons = std::vector<std::pair<std::string, int>>;

// The ids 1 and 2 are what tests pass to answer() to pick Peek or Check out; expect_question
// checks labels and ids in this order.
const Buttons archive_buttons = {{"Peek", 1}, {"Check out", 2}, {"_Cancel", GTK_RESPONSE_CANCEL}};
const Buttons elsewhere_buttons = {{"Open", 1}, {"Copy to workspace", 2}, {"_Cancel", GTK_RESPONSE_CANCEL}};
const Buttons open_now_buttons = {{"Open from workspace", 1}, {"_Cancel", GTK_RESPONSE_CANCEL}};
// Asked after a check-out or copy has put the file in the workspace; its title is then the
// workspace file name, not the path being decided.
const char open_now_text[] = "The file is now in your workspace.\n\nWould you like to open it now?";
// Inserted between the "File in archive" line and the question only when the archive reports OBJ-1
// locked.
const char locked_text[] =
    "This file is locked in the archive. That means that someone has checked it out and is working on it.\n\n";

// A workspace whose settings name an archive folder holding the file of
// OBJ-1.
class StartupStepsTest : public kvtest::WorkspaceSessionTest {
protected:
    void SetUpGtk() override
    {
        WorkspaceSessionTest::SetUpGtk();
        // The folder must exist before the settings name it and before kv_archive_open is asked to
        // open it.
        std::filesystem::create_directory(archive_folder_);
        kv_settings_set_archive_path(workspace_->settings, archive_folder_.c_str());
        archive_ = kv_archive_open(archive_folder_.c_str());
        ASSERT_NE(archive_, nullptr) << kv_error_get();
        // The file path comes from the archive itself, so it is the exact name
        // decide_how_to_open_path will recognise as an archive object file.
        archive_file_ = take(kv_archive_create_object_file_path(archive_, "OBJ-1"));
        kvtest::write_object_file(archive_file_, "OBJ-1");
    }
    void TearDownGtk() override
    {
        // Closed before the base teardown, the reverse of the set-up order.
        kv_archive_close(archive_);
        WorkspaceSessionTest::TearDownGtk();
    }

    int decide(const std::string& path)
    {
        // decide_how_to_open_path reads the path from the session record, and it may rewrite
        // session()->file_path to the workspace copy, which the tests check afterwards.
        record_.set_path(path);
        return decide_how_to_open_path(session());
    }

    void expect_question(size_t index, const std::string& title, const std::string& text, const Buttons& buttons)
    {
        kvtest::expect_question(messages_, stack, index, title, text, buttons);
    }

    void expect_error(const std::string& text)
    {
        // Exactly one message is required, so an error must end the decision without any question
        // before or after it.
        ASSERT_EQ(messages_.messages.size(), 1u);
        EXPECT_EQ(messages_.messages[0].kind, KV_MESSAGE_KIND_ERROR);
        EXPECT_EQ(messages_.messages[0].text, text);
    }

    // dir_ belongs to the base class, so it is already built when this initialiser runs.
    std::string archive_folder_ = dir_.file("archive");
    KvArchive* archive_ = nullptr;
    std::string archive_file_;
    kvtest::MessageSeam messages_;
};

TEST_F(StartupStepsTest, AWorkspaceFileOpensWithoutAQuestion)
{
    const std::string path = workspace_path("OBJ-1");
    kvtest::write_object_file(path, "OBJ-1");
    // A file already in the workspace opens directly: no message, and the path is left as given.
    EXPECT_EQ(decide(path), EDITOR_MODE_OPEN);
    EXPECT_TRUE(messages_.messages.empty());
    EXPECT_EQ(session()->file_path, path);
}

TEST_F(StartupStepsTest, AnArchiveFileIsOfferedForPeekingOrCheckingOut)
{
    struct Case {
        const char* what;
        bool locked;
        int answer;
        int mode;
    };
    // Answer 1 picks Peek whether or not the file is locked; Cancel and closing the dialog (a
    // delete event) both end. The lock only changes the question text.
    const Case cases[] = {
        {"peek", false, 1, EDITOR_MODE_PEEK},
        {"locked, peek", true, 1, EDITOR_MODE_PEEK},
        {"cancel", false, GTK_RESPONSE_CANCEL, EDITOR_MODE_END},
        {"closed", true, GTK_RESPONSE_DELETE_EVENT, EDITOR_MODE_END},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Unlocking first makes each case start unlocked whatever the previous case left; a
        // successful lock returns 1.
        kv_archive_unlock_object_file(archive_, "OBJ-1");
        if (c.locked) {
            ASSERT_EQ(kv_archive_lock_object_file(archive_, "OBJ-1"), 1) << kv_error_get();
        }
        // Cleared so the size check sees only this case's question.
        messages_.messages.clear();
        messages_.answer(c.answer);
        EXPECT_EQ(decide(archive_file_), c.mode);
        ASSERT_EQ(messages_.messages.size(), 1u);
        expect_question(0, "OBJ-1 - Kavelstrom Editor 3.2.3",
                        std::string("File in archive: OBJ-1\n\n") + (c.locked ? locked_text : "") +
                            "What would you like to do with this object file?",
                        archive_buttons);
        EXPECT_EQ(session()->file_path, archive_file_);
        // Peeking or ending never puts a copy in the workspace.
        EXPECT_FALSE(file_exists(workspace_path("OBJ-1")));
    }
}

TEST_F(StartupStepsTest, CheckingOutOpensTheWorkspaceCopyWhenTheUserSaysSo)
{
    // Answer 2 checks out, then 1 accepts the open-now question; two questions in all, the session
    // switches to the workspace copy and the archive holds the lock.
    messages_.answer(2);
    messages_.answer(1);
    EXPECT_EQ(decide(archive_file_), EDITOR_MODE_OPEN);
    ASSERT_EQ(messages_.messages.size(), 2u);
    expect_question(1, "OBJ-1.kavelstrom", open_now_text, open_now_buttons);
    EXPECT_EQ(session()->file_path, workspace_path("OBJ-1"));
    EXPECT_TRUE(file_exists(workspace_path("OBJ-1")));
    EXPECT_TRUE(kv_archive_get_object_file_status(archive_, "OBJ-1") & KV_ARCHIVE_OBJECT_FILE_LOCKED);
}

TEST_F(StartupStepsTest, CheckingOutAndNotOpeningLeavesTheFileCheckedOut)
{
    messages_.answer(2);
    // Declining to open after a check-out ends, yet the copy stays in the workspace and the lock
    // is kept; only the session path stays on the archive file.
    messages_.answer(GTK_RESPONSE_CANCEL);
    EXPECT_EQ(decide(archive_file_), EDITOR_MODE_END);
    EXPECT_EQ(session()->file_path, archive_file_);
    EXPECT_TRUE(file_exists(workspace_path("OBJ-1")));
    EXPECT_TRUE(kv_archive_get_object_file_status(archive_, "OBJ-1") & KV_ARCHIVE_OBJECT_FILE_LOCKED);
}

TEST_F(StartupStepsTest, ArchivePathsThatCannotBeOpenedEndWithAnError)
{
    struct Case {
        std::string name;
        std::string error;
    };
    const std::string folder = archive_folder_ + "/";
    // The extension check is case-sensitive and on the whole suffix; a non-ASCII name is illegal;
    // a well-formed name missing from the archive reports just the object name, not the path.
    const Case cases[] = {
        {"OBJ-1.KAVELSTROM", "Wrong file name extension for an object file in the archive:\n\n" + folder +
                                 "OBJ-1.KAVELSTROM"},
        {"OBJ-1.kavelstrom.bak", "Wrong file name extension for an object file in the archive:\n\n" + folder +
                                     "OBJ-1.kavelstrom.bak"},
        {"\xc3\xa5.kavelstrom", "Object file in archive has illegal file name:\n\n" + folder + "\xc3\xa5.kavelstrom"},
        {"OBJ-2.kavelstrom", "Object file does not exist in the archive:\n\nOBJ-2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages_.messages.clear();
        EXPECT_EQ(decide(folder + c.name), EDITOR_MODE_END);
        expect_error(c.error);
    }
}

TEST_F(StartupStepsTest, AnyOtherFileIsOpenedOrCopiedToTheWorkspace)
{
    // A file outside both workspace and archive; its copy is named after the object id written
    // into it, OBJ-3, not after loose.kavelstrom.
    const std::string path = dir_.file("loose.kavelstrom");
    kvtest::write_object_file(path, "OBJ-3");
    struct Case {
        const char* what;
        std::vector<int> answers;
        int mode;
        std::string path_after;
        bool copied;
    };
    const Case cases[] = {
        {"open", {1}, EDITOR_MODE_OPEN, path, false},
        {"cancel", {GTK_RESPONSE_CANCEL}, EDITOR_MODE_END, path, false},
        {"copy, not opened", {2, GTK_RESPONSE_CANCEL}, EDITOR_MODE_END, path, true},
        {"copy and open", {2, 1}, EDITOR_MODE_OPEN, workspace_path("OBJ-3"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes a copy left by an earlier case, so the copied flag reflects only this case.
        std::filesystem::remove(workspace_path("OBJ-3"));
        messages_.messages.clear();
        for (int answer : c.answers)
            messages_.answer(answer);
        EXPECT_EQ(decide(path), c.mode);
        expect_question(0, "loose.kavelstrom", "What would you like to do with this file?", elsewhere_buttons);
        if (c.copied)
            expect_question(1, "OBJ-3.kavelstrom", open_now_text, open_now_buttons);
        // One message per queued answer: every answer is used and no extra question appears.
        EXPECT_EQ(messages_.messages.size(), c.answers.size());
        EXPECT_EQ(session()->file_path, c.path_after);
        EXPECT_EQ(file_exists(workspace_path("OBJ-3")), c.copied);
    }
}

TEST_F(StartupStepsTest, ACopyThatFailsEndsAfterItsMessage)
{
    const std::string path = dir_.file("loose.kavelstrom");
    kvtest::write_object_file(path, "OBJ-1");
    // With OBJ-1 already in the workspace, the copy is refused with a message and no open-now
    // question follows.
    kvtest::write_object_file(workspace_path("OBJ-1"), "OBJ-1");
    messages_.answer(2);
    EXPECT_EQ(decide(path), EDITOR_MODE_END);
    ASSERT_EQ(messages_.messages.size(), 2u);
    EXPECT_EQ(messages_.messages[1].text, "You already have an object file for OBJ-1 in your workspace.");
}

class TemplateOfferTest : public kvtest::WorkspaceSessionTest {};

TEST_F(TemplateOfferTest, DecliningGivesOneEmbryonicLegacyReportTypeWithOneReport)
{
    std::string label;
    // Registered before the call because offer_template_for_new_object_file blocks until the
    // dialog is answered; the labels are joined with "|" only to show them if the check fails.
    kvtest::call_when_idle([&] {
        GtkWidget* window = GTK_WIDGET(top()->window);
        for (const std::string& text : kvtest::label_texts(window))
            label += text + "|";
        gtk_button_clicked(GTK_BUTTON(kvtest::button_labelled(window, "No thanks")));
    });
    offer_template_for_new_object_file(session());
    EXPECT_NE(label.find("You can select an object file template if you want:"), std::string::npos) << label;
    KvObjectFile* file = session()->object_file;
    // Declining still leaves one report type: the legacy one, embryonic, not ongoing, with one
    // report and no views.
    ASSERT_EQ(kv::dlist::count(file->report_types_head), 1);
    KvReportType* type = kv_object_file_get_report_type(file, 0);
    KvReportType* legacy = kv_report_type_new_legacy();
    EXPECT_EQ(kv_langstr_is_identical(type->name, legacy->name), 1);
    kv_report_type_destroy(legacy);
    EXPECT_EQ(type->embryonic, 1);
    EXPECT_EQ(type->ongoing, 0);
    EXPECT_EQ(kv::dlist::count(type->reports_head), 1);
    EXPECT_EQ(kv::dlist::count(type->views_head), 0);
}

// Acts on the windows of the code under test as they appear: each step
// waits for a mapped top-level window of its title and acts on it once.
class WindowScript {
public:
    using Action = std::function<void(GtkWidget* window)>;

    // Polls every 20 ms; the destructor removes the source so tick never runs on a destroyed
    // script, and copying is deleted because two copies would remove the same source twice.
    WindowScript() { source_ = g_timeout_add(20, tick, this); }
    ~WindowScript() { g_source_remove(source_); }
    WindowScript(const WindowScript&) = delete;
    WindowScript& operator=(const WindowScript&) = delete;

    void then(const std::string& title, Action action) { steps_.push_back({title, std::move(action)}); }
    // The steps taken.
    size_t done() const { return done_; }

private:
    static gboolean tick(gpointer data)
    {
        auto* self = static_cast<WindowScript*>(data);
        // The source keeps running once all steps are done and simply idles until the destructor
        // removes it.
        if (self->done_ == self->steps_.size())
            return G_SOURCE_CONTINUE;
        GtkWidget* found = nullptr;
        GList* windows = gtk_window_list_toplevels();
        for (GList* w = windows; w; w = w->next) {
            // If several mapped windows share the title, the last one in the list is used.
            if (self->steps_[self->done_].first == or_empty(gtk_window_get_title(GTK_WINDOW(w->data))) &&
                gtk_widget_get_mapped(GTK_WIDGET(w->data)))
                found = GTK_WIDGET(w->data);
        }
        g_list_free(windows);
        if (found)
            self->steps_[self->done_++].second(found);
        return G_SOURCE_CONTINUE;
    }
    // gtk_window_get_title returns null for an untitled window, and building a std::string from
    // null is undefined.
    static std::string or_empty(const char* text) { return text ? text : ""; }

    std::vector<std::pair<std::string, Action>> steps_;
    size_t done_ = 0;
    guint source_ = 0;
};

// Closes the window as its close button does.
void send_delete_event(GtkWidget* window)
{
    GdkEvent* event = gdk_event_new(GDK_DELETE);
    // The event goes through gtk_main_do_event like a window-manager close, so delete-event
    // handlers run; the extra reference balances the unref done by gdk_event_free.
    event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
    gtk_main_do_event(event);
    gdk_event_free(event);
}

// The whole start-up in this process, on the stored workspace.
class StartupTest : public kvtest::WorkspaceSessionTest {
protected:
    kvtest::MessageSeam messages_;
    kvtest::FileDialogSeam files_;
};

TEST_F(StartupTest, ACancelledOpenDialogEndsQuietly)
{
    // ASK mode shows the open dialog with a *.kavelstrom filter first; cancelling it ends with no
    // message at all.
    files_.cancel();
    startup(EDITOR_MODE_ASK, nullptr);
    ASSERT_EQ(files_.dialogs.size(), 1u);
    EXPECT_EQ(files_.dialogs[0].kind, KV_FILE_DIALOG_KIND_OPEN);
    EXPECT_EQ(files_.dialogs[0].title, "Select an object file to open");
    ASSERT_FALSE(files_.dialogs[0].filters.empty());
    EXPECT_EQ(files_.dialogs[0].filters[0].second, std::vector<std::string>{"*.kavelstrom"});
    EXPECT_TRUE(messages_.messages.empty());
}

TEST_F(StartupTest, AFileThatCannotBeReadEndsAfterItsMessage)
{
    const std::string path = dir_.file("broken.kavelstrom");
    // "broken" is not a valid object file; rfind at position 0 tests only that the error text
    // starts with this prefix.
    kvtest::write_file(path, "broken");
    startup(EDITOR_MODE_OPEN, path.c_str());
    ASSERT_EQ(messages_.messages.size(), 1u);
    EXPECT_EQ(messages_.messages[0].kind, KV_MESSAGE_KIND_ERROR);
    EXPECT_EQ(messages_.messages[0].text.rfind("Could not open the file with Kavelstrom Editor 3.2.3.", 0), 0u);
}

TEST_F(StartupTest, AChosenFileOfTheWorkspaceOpensAndTheWindowClosesIt)
{
    const std::string path = workspace_path("OBJ-1");
    const std::string bytes = kvtest::write_object_file(path, "OBJ-1");
    files_.answer(path);
    WindowScript script;
    // startup returns only once the main window is closed, and closing without edits leaves the
    // file's bytes unchanged.
    script.then("OBJ-1 - Kavelstrom Editor 3.2.3", send_delete_event);
    startup(EDITOR_MODE_ASK, nullptr);
    EXPECT_EQ(script.done(), 1u);
    EXPECT_TRUE(messages_.messages.empty());
    EXPECT_EQ(kvtest::read_file(path), bytes);
}

// Starts the Editor on a new object file NEW-1, declines every template
// and closes the window without saving.
void start_new_object_file_and_close_it(WindowScript& script, kvtest::MessageSeam& messages)
{
    script.then("Create a new object file", [](GtkWidget* window) {
        // The new-file dialog must contain exactly one entry, the one for the object file name.
        auto entries = kvtest::find_all(window, [](GtkWidget* w) { return GTK_IS_ENTRY(w); });
        ASSERT_EQ(entries.size(), 1u);
        gtk_entry_set_text(GTK_ENTRY(entries[0]), "NEW-1");
        gtk_button_clicked(GTK_BUTTON(kvtest::button_labelled(window, "OK")));
    });
    script.then("Choose template", [](GtkWidget* window) {
        gtk_button_clicked(GTK_BUTTON(kvtest::button_labelled(window, "No thanks")));
    });
    script.then("NEW-1 - Kavelstrom Editor 3.2.3", send_delete_event);
    // Queued for the save question asked when the window closes; answer 2 leaves nothing in the
    // documents folder.
    messages.answer(2);  // "Close without saving"
    startup(EDITOR_MODE_NEW, nullptr);
}

TEST_F(StartupTest, ANewObjectFileWithoutTemplateIsOfferedForSavingWhenClosed)
{
    WindowScript script;
    start_new_object_file_and_close_it(script, messages_);
    // All three windows appeared in order: name dialog, template choice, main window.
    EXPECT_EQ(script.done(), 3u);
    ASSERT_EQ(messages_.messages.size(), 1u);
    EXPECT_EQ(messages_.messages[0].text, "Do you want to save your new object file before closing it?");
    EXPECT_TRUE(kvtest::folder_entries(workspace_->documents_folder_path).empty());
}

// Named pipes where the Editor reads files hold nothing up; without a
// writer, reading one would wait for ever.
TEST_F(StartupTest, PeekingAtANamedPipeEndsAfterItsMessage)
{
    const std::string path = dir_.file("pipe.kavelstrom");
    // No writer ever opens the pipe, so peeking must fail with the EINVAL message instead of
    // blocking.
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    startup(EDITOR_MODE_PEEK, path.c_str());
    ASSERT_EQ(messages_.messages.size(), 1u);
    EXPECT_EQ(messages_.messages[0].kind, KV_MESSAGE_KIND_ERROR);
    EXPECT_EQ(messages_.messages[0].text, "Could not open the file with Kavelstrom Editor 3.2.3.\n\n" +
                                              kvtest::errno_message("Cannot open file.", EINVAL) +
                                              "\n\nFile name:\n" + path);
}

TEST_F(StartupTest, ANamedPipeAmongTheCodesetsIsPassedOver)
{
    // A pipe in the codesets folder must not stop the Editor from loading: the window still opens
    // and no message appears.
    ASSERT_EQ(mkfifo((std::string(workspace_->codesets_folder_path) + "/pipe.codeset").c_str(), 0600), 0);
    const std::string path = workspace_path("OBJ-1");
    kvtest::write_object_file(path, "OBJ-1");
    WindowScript script;
    script.then("OBJ-1 - Kavelstrom Editor 3.2.3", send_delete_event);
    startup(EDITOR_MODE_OPEN, path.c_str());
    EXPECT_EQ(script.done(), 1u);
    EXPECT_TRUE(messages_.messages.empty());
}

TEST_F(StartupTest, ANamedPipeAmongTheTemplatesIsPassedOver)
{
    // The same for the templates folder: the template dialog still appears, and the only message
    // is the save question.
    ASSERT_EQ(mkfifo((std::string(workspace_->templates_folder_path) + "/pipe.template").c_str(), 0600), 0);
    WindowScript script;
    start_new_object_file_and_close_it(script, messages_);
    EXPECT_EQ(script.done(), 3u);
    EXPECT_EQ(messages_.messages.size(), 1u);
}

}  // namespace
