/*
 * Tests KvWindowStack, which keeps one entry per root window, modal window run in a nested main
 * loop, native dialog or busy period. Entries above the bottom make the windows below them
 * insensitive and impose the wait cursor through callbacks. Busy periods can show a wait window
 * with an abort button, whose latched request ends with the period. Focus loss is confirmed by a
 * delayed check and reported in whole seconds when focus returns. While a stack lives, it installs
 * the hooks the foundation uses for abort calls. Modal runs are driven by idle callbacks queued
 * before the blocking call.
 */
#include "foundation/dlist.h"
#include "foundation/guards.h"
#include "foundation/gui_hooks.h"
#include "foundation/platform.h"
#include "gui/gui.h"
#include "gui/gui_guards.h"
#include "gui/window_stack.h"
#include "support/gtk_test_support.h"
#include "support/window_stack_fixture.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

// Records what the stack tells an entry about its cursor.
struct CursorLog {
    // Each value is the imposed flag passed on a callback. In these tests 1 means the wait cursor
    // is forced and 0 means the window's own cursors are back.
    std::vector<int> calls;
    static void record(int imposed, gpointer data) { static_cast<CursorLog*>(data)->calls.push_back(imposed); }
    // Returns -1 when the stack never called back.
    int last() const { return calls.empty() ? -1 : calls.back(); }
};

class WindowStackTest : public kvtest::WindowStackTest {
protected:
    static bool sensitive(GtkWidget* widget) { return gtk_widget_get_sensitive(widget); }
};

// The cursor callback is set after the push, and it must not be called for a lone root window.
TEST_F(WindowStackTest, FirstWindowIsARootWindowWithoutCursorChange)
{
    CursorLog log;
    GtkWidget* window = kv_gui_create_window("Root");
    keep(window);
    // A window made modal elsewhere becomes a plain root window.
    gtk_window_set_modal(GTK_WINDOW(window), TRUE);
    kv_window_stack_push_window(stack, GTK_WINDOW(window));
    kv_window_stack_set_mouse_cursor_callback(stack, CursorLog::record, &log);
    // The stack clears the modal flag on the root window and gives it no parent.
    EXPECT_FALSE(gtk_window_get_modal(GTK_WINDOW(window)));
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(window)), nullptr);
    EXPECT_FALSE(gtk_window_get_skip_taskbar_hint(GTK_WINDOW(window)));
    EXPECT_TRUE(log.calls.empty());
    kv_window_stack_pop_window(stack);
    EXPECT_EQ(depth(), 0);
}

TEST_F(WindowStackTest, RunWindowIsModalOverTheWindowBelowWhichIsInsensitiveUntilItCloses)
{
    GtkWidget* bottom = push_bottom_window();
    CursorLog bottom_cursor, top_cursor;
    kv_window_stack_set_mouse_cursor_callback(stack, CursorLog::record, &bottom_cursor);

    GtkWidget* window = kv_gui_create_window("Top");
    // The variable first holds the box and is then reused for the entry packed into it.
    GtkWidget* entry = kv_gui_add_vbox(window, 1);
    entry = kv_gui_pack_entry(entry, 0, nullptr, 0);
    bool checked = false;
    // kv_window_stack_run_window blocks until the window is destroyed, so the checks run from an
    // idle callback inside its loop. Destroying the window ends that loop.
    kvtest::call_when_idle([&] {
        checked = true;
        EXPECT_FALSE(sensitive(bottom));
        EXPECT_TRUE(sensitive(window));
        EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(window)));
        EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(window)), GTK_WINDOW(bottom));
        EXPECT_TRUE(gtk_window_get_destroy_with_parent(GTK_WINDOW(window)));
        EXPECT_TRUE(gtk_window_get_skip_taskbar_hint(GTK_WINDOW(window)));
        EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(window)), entry);
        EXPECT_EQ(depth(), 2);
        // The window below shows the default cursor, the running one its own.
        EXPECT_EQ(bottom_cursor.calls, std::vector<int>{1});
        EXPECT_TRUE(top_cursor.calls.empty());
        gtk_widget_destroy(window);
    });
    // The entry passed here is the widget that gets the focus. The callback and data become the
    // cursor callback of the new top entry.
    kv_window_stack_run_window(stack, GTK_WINDOW(window), 0, entry, CursorLog::record, &top_cursor);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(sensitive(bottom));
    EXPECT_EQ(depth(), 1);
    EXPECT_EQ(top()->window, GTK_WINDOW(bottom));
    // Back on top, the window's own cursors show again.
    EXPECT_EQ(bottom_cursor.last(), 0);
}

// A dialog built the usual way: OK stores the result and closes the window.
struct NameDialog {
    GtkWidget* window;
    GtkWidget* entry;
    GtkWidget* ok;
    char* result = nullptr;

    NameDialog()
    {
        window = kv_gui_create_window("Name");
        GtkWidget* box = kv_gui_add_vbox(window, 1);
        entry = kv_gui_pack_entry(box, 0, "first", 0);
        ok = kv_gui_pack_button(box, "OK", 0);
        g_signal_connect(ok, "clicked", G_CALLBACK(+[](GtkButton*, gpointer data) {
                             auto* self = static_cast<NameDialog*>(data);
                             self->result = g_strdup(kv_gui_get_entry_text(self->entry));
                             gtk_widget_destroy(self->window);
                         }),
                         this);
    }
};

TEST_F(WindowStackTest, RunWindowReturnsWhatOkStored)
{
    push_bottom_window();
    NameDialog dialog;
    GtkWidget* alive = dialog.window;
    // The weak pointer becomes null once the dialog window is finalized, which proves the OK
    // handler destroyed it.
    g_object_add_weak_pointer(G_OBJECT(alive), reinterpret_cast<gpointer*>(&alive));
    kvtest::call_when_idle([&] {
        kv_gui_set_entry_text(dialog.entry, "Vase");
        gtk_button_clicked(GTK_BUTTON(dialog.ok));
    });
    kv_window_stack_run_window(stack, GTK_WINDOW(dialog.window), 0, nullptr, nullptr, nullptr);
    EXPECT_EQ(kvtest::take(dialog.result), "Vase");
    EXPECT_EQ(alive, nullptr);
    EXPECT_EQ(depth(), 1);
}

TEST_F(WindowStackTest, LoopEndedWithoutTheWindowDestroysItAndLeavesTheLoopBelowRunning)
{
    push_bottom_window();
    GtkWidget* window = kv_gui_create_window("Quit");
    GtkWidget* alive = window;
    g_object_add_weak_pointer(G_OBJECT(alive), reinterpret_cast<gpointer*>(&alive));
    // gtk_main_quit ends the nested loop while the window still exists. The stack must then
    // destroy the window and pop its entry, and the main level falling back to 0 shows that no
    // outer loop was quit as well.
    kvtest::call_when_idle([] { gtk_main_quit(); });
    kv_window_stack_run_window(stack, GTK_WINDOW(window), 0, nullptr, nullptr, nullptr);
    EXPECT_EQ(alive, nullptr);
    EXPECT_EQ(depth(), 1);
    EXPECT_EQ(gtk_main_level(), 0u);
}

TEST_F(WindowStackTest, NestedWindowsUnwindInOrder)
{
    GtkWidget* bottom = push_bottom_window();
    GtkWidget* middle = kv_gui_create_window("Middle");
    GtkWidget* upper = kv_gui_create_window("Upper");
    std::vector<std::string> steps;
    kvtest::call_when_idle([&] {
        steps.push_back("middle runs");
        // Queued while the middle window's loop runs, so this callback fires inside the upper
        // window's loop, two loops deep.
        kvtest::call_when_idle([&] {
            steps.push_back("upper runs");
            EXPECT_FALSE(sensitive(bottom));
            EXPECT_FALSE(sensitive(middle));
            EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(upper)), GTK_WINDOW(middle));
            EXPECT_EQ(depth(), 3);
            EXPECT_EQ(gtk_main_level(), 2u);
            gtk_widget_destroy(upper);
        });
        kv_window_stack_run_window(stack, GTK_WINDOW(upper), 0, nullptr, nullptr, nullptr);
        steps.push_back("upper closed");
        EXPECT_TRUE(sensitive(middle));
        EXPECT_FALSE(sensitive(bottom));
        EXPECT_EQ(depth(), 2);
        EXPECT_EQ(gtk_main_level(), 1u);
        gtk_widget_destroy(middle);
    });
    kv_window_stack_run_window(stack, GTK_WINDOW(middle), 0, nullptr, nullptr, nullptr);
    steps.push_back("middle closed");
    EXPECT_EQ(steps, (std::vector<std::string>{"middle runs", "upper runs", "upper closed", "middle closed"}));
    EXPECT_TRUE(sensitive(bottom));
    EXPECT_EQ(depth(), 1);
}

TEST_F(WindowStackTest, NativeDialogEntryDisablesItsOwnerUntilPopped)
{
    // With an empty stack, a native entry has no owner window and the result is null. It is popped
    // at once so the stack is empty again.
    EXPECT_EQ(kv_window_stack_push_native_window(stack), nullptr);
    kv_window_stack_pop_window(stack);

    GtkWidget* bottom = push_bottom_window();
    CursorLog log;
    kv_window_stack_set_mouse_cursor_callback(stack, CursorLog::record, &log);
    EXPECT_EQ(kv_window_stack_push_native_window(stack), GTK_WINDOW(bottom));
    EXPECT_FALSE(sensitive(bottom));
    EXPECT_EQ(log.last(), 1);
    // A native entry keeps neither a window nor a busy record. Its owner is the window below,
    // which the push returned and disabled.
    EXPECT_EQ(top()->window, nullptr);
    EXPECT_EQ(top()->busy_record, nullptr);
    kv_window_stack_pop_window(stack);
    EXPECT_TRUE(sensitive(bottom));
    EXPECT_EQ(log.last(), 0);
}

TEST_F(WindowStackTest, RunDialogIsModalOverTheTopmostAndPoppedHoweverItEnds)
{
    GtkWidget* bottom = push_bottom_window();
    struct Case {
        const char* name;
        void (*end)(GtkWidget* dialog);
        int response;
    } const cases[] = {
        {"answered", [](GtkWidget* dialog) { gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK); },
         GTK_RESPONSE_OK},
        {"destroyed while it runs", [](GtkWidget* dialog) { gtk_widget_destroy(dialog); }, GTK_RESPONSE_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kv::HeldWidget dialog = kv::hold_widget(gtk_dialog_new());
        bool checked = false;
        kvtest::call_when_idle([&] {
            checked = true;
            EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(dialog.get())));
            EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialog.get())), GTK_WINDOW(bottom));
            EXPECT_FALSE(sensitive(bottom));
            EXPECT_EQ(depth(), 2);
            c.end(dialog.get());
        });
        EXPECT_EQ(kv_window_stack_run_dialog(stack, dialog.get()), c.response);
        EXPECT_TRUE(checked);
        EXPECT_EQ(depth(), 1);
        EXPECT_EQ(top()->window, GTK_WINDOW(bottom));
        EXPECT_TRUE(sensitive(bottom));
    }
}

TEST_F(WindowStackTest, BusyWindowShowsItsMessageOverTheWindowBelow)
{
    GtkWidget* bottom = push_bottom_window();
    CursorLog log;
    kv_window_stack_set_mouse_cursor_callback(stack, CursorLog::record, &log);
    // The argument 1 asks for a busy window. The period gets its own entry with a busy record,
    // modal over the bottom window.
    kv_window_stack_busy_begin(stack, 1);
    KvBusyRecord* record = top()->busy_record;
    ASSERT_NE(record, nullptr);
    GtkWidget* busy = record->busy_window;
    ASSERT_NE(busy, nullptr);
    g_object_add_weak_pointer(G_OBJECT(busy), reinterpret_cast<gpointer*>(&busy));
    EXPECT_TRUE(gtk_widget_get_visible(busy));
    EXPECT_FALSE(gtk_window_get_decorated(GTK_WINDOW(busy)));
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(busy)), GTK_WINDOW(bottom));
    EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(busy)));
    EXPECT_FALSE(sensitive(bottom));
    EXPECT_EQ(log.last(), 1);
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(busy)), "Please wait");
    EXPECT_STREQ(gtk_label_get_label(GTK_LABEL(record->message_label)), "<b>Please wait</b>");

    // The title gets the formatted text as it is. The label gets it with markup characters escaped
    // inside the bold tags, so its visible text matches the title.
    kv_window_stack_set_busy_window_message_utf8_printf(stack, "Copying %d <files> & %s", 3, "more");
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(busy)), "Copying 3 <files> & more");
    EXPECT_STREQ(gtk_label_get_label(GTK_LABEL(record->message_label)),
                 "<b>Copying 3 &lt;files&gt; &amp; more</b>");
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(record->message_label)), "Copying 3 <files> & more");

    // Showing it again changes nothing.
    kv_window_stack_show_busy_window(stack);
    EXPECT_EQ(record->busy_window, busy);

    kv_window_stack_busy_end(stack);
    EXPECT_EQ(busy, nullptr);
    EXPECT_TRUE(sensitive(bottom));
    EXPECT_EQ(log.last(), 0);
    EXPECT_EQ(depth(), 1);
}

TEST_F(WindowStackTest, BusyWindowNamingALongIdKeepsToTheScreen)
{
    push_bottom_window();
    kv_window_stack_busy_begin(stack, 1);
    GtkWidget* busy = top()->busy_record->busy_window;
    // A 5000-character id makes the message wider than any screen, yet the window must stay on
    // screen.
    const std::string id(5000, 'W');
    kv_window_stack_set_busy_window_message_utf8_printf(stack, "Creating object file for %s", id.c_str());
    EXPECT_EQ(gtk_label_get_text(GTK_LABEL(top()->busy_record->message_label)), "Creating object file for " + id);
    EXPECT_TRUE(kvtest::window_lies_on_screen(busy));
    // A short message after it shrinks the window back.
    kv_window_stack_set_busy_window_message(stack, "Please wait");
    // The resize happens asynchronously, so the width is polled until it drops below 400.
    EXPECT_TRUE(kvtest::wait_until([&] { return gtk_widget_get_allocated_width(busy) < 400; }))
        << gtk_widget_get_allocated_width(busy);
    kv_window_stack_busy_end(stack);
}

TEST_F(WindowStackTest, AbortLatchesUntilTheBusyPeriodEnds)
{
    push_bottom_window();
    kv_window_stack_busy_begin(stack, 1);
    KvBusyRecord* record = top()->busy_record;
    EXPECT_EQ(kv_window_stack_is_abort_requested(stack), 0);
    kv_window_stack_show_abort_button(stack);
    ASSERT_NE(record->abort_button, nullptr);
    EXPECT_TRUE(gtk_widget_is_visible(record->abort_button));
    EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(record->abort_button)), "Abort");
    EXPECT_EQ(gtk_widget_get_parent(record->abort_button), record->abort_alignment);

    kv_window_stack_hide_abort_button(stack);
    EXPECT_FALSE(gtk_widget_is_visible(record->abort_button));
    GtkWidget* button = record->abort_button;
    kv_window_stack_show_abort_button(stack);
    EXPECT_EQ(record->abort_button, button);  // made once, then shown again
    EXPECT_TRUE(gtk_widget_is_visible(button));

    // A click latches the request and disables the button so it cannot be clicked twice.
    // Processing pending events must not clear the latch.
    gtk_button_clicked(GTK_BUTTON(button));
    EXPECT_EQ(kv_window_stack_is_abort_requested(stack), 1);
    EXPECT_FALSE(sensitive(button));
    kvtest::flush_events();
    EXPECT_EQ(kv_window_stack_is_abort_requested(stack), 1);

    // A window entry on top is not the busy entry.
    kv_window_stack_busy_end(stack);
    // Ending the period drops the latch with its record. A new period starts with no request.
    EXPECT_EQ(kv_window_stack_is_abort_requested(stack), 0);
    kv_window_stack_busy_begin(stack, 1);
    EXPECT_EQ(kv_window_stack_is_abort_requested(stack), 0);
    kv_window_stack_busy_end(stack);
}

TEST_F(WindowStackTest, BusyPeriodWithoutWindowShowsOnlyTheWaitCursor)
{
    push_bottom_window();
    CursorLog log;
    kv_window_stack_set_mouse_cursor_callback(stack, CursorLog::record, &log);
    // The argument 0 gives a busy period with the wait cursor only. Message and abort-button calls
    // then do nothing, because there is no window to hold them.
    kv_window_stack_busy_begin(stack, 0);
    KvBusyRecord* record = top()->busy_record;
    EXPECT_EQ(record->busy_window, nullptr);
    EXPECT_EQ(log.last(), 1);
    kv_window_stack_set_busy_window_message(stack, "Ignored");
    kv_window_stack_show_abort_button(stack);
    kv_window_stack_hide_abort_button(stack);
    EXPECT_EQ(record->busy_window, nullptr);
    EXPECT_EQ(record->abort_button, nullptr);
    EXPECT_EQ(kv_window_stack_is_abort_requested(stack), 0);

    // Popping does not end a busy period.
    kv_window_stack_pop_window(stack);
    EXPECT_EQ(top()->busy_record, record);
    EXPECT_EQ(depth(), 2);
    kv_window_stack_busy_end(stack);
    EXPECT_EQ(log.last(), 0);
    EXPECT_EQ(depth(), 1);
    // Ending a busy period does not pop a window.
    kv_window_stack_busy_end(stack);
    EXPECT_EQ(depth(), 1);
}

TEST_F(WindowStackTest, WindowRunDuringBusyPeriodHidesTheBusyWindowUntilItCloses)
{
    GtkWidget* bottom = push_bottom_window();
    CursorLog bottom_log;
    kv_window_stack_set_mouse_cursor_callback(stack, CursorLog::record, &bottom_log);
    kv_window_stack_busy_begin(stack, 1);
    GtkWidget* busy = top()->busy_record->busy_window;
    GtkWidget* window = kv_gui_create_window("During");
    bool checked = false;
    kvtest::call_when_idle([&] {
        checked = true;
        EXPECT_FALSE(gtk_widget_get_visible(busy));
        EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(window)), GTK_WINDOW(bottom));
        EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(window)));
        EXPECT_FALSE(sensitive(bottom));
        gtk_widget_destroy(window);
    });
    bottom_log.calls.clear();
    // The bottom log is cleared so that last() after the run shows only what happened when the
    // window closed.
    kv_window_stack_run_window(stack, GTK_WINDOW(window), 0, nullptr, nullptr, nullptr);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(gtk_widget_get_visible(busy));
    // After the window closes, the busy period is still running. Its window shows again, the
    // bottom stays insensitive and the wait cursor returns.
    EXPECT_FALSE(sensitive(bottom));
    EXPECT_EQ(bottom_log.last(), 1);  // the wait cursor again
    kv_window_stack_busy_end(stack);
    EXPECT_TRUE(sensitive(bottom));
}

TEST_F(WindowStackTest, NestedBusyPeriodsShowTheTopmostBusyWindow)
{
    push_bottom_window();
    kv_window_stack_busy_begin(stack, 1);
    GtkWidget* outer = top()->busy_record->busy_window;
    // A nested period without a window leaves the outer busy window visible. Calling
    // show_busy_window creates the inner window and hides the outer one, and ending the inner
    // period shows the outer one again.
    kv_window_stack_busy_begin(stack, 0);
    EXPECT_TRUE(gtk_widget_get_visible(outer));
    kv_window_stack_show_busy_window(stack);
    GtkWidget* inner = top()->busy_record->busy_window;
    EXPECT_FALSE(gtk_widget_get_visible(outer));
    EXPECT_TRUE(gtk_widget_get_visible(inner));
    kv_window_stack_busy_end(stack);
    EXPECT_TRUE(gtk_widget_get_visible(outer));
    kv_window_stack_busy_end(stack);
}

TEST_F(WindowStackTest, PresentBringsTheTopmostShownWindowForward)
{
    GtkWidget* bottom = push_bottom_window();
    // Another window takes the focus first, so the stack's present call has something to take
    // back.
    GtkWidget* other = new_window();
    gtk_widget_show(other);
    gtk_window_present(GTK_WINDOW(other));
    ASSERT_TRUE(kvtest::wait_until([&] { return gtk_window_is_active(GTK_WINDOW(other)); }));

    // A native dialog's owner is the window to present.
    kv_window_stack_push_native_window(stack);
    kv_window_stack_present(stack);
    // Activation is reported asynchronously by the window system, so each check polls with
    // wait_until.
    EXPECT_TRUE(kvtest::wait_until([&] { return gtk_window_is_active(GTK_WINDOW(bottom)); }));
    kv_window_stack_pop_window(stack);

    gtk_window_present(GTK_WINDOW(other));
    ASSERT_TRUE(kvtest::wait_until([&] { return gtk_window_is_active(GTK_WINDOW(other)); }));
    kv_window_stack_busy_begin(stack, 1);
    GtkWidget* busy = top()->busy_record->busy_window;
    gtk_window_present(GTK_WINDOW(other));
    ASSERT_TRUE(kvtest::wait_until([&] { return gtk_window_is_active(GTK_WINDOW(other)); }));
    kv_window_stack_present(stack);
    // During a busy period, the busy window is the one brought forward.
    EXPECT_TRUE(kvtest::wait_until([&] { return gtk_window_is_active(GTK_WINDOW(busy)); }));
    kv_window_stack_busy_end(stack);
}

// Focus changes as the window system reports them.
void send_focus_change(GtkWidget* window, bool in)
{
    GdkEvent* event = gdk_event_new(GDK_FOCUS_CHANGE);
    event->focus_change.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
    event->focus_change.send_event = TRUE;
    event->focus_change.in = in;
    gtk_widget_send_focus_change(window, event);
    gdk_event_free(event);
}

struct FocusLog {
    // Holds the seconds-away value from each callback, in order.
    std::vector<int> seconds;
    static void record(int seconds_away, gpointer data)
    {
        static_cast<FocusLog*>(data)->seconds.push_back(seconds_away);
    }
};

TEST_F(WindowStackTest, FocusRegainedAfterALossReportsTheWholeSecondsAway)
{
    GtkWidget* window = push_bottom_window();
    FocusLog log;
    kv_window_stack_set_focus_callback(stack, FocusLog::record, &log);
    send_focus_change(window, true);
    kvtest::flush_events();

    send_focus_change(window, false);
    // Focus loss is confirmed by a later check, so lost_focus is polled. Nothing is reported at
    // the moment of loss.
    ASSERT_TRUE(kvtest::wait_until([&] { return stack->lost_focus == 1; }));
    EXPECT_TRUE(log.seconds.empty());
    // As if the focus went away 12.7 seconds ago.
    gint64 lost = g_get_monotonic_time() - 12'700'000;
    stack->lost_at_seconds = lost / G_USEC_PER_SEC;
    stack->lost_at_microseconds = lost % G_USEC_PER_SEC;
    send_focus_change(window, true);
    EXPECT_EQ(log.seconds, std::vector<int>{12});
    EXPECT_EQ(stack->lost_focus, 0);

    // Without a loss, regaining the focus reports nothing.
    send_focus_change(window, true);
    EXPECT_EQ(log.seconds.size(), 1u);
}

TEST_F(WindowStackTest, FocusBackBeforeTheCheckOrOnAnotherOwnWindowIsNoLoss)
{
    GtkWidget* bottom = push_bottom_window();
    FocusLog log;
    kv_window_stack_set_focus_callback(stack, FocusLog::record, &log);

    // Focus returns before the pending check runs, so when the check ends it finds no loss.
    send_focus_change(bottom, false);
    send_focus_change(bottom, true);
    ASSERT_TRUE(kvtest::wait_until([&] { return stack->focus_checks == nullptr; }));
    EXPECT_EQ(stack->lost_focus, 0);

    // The focus moves to a window of the program that runs on the stack.
    GtkWidget* upper = kv_gui_create_window("Upper");
    kvtest::call_when_idle([&] {
        // Focus moves from the bottom window to the window being run. Because both belong to the
        // stack, the check finds no loss.
        send_focus_change(bottom, false);
        send_focus_change(upper, true);
        EXPECT_TRUE(kvtest::wait_until([&] { return stack->focus_checks == nullptr; }));
        EXPECT_EQ(stack->lost_focus, 0);
        gtk_widget_destroy(upper);
    });
    kv_window_stack_run_window(stack, GTK_WINDOW(upper), 0, nullptr, nullptr, nullptr);
    EXPECT_TRUE(log.seconds.empty());
}

TEST_F(WindowStackTest, DestroyingTheStackCancelsPendingFocusChecksAndLeavesWindowsAlone)
{
    GtkWidget* window = push_bottom_window();
    send_focus_change(window, false);
    EXPECT_NE(stack->focus_checks, nullptr);
    // The stack is destroyed while a focus check is pending, and a fresh one takes its place for
    // the fixture. The window must survive with no check left behind.
    kv_window_stack_destroy(stack);
    stack = kv_window_stack_new();
    // The window forgot the old stack: its focus changes reach nothing.
    send_focus_change(window, true);
    send_focus_change(window, false);
    kvtest::flush_events();
    EXPECT_TRUE(gtk_widget_get_visible(window));
    EXPECT_EQ(stack->focus_checks, nullptr);
}

TEST(WindowStackFocus, SecondsAwayCountWholeSeconds)
{
    struct Case {
        gint64 lost_s, lost_us, now_s, now_us;
        int expected;
    };
    // The differences must be cut down to whole seconds. For example, 100.9 s to 113.6 s is 13 s
    // minus 0.3 s, which is 12.7 s and gives 12. Likewise 100.9 s to 101.1 s is 0.2 s and gives 0.
    const Case cases[] = {
        {100, 200000, 112, 900000, 12},  // 12.7 s
        {100, 900000, 113, 600000, 12},  // 12.7 s over a second boundary
        {100, 500000, 101, 500000, 1},
        {100, 900000, 101, 100000, 0},   // 0.2 s
        {100, 0, 100, 400000, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kv_window_stack_compute_seconds_away(c.lost_s, c.lost_us, c.now_s, c.now_us), c.expected)
            << c.lost_s << "." << c.lost_us << " to " << c.now_s << "." << c.now_us;
}

TEST_F(WindowStackTest, TheStackAnswersTheFoundationsAbortCallsWhileItLives)
{
    // The hooks are filled while a stack lives. Creating and destroying a second stack must not
    // clear the hooks the first one set.
    EXPECT_NE(kv_gui_hooks_get()->window_stack_show_abort_button, nullptr);
    KvWindowStack* second = kv_window_stack_new();
    kv_window_stack_destroy(second);
    EXPECT_NE(kv_gui_hooks_get()->window_stack_is_abort_requested, nullptr);
    kv_window_stack_destroy(stack);
    // Set to null because the stack no longer exists once it has been destroyed.
    stack = nullptr;
    EXPECT_EQ(kv_gui_hooks_get()->window_stack_show_abort_button, nullptr);
    EXPECT_EQ(kv_gui_hooks_get()->window_stack_is_abort_requested, nullptr);
}

// True only when the file can be read and holds at least one byte. This is how the test knows the
// shell has written its pid.
bool has_content(const std::string& path)
{
    gchar* text = nullptr;
    gsize length = 0;
    bool read = g_file_get_contents(path.c_str(), &text, &length, nullptr);
    g_free(text);
    return read && length > 0;
}

TEST_F(WindowStackTest, AbortKillsAWaitedForProgram)
{
    push_bottom_window();
    kvtest::TempDir dir;
    std::string pid_file = dir.file("pid");
    kv_window_stack_busy_begin(stack, 1);
    // The user clicks Abort once the button shows and the program runs.
    struct Clicker {
        KvBusyRecord* record;
        std::string pid_file;
        bool clicked;
    } clicker = {top()->busy_record, pid_file, false};
    // Polls every 20 ms until the abort button is visible and the pid file has content, then
    // clicks once. Returning G_SOURCE_REMOVE stops the timer.
    guint source = g_timeout_add(20, [](gpointer data) -> gboolean {
        auto* c = static_cast<Clicker*>(data);
        GtkWidget* button = c->record->abort_button;
        if (!button || !gtk_widget_is_visible(button) || !has_content(c->pid_file))
            return G_SOURCE_CONTINUE;
        gtk_button_clicked(GTK_BUTTON(button));
        c->clicked = true;
        return G_SOURCE_REMOVE;
    }, &clicker);
    // The shell writes its own pid and then execs sleep, so that pid belongs to the sleeping
    // process the abort must end.
    kv::GStr quoted(
        kv_platform_escape_string_for_command_line(("echo $$ > '" + pid_file + "'; exec sleep 300").c_str()));
    std::string command = std::string("sh -c ") + quoted.get();
    // The program sleeps for 300 s, so this call returns early only because the abort ended the
    // program.
    EXPECT_EQ(kv_platform_run_command_line_and_wait(command.c_str(), 0, stack), 0);
    // If the click never happened, the timer is still installed and holds a pointer to the local
    // clicker, so it is removed before the assertion can return.
    if (!clicker.clicked)
        g_source_remove(source);
    ASSERT_TRUE(clicker.clicked);
    EXPECT_EQ(kv_window_stack_is_abort_requested(stack), 1);
    kv_window_stack_busy_end(stack);

    pid_t pid = std::stoi(kvtest::read_file(pid_file));
    errno = 0;
    // Signal 0 only tests whether the process exists. ESRCH shows the aborted program is gone.
    EXPECT_EQ(kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

}  // namespace
