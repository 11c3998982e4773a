#include "support/gtk_test_support.h"

#include <X11/Xlib.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace kvtest {

namespace {

// The watchdog thread lives for the whole process; its state is never freed
// so that it outlives static destruction.
struct Watchdog {
    std::mutex mutex;
    std::condition_variable changed;
    bool armed = false;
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
            if (changed.wait_until(lock, deadline, [&] { return !armed || generation != watched; }))
                continue;
            fprintf(stderr,
                    "\nkvtest watchdog: %s is still running after %d s "
                    "(stuck in a nested main loop?); aborting.\n",
                    test_name.c_str(), seconds);
            fflush(stderr);
            std::abort();
        }
    }
};

Watchdog* watchdog()
{
    static Watchdog* instance = [] {
        auto* w = new Watchdog;
        std::thread([w] { w->run(); }).detach();
        return w;
    }();
    return instance;
}

gboolean idle_trampoline(gpointer data)
{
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
            if (g_strcmp0(fields[i].key, "MESSAGE") == 0 && fields[i].length < 0)
                message = static_cast<const char*>(fields[i].value);
            else if (g_strcmp0(fields[i].key, "GLIB_DOMAIN") == 0 && fields[i].length < 0)
                domain = static_cast<const char*>(fields[i].value);
        }
        ADD_FAILURE() << "logged by " << (*domain ? domain : "the program") << ": " << message;
    }
    return g_log_writer_default(level, fields, n_fields, data);
}

}  // namespace

int watchdog_seconds()
{
    const char* text = getenv("KVTEST_WATCHDOG_SECONDS");
    int seconds = text ? atoi(text) : 0;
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
    w->changed.notify_all();
}

void watchdog_disarm()
{
    Watchdog* w = watchdog();
    {
        std::lock_guard lock(w->mutex);
        w->armed = false;
        w->generation++;
    }
    w->changed.notify_all();
}

bool init_gtk(std::string* why)
{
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
        g_log_set_writer_func(failing_writer, nullptr, nullptr);
        const char* display = getenv("DISPLAY");
        if (!display || !*display) {
            failure = "no X display (DISPLAY is not set): run the GUI tests under "
                      "`xvfb-run -a`, as ./test.sh does";
            state = -1;
        } else if (!gtk_init_check(nullptr, nullptr)) {
            failure = std::string("GTK cannot open the display \"") + display +
                      "\": run the GUI tests under `xvfb-run -a`, as ./test.sh does";
            state = -1;
        } else {
            state = 1;
        }
    }
    if (state < 0 && why)
        *why = failure;
    return state > 0;
}

void flush_events()
{
    while (gtk_events_pending())
        gtk_main_iteration_do(FALSE);
}

bool wait_until(const std::function<bool()>& condition, int timeout_ms)
{
    bool expired = false;
    guint timer = g_timeout_add(timeout_ms, [](gpointer data) -> gboolean {
        *static_cast<bool*>(data) = true;
        return G_SOURCE_REMOVE;
    }, &expired);
    while (!condition() && !expired)
        gtk_main_iteration();
    if (!expired)
        g_source_remove(timer);
    return condition();
}

void call_when_idle(std::function<void()> action)
{
    g_idle_add(idle_trampoline, new std::function<void()>(std::move(action)));
}

void call_in_click(GtkWidget* widget, std::function<void()> action)
{
    GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
    GdkWindow* window = gtk_widget_get_window(toplevel);
    GdkEvent* press = gdk_event_new(GDK_BUTTON_PRESS);
    press->button.window = GDK_WINDOW(g_object_ref(window));
    press->button.send_event = TRUE;
    press->button.button = 1;
    press->button.time = GDK_CURRENT_TIME;
    gdk_event_set_device(press, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(window))));
    auto handler = +[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return TRUE;
    };
    gulong id = g_signal_connect(toplevel, "button-press-event", G_CALLBACK(handler), &action);
    gtk_main_do_event(press);
    g_signal_handler_disconnect(toplevel, id);
    gdk_event_free(press);
}

ForeignPointerGrab::ForeignPointerGrab()
{
    Display* display = XOpenDisplay(nullptr);
    display_ = display;
    if (!display)
        return;
    Window root = DefaultRootWindow(display);
    held_ = XGrabPointer(display, root, False, ButtonPressMask | ButtonReleaseMask, GrabModeAsync, GrabModeAsync,
                         None, None, CurrentTime) == GrabSuccess;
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
    if (!init_gtk(&why))
        FAIL() << why;
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    watchdog_arm(std::string(info->test_suite_name()) + "." + info->name(), watchdog_seconds());
    ready_ = true;
    SetUpGtk();
}

GtkWidget* GtkTest::keep(GtkWidget* widget)
{
    if (!gtk_widget_is_toplevel(widget))
        g_object_ref_sink(widget);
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
            g_object_remove_weak_pointer(G_OBJECT(w), reinterpret_cast<gpointer*>(&widget));
            bool toplevel = gtk_widget_is_toplevel(w);
            gtk_widget_destroy(w);
            if (!toplevel)
                g_object_unref(w);
        }
        kept_.clear();
        flush_events();
    }
    watchdog_disarm();
}

}  // namespace kvtest
