/*
 * A windowed GTK widget of fixed 11 by 9 size that draws three 1-pixel bars and emits "clicked"
 * when button 1 is released over it. Class init installs the draw, size and button handlers and
 * registers the signal. It also asks the shared helper for press and release event masks. Instance
 * init gives each widget its own GDK window, through which those events arrive.
 */
#include "templates_manager/tab_menu_icon.h"

#include "gui/gui_widget.h"

struct _TabMenuIcon {
    GtkWidget parent_instance;
};

G_DEFINE_TYPE(TabMenuIcon, tab_menu_icon, GTK_TYPE_WIDGET)

namespace {

constexpr int kWidth = 11;
constexpr int kHeight = 9;

// The signal id is registered once in class_init and shared by every instance.
guint clicked_signal;

}  // namespace

static gboolean tab_menu_icon_draw(GtkWidget* widget, cairo_t* cr)
{
    GtkStyleContext* style = gtk_widget_get_style_context(widget);
    const int width = gtk_widget_get_allocated_width(widget);
    const int height = gtk_widget_get_allocated_height(widget);
    gtk_render_background(style, cr, 0, 0, width, height);
    GdkRGBA color;
    gtk_style_context_get_color(style, gtk_widget_get_state_flags(widget), &color);
    gdk_cairo_set_source_rgba(cr, &color);
    // Centres the 9-pixel icon vertically. At height 9, y0 is 0 and the bars sit at rows 0, 4 and
    // 8. At height 15, y0 is 3.
    const int y0 = (height - kHeight) / 2;
    for (int bar = 0; bar < 3; bar++)
        cairo_rectangle(cr, 0, y0 + 4 * bar, kWidth, 1);
    cairo_fill(cr);
    return FALSE;
}

// The size is fixed: minimum and natural are both the icon's own width, and the height below is
// handled the same way.
static void tab_menu_icon_get_preferred_width(GtkWidget*, int* minimum, int* natural)
{
    *minimum = *natural = kWidth;
}

static void tab_menu_icon_get_preferred_height(GtkWidget*, int* minimum, int* natural)
{
    *minimum = *natural = kHeight;
}

static gboolean tab_menu_icon_button_release_event(GtkWidget* widget, GdkEventButton* event)
{
    if (event->button != 1)
        return FALSE;
    g_signal_emit(widget, clicked_signal, 0);
    return TRUE;
}

static void tab_menu_icon_class_init(TabMenuIconClass* klass)
{
    GtkWidgetClass* widget_class = GTK_WIDGET_CLASS(klass);
    kv_gui_widget_attach_window_callbacks(widget_class, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK, 0);
    widget_class->draw = tab_menu_icon_draw;
    widget_class->get_preferred_width = tab_menu_icon_get_preferred_width;
    widget_class->get_preferred_height = tab_menu_icon_get_preferred_height;
    widget_class->button_release_event = tab_menu_icon_button_release_event;
    clicked_signal = g_signal_new("clicked", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_FIRST, 0, nullptr, nullptr,
                                  nullptr, G_TYPE_NONE, 0);
}

static void tab_menu_icon_init(TabMenuIcon* icon)
{
    // The widget gets its own window, which the button masks from class_init apply to.
    gtk_widget_set_has_window(GTK_WIDGET(icon), TRUE);
}

GtkWidget* tab_menu_icon_new(void)
{
    return GTK_WIDGET(g_object_new(TYPE_TAB_MENU_ICON, nullptr));
}
