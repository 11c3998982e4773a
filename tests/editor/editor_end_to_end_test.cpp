// The real kavelstrom-editor on the test display, with this test program's
// private home and a workspace of its own: it opens a file, shows its
// window and ends when the window is closed.

#include "foundation/error.h"
#include "foundation/settings.h"
#include "model/archive.h"
#include "model/workspace.h"
#include "model/workspace_test_helpers.h"
#include "support/gtk_test_support.h"
#include "support/test_support.h"
#include "support/x_windows.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using kvtest::take;

// A run of the Editor; killed when the test ends before it does.
class EditorRun {
public:
    explicit EditorRun(const std::vector<std::string>& arguments)
    {
        std::vector<char*> argv = {const_cast<char*>(KV_EDITOR_PROGRAM)};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        GError* error = nullptr;
        started_ = g_spawn_async(nullptr, argv.data(), nullptr,
                                 GSpawnFlags(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL),
                                 [](gpointer) { prctl(PR_SET_PDEATHSIG, SIGKILL); }, nullptr, &pid_, &error);
        if (!started_) {
            ADD_FAILURE() << "cannot start " << KV_EDITOR_PROGRAM << ": " << error->message;
            g_error_free(error);
        }
    }
    ~EditorRun()
    {
        if (started_ && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    EditorRun(const EditorRun&) = delete;
    EditorRun& operator=(const EditorRun&) = delete;

    // The window of that title once it is there; 0 when the program ended
    // or took too long.
    unsigned long wait_for_window(const std::string& title)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kvtest::watchdog_seconds() - 5);
        while (started_ && !has_ended() && std::chrono::steady_clock::now() < deadline) {
            std::vector<unsigned long> found = kvtest::x_windows_titled(title);
            if (found.size() == 1)
                return found[0];
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::string titles;
        for (const std::string& t : kvtest::x_window_titles())
            titles += "\"" + t + "\" ";
        ADD_FAILURE() << "no window \"" << title << "\"; the display shows " << titles
                      << (ended_ ? "and the program ended" : "");
        return 0;
    }

    // The exit status, or 128 and the signal; -1 when it does not end in time.
    int wait_for_exit()
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kvtest::watchdog_seconds() - 5);
        while (started_ && !has_ended() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!ended_)
            return -1;
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
    }

private:
    bool has_ended()
    {
        if (!ended_ && waitpid(pid_, &status_, WNOHANG) == pid_)
            ended_ = true;
        return ended_;
    }

    GPid pid_ = 0;
    bool started_ = false;
    bool ended_ = false;
    int status_ = 0;
};

// A workspace stored for this test program's user, which the Editor opens.
class EditorEndToEndTest : public kvtest::GtkTest {
protected:
    void SetUpGtk() override
    {
        std::filesystem::create_directory(install_);
        kv_workspace_set_install_folder_path(install_.c_str());
        ASSERT_EQ(kv_workspace_create(dir_.file("ws").c_str()), 1) << kv_error_get();
        KvWorkspace* workspace = kv_workspace_open();
        ASSERT_NE(workspace, nullptr) << kv_error_get();
        workspace_file_ = take(kv_workspace_create_object_file_path(workspace, "OBJ-1"));
        kv_workspace_close(workspace);
    }
    void TearDownGtk() override
    {
        kv_workspace_set_install_folder_path(nullptr);
        kv_error_clear();
    }

    // Starts the Editor, waits for its window, closes it and checks that the
    // program ends well and leaves the file as it was.
    void open_and_close(const std::vector<std::string>& arguments, const std::string& path, const char* title)
    {
        const std::string bytes = kvtest::read_file(path);
        EditorRun editor(arguments);
        unsigned long window = editor.wait_for_window(title);
        ASSERT_NE(window, 0u);
        kvtest::x_window_request_close(window);
        EXPECT_EQ(editor.wait_for_exit(), 0);
        EXPECT_EQ(kvtest::read_file(path), bytes);
        EXPECT_TRUE(kvtest::x_windows_titled(title).empty());
    }

    kvtest::StoredWorkspacePath stored_path_;
    kvtest::TempDir dir_;
    std::string install_ = dir_.file("install");
    std::string workspace_file_;
};

TEST_F(EditorEndToEndTest, OpensAWorkspaceFileAndEndsWhenItsWindowIsClosed)
{
    kvtest::write_object_file(workspace_file_, "OBJ-1", {"INV 1"});
    open_and_close({"-e", workspace_file_}, workspace_file_, "OBJ-1 - Kavelstrom Editor 3.2.3");
}

TEST_F(EditorEndToEndTest, PeeksAtAnArchiveFile)
{
    std::filesystem::create_directory(dir_.file("archive"));
    KvArchive* archive = kv_archive_open(dir_.file("archive").c_str());
    ASSERT_NE(archive, nullptr) << kv_error_get();
    const std::string path = take(kv_archive_create_object_file_path(archive, "OBJ-2"));
    kv_archive_close(archive);
    kvtest::write_object_file(path, "OBJ-2");
    open_and_close({"-p", path}, path, "OBJ-2 - Kavelstrom Editor 3.2.3");
    EXPECT_EQ(kvtest::folder_entries(dir_.file("archive")),
              std::vector<std::string>{std::filesystem::path(path).filename().string()});
}

}  // namespace
