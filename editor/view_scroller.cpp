/*
 * Keeps a canvas and two scrollbars in step in both directions. When the canvas reports new scroll
 * values, configure_scrollbars rewrites both adjustments from them. When the user drags a
 * scrollbar, on_change_value clamps the new value and scrolls the canvas, taking the other axis
 * from its scrollbar. The wheel moves an adjustment by one step and then scrolls the canvas to
 * both adjustments' values. The configuring flag is set only while adjustments are being
 * rewritten, and on_change_value ignores input during that time.
 */
#include "editor/view_scroller.h"

#include <algorithm>
#include <cmath>

// The scroller owns a reference to canvas, which destroy releases; the scrollbars are children of
// the table.
struct _ViewScroller {
    GtkTable parent_instance;
    ViewCanvas* canvas;  // referenced
    GtkWidget* hscrollbar;
    GtkWidget* vscrollbar;
    gulong scroll_values_handler;
    gulong hscrollbar_handler;
    gulong vscrollbar_handler;
    int configuring;
};

G_DEFINE_TYPE(ViewScroller, view_scroller, GTK_TYPE_TABLE)

namespace {

GtkAdjustment* adjustment_of(GtkWidget* scrollbar)
{
    return gtk_range_get_adjustment(GTK_RANGE(scrollbar));
}

void configure_scrollbars(ViewScroller* scroller)
{
    int content_width, content_height, scroll_x, scroll_y, visible_width, visible_height;
    view_canvas_get_scale_and_scroll_values(scroller->canvas, nullptr, &content_width, &content_height, &scroll_x,
                                            &scroll_y, &visible_width, &visible_height);
    // One step is 5% of the smaller visible side; for example, an 800x600 view gives a step of 30.
    const double step = 0.05 * std::min(visible_width, visible_height);
    scroller->configuring = 1;
    // Upper is the full content size, and both the page increment and the page size are the
    // visible size, so the value runs from 0 to content minus visible.
    gtk_adjustment_configure(adjustment_of(scroller->hscrollbar), scroll_x, 0, content_width, step, visible_width,
                             visible_width);
    gtk_adjustment_configure(adjustment_of(scroller->vscrollbar), scroll_y, 0, content_height, step,
                             visible_height, visible_height);
    scroller->configuring = 0;
}

void scroll_canvas(ViewScroller* scroller, double x, double y)
{
    // Rounds halves away from zero, so 12.5 scrolls to 13.
    view_canvas_scroll(scroller->canvas, static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), 1);
}

void on_scroll_values_changed(ViewCanvas*, gpointer data)
{
    configure_scrollbars(VIEW_SCROLLER(data));
}

gboolean on_change_value(GtkRange* range, GtkScrollType, double value, gpointer data)
{
    ViewScroller* scroller = VIEW_SCROLLER(data);
    if (scroller->configuring)
        return FALSE;
    GtkAdjustment* adjustment = gtk_range_get_adjustment(range);
    // The range clamps the value the same way when it takes it.
    value = std::clamp(value, gtk_adjustment_get_lower(adjustment),
                       std::max(gtk_adjustment_get_lower(adjustment),
                                gtk_adjustment_get_upper(adjustment) - gtk_adjustment_get_page_size(adjustment)));
    if (GTK_WIDGET(range) == scroller->hscrollbar)
        scroll_canvas(scroller, value, gtk_adjustment_get_value(adjustment_of(scroller->vscrollbar)));
    else
        scroll_canvas(scroller, gtk_adjustment_get_value(adjustment_of(scroller->hscrollbar)), value);
    // Returning FALSE lets the range apply the value itself as well.
    return FALSE;
}

gboolean on_canvas_scroll(GtkWidget*, GdkEventScroll* event, gpointer data)
{
    ViewScroller* scroller = VIEW_SCROLLER(data);
    GtkWidget* scrollbar;
    double direction;
    // Only the four discrete directions are handled. Other events, including smooth scrolling,
    // return FALSE so that other handlers can act.
    switch (event->direction) {
    case GDK_SCROLL_UP:
        scrollbar = scroller->vscrollbar;
        direction = -1;
        break;
    case GDK_SCROLL_DOWN:
        scrollbar = scroller->vscrollbar;
        direction = 1;
        break;
    case GDK_SCROLL_LEFT:
        scrollbar = scroller->hscrollbar;
        direction = -1;
        break;
    case GDK_SCROLL_RIGHT:
        scrollbar = scroller->hscrollbar;
        direction = 1;
        break;
    default:
        return FALSE;
    }
    GtkAdjustment* adjustment = adjustment_of(scrollbar);
    // gtk_adjustment_set_value clamps the value, so a step at either end stops at the limit.
    gtk_adjustment_set_value(adjustment, gtk_adjustment_get_value(adjustment) +
                                             direction * gtk_adjustment_get_step_increment(adjustment));
    scroll_canvas(scroller, gtk_adjustment_get_value(adjustment_of(scroller->hscrollbar)),
                  gtk_adjustment_get_value(adjustment_of(scroller->vscrollbar)));
    // TRUE marks the wheel event as handled.
    return TRUE;
}

}  // namespace

static void view_scroller_destroy(GtkWidget* widget)
{
    ViewScroller* scroller = VIEW_SCROLLER(widget);
    // Destroy can run more than once, so the canvas check and g_clear_object make a repeated call
    // do nothing. The handlers are disconnected before the reference is dropped, because the
    // canvas may outlive the scroller.
    if (scroller->canvas) {
        g_signal_handler_disconnect(scroller->canvas, scroller->scroll_values_handler);
        g_signal_handlers_disconnect_by_func(scroller->canvas, reinterpret_cast<gpointer>(on_canvas_scroll),
                                             scroller);
        g_clear_object(&scroller->canvas);
    }
    GTK_WIDGET_CLASS(view_scroller_parent_class)->destroy(widget);
}

static void view_scroller_init(ViewScroller*) {}

static void view_scroller_class_init(ViewScrollerClass* klass)
{
    GTK_WIDGET_CLASS(klass)->destroy = view_scroller_destroy;
}

GtkWidget* view_scroller_new(ViewCanvas* canvas)
{
    // A 2x2 table holds the canvas at top left, the horizontal scrollbar below it and the vertical
    // scrollbar to its right.
    ViewScroller* scroller = VIEW_SCROLLER(g_object_new(VIEW_TYPE_SCROLLER, "n-rows", 2, "n-columns", 2, nullptr));
    GtkTable* table = GTK_TABLE(scroller);
    scroller->canvas = VIEW_CANVAS(g_object_ref(canvas));
    scroller->hscrollbar = gtk_scrollbar_new(GTK_ORIENTATION_HORIZONTAL, nullptr);
    scroller->vscrollbar = gtk_scrollbar_new(GTK_ORIENTATION_VERTICAL, nullptr);
    const auto both = static_cast<GtkAttachOptions>(GTK_EXPAND | GTK_FILL);
    // Only the canvas expands; the scrollbars just fill their thin cells.
    gtk_table_attach(table, GTK_WIDGET(canvas), 0, 1, 0, 1, both, both, 0, 0);
    gtk_table_attach(table, scroller->hscrollbar, 0, 1, 1, 2, GTK_FILL, GTK_FILL, 0, 0);
    gtk_table_attach(table, scroller->vscrollbar, 1, 2, 0, 1, GTK_FILL, GTK_FILL, 0, 0);
    gtk_widget_show(GTK_WIDGET(canvas));
    gtk_widget_show(scroller->hscrollbar);
    gtk_widget_show(scroller->vscrollbar);
    scroller->scroll_values_handler =
        g_signal_connect(canvas, "scroll-values-changed", G_CALLBACK(on_scroll_values_changed), scroller);
    scroller->hscrollbar_handler =
        g_signal_connect(scroller->hscrollbar, "change-value", G_CALLBACK(on_change_value), scroller);
    scroller->vscrollbar_handler =
        g_signal_connect(scroller->vscrollbar, "change-value", G_CALLBACK(on_change_value), scroller);
    g_signal_connect(canvas, "scroll-event", G_CALLBACK(on_canvas_scroll), scroller);
    // Syncs the scrollbars once at creation, since no scroll-values-changed signal has been
    // received yet.
    configure_scrollbars(scroller);
    return GTK_WIDGET(scroller);
}
