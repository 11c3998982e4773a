#pragma once

#include <gtk/gtk.h>

// Support for widget classes that own a child GDK window. Call from the
// class_init of the widget class; each instance calls
// gtk_widget_set_has_window(widget, TRUE) in its init.
//
// The window takes the widget's event mask, GDK_EXPOSURE_MASK and
// `extra_events`; motion events are compressed unless `no_compression` is
// set. The two values are stored as type data of the class (subclasses
// inherit them) under "kavelstrom-editor-widget-window-events" and
// "kavelstrom-editor-widget-window-event-compression", and the class's map,
// unmap, realize, unrealize and size-allocate handlers are replaced.
void kv_gui_widget_attach_window_callbacks(GtkWidgetClass* widget_class, int extra_events, int no_compression);
