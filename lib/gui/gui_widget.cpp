/*
 * Gives a widget class its own child GDK window. kv_gui_widget_attach_window_callbacks stores the
 * class's extra event mask and compression flag as type data and installs the five handlers below.
 * realize reads those values back through class_value, creates the window at the widget's
 * allocation and registers it, and unrealize undoes that in reverse order. map and unmap expect a
 * realized widget, while size_allocate only stores the allocation until the window exists.
 */
#include "gui/gui_widget.h"

namespace {

constexpr char events_key[] = "kavelstrom-editor-widget-window-events";
constexpr char compression_key[] = "kavelstrom-editor-widget-window-event-compression";

// The value stored for the widget's class or, for a subclass that did not
// attach the callbacks itself, for the nearest ancestor class that did.
int class_value(GtkWidget* widget, const char* key)
{
    // The keys are static arrays, so the quark may keep pointing at them.
    GQuark quark = g_quark_from_static_string(key);
    for (GType type = G_TYPE_FROM_INSTANCE(widget); type; type = g_type_parent(type)) {
        // A stored 0 is a null pointer and reads as unset, so the search goes on to the parent;
        // when nothing is found up to the fundamental type, the result is 0.
        if (gpointer value = g_type_get_qdata(type, quark))
            return GPOINTER_TO_INT(value);
    }
    return 0;
}

void own_window_realize(GtkWidget* widget)
{
    gtk_widget_set_realized(widget, TRUE);

    GtkAllocation allocation;
    gtk_widget_get_allocation(widget, &allocation);
    GdkWindowAttr attributes{};
    attributes.window_type = GDK_WINDOW_CHILD;
    attributes.x = allocation.x;
    attributes.y = allocation.y;
    attributes.width = allocation.width;
    attributes.height = allocation.height;
    attributes.wclass = GDK_INPUT_OUTPUT;
    attributes.visual = gtk_widget_get_visual(widget);
    // Exposure is always added so the window gets draw events. A class attached with
    // GDK_BUTTON_PRESS_MASK, for example, gets button presses without each instance asking for
    // them.
    attributes.event_mask = gtk_widget_get_events(widget) | GDK_EXPOSURE_MASK | class_value(widget, events_key);

    GdkWindow* window = gdk_window_new(gtk_widget_get_parent_window(widget), &attributes,
                                       GDK_WA_X | GDK_WA_Y | GDK_WA_VISUAL);
    gtk_widget_register_window(widget, window);
    gtk_widget_set_window(widget, window);
    // Compression stays on unless the class stored a nonzero no_compression.
    gdk_window_set_event_compression(window, class_value(widget, compression_key) == 0);
}

void own_window_unrealize(GtkWidget* widget)
{
    GdkWindow* window = gtk_widget_get_window(widget);
    // The widget drops its window before the window is unregistered and destroyed; an unrealize
    // without a window only clears the selections and the flag.
    gtk_widget_set_window(widget, nullptr);
    if (window) {
        gtk_widget_unregister_window(widget, window);
        gdk_window_destroy(window);
    }
    gtk_selection_remove_all(widget);
    gtk_widget_set_realized(widget, FALSE);
}

void own_window_map(GtkWidget* widget)
{
    gtk_widget_set_mapped(widget, TRUE);
    gdk_window_show(gtk_widget_get_window(widget));
}

void own_window_unmap(GtkWidget* widget)
{
    gtk_widget_set_mapped(widget, FALSE);
    gdk_window_hide(gtk_widget_get_window(widget));
}

void own_window_size_allocate(GtkWidget* widget, GtkAllocation* allocation)
{
    gtk_widget_set_allocation(widget, allocation);
    // Before realize there is no window, and realize later places the window at this stored
    // allocation.
    if (gtk_widget_get_realized(widget))
        gdk_window_move_resize(gtk_widget_get_window(widget), allocation->x, allocation->y, allocation->width,
                               allocation->height);
}

}  // namespace

void kv_gui_widget_attach_window_callbacks(GtkWidgetClass* widget_class, int extra_events, int no_compression)
{
    GType type = G_TYPE_FROM_CLASS(widget_class);
    g_type_set_qdata(type, g_quark_from_static_string(events_key), GINT_TO_POINTER(extra_events));
    g_type_set_qdata(type, g_quark_from_static_string(compression_key), GINT_TO_POINTER(no_compression));
    // These replace the class's handlers without chaining up to the parent class's.
    widget_class->map = own_window_map;
    widget_class->unmap = own_window_unmap;
    widget_class->realize = own_window_realize;
    widget_class->unrealize = own_window_unrealize;
    widget_class->size_allocate = own_window_size_allocate;
}
