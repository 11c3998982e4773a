#pragma once

// Set-up for test programs that drive GTK. A test that touches GTK derives
// its fixture from kvtest::GtkTest:
//
//     class MenuTest : public kvtest::GtkTest {
//         void SetUpGtk() override { ... }     // optional
//         void TearDownGtk() override { ... }  // optional
//     };
//     TEST_F(MenuTest, ...) { ... }
//
// The first such test starts an Xvfb server of the process's own, so that
// tests running side by side never share pointer grabs, focus or window
// places, and opens it (GDK on X11, the Adwaita theme, no accessibility
// bus). With KVTEST_USE_DISPLAY set the tests use $DISPLAY instead (to watch
// them on a desktop). Without a display every GTK test fails with a message
// that says why, while tests of pure logic in the same program still run.
// Warnings and criticals that GLib or GTK log during a GTK test fail the
// test (messages announced with g_test_expect_message excepted).
// Each GTK test runs under a watchdog that aborts the program with the test's
// name when the test is still running after KVTEST_WATCHDOG_SECONDS (default
// 60) seconds, so a test stuck in a nested main loop cannot hang the suite.

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace kvtest {

class GtkTest : public testing::Test {
protected:
    void SetUp() final;
    void TearDown() final;
    // A fixture's own set-up and tear-down; they run only when GTK is ready.
    virtual void SetUpGtk() {}
    virtual void TearDownGtk() {}

    // Takes care of a widget for the rest of the test: a top-level window is
    // destroyed after the test, any other widget is sunk, destroyed and
    // released. Returns the widget.
    GtkWidget* keep(GtkWidget* widget);
    // A new top-level window, destroyed after the test.
    GtkWidget* new_window();

private:
    std::deque<GtkWidget*> kept_;  // stable addresses for the weak pointers
    bool ready_ = false;
};

// Opens the display once per process. Returns false, with the reason in
// `why`, when GTK cannot be initialised.
bool init_gtk(std::string* why);

// Lets every pending event and idle callback run.
void flush_events();

// Runs the main loop until `condition` holds or `timeout_ms` have passed;
// returns whether it holds. For what GTK does asynchronously (mapping,
// resizing, timeouts of its own).
bool wait_until(const std::function<bool()>& condition, int timeout_ms = 10000);

// Calls `action` once from the main loop when it is next idle: the way a test
// acts inside a modal loop that the code under test runs (a popup menu, a
// window on the window stack).
void call_when_idle(std::function<void()> action);

// Calls `action` from a button-press handler of the widget's top-level
// window, so that the code under test runs with a current event, as when
// the user clicks (popup menus take their pointer from it). The widget's
// window must be realized.
void call_in_click(GtkWidget* widget, std::function<void()> action);

// Calls `action` from the main loop with the popup menu once one is on
// screen: the way a test chooses from a menu that the code under test pops
// up and runs in a loop of its own.
void call_when_menu_shown(std::function<void(GtkWidget* menu)> action);

// Sends a key press as the keyboard does to the widget's top-level window
// (which must be realized), with the key's hardware code where the keymap
// has one, so that key bindings match it.
void press_key(GtkWidget* widget, guint keyval, GdkModifierType state = GdkModifierType(0));

// For its lifetime, presses `keyval` once on each dialog that shows, as a
// user at the keyboard does (the code under test runs the dialog in a loop
// of its own), and records what each dialog said: its title and the texts
// of its labels, joined with "|".
class KeyOnEveryDialog {
public:
    explicit KeyOnEveryDialog(guint keyval);
    ~KeyOnEveryDialog();
    KeyOnEveryDialog(const KeyOnEveryDialog&) = delete;
    KeyOnEveryDialog& operator=(const KeyOnEveryDialog&) = delete;

    std::vector<std::string> seen;

private:
    static gboolean tick(gpointer data);
    guint keyval_;
    guint source_;
};

// Another X client holding the pointer grab for its lifetime, as a program
// does while it shows a menu: this process's grabs fail meanwhile.
class ForeignPointerGrab {
public:
    ForeignPointerGrab();
    ~ForeignPointerGrab();
    ForeignPointerGrab(const ForeignPointerGrab&) = delete;
    ForeignPointerGrab& operator=(const ForeignPointerGrab&) = delete;
    bool held() const { return held_; }

private:
    void* display_ = nullptr;  // Display*
    bool held_ = false;
};

// Every widget under `root` (itself included) that passes `test`, in
// depth-first order, through the containers' children.
std::vector<GtkWidget*> find_all(GtkWidget* root, const std::function<bool(GtkWidget*)>& test);
// The one button under `root` with that label (a failure when there is not
// exactly one), or NULL.
GtkWidget* button_labelled(GtkWidget* root, const char* label);
// The texts of the labels under `root` that are not button labels.
std::vector<std::string> label_texts(GtkWidget* root);

// Whether the widget, shown, lies wholly on the monitor of its window (in
// screen coordinates); a failure says where it lies. For windows whose
// texts come from the user: wide or tall texts must not push the window or
// its buttons off the screen.
testing::AssertionResult lies_on_screen(GtkWidget* widget);
// Waits until the window is shown and has settled on its size, then checks
// that its least size fits the monitor, and it and each of the widgets with
// lies_on_screen.
testing::AssertionResult window_lies_on_screen(GtkWidget* window, const std::vector<GtkWidget*>& widgets = {});

// Arms the watchdog for the running test; watchdog_disarm() stops it. GtkTest does
// both; other fixtures may call them around their own long steps.
void watchdog_arm(const std::string& test_name, int seconds);
void watchdog_disarm();
// Seconds from KVTEST_WATCHDOG_SECONDS, else 60.
int watchdog_seconds();

}  // namespace kvtest
