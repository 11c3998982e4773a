/*
 * Drives the dropdown panel, and the date button built on it, against a real display. The fixture
 * pushes a bottom window to act as parent, warps the pointer and feeds synthetic button presses.
 * These check where a panel opens, that it grabs the pointer and that a press outside it destroys
 * it. The date-button tests click the button to open a calendar inside a panel and find that panel
 * among the visible toplevels. They then check that each day chosen updates both the date the
 * button stores and its label, which follows the platform's short date form.
 */
#include "foundation/date.h"
#include "foundation/guards.h"
#include "foundation/platform_locale.h"
#include "gui/date_button.h"
#include "gui/dropdown_panel.h"
#include "gui/gui.h"
#include "gui/gui_shared_widgets.h"
#include "support/dialog_seams.h"
#include "support/test_support.h"
#include "support/window_stack_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every test starts with a bottom window on the stack, which becomes the transient parent of each
// panel and button.
class DropdownPanels : public kvtest::WindowStackTest {
protected:
    void SetUpGtk() override
    {
        WindowStackTest::SetUpGtk();
        parent = push_bottom_window();
    }

    // A warp only takes effect after a round trip, hence the sync and the poll until GDK reports
    // the pointer exactly at the new spot; opening a panel reads that position.
    void warp_pointer(int x, int y)
    {
        GdkDisplay* display = gdk_display_get_default();
        GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
        gdk_device_warp(pointer, gdk_display_get_default_screen(display), x, y);
        gdk_display_sync(display);
        kvtest::wait_until([&] {
            int px = -1, py = -1;
            gdk_device_get_position(pointer, nullptr, &px, &py);
            return px == x && py == y;
        });
    }

    // A panel holding a 200 by 150 area, without margin.
    GtkWidget* new_panel()
    {
        GtkWidget* panel = kv_dropdown_panel_new(stack, GTK_WINDOW(parent), 0);
        GtkWidget* area = gtk_drawing_area_new();
        gtk_widget_set_size_request(area, 200, 150);
        gtk_widget_show(area);
        gtk_container_add(GTK_CONTAINER(panel), area);
        // The weak pointer sets alive back to NULL when the panel is destroyed, which is how the
        // tests see that a press closed it.
        g_object_add_weak_pointer(G_OBJECT(panel), reinterpret_cast<gpointer*>(&alive));
        alive = panel;
        return panel;
    }

    void press(GdkWindow* window, double x, double y)
    {
        // Builds a button-1 press in the coordinates of the given GDK window and hands it straight
        // to gtk_main_do_event, with the seat's pointer set as its device as on a real press.
        GdkEvent* event = gdk_event_new(GDK_BUTTON_PRESS);
        // The event holds its own reference to the window, which gdk_event_free drops again.
        event->button.window = GDK_WINDOW(g_object_ref(window));
        event->button.send_event = TRUE;
        event->button.button = 1;
        event->button.x = x;
        event->button.y = y;
        event->button.time = GDK_CURRENT_TIME;
        gdk_event_set_device(event, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
        gtk_main_do_event(event);
        gdk_event_free(event);
    }

    GtkWidget* parent = nullptr;
    GtkWidget* alive = nullptr;  // the panel until it is destroyed
};

TEST_F(DropdownPanels, OpensAtThePointerAndGrabsIt)
{
    GtkWidget* panel = new_panel();
    EXPECT_FALSE(gtk_widget_get_visible(panel));
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(panel)), GTK_WINDOW(parent));
    EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(panel)));
    EXPECT_TRUE(gtk_window_get_destroy_with_parent(GTK_WINDOW(panel)));

    // Here the panel opens to the left of the pointer: 1910 - 200 + 1 = 1711, so its last column,
    // 1910, lies under the pointer and its top is at the pointer's y of 300.
    warp_pointer(1910, 300);
    kv_dropdown_panel_open(KV_DROPDOWN_PANEL(panel));
    ASSERT_TRUE(kvtest::wait_until([&] { return gtk_widget_get_mapped(panel); }));
    int x = 0, y = 0;
    // The origin is polled because the panel can be mapped before it has reached its final
    // position.
    ASSERT_TRUE(kvtest::wait_until([&] {
        gdk_window_get_origin(gtk_widget_get_window(panel), &x, &y);
        return x == 1711;
    }));
    EXPECT_EQ(x, 1711);  // its right edge at the pointer
    EXPECT_EQ(y, 300);
    GdkDisplay* display = gdk_display_get_default();
    EXPECT_TRUE(gdk_display_device_is_grabbed(display, gdk_seat_get_pointer(gdk_display_get_default_seat(display))));

    // Presses inside stay; one outside the panel closes it.
    press(gtk_widget_get_window(panel), 10, 10);
    // 199,149 is the last pixel of the 200 by 150 area and 200,20 the first column past it, so
    // these presses pin the inside/outside boundary exactly.
    press(gtk_widget_get_window(panel), 199, 149);
    EXPECT_NE(alive, nullptr);
    press(gtk_widget_get_window(panel), 200, 20);
    EXPECT_EQ(alive, nullptr);
    // The grab is released as the panel goes away, so its end is polled rather than checked at
    // once.
    EXPECT_TRUE(kvtest::wait_until([&] {
        return !gdk_display_device_is_grabbed(display, gdk_seat_get_pointer(gdk_display_get_default_seat(display)));
    }));
}

TEST_F(DropdownPanels, APressOnAnotherWindowClosesIt)
{
    GtkWidget* panel = new_panel();
    warp_pointer(100, 100);
    kv_dropdown_panel_open(KV_DROPDOWN_PANEL(panel));
    ASSERT_TRUE(kvtest::wait_until([&] { return gtk_widget_get_mapped(panel); }));
    // The parent's window also lies outside the panel, so a press there closes it as well.
    press(gtk_widget_get_window(parent), 5, 5);
    EXPECT_EQ(alive, nullptr);
}

TEST_F(DropdownPanels, AFailedGrabIsReportedAndClosesThePanel)
{
    kvtest::MessageSeam messages;
    // Another client holds the pointer, so the panel's own grab fails; open then posts an error
    // message to the stack and destroys the panel before it returns.
    kvtest::ForeignPointerGrab grab;
    ASSERT_TRUE(grab.held());
    new_panel();
    kv_dropdown_panel_open(KV_DROPDOWN_PANEL(alive));
    EXPECT_EQ(alive, nullptr);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].kind, KV_MESSAGE_KIND_ERROR);
    EXPECT_EQ(messages.messages[0].text, "Internal error 7834");
    EXPECT_EQ(messages.messages[0].stack, stack);
}

// Adds helpers that find the calendar of the visible dropdown panel and read the label and date of
// a button.
class DateButtons : public DropdownPanels {
protected:
    // The open calendar, or NULL.
    static GtkCalendar* open_calendar()
    {
        GtkCalendar* calendar = nullptr;
        GList* toplevels = gtk_window_list_toplevels();
        // Scans all toplevels; if several visible dropdown panels exist the last one wins, and its
        // single child is cast to the calendar.
        for (GList* l = toplevels; l; l = l->next) {
            if (KV_IS_DROPDOWN_PANEL(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data)))
                calendar = GTK_CALENDAR(gtk_bin_get_child(GTK_BIN(l->data)));
        }
        g_list_free(toplevels);
        return calendar;
    }

    static std::string label_of(GtkWidget* button) { return gtk_button_get_label(GTK_BUTTON(button)); }

    // Expected labels come from kv_platform_get_date_string, so the tests hold whatever the
    // locale's short date looks like.
    static std::string short_date(KvDate date) { return kvtest::take(kv_platform_get_date_string(&date)); }

    GtkWidget* pack_date_button(const KvDate* date)
    {
        GtkWidget* box = kv_gui_add_vbox(parent, 0);
        // Waits for the button to be mapped, then parks the pointer at 50,50 so every calendar
        // opens with the pointer at the same place.
        GtkWidget* button = kv_gui_pack_date_button(box, stack, GTK_WINDOW(parent), date);
        EXPECT_TRUE(kvtest::wait_until([&] { return gtk_widget_get_mapped(button); }));
        warp_pointer(50, 50);
        return button;
    }
};

// Reads the date back through kv_date_button_get_date and compares year, month and day one by one.
void expect_date(KvDateButton* button, KvDate expected)
{
    KvDate date;
    kv_date_button_get_date(button, &date);
    EXPECT_EQ(date.year, expected.year);
    EXPECT_EQ(date.month, expected.month);
    EXPECT_EQ(date.day, expected.day);
}

TEST_F(DateButtons, RoundTripsDatesThroughTheCalendar)
{
    const KvDate start = {2024, 1, 15};
    GtkWidget* widget = pack_date_button(&start);
    auto* button = KV_DATE_BUTTON(widget);
    EXPECT_EQ(label_of(widget), short_date(start));
    expect_date(button, start);

    gtk_button_clicked(GTK_BUTTON(widget));
    GtkCalendar* calendar = open_calendar();
    ASSERT_NE(calendar, nullptr);
    guint year = 0, month = 99, day = 0;
    gtk_calendar_get_date(calendar, &year, &month, &day);
    EXPECT_EQ(year, 2024u);
    // GtkCalendar counts months from 0 while KvDate counts from 1, so January 2024 is month 0 here
    // and month 1 in start.
    EXPECT_EQ(month, 0u);  // January
    EXPECT_EQ(day, 15u);

    // Choosing in the calendar updates the button at once, without closing it: month 11, day 31 of
    // 2023 becomes {2023, 12, 31} and its label.
    gtk_calendar_select_month(calendar, 11, 2023);
    gtk_calendar_select_day(calendar, 31);
    expect_date(button, {2023, 12, 31});
    EXPECT_EQ(label_of(widget), short_date({2023, 12, 31}));

    // A second click while the calendar is open opens no other one.
    gtk_button_clicked(GTK_BUTTON(widget));
    EXPECT_EQ(open_calendar(), calendar);

    // A double click on a day closes the calendar.
    g_signal_emit_by_name(calendar, "day-selected-double-click");
    EXPECT_EQ(open_calendar(), nullptr);

    gtk_button_clicked(GTK_BUTTON(widget));
    calendar = open_calendar();
    ASSERT_NE(calendar, nullptr);
    gtk_calendar_get_date(calendar, &year, &month, &day);
    EXPECT_EQ(year, 2023u);
    EXPECT_EQ(month, 11u);  // December
    EXPECT_EQ(day, 31u);
    gtk_calendar_select_month(calendar, 0, 2025);
    gtk_calendar_select_day(calendar, 1);
    expect_date(button, {2025, 1, 1});
    EXPECT_EQ(label_of(widget), short_date({2025, 1, 1}));

    // The button takes its calendar with it.
    gtk_widget_destroy(widget);
    EXPECT_EQ(open_calendar(), nullptr);
}

TEST_F(DateButtons, AnEmptyDateIsNotSetUntilADayIsChosen)
{
    GtkWidget* widget = pack_date_button(nullptr);
    EXPECT_EQ(label_of(widget), "Not set");
    // A button without a date reports all three fields as zero.
    expect_date(KV_DATE_BUTTON(widget), {0, 0, 0});
    gtk_button_clicked(GTK_BUTTON(widget));
    GtkCalendar* calendar = open_calendar();
    ASSERT_NE(calendar, nullptr);
    // Closing without a choice keeps the date empty.
    press(gtk_widget_get_window(parent), 1, 1);
    EXPECT_EQ(open_calendar(), nullptr);
    EXPECT_EQ(label_of(widget), "Not set");

    gtk_button_clicked(GTK_BUTTON(widget));
    calendar = open_calendar();
    ASSERT_NE(calendar, nullptr);
    // Month 5 of the calendar is June, so day 9 gives {2022, 6, 9} and the label stops saying "Not
    // set".
    gtk_calendar_select_month(calendar, 5, 2022);
    gtk_calendar_select_day(calendar, 9);
    EXPECT_EQ(label_of(widget), short_date({2022, 6, 9}));
    expect_date(KV_DATE_BUTTON(widget), {2022, 6, 9});
}

}  // namespace
