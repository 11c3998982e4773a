// The real kavelstrom-editor on the test display, with this test program's
// private home and a workspace of its own: it opens a file, shows its
// window and ends when the window is closed; driven through the X test
// extension it draws a mark and saves it.

#include "foundation/error.h"
#include "foundation/settings.h"
#include "model/archive.h"
#include "model/object_file.h"
#include "model/object_file_io.h"
#include "model/figure.h"
#include "model/mark.h"
#include "model/report.h"
#include "model/report_type.h"
#include "model/view.h"
#include "model/workspace.h"
#include "model/workspace_test_helpers.h"
#include "support/gtk_test_support.h"
#include "support/image_fixtures.h"
#include "support/test_support.h"
#include "support/x_windows.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <functional>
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

// An object file whose ongoing report shows one view of a green
// photograph.
void write_object_file_with_view(const std::string& path)
{
    KvObjectFile* object_file = kv_util_create_object_file("OBJ-1", nullptr);
    KvReportType* type = kv_report_type_new(nullptr);
    type->ongoing = 1;
    kv_object_file_add_report_type(object_file, type);
    KvImage* image = kvtest::photograph(400, 300, 0x00FF00);
    kv_object_file_add_image(object_file, image);
    KvView* view = kv_view_new();
    view->image = image;
    kv_report_type_add_view(type, view);
    KvReport* report = kv_report_new();
    kv_report_type_add_report(type, report);
    KvViewAppearance* appearance = kv_view_appearance_new(view);
    kv_langstr_set_translation(&appearance->name, "en", "Front");
    kv_report_add_view_appearance(report, appearance);
    EXPECT_EQ(kv_object_file_io_write(object_file, path.c_str()), 1) << kv_error_get();
    kv_object_file_destroy(object_file);
}

// Where pixels of a kind lie in a window.
struct PixelBox {
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;
    bool found() const { return right >= left; }
    int centre_x() const { return (left + right) / 2; }
    int centre_y() const { return (top + bottom) / 2; }
};

// The bounding box of the window's pixels that pass `test`, below `from_y`.
PixelBox find_pixels(unsigned long window, const std::function<bool(int r, int g, int b)>& test, int from_y = 0)
{
    kvtest::XWindowImage image = kvtest::x_window_image(window);
    PixelBox box;
    box.left = image.width;
    box.top = image.height;
    for (int y = from_y; y < image.height; y++)
        for (int x = 0; x < image.width; x++) {
            unsigned long p = image.at(x, y);
            if (!test(int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)))
                continue;
            box.left = std::min(box.left, x);
            box.top = std::min(box.top, y);
            box.right = std::max(box.right, x);
            box.bottom = std::max(box.bottom, y);
        }
    return box;
}

// Waits until pixels of the kind are there.
PixelBox wait_for_pixels(unsigned long window, const std::function<bool(int, int, int)>& test, int from_y = 0)
{
    PixelBox box;
    for (int i = 0; i < 100 && !box.found(); i++) {
        box = find_pixels(window, test, from_y);
        if (!box.found())
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return box;
}

// Clicks the first (leftmost) button of the dialog with that title, once
// it is painted; the dialogs' buttons share their bottom row.
bool press_first_button(EditorRun& editor, const char* title)
{
    unsigned long dialog = editor.wait_for_window(title);
    if (!dialog)
        return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    kvtest::XWindowImage image = kvtest::x_window_image(dialog);
    if (!kvtest::x_pointer_click(dialog, image.width / 8, image.height - 18))
        return false;
    for (int i = 0; i < 100 && !kvtest::x_windows_titled(title).empty(); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return kvtest::x_windows_titled(title).empty();
}

TEST_F(EditorEndToEndTest, DrawsAMarkAndSavesIt)
{
    write_object_file_with_view(workspace_file_);
    EditorRun editor({"-e", workspace_file_});
    unsigned long window = editor.wait_for_window("OBJ-1 - Kavelstrom Editor 3.2.3");
    ASSERT_NE(window, 0u);
    // A window manager would maximize it.
    kvtest::x_window_move_resize(window, 0, 0, 1200, 900);
    auto tab_underline = [](int r, int, int b) { return b > 200 && b - r > 60; };
    auto photograph = [](int r, int g, int b) { return g > 200 && g - r > 60 && g - b > 60; };
    auto reddish = [](int r, int g, int b) { return r - g > 60 && r - b > 60; };
    // The view's tab lies right of the current (text sheet) tab.
    PixelBox tab = wait_for_pixels(window, tab_underline);
    ASSERT_TRUE(tab.found());
    ASSERT_TRUE(kvtest::x_pointer_click(window, tab.right + 25, tab.top - 15));
    PixelBox view = wait_for_pixels(window, photograph);
    ASSERT_TRUE(view.found());
    // "Add mark" is the button with the red mark below the view.
    PixelBox add_mark = wait_for_pixels(window, reddish, view.bottom + 1);
    ASSERT_TRUE(add_mark.found());
    ASSERT_TRUE(kvtest::x_pointer_click(window, add_mark.centre_x(), add_mark.centre_y()));
    ASSERT_TRUE(kvtest::x_pointer_drag(window, view.left + 40, view.top + 40, view.centre_x(), view.centre_y()));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // The view shrank for the drawing panel; "Finish mark" has the green tick.
    view = wait_for_pixels(window, photograph);
    auto greenish = [](int r, int g, int b) { return g - r > 30 && g - b > 30; };
    PixelBox finish = wait_for_pixels(window, greenish, view.bottom + 3);
    ASSERT_TRUE(finish.found());
    ASSERT_TRUE(kvtest::x_pointer_click(window, finish.centre_x(), finish.centre_y()));
    unsigned long finish_window = editor.wait_for_window("Finish mark");
    ASSERT_NE(finish_window, 0u);
    // "Finish" is the first button under the mark's picture, once painted.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    PixelBox picture = wait_for_pixels(finish_window, photograph);
    ASSERT_TRUE(picture.found());
    int height = kvtest::x_window_image(finish_window).height;
    ASSERT_TRUE(kvtest::x_pointer_click(finish_window, picture.left + 35, (picture.bottom + height) / 2));
    for (int i = 0; i < 100 && !kvtest::x_windows_titled("Finish mark").empty(); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(kvtest::x_windows_titled("Finish mark").empty());
    // Closing saves: "Save changes", "Overwrite" and the notice's OK are
    // each the first button of their dialog.
    kvtest::x_window_request_close(window);
    for (const char* title : {"Save before closing?", "Overwrite?", "Message"})
        ASSERT_TRUE(press_first_button(editor, title)) << title;
    EXPECT_EQ(editor.wait_for_exit(), 0);

    KvObjectFile* saved = kv_object_file_io_read(workspace_file_.c_str());
    ASSERT_NE(saved, nullptr) << kv_error_get();
    KvReport* report = kv_report_type_get_latest_report(kv_object_file_get_report_type(saved, 0));
    KvViewAppearance* appearance = kv_report_get_view_appearance(report, 0);
    ASSERT_NE(appearance, nullptr);
    KvMarkAppearance* mark = appearance->mark_appearances_head->next;
    ASSERT_NE(mark, appearance->mark_appearances_tail);
    EXPECT_EQ(mark->mark->item_id, 1);
    EXPECT_EQ(mark->color, 0xFF0000u);
    EXPECT_NE(mark->figures_head->next, mark->figures_tail);
    EXPECT_EQ(saved->last_item_id, 1);
    kv_object_file_destroy(saved);
}

}  // namespace
