#pragma once

// Synthetic pointer events for a realized widget: button presses and
// releases, motion and crossing, delivered at once with gtk_widget_event.

#include <gtk/gtk.h>

namespace kvtest {

inline void send_pointer_event(GtkWidget* widget, GdkEventType type, double x, double y, guint button = 1)
{
    GdkEvent* event = gdk_event_new(type);
    GdkWindow* gdk_window = gtk_widget_get_window(widget);
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(gdk_window));
    gdk_event_set_device(event, gdk_seat_get_pointer(seat));
    if (type == GDK_MOTION_NOTIFY) {
        event->motion.window = GDK_WINDOW(g_object_ref(gdk_window));
        event->motion.x = x;
        event->motion.y = y;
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

}  // namespace kvtest
