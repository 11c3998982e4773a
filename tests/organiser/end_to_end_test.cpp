// The real kavelstrom-organiser on the test's display, with a private home,
// configuration, runtime folder and workspace: it starts, a second start
// hands over to it, ends with 0 and brings the first one's window forward,
// and closing the window ends the program with 0.

#include "support/gtk_test_support.h"
#include "support/test_support.h"
#include "support/x_windows.h"

#include <gdk/gdkx.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr char main_window_title[] = "Kavelstrom Organiser 3.2.3";

// Ends the program when the test does, however it ends.
struct Running {
    GPid pid = 0;
    ~Running()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    // The exit status, or -1 while the program is still running after 60 s.
    int wait_for_exit()
    {
        for (int i = 0; i < 6000; i++) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            g_usleep(10000);
        }
        return -1;
    }
};

class EndToEnd : public kvtest::GtkTest {
protected:
    void SetUpGtk() override
    {
        // The single-instance socket lives in the runtime folder: a short
        // path, since socket addresses hold little more than 100 bytes.
        char runtime_template[] = "/tmp/kvo-XXXXXX";
        ASSERT_NE(g_mkdtemp(runtime_template), nullptr);
        runtime = runtime_template;
        for (const char* name : {"home", "config", "config/kavelstrom", "workspace"})
            ASSERT_EQ(mkdir(dir.file(name).c_str(), 0700), 0) << name;
        kvtest::write_file(dir.file("config/kavelstrom/registry.ini"),
                           "[Software\\Kavelstrom]\nWorkspaceFolderPath=" + dir.file("workspace") + "\n");
        // Other clients' windows send this process no events: a tick wakes
        // the waits that look at them.
        ticker = g_timeout_add(20, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    }
    void TearDownGtk() override
    {
        g_source_remove(ticker);
        if (!runtime.empty())
            std::filesystem::remove_all(runtime);
    }

    GPid start()
    {
        char* argv[] = {const_cast<char*>(KV_ORGANISER_PROGRAM), nullptr};
        char** envp = g_get_environ();
        envp = g_environ_setenv(envp, "HOME", dir.file("home").c_str(), TRUE);
        envp = g_environ_setenv(envp, "XDG_CONFIG_HOME", dir.file("config").c_str(), TRUE);
        envp = g_environ_setenv(envp, "XDG_RUNTIME_DIR", runtime.c_str(), TRUE);
        GPid pid = 0;
        GError* error = nullptr;
        EXPECT_TRUE(g_spawn_async(nullptr, argv, envp, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid, &error))
            << (error ? error->message : "");
        g_clear_error(&error);
        g_strfreev(envp);
        return pid;
    }

    static unsigned long organiser_window()
    {
        std::vector<unsigned long> found = kvtest::x_windows_titled(main_window_title);
        return found.size() == 1 ? found[0] : 0;
    }

    kvtest::TempDir dir;
    std::string runtime;
    guint ticker = 0;
};

TEST_F(EndToEnd, SecondStartPresentsTheFirst)
{
    Running first{start()};
    unsigned long organiser = 0;
    ASSERT_TRUE(kvtest::wait_until([&] { return (organiser = organiser_window()) != 0; }, 40000))
        << "no Organiser window among: " << testing::PrintToString(kvtest::x_window_titles());

    // Take the focus away from it.
    GtkWidget* other = new_window();
    gtk_window_set_title(GTK_WINDOW(other), "Elsewhere");
    gtk_widget_show(other);
    ASSERT_TRUE(kvtest::wait_until([&] { return gtk_widget_get_mapped(other); }));
    unsigned long other_id = gdk_x11_window_get_xid(gtk_widget_get_window(other));
    gtk_window_present(GTK_WINDOW(other));
    ASSERT_TRUE(kvtest::wait_until([&] { return kvtest::x_input_focus() == other_id; }))
        << "the test window got no focus";

    Running second{start()};
    EXPECT_EQ(second.wait_for_exit(), 0);
    EXPECT_TRUE(kvtest::wait_until([&] { return kvtest::x_input_focus() == organiser; }, 20000))
        << "the first Organiser was not presented";
    EXPECT_EQ(organiser_window(), organiser) << "the first Organiser's window is gone";

    kvtest::x_window_request_close(organiser);
    EXPECT_EQ(first.wait_for_exit(), 0);
}

}  // namespace
