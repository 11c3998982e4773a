#pragma once

// A fixture for the Editor's bar widgets: shows a widget alone in a window,
// records its "picked", presses in its own window and reads its pixels.

#include "editor/editor_session.h"
#include "foundation/gfx_cairo.h"
#include "support/gtk_test_support.h"
#include "support/window_stack_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace editortest {

inline constexpr guint32 white = 0xFFFFFF;
inline constexpr guint32 marked = 0xE0E0E0;
inline constexpr guint32 outline = 0x3A3A3A;

class BarWidgetTest : public kvtest::WindowStackTest {
protected:
    void SetUpGtk() override
    {
        WindowStackTest::SetUpGtk();
        session.window_stack = stack;
    }

    // Shows the widget alone in a new window and records its "picked".
    GtkWidget* show(GtkWidget* widget, bool record = true)
    {
        GtkWidget* window = new_window();
        gtk_container_add(GTK_CONTAINER(window), widget);
        if (record)
            record_picked(widget);
        gtk_widget_show_all(window);
        kvtest::wait_until([&] { return gtk_widget_get_mapped(widget); });
        return widget;
    }

    void record_picked(GtkWidget* widget)
    {
        g_signal_connect(widget, "picked", G_CALLBACK(+[](GtkWidget*, int value, std::vector<int>* values) {
                             values->push_back(value);
                         }),
                         &picked);
    }

    // A press of mouse button `button` at (x, y) in the widget's own window.
    static void press(GtkWidget* widget, double x, double y, guint button = 1)
    {
        GdkEvent* event = gdk_event_new(GDK_BUTTON_PRESS);
        GdkWindow* gdk_window = gtk_widget_get_window(widget);
        gdk_event_set_device(event, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(gdk_window))));
        event->button.window = GDK_WINDOW(g_object_ref(gdk_window));
        event->button.x = x;
        event->button.y = y;
        event->button.button = button;
        gboolean handled = gtk_widget_event(widget, event);
        gdk_event_free(event);
        EXPECT_TRUE(handled);
    }

    // The widget drawn on black into an image of its size.
    static kv::CairoSurfacePtr draw(GtkWidget* widget)
    {
        kv::CairoSurfacePtr surface(cairo_image_surface_create(
            CAIRO_FORMAT_RGB24, gtk_widget_get_allocated_width(widget), gtk_widget_get_allocated_height(widget)));
        kv::CairoPtr cr(cairo_create(surface.get()));
        gtk_widget_draw(widget, cr.get());
        cr.reset();
        cairo_surface_flush(surface.get());
        return surface;
    }

    static guint32 pixel(GtkWidget* widget, int x, int y)
    {
        kv::CairoSurfacePtr surface = draw(widget);
        const unsigned char* row = cairo_image_surface_get_data(surface.get()) + y * cairo_image_surface_get_stride(surface.get());
        return reinterpret_cast<const guint32*>(row)[x] & 0xFFFFFF;
    }

    static void expect_size(GtkWidget* widget, int width, int height)
    {
        gtk_widget_show(widget);
        int minimum, natural;
        gtk_widget_get_preferred_width(widget, &minimum, &natural);
        EXPECT_EQ(minimum, width);
        EXPECT_EQ(natural, width);
        gtk_widget_get_preferred_height(widget, &minimum, &natural);
        EXPECT_EQ(minimum, height);
        EXPECT_EQ(natural, height);
    }

    EditorSession session{};
    std::vector<int> picked;
};

}  // namespace editortest
