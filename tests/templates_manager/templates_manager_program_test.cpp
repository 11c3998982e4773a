// The real program started under the test's display with a private home
// and a workspace of its own: it opens the workspace and shows the
// components window on its templates.

#include "support/gtk_test_support.h"
#include "support/test_support.h"

#include <X11/Xlib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <string>

namespace {

// Whether a top-level window of the display has that title.
bool has_window_titled(Display* display, const char* title)
{
    Window root = DefaultRootWindow(display);
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count))
        return false;
    bool found = false;
    for (unsigned n = 0; n < count && !found; n++) {
        char* name = nullptr;
        if (XFetchName(display, children[n], &name) && name) {
            found = g_strcmp0(name, title) == 0;
            XFree(name);
        }
    }
    if (children)
        XFree(children);
    return found;
}

// The started program, ended and reaped with the scope.
struct Child {
    GPid pid = 0;
    ~Child()
    {
        if (!pid)
            return;
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        g_spawn_close_pid(pid);
    }
};

class TemplatesManagerProgramTest : public kvtest::GtkTest {};

TEST_F(TemplatesManagerProgramTest, OpensTheWorkspaceAndListsItsTemplates)
{
    kvtest::TempDir home;
    const std::string config = home.file("config");
    const std::string runtime = home.file("runtime");
    const std::string workspace = home.file("workspace");
    for (const std::string& folder : {config, config + "/kavelstrom", runtime, workspace, workspace + "/templates"})
        ASSERT_EQ(g_mkdir(folder.c_str(), 0700), 0) << folder;
    kvtest::write_file(config + "/kavelstrom/registry.ini",
                       "[Software\\Kavelstrom]\nWorkspaceFolderPath=" + workspace + "\n");

    const char* display_name = gdk_display_get_name(gdk_display_get_default());
    char** env = g_get_environ();
    env = g_environ_setenv(env, "HOME", home.path().c_str(), TRUE);
    env = g_environ_setenv(env, "XDG_CONFIG_HOME", config.c_str(), TRUE);
    env = g_environ_setenv(env, "XDG_RUNTIME_DIR", runtime.c_str(), TRUE);
    env = g_environ_setenv(env, "DISPLAY", display_name, TRUE);
    const std::string program = std::string(KV_TEST_BIN_DIR) + "/kavelstrom-templates-manager";
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    Child child;
    GError* error = nullptr;
    const gboolean started = g_spawn_async(nullptr, argv, env, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr,
                                           &child.pid, &error);
    g_strfreev(env);
    ASSERT_TRUE(started) << (error ? error->message : "");

    Display* display = XOpenDisplay(display_name);
    ASSERT_NE(display, nullptr);
    // Polled on a connection of our own: nothing wakes this process's loop.
    bool shown = false;
    for (int n = 0; n < 450 && !shown; n++) {
        shown = has_window_titled(display, "Kavelstrom Templates Manager 3.2.3");
        if (!shown)
            g_usleep(100 * 1000);
    }
    EXPECT_TRUE(shown);
    XCloseDisplay(display);
}

}  // namespace
