// The menu icon on the report-type tabs: its size, its three bars and its
// "clicked" signal on the release of the first button.

#include "templates_manager/tab_menu_icon.h"

#include "support/gtk_test_support.h"
#include "templates_manager/templates_manager.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Puts one menu icon in a horizontal box in a window of its own and counts the icon's "clicked"
// emissions in `clicks`.
class TabMenuIconTest : public kvtest::GtkTest {
protected:
    void SetUpGtk() override
    {
        GtkWidget* window = new_window();
        GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
        icon = tab_menu_icon_new();
        // Packed with expand and fill off, so the icon keeps its preferred width of 11 pixels. The
        // drawing test asserts that width.
        gtk_box_pack_start(GTK_BOX(box), icon, FALSE, FALSE, 0);
        gtk_container_add(GTK_CONTAINER(window), box);
        // The unary plus turns the capture-less lambda into a plain function pointer that
        // G_CALLBACK can cast. The callback's data is the address of `clicks`.
        g_signal_connect(icon, "clicked", G_CALLBACK(+[](GtkWidget*, gpointer data) { ++*static_cast<int*>(data); }),
                         &clicks);
        gtk_widget_show_all(window);
        // The tests run only once the icon is mapped, so it has a GdkWindow for release() and an
        // allocation for the drawing.
        ASSERT_TRUE(kvtest::wait_until([this] { return gtk_widget_get_mapped(icon); }));
    }

    // Delivers a synthetic release of `button` at (5, 4), inside the 11 by 9 icon, straight to the
    // widget. The result is whether a handler claimed the event.
    bool release(guint button)
    {
        GdkEvent* event = gdk_event_new(GDK_BUTTON_RELEASE);
        // gdk_event_free drops a reference on the event's window, so one is taken here.
        event->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(icon)));
        event->button.send_event = TRUE;
        event->button.button = button;
        event->button.x = 5;
        event->button.y = 4;
        const bool handled = gtk_widget_event(icon, event);
        gdk_event_free(event);
        return handled;
    }

    GtkWidget* icon = nullptr;
    int clicks = 0;
};

TEST_F(TabMenuIconTest, IsElevenByNinePixels)
{
    int minimum = 0;
    int natural = 0;
    gtk_widget_get_preferred_width(icon, &minimum, &natural);
    EXPECT_EQ(minimum, 11);
    EXPECT_EQ(natural, 11);
    gtk_widget_get_preferred_height(icon, &minimum, &natural);
    EXPECT_EQ(minimum, 9);
    EXPECT_EQ(natural, 9);
}

TEST_F(TabMenuIconTest, DrawsThreeBarsCentredVertically)
{
    const int width = gtk_widget_get_allocated_width(icon);
    const int height = gtk_widget_get_allocated_height(icon);
    ASSERT_EQ(width, 11);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    gtk_widget_draw(icon, cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    // One character per line: '#' for an opaque pixel, '.' for none.
    std::string picture;
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // The box may give the icon more than 9 rows. y0 skips the rows above the centred 9: for
    // example, a height of 13 gives y0 = 2.
    const int y0 = (height - 9) / 2;
    for (int y = y0; y < y0 + 9; y++) {
        const auto* line = reinterpret_cast<const guint32*>(data + y * cairo_image_surface_get_stride(surface));
        int opaque = 0;
        for (int x = 0; x < width; x++)
            opaque += (line[x] >> 24) == 0xFF;
        // '?' marks a row that is only partly opaque, so a bar that does not span the full width
        // fails the comparison.
        picture += opaque == width ? '#' : opaque == 0 ? '.' : '?';
    }
    cairo_surface_destroy(surface);
    EXPECT_EQ(picture, "#...#...#");
}

TEST_F(TabMenuIconTest, FirstButtonReleaseClicks)
{
    // Right and middle releases are not handled and do not emit "clicked".
    EXPECT_FALSE(release(3));
    EXPECT_FALSE(release(2));
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(release(1));
    EXPECT_EQ(clicks, 1);
}

TEST(TemplatesManagerProgram, RunsInAnyNumberOfCopies)
{
    KvApplicationConfiguration config = {};
    templates_manager_configure(&config);
    EXPECT_STREQ(config.application_id, "org.kavelstrom.TemplatesManager");
    EXPECT_NE(config.run, nullptr);
    EXPECT_EQ(config.present, nullptr);
}

}  // namespace
