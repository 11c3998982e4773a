/*
 * Supports GTK tests. init_gtk sets up the environment once, starting a private Xvfb unless
 * KVTEST_USE_DISPLAY is set, and turns GLib warnings into test failures. GtkTest::SetUp calls it
 * and arms a process-wide watchdog thread, which aborts the process if a test outlives its
 * deadline. GtkTest::TearDown destroys the widgets kept through keep, checks that no nested main
 * loop is left, and disarms the watchdog. The other helpers drive the main loop, send synthetic
 * clicks and key presses, check that widgets fit on the monitor, and search widget trees.
 */
#include "support/gtk_test_support.h"

#include <X11/Xlib.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

namespace kvtest {

namespace {

// The watchdog thread lives for the whole process; its state is never freed
// so that it outlives static destruction.
struct Watchdog {
    // Guards every field below; run holds it except while it waits.
    std::mutex mutex;
    std::condition_variable changed;
    bool armed = false;
    // Bumped on every arm and disarm, so a waiting run can tell that its deadline was replaced
    // even while armed stays true.
    unsigned generation = 0;
    std::string test_name;
    std::chrono::steady_clock::time_point deadline;
    int seconds = 0;

    void run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            if (!armed) {
                changed.wait(lock);
                continue;
            }
            unsigned watched = generation;
            // A true result means a disarm or a new arm came first, so the loop starts over. A
            // false result means the same arming reached its deadline.
            if (changed.wait_until(lock, deadline, [&] { return !armed || generation != watched; }))
                continue;
            fprintf(stderr,
                    "\nkvtest watchdog: %s is still running after %d s "
                    "(stuck in a nested main loop?); aborting.\n",
                    test_name.c_str(), seconds);
            fflush(stderr);
            // The test thread may be blocked in a loop, so only ending the process stops it.
            std::abort();
        }
    }
};

Watchdog* watchdog()
{
    // The lambda runs once, guarded by the language's rules for static initialization; the new
    // thread starts out unarmed and waits.
    static Watchdog* instance = [] {
        auto* w = new Watchdog;
        std::thread([w] { w->run(); }).detach();
        return w;
    }();
    return instance;
}

gboolean idle_trampoline(gpointer data)
{
    // Takes ownership of the heap function made by call_when_idle and deletes it after one call;
    // G_SOURCE_REMOVE makes the idle source fire only once.
    auto* action = static_cast<std::function<void()>*>(data);
    (*action)();
    delete action;
    return G_SOURCE_REMOVE;
}

// GLib's and GTK's warnings are faults of the code under test.
GLogWriterOutput failing_writer(GLogLevelFlags level, const GLogField* fields, gsize n_fields, gpointer data)
{
    if (level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) {
        const char* message = "";
        const char* domain = "";
        for (gsize i = 0; i < n_fields; i++) {
            // Only NUL-terminated fields (a length below zero) are read; any other field leaves
            // the empty default.
            if (g_strcmp0(fields[i].key, "MESSAGE") == 0 && fields[i].length < 0)
                message = static_cast<const char*>(fields[i].value);
            else if (g_strcmp0(fields[i].key, "GLIB_DOMAIN") == 0 && fields[i].length < 0)
                domain = static_cast<const char*>(fields[i].value);
        }
        ADD_FAILURE() << "logged by " << (*domain ? domain : "the program") << ": " << message;
    }
    // Every message still goes to GLib's default writer, so it also appears in the output.
    return g_log_writer_default(level, fields, n_fields, data);
}

}  // namespace

int watchdog_seconds()
{
    const char* text = getenv("KVTEST_WATCHDOG_SECONDS");
    int seconds = text ? atoi(text) : 0;
    // An unset, non-numeric, zero or negative value gives 60 seconds, since atoi returns 0 for
    // text that is not a number.
    return seconds > 0 ? seconds : 60;
}

void watchdog_arm(const std::string& test_name, int seconds)
{
    Watchdog* w = watchdog();
    {
        std::lock_guard lock(w->mutex);
        w->armed = true;
        w->generation++;
        w->test_name = test_name;
        w->seconds = seconds;
        w->deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    }
    // Notified after the lock is released; this wakes run so that it picks up the new deadline.
    w->changed.notify_all();
}

void watchdog_disarm()
{
    Watchdog* w = watchdog();
    {
        std::lock_guard lock(w->mutex);
        w->armed = false;
        // Bumping the generation also ends a wait on the old deadline.
        w->generation++;
    }
    w->changed.notify_all();
}

namespace {

// Tests run side by side; sharing one X server they would take pointer
// grabs, focus and window places from each other. So each test process
// starts an Xvfb of its own, which dies with the process.
void die_with_parent(gpointer parent)
{
    // Runs in the child before exec. The getppid check covers a parent that ended before the death
    // signal was requested.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != static_cast<pid_t>(GPOINTER_TO_INT(parent)))
        _exit(1);
}

GPid x_server_pid = 0;

void stop_private_x_server()
{
    // Only a started server is killed. waitpid reaps it, and the reset makes any later call, such
    // as the one registered with atexit, do nothing.
    if (x_server_pid > 0) {
        kill(x_server_pid, SIGTERM);
        waitpid(x_server_pid, nullptr, 0);
        x_server_pid = 0;
    }
}

bool start_private_x_server(std::string* display, std::string* why)
{
    std::unique_ptr<char, decltype(&g_free)> xvfb(g_find_program_in_path("Xvfb"), g_free);
    if (!xvfb) {
        *why = "Xvfb is not installed (scripts/install-deps.sh installs it)";
        return false;
    }
    int fds[2];
    // O_CLOEXEC keeps both ends from other programs; the write end still reaches Xvfb as its
    // descriptor 1 through g_spawn_async_with_fds.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        *why = std::string("cannot make a pipe for Xvfb: ") + g_strerror(errno);
        return false;
    }
    // -displayfd 1 makes Xvfb pick a free display number and write it to descriptor 1, which is
    // the pipe. -nolisten tcp keeps the server off the network.
    const char* argv[] = {xvfb.get(), "-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
                          nullptr};
    GPid pid = 0;
    GError* error = nullptr;
    // Spawned directly (no intermediate process), so that the server's
    // parent is this process and the parent-death signal means its end.
    gboolean spawned = g_spawn_async_with_fds(
        nullptr, const_cast<char**>(argv), nullptr,
        static_cast<GSpawnFlags>(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDERR_TO_DEV_NULL), die_with_parent,
        GINT_TO_POINTER(getpid()), &pid, -1, fds[1], -1, &error);
    // Closed in this process so that the read below sees end of file once Xvfb exits.
    close(fds[1]);
    if (!spawned) {
        *why = std::string("cannot start Xvfb: ") + error->message;
        g_error_free(error);
        close(fds[0]);
        return false;
    }
    // Xvfb writes its display number and a line feed once it accepts
    // connections; the pipe closes early when it fails.
    x_server_pid = pid;
    // Registered before the wait, so a spawned server is stopped at exit.
    atexit(stop_private_x_server);
    std::string number;
    char c;
    // Reads one byte at a time up to the line feed. A read of 0 or -1 ends the loop early. For
    // example, "1\n" gives the display ":1".
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (number.empty()) {
        *why = "Xvfb did not start";
        stop_private_x_server();
        return false;
    }
    *display = ":" + number;
    return true;
}

}  // namespace

bool init_gtk(std::string* why)
{
    // Caches the outcome: later calls return the first result and failure text without retrying.
    static int state = 0;  // 0 not tried, 1 ready, -1 failed
    static std::string failure;
    if (state == 0) {
        // The same environment the programs give GTK, and nothing that talks
        // to the desktop session.
        setenv("GTK_THEME", "Adwaita", 1);
        setenv("NO_AT_BRIDGE", "1", 1);
        setenv("GTK_A11Y", "none", 1);
        setenv("GSETTINGS_BACKEND", "memory", 1);
        gdk_set_allowed_backends("x11");
        // GLib lets the writer function be set only once per process, which the cached state
        // ensures.
        g_log_set_writer_func(failing_writer, nullptr, nullptr);
        std::string display;
        const char* shared = getenv("KVTEST_USE_DISPLAY");
        // With a non-empty KVTEST_USE_DISPLAY, the existing DISPLAY is used instead of a private
        // server.
        if (shared && *shared) {
            const char* given = getenv("DISPLAY");
            display = given ? given : "";
            if (display.empty())
                failure = "KVTEST_USE_DISPLAY is set but DISPLAY is not";
        } else if (start_private_x_server(&display, &failure)) {
            setenv("DISPLAY", display.c_str(), 1);
            unsetenv("XAUTHORITY");
        }
        // An empty display covers both a missing DISPLAY and a failed start; in both cases failure
        // already holds the reason.
        if (display.empty()) {
            failure = "no X display: " + failure;
            state = -1;
        } else if (!gtk_init_check(nullptr, nullptr)) {
            failure = "GTK cannot open the display \"" + display + "\"";
            state = -1;
        } else {
            state = 1;
        }
    }
    // why is optional and is written only on failure.
    if (state < 0 && why)
        *why = failure;
    return state > 0;
}

void flush_events()
{
    // gtk_main_iteration_do(FALSE) never blocks, so this returns once nothing is pending.
    while (gtk_events_pending())
        gtk_main_iteration_do(FALSE);
}

bool wait_until(const std::function<bool()>& condition, int timeout_ms)
{
    bool expired = false;
    // The timer writes to expired on this stack. It is removed below unless it has already fired
    // and removed itself, so it never writes after this function returns.
    guint timer = g_timeout_add(timeout_ms, [](gpointer data) -> gboolean {
        *static_cast<bool*>(data) = true;
        return G_SOURCE_REMOVE;
    }, &expired);
    // gtk_main_iteration blocks until some source fires; the timer makes sure one does within
    // timeout_ms.
    while (!condition() && !expired)
        gtk_main_iteration();
    if (!expired)
        g_source_remove(timer);
    // Checked once more, so a condition that became true just as the timer fired still counts.
    return condition();
}

void call_when_idle(std::function<void()> action)
{
    // The function goes on the heap because the idle source outlives this call; idle_trampoline
    // frees it.
    g_idle_add(idle_trampoline, new std::function<void()>(std::move(action)));
}

void call_in_click(GtkWidget* widget, std::function<void()> action)
{
    GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
    GdkWindow* window = gtk_widget_get_window(toplevel);
    GdkEvent* press = gdk_event_new(GDK_BUTTON_PRESS);
    // The event holds its own reference on the window, which gdk_event_free drops.
    press->button.window = GDK_WINDOW(g_object_ref(window));
    press->button.send_event = TRUE;
    press->button.button = 1;
    press->button.time = GDK_CURRENT_TIME;
    gdk_event_set_device(press, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(window))));
    // The unary plus turns the captureless lambda into a plain function pointer for G_CALLBACK.
    // Returning TRUE stops any later press handlers.
    auto handler = +[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return TRUE;
    };
    // The handler gets the address of the parameter, which lives until the disconnect below.
    // gtk_main_do_event runs action inside real event dispatch.
    gulong id = g_signal_connect(toplevel, "button-press-event", G_CALLBACK(handler), &action);
    gtk_main_do_event(press);
    g_signal_handler_disconnect(toplevel, id);
    gdk_event_free(press);
}

testing::AssertionResult lies_on_screen(GtkWidget* widget)
{
    GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
    GdkWindow* window = gtk_widget_get_window(toplevel);
    // A toplevel without a GdkWindow, or an unmapped widget, fails at once.
    if (!window || !gtk_widget_get_mapped(widget))
        return testing::AssertionFailure() << "not shown";
    int origin_x = 0;
    int origin_y = 0;
    gdk_window_get_origin(window, &origin_x, &origin_y);
    int x = 0;
    int y = 0;
    gtk_widget_translate_coordinates(widget, toplevel, 0, 0, &x, &y);
    GdkRectangle area;
    gdk_monitor_get_geometry(gdk_display_get_monitor_at_window(gdk_window_get_display(window), window), &area);
    const GdkRectangle box = {origin_x + x, origin_y + y, gtk_widget_get_allocated_width(widget),
                              gtk_widget_get_allocated_height(widget)};
    // Every edge must lie within the monitor that holds the toplevel; an edge on the monitor's
    // border counts as inside.
    if (box.x >= area.x && box.y >= area.y && box.x + box.width <= area.x + area.width &&
        box.y + box.height <= area.y + area.height)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << G_OBJECT_TYPE_NAME(widget) << " at " << box.x << "," << box.y << " size "
                                       << box.width << "x" << box.height << " is not within the monitor at "
                                       << area.x << "," << area.y << " size " << area.width << "x" << area.height;
}

testing::AssertionResult window_lies_on_screen(GtkWidget* window, const std::vector<GtkWidget*>& widgets)
{
    if (!wait_until([&] { return gtk_widget_get_mapped(window); }))
        return testing::AssertionFailure() << "not shown";
    GdkWindow* gdk_window = gtk_widget_get_window(window);
    GdkRectangle area;
    gdk_monitor_get_geometry(gdk_display_get_monitor_at_window(gdk_window_get_display(gdk_window), gdk_window),
                             &area);
    // A window that cannot be made small enough never fits, whatever size it
    // has just now.
    GtkRequisition least;
    gtk_widget_get_preferred_size(window, &least, nullptr);
    if (least.width > area.width || least.height > area.height)
        return testing::AssertionFailure() << "the window needs at least " << least.width << "x" << least.height
                                           << ", more than the monitor's " << area.width << "x" << area.height;
    // Settled: at least its least size, and the X window as large as GTK's
    // allocation.
    wait_until([&] {
        // wait_until's result is ignored, so a window that has not settled in time is still
        // checked below with its current geometry.
        const int width = gtk_widget_get_allocated_width(window);
        const int height = gtk_widget_get_allocated_height(window);
        return width >= least.width && height >= least.height && gdk_window_get_width(gdk_window) == width &&
               gdk_window_get_height(gdk_window) == height;
    });
    // Handles pending events so that the positions read next are current.
    flush_events();
    testing::AssertionResult result = lies_on_screen(window);
    // Stops at the first widget off the monitor and returns that widget's message.
    for (size_t i = 0; result && i < widgets.size(); i++)
        result = lies_on_screen(widgets[i]);
    return result;
}

namespace {

// The popup menu on screen, or NULL.
GtkWidget* shown_menu()
{
    GtkWidget* found = nullptr;
    GList* toplevels = gtk_window_list_toplevels();
    // Takes the first toplevel whose child is a mapped menu more than 1 pixel wide; a narrower
    // allocation is not yet taken as shown.
    for (GList* l = toplevels; l && !found; l = l->next) {
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(l->data));
        if (child && GTK_IS_MENU(child) && gtk_widget_get_mapped(child) &&
            gtk_widget_get_allocated_width(child) > 1)
            found = child;
    }
    g_list_free(toplevels);
    return found;
}

}  // namespace

void call_when_menu_shown(std::function<void(GtkWidget* menu)> action)
{
    // Polls on idle: each attempt that finds no menu queues another idle call with a copy of
    // action, until a menu appears.
    call_when_idle([action] {
        if (GtkWidget* menu = shown_menu())
            action(menu);
        else
            call_when_menu_shown(action);
    });
}

void press_key(GtkWidget* widget, guint keyval, GdkModifierType state)
{
    GdkWindow* window = gtk_widget_get_window(gtk_widget_get_toplevel(widget));
    GdkDisplay* display = gdk_window_get_display(window);
    GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
    event->key.window = GDK_WINDOW(g_object_ref(window));
    event->key.send_event = TRUE;
    event->key.time = GDK_CURRENT_TIME;
    event->key.keyval = keyval;
    event->key.state = state;
    GdkKeymapKey* keys = nullptr;
    int n_keys = 0;
    // The first keymap entry for keyval supplies the hardware code and group; without an entry
    // they keep the zeros from gdk_event_new.
    if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys, &n_keys) &&
        n_keys > 0) {
        event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
        event->key.group = static_cast<guint8>(keys[0].group);
    }
    g_free(keys);
    gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
    gtk_main_do_event(event);
    gdk_event_free(event);
}

// Polls every 50 ms, but only while a main loop runs.
KeyOnEveryDialog::KeyOnEveryDialog(guint keyval) : keyval_(keyval), source_(g_timeout_add(50, tick, this)) {}

KeyOnEveryDialog::~KeyOnEveryDialog()
{
    // Stops the polling together with the object, because tick holds a raw pointer to it.
    g_source_remove(source_);
}

gboolean KeyOnEveryDialog::tick(gpointer data)
{
    auto* self = static_cast<KeyOnEveryDialog*>(data);
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* item = toplevels; item; item = item->next) {
        auto* window = GTK_WIDGET(item->data);
        // The marker gives each dialog at most one press, however many ticks it stays mapped.
        if (!GTK_IS_DIALOG(window) || !gtk_widget_get_mapped(window) ||
            g_object_get_data(G_OBJECT(window), "kvtest-key-pressed"))
            continue;
        const char* title = gtk_window_get_title(GTK_WINDOW(window));
        // seen gets the title followed by each non-button label, joined by '|'. For example, the
        // title "Save" and the label "Overwrite?" give "Save|Overwrite?".
        std::string shown = title ? title : "";
        for (const std::string& text : label_texts(window))
            shown += "|" + text;
        self->seen.push_back(shown);
        // A button answers a while after the key, as it shows itself pressed.
        g_object_set_data(G_OBJECT(window), "kvtest-key-pressed", window);
        press_key(window, self->keyval_);
        // Handles one dialog per tick; any others wait for the next tick.
        break;
    }
    g_list_free(toplevels);
    return G_SOURCE_CONTINUE;
}

ForeignPointerGrab::ForeignPointerGrab()
{
    // A second X connection of its own, so the grab belongs to a client other than GTK.
    Display* display = XOpenDisplay(nullptr);
    display_ = display;
    // Without a connection nothing is grabbed, and the destructor does nothing.
    if (!display)
        return;
    Window root = DefaultRootWindow(display);
    held_ = XGrabPointer(display, root, False, ButtonPressMask | ButtonReleaseMask, GrabModeAsync, GrabModeAsync,
                         None, None, CurrentTime) == GrabSuccess;
    // XSync makes the grab reach the server before the constructor returns.
    XSync(display, False);
}

ForeignPointerGrab::~ForeignPointerGrab()
{
    if (auto* display = static_cast<Display*>(display_)) {
        XUngrabPointer(display, CurrentTime);
        XCloseDisplay(display);
    }
}

void GtkTest::SetUp()
{
    std::string why;
    // FAIL returns from SetUp here, so the watchdog stays unarmed and ready_ is not set; TearDown
    // then only disarms.
    if (!init_gtk(&why))
        FAIL() << why;
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    watchdog_arm(std::string(info->test_suite_name()) + "." + info->name(), watchdog_seconds());
    ready_ = true;
    // Runs after ready_ is set, so TearDown calls TearDownGtk even if SetUpGtk fails part-way.
    SetUpGtk();
}

GtkWidget* GtkTest::keep(GtkWidget* widget)
{
    // A non-toplevel widget is sunk so that the test holds a reference; keep takes no reference on
    // a toplevel.
    if (!gtk_widget_is_toplevel(widget))
        g_object_ref_sink(widget);
    // The weak pointer targets the stored slot, which GLib sets to NULL if the widget is destroyed
    // first; TearDown skips those slots.
    g_object_add_weak_pointer(G_OBJECT(widget), reinterpret_cast<gpointer*>(&kept_.emplace_back(widget)));
    return widget;
}

GtkWidget* GtkTest::new_window()
{
    return keep(gtk_window_new(GTK_WINDOW_TOPLEVEL));
}

void GtkTest::TearDown()
{
    if (ready_) {
        TearDownGtk();
        EXPECT_EQ(gtk_main_level(), 0u) << "a nested main loop is still running";
        for (GtkWidget*& widget : kept_) {
            if (!widget)
                continue;
            GtkWidget* w = widget;
            // Removed before the destroy, so that GLib does not write into the slot while the loop
            // reads it.
            g_object_remove_weak_pointer(G_OBJECT(w), reinterpret_cast<gpointer*>(&widget));
            bool toplevel = gtk_widget_is_toplevel(w);
            gtk_widget_destroy(w);
            // Drops the reference taken by keep's g_object_ref_sink.
            if (!toplevel)
                g_object_unref(w);
        }
        kept_.clear();
        // Lets the destroyed windows' pending events run before the next test.
        flush_events();
    }
    // Disarmed even when SetUp failed.
    watchdog_disarm();
}

namespace {

void collect(GtkWidget* widget, const std::function<bool(GtkWidget*)>& test, std::vector<GtkWidget*>* found)
{
    if (test(widget))
        found->push_back(widget);
    // Visits depth first, each parent before its children; gtk_container_get_children lists only a
    // container's regular children.
    if (GTK_IS_CONTAINER(widget)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* child = children; child; child = child->next)
            collect(GTK_WIDGET(child->data), test, found);
        g_list_free(children);
    }
}

}  // namespace

std::vector<GtkWidget*> find_all(GtkWidget* root, const std::function<bool(GtkWidget*)>& test)
{
    std::vector<GtkWidget*> found;
    collect(root, test, &found);
    return found;
}

GtkWidget* button_labelled(GtkWidget* root, const char* label)
{
    auto found = find_all(root, [&](GtkWidget* w) {
        return GTK_IS_BUTTON(w) && g_strcmp0(gtk_button_get_label(GTK_BUTTON(w)), label) == 0;
    });
    // Exactly one match is expected; with several matches, the failure is recorded and the first
    // match is returned.
    EXPECT_EQ(found.size(), 1u) << label;
    return found.empty() ? nullptr : found[0];
}

std::vector<std::string> label_texts(GtkWidget* root)
{
    std::vector<std::string> texts;
    // A label is skipped only when a button is its direct parent.
    for (GtkWidget* label : find_all(root, [](GtkWidget* w) { return GTK_IS_LABEL(w); })) {
        // Button labels are not the window's own.
        if (!GTK_IS_BUTTON(gtk_widget_get_parent(label)))
            texts.emplace_back(gtk_label_get_label(GTK_LABEL(label)));
    }
    return texts;
}

}  // namespace kvtest
