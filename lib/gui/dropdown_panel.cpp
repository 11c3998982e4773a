/*
 * Implements a popup window that opens at the pointer and closes on any press outside itself.
 * kv_dropdown_panel_new builds it hidden and modal; kv_dropdown_panel_open measures, places and
 * shows it, then grabs the seat's pointing devices. The button-press handler sorts each press into
 * inside or outside and destroys the panel for outside ones. The unmap handler releases the seat
 * grab whenever the panel leaves the screen.
 */
#include "gui/dropdown_panel.h"

#include "gui/dropdown_placement.h"
#include "gui/gui.h"
#include "gui/message.h"

// Instance data: the stack and parent are borrowed from kv_dropdown_panel_new, and the parent,
// when set, decides which display open reads the pointer from.
struct _KvDropdownPanel {
    GtkWindow parent_instance;
    KvWindowStack* stack;
    GtkWindow* parent;
};

G_DEFINE_TYPE(KvDropdownPanel, kv_dropdown_panel, GTK_TYPE_WINDOW)

namespace {

bool is_ancestor(GdkWindow* ancestor, GdkWindow* window)
{
    // The walk includes `window` itself and stops at the root, where the parent is NULL.
    for (GdkWindow* w = window; w; w = gdk_window_get_parent(w)) {
        if (w == ancestor)
            return true;
    }
    return false;
}

// The X server drops a grab when its window goes, but GDK would still
// count it as held.
void on_unmap(GtkWidget* widget, gpointer)
{
    gdk_seat_ungrab(gdk_display_get_default_seat(gtk_widget_get_display(widget)));
}

}  // namespace

// Presses inside the panel stay with it; a press anywhere else, which the
// grab brings here, closes it.
static gboolean kv_dropdown_panel_button_press_event(GtkWidget* widget, GdkEventButton* event)
{
    GdkWindow* own = gtk_widget_get_window(widget);
    // A press on a child window of the panel passes on with FALSE so normal handling continues; a
    // press on any other window landed outside, which closes the panel and consumes the press.
    if (event->window != own) {
        if (is_ancestor(own, event->window))
            return FALSE;
        gtk_widget_destroy(widget);
        return TRUE;
    }
    // A press reported on the panel's own window can still lie outside it, because the grab
    // reports presses elsewhere relative to the grab window. Example: a 200 by 100 panel closes
    // for x = 200 but not for x = 199.
    if (event->x < 0 || event->y < 0 || event->x >= gtk_widget_get_allocated_width(widget) ||
        event->y >= gtk_widget_get_allocated_height(widget))
        gtk_widget_destroy(widget);
    return TRUE;
}

static void kv_dropdown_panel_class_init(KvDropdownPanelClass* klass)
{
    GTK_WIDGET_CLASS(klass)->button_press_event = kv_dropdown_panel_button_press_event;
}

static void kv_dropdown_panel_init(KvDropdownPanel* panel)
{
    // Without this mask the panel's window does not deliver button presses to the handler above.
    gtk_widget_add_events(GTK_WIDGET(panel), GDK_BUTTON_PRESS_MASK);
    g_signal_connect(panel, "unmap", G_CALLBACK(on_unmap), nullptr);
}

GtkWidget* kv_dropdown_panel_new(KvWindowStack* stack, GtkWindow* parent, int margin)
{
    // The window type is a construct-time property, so it is passed to g_object_new rather than
    // set afterwards.
    auto* panel = KV_DROPDOWN_PANEL(g_object_new(KV_TYPE_DROPDOWN_PANEL, "type", GTK_WINDOW_POPUP, nullptr));
    panel->stack = stack;
    panel->parent = parent;
    GtkWindow* window = GTK_WINDOW(panel);
    if (parent)
        gtk_window_set_transient_for(window, parent);
    gtk_window_set_destroy_with_parent(window, TRUE);
    gtk_window_set_modal(window, TRUE);
    if (margin)
        kv_gui_set_default_surrounding_margin(GTK_WIDGET(panel));
    return GTK_WIDGET(panel);
}

void kv_dropdown_panel_open(KvDropdownPanel* panel)
{
    GtkWidget* widget = GTK_WIDGET(panel);
    GdkDisplay* display = panel->parent ? gtk_widget_get_display(GTK_WIDGET(panel->parent))
                                        : gtk_widget_get_display(widget);
    GdkSeat* seat = gdk_display_get_default_seat(display);
    int pointer_x = 0, pointer_y = 0;
    gdk_device_get_position(gdk_seat_get_pointer(seat), nullptr, &pointer_x, &pointer_y);
    GdkRectangle geometry;
    gdk_monitor_get_geometry(gdk_display_get_monitor_at_point(display, pointer_x, pointer_y), &geometry);
    GtkRequisition size;
    gtk_widget_get_preferred_size(widget, nullptr, &size);
    KvDropdownArea area = {geometry.x, geometry.y, geometry.width, geometry.height};
    int x = 0, y = 0;
    // The preferred size is measured before showing so placement can flip the panel. With a
    // monitor at x 0 that is 1920 wide, a pointer at x 1800 and a 300-wide panel, 1800 + 300
    // passes 1920, so x becomes 1800 - 300 + 1 = 1501.
    kv_dropdown_panel_compute_position(pointer_x, pointer_y, size.width, size.height, &area, &x, &y);

    gtk_window_move(GTK_WINDOW(panel), x, y);
    gtk_widget_show(widget);
    gtk_window_move(GTK_WINDOW(panel), x, y);

    // The grab needs the panel's window, so it follows show. With owner_events TRUE this
    // application's windows get their own events, while presses elsewhere arrive relative to the
    // panel's window and meet the bounds check in the press handler.
    GdkGrabStatus status = gdk_seat_grab(seat, gtk_widget_get_window(widget), GDK_SEAT_CAPABILITY_ALL_POINTING,
                                         TRUE, nullptr, nullptr, nullptr, nullptr);
    if (status != GDK_GRAB_SUCCESS) {
        // Hiding unmaps the panel, which also runs on_unmap, before the error message appears; the
        // destroy then leaves no panel open.
        gtk_widget_hide(widget);
        kv_message_show_error(panel->stack, "Internal error 7834");
        gtk_widget_destroy(widget);
    }
}
