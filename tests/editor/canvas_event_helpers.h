#pragma once

// Synthetic pointer events for a realized widget: button presses and
// releases, motion and crossing, delivered at once with gtk_widget_event;
// and a drag made of them.

#include <gtk/gtk.h>

namespace kvtest {

// `state` is the motion's modifier and button mask.
inline void send_pointer_event(GtkWidget* widget, GdkEventType type, double x, double y, guint button = 1,
                               guint state = 0)
{
    GdkEvent* event = gdk_event_new(type);
    GdkWindow* gdk_window = gtk_widget_get_window(widget);
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(gdk_window));
    gdk_event_set_device(event, gdk_seat_get_pointer(seat));
    if (type == GDK_MOTION_NOTIFY) {
        event->motion.window = GDK_WINDOW(g_object_ref(gdk_window));
        event->motion.x = x;
        event->motion.y = y;
        event->motion.state = state;
    } else if (type == GDK_ENTER_NOTIFY || type == GDK_LEAVE_NOTIFY) {
        event->crossing.window = GDK_WINDOW(g_object_ref(gdk_window));
        event->crossing.x = x;
        event->crossing.y = y;
    } else {
        event->button.window = GDK_WINDOW(g_object_ref(gdk_window));
        event->button.x = x;
        event->button.y = y;
        event->button.button = button;
    }
    gtk_widget_event(widget, event);
    gdk_event_free(event);
}

// A motion with the first button held.
inline void send_button1_motion(GtkWidget* widget, double x, double y)
{
    send_pointer_event(widget, GDK_MOTION_NOTIFY, x, y, 1, GDK_BUTTON1_MASK);
}

// Press, one motion with the first button held, release.
inline void send_drag(GtkWidget* widget, double from_x, double from_y, double to_x, double to_y)
{
    send_pointer_event(widget, GDK_BUTTON_PRESS, from_x, from_y);
    send_button1_motion(widget, to_x, to_y);
    send_pointer_event(widget, GDK_BUTTON_RELEASE, to_x, to_y);
}

}  // namespace kvtest
