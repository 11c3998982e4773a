// The real kavelstrom-layouts-manager on the test's X display, with a
// private home and workspace.

#include "foundation/guards.h"
#include "layout_files.h"
#include "support/gtk_test_support.h"
#include "support/test_support.h"

#include <gdk/gdkx.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <signal.h>

#include <functional>
#include <string>

namespace {

// The window's _NET_WM_NAME (UTF-8), as GTK sets it.
std::string window_name(Display* display, Window window)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    // Reads up to 1024 32-bit units of the UTF8_STRING property. A window without the property, or
    // a failed request, gives an empty name.
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 1024, False,
                           XInternAtom(display, "UTF8_STRING", False), &type, &format, &count, &left,
                           &data) != Success ||
        !data)
        return {};
    // For an 8-bit property, count is the number of bytes; the name is not terminated, so the
    // length is passed explicitly.
    std::string name(reinterpret_cast<const char*>(data), count);
    XFree(data);
    return name;
}

// The shown X window whose name is `title`, or 0.
Window find_window(Display* display, Window parent, const char* title)
{
    Window root = 0;
    Window parent_of = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // A window that disappeared after it was listed makes the query fail, and it then counts as
    // not found.
    if (!XQueryTree(display, parent, &root, &parent_of, &children, &count))
        return 0;
    Window found = 0;
    // The search is depth-first and stops at the first match. The titled window can sit below the
    // root's direct children, as it does under a reparenting window manager.
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        // The name is checked first, so a window's attributes are read only when it has the title.
        // A titled window that is not viewable is searched further down.
        if (window_name(display, children[i]) == title && XGetWindowAttributes(display, children[i], &attributes) &&
            attributes.map_state == IsViewable)
            found = children[i];
        else
            found = find_window(display, children[i], title);
    }
    if (children)
        XFree(children);
    return found;
}

// Sends the WM_DELETE_WINDOW client message that a window manager sends when the user closes a
// window, so the program ends through its normal close path.
void ask_to_close(Display* display, Window window)
{
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // Xlib buffers requests; without the flush the message could stay in this process's buffer
    // while the test waits.
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

// wait_until for a condition that no event of this process announces: the
// main loop wakes every 100 ms to look again.
bool poll_until(const std::function<bool()>& condition, int timeout_ms)
{
    const guint ticker = g_timeout_add(100, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    const bool held = kvtest::wait_until(condition, timeout_ms);
    // The ticker is removed once the wait ends, so no 100 ms wake-ups outlive it.
    g_source_remove(ticker);
    return held;
}

class LayoutsManagerProgram : public kvtest::GtkTest {};

TEST_F(LayoutsManagerProgram, OpensItsWindowOnThePrivateWorkspaceAndEndsWhenClosed)
{
    kvtest::TempDir dir;
    const std::string workspace = dir.file("workspace");
    // The empty entry creates the workspace folder itself, followed by the four subfolders that
    // the archive tests also find in an opened workspace.
    for (const char* folder : {"", "/layouts", "/codesets", "/templates", "/documents"})
        ASSERT_EQ(g_mkdir_with_parents((workspace + folder).c_str(), 0700), 0);
    kvtest::write_simple_layout(workspace + "/layouts/basic.layout", "Basic", "3");
    ASSERT_EQ(g_mkdir_with_parents(dir.file("config/kavelstrom").c_str(), 0700), 0);
    // The program finds the private workspace through this settings file under XDG_CONFIG_HOME,
    // which is set below.
    kvtest::write_file(dir.file("config/kavelstrom/registry.ini"),
                       "[Software\\Kavelstrom]\nWorkspaceFolderPath=" + workspace + "\n");
    ASSERT_EQ(chmod(dir.file("config/kavelstrom/registry.ini").c_str(), 0600), 0);
    ASSERT_EQ(g_mkdir_with_parents(dir.file("home").c_str(), 0700), 0);
    // XDG_RUNTIME_DIR must be a folder owned by the user with mode 0700.
    ASSERT_EQ(g_mkdir_with_parents(dir.file("runtime").c_str(), 0700), 0);

    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    char** environment = g_get_environ();
    environment = g_environ_setenv(environment, "HOME", dir.file("home").c_str(), TRUE);
    environment = g_environ_setenv(environment, "XDG_CONFIG_HOME", dir.file("config").c_str(), TRUE);
    environment = g_environ_setenv(environment, "XDG_RUNTIME_DIR", dir.file("runtime").c_str(), TRUE);
    // The child connects to the same X display this process has open, so the test can find the
    // child's window there.
    environment = g_environ_setenv(environment, "DISPLAY", DisplayString(display), TRUE);
    // The font cache this process has made already.
    environment = g_environ_setenv(environment, "XDG_CACHE_HOME", g_get_user_cache_dir(), TRUE);
    kv::GStrv owned_environment(environment);
    const char* argv[] = {KV_LAYOUTS_MANAGER_PROGRAM, nullptr};
    GPid pid = 0;
    GError* error = nullptr;
    // G_SPAWN_DO_NOT_REAP_CHILD leaves the ended child for waitpid below, so its exit status can
    // still be read.
    ASSERT_TRUE(g_spawn_async(nullptr, const_cast<char**>(argv), environment, G_SPAWN_DO_NOT_REAP_CHILD, nullptr,
                              nullptr, &pid, &error))
        << (error ? error->message : "");

    const char* title = "Kavelstrom Layouts Manager 3.2.3";
    Window window = 0;
    const bool shown = poll_until(
        [&] { return (window = find_window(display, DefaultRootWindow(display), title)) != 0; }, 30000);
    EXPECT_TRUE(shown) << "no window titled " << title;
    if (shown)
        ask_to_close(display, window);

    int status = -1;
    bool reaped = false;
    // reaped is kept so that a later call of the condition does not call waitpid again on a child
    // that was already reaped.
    const bool ended = poll_until([&] { return reaped || (reaped = waitpid(pid, &status, WNOHANG) == pid); }, 15000);
    if (!ended) {
        // A program that ignored the close request is killed and reaped, so no process outlives
        // the test.
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    EXPECT_TRUE(ended) << "the program did not end after its window was closed";
    // After a kill the status records a signal and not an exit, so this check fails as well.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    g_spawn_close_pid(pid);
}

}  // namespace
