/*
 * Checks the about box: the version label, the logo size and closing it with a mouse click. run
 * queues an idle check, then calls kv_about_gui_run. That call returns only once the box is
 * closed, so the idle callback inspects the top window and sends a button press. The label depends
 * on the office suite path the test sets, and TearDownGtk clears that path again.
 */
#include "organiser/about_gui.h"

#include "gui/legacy_printout_output.h"
#include "support/gtk_test_support.h"
#include "support/test_support.h"
#include "support/window_stack_fixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

class AboutBox : public kvtest::WindowStackTest {
protected:
    void TearDownGtk() override
    {
        kv_legacy_printout_openoffice_session_set_exe_path(nullptr);
        WindowStackTest::TearDownGtk();
    }
    void run(const std::string& expected_version);
};

TEST_F(AboutBox, ShowsTheVersionOnTheLogoAndClosesOnAnyClick)
{
    // An empty path means no office suite, so the label has no engine suffix.
    kv_legacy_printout_openoffice_session_set_exe_path("");
    run("Version: 3.2.3");
}

TEST_F(AboutBox, NamesTheLegacyEngineWhenTheOfficeSuiteIsThere)
{
    kvtest::TempDir dir;
    std::string office = dir.file("soffice");
    kvtest::write_file(office, "#!/bin/sh\n");
    // The script is made executable before its path is set.
    ASSERT_EQ(chmod(office.c_str(), 0755), 0);
    kv_legacy_printout_openoffice_session_set_exe_path(office.c_str());
    run("Version: 3.2.3 with legacy printing engine");
}

void AboutBox::run(const std::string& expected_version)
{
    bool clicked = false;
    // The check runs from the main loop, because kv_about_gui_run does not return until the box
    // closes.
    kvtest::call_when_idle([&] {
        ASSERT_NE(top(), nullptr);
        GtkWidget* window = GTK_WIDGET(top()->window);
        EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window)), "Kavelstrom");
        EXPECT_FALSE(gtk_window_get_decorated(GTK_WINDOW(window)));
        EXPECT_EQ(kvtest::label_texts(window), std::vector<std::string>{expected_version});
        auto areas = kvtest::find_all(window, [](GtkWidget* w) { return GTK_IS_DRAWING_AREA(w); });
        ASSERT_EQ(areas.size(), 1u);
        int width = 0, height = 0;
        gtk_widget_get_size_request(areas[0], &width, &height);
        // Half of the 720 by 240 logo, with 30 and 23 pixels around it.
        EXPECT_EQ(width, 360 + 60);
        EXPECT_EQ(height, 120 + 46);
        // The window must be mapped so it has a GdkWindow to receive the event.
        kvtest::wait_until([&] { return gtk_widget_get_mapped(window); });
        GdkEvent* press = gdk_event_new(GDK_BUTTON_PRESS);
        // The event's window gets its own reference because gdk_event_free releases it.
        press->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
        // Button 3, not 1, shows that any button closes the box.
        press->button.button = 3;
        gdk_event_set_device(press, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
        gtk_main_do_event(press);
        gdk_event_free(press);
        // Set last, so any failed assertion above leaves it false.
        clicked = true;
    });
    kv_about_gui_run(stack);
    EXPECT_TRUE(clicked);
    EXPECT_EQ(depth(), 0);
}

}  // namespace
