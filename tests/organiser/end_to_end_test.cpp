// The real kavelstrom-organiser on the test's display, with a private home,
// configuration, runtime folder and workspace: it starts, and a second start
// hands over to it, ends with 0 and brings the first one's window forward.

#include "support/gtk_test_support.h"
#include "support/test_support.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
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
        display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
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

    // The exit status, or -1 when the program is still running after 60 s.
    static int wait_for_exit(GPid pid)
    {
        for (int i = 0; i < 6000; i++) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid)
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            g_usleep(10000);
        }
        return -1;
    }

    // The top-level X window of that title among the root's children (and
    // their children), or 0.
    Window find_window(const char* title)
    {
        std::vector<Window> pending = {DefaultRootWindow(display)};
        while (!pending.empty()) {
            Window w = pending.back();
            pending.pop_back();
            char* name = nullptr;
            if (XFetchName(display, w, &name) && name) {
                bool match = g_strcmp0(name, title) == 0;
                XFree(name);
                if (match)
                    return w;
            }
            Window root, parent, *children = nullptr;
            unsigned int count = 0;
            if (XQueryTree(display, w, &root, &parent, &children, &count)) {
                pending.insert(pending.end(), children, children + count);
                if (children)
                    XFree(children);
            }
        }
        return 0;
    }

    Window focus()
    {
        Window w = 0;
        int revert = 0;
        XGetInputFocus(display, &w, &revert);
        return w;
    }

    kvtest::TempDir dir;
    Display* display = nullptr;
    guint ticker = 0;
    std::string runtime;
};

// Ends the program when the test does, however it ends.
struct Running {
    GPid pid;
    ~Running()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

TEST_F(EndToEnd, SecondStartPresentsTheFirst)
{
    Running first{start()};
    Window organiser = 0;
    ASSERT_TRUE(kvtest::wait_until([&] { return (organiser = find_window(main_window_title)) != 0; }, 40000))
        << "no Organiser window";

    // Take the focus away from it.
    GtkWidget* other = new_window();
    gtk_window_set_title(GTK_WINDOW(other), "Elsewhere");
    gtk_widget_show(other);
    ASSERT_TRUE(kvtest::wait_until([&] { return gtk_widget_get_mapped(other); }));
    Window other_id = gdk_x11_window_get_xid(gtk_widget_get_window(other));
    gtk_window_present(GTK_WINDOW(other));
    ASSERT_TRUE(kvtest::wait_until([&] { return focus() == other_id; })) << "the test window got no focus";

    Running second{start()};
    int status = wait_for_exit(second.pid);
    if (status >= 0)
        second.pid = 0;
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(kvtest::wait_until([&] { return focus() == organiser; }, 20000))
        << "the first Organiser was not presented";
    EXPECT_NE(find_window(main_window_title), 0u) << "the first Organiser ended";
}

}  // namespace
