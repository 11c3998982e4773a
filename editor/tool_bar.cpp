/*
 * GTK widget that draws the tool icons in a row of cells and turns a press into a "picked" signal
 * carrying the tool index. Drawing and hit testing share the bar geometry: cells of bar_cell_size
 * start 2 pixels in, and a vertical bar is drawn by turning the context, so both work in the along
 * coordinate. The active tool is only displayed here and is changed through
 * tool_bar_set_active_tool; a press does not change it.
 */
#include "editor/tool_bar.h"

#include "editor/bar_drawing.h"
#include "editor/bar_geometry.h"
#include "editor/tool_bar_geometry.h"
#include "editor/tool_icons.h"

struct _ToolBar {
    GtkWidget parent_instance;
    EditorSession* session;
    int vertical;
    int active_tool;
};

G_DEFINE_TYPE(ToolBar, tool_bar, GTK_TYPE_WIDGET)

static guint picked_signal;

static gboolean tool_bar_draw(GtkWidget* widget, cairo_t* cr)
{
    ToolBar* bar = EDITOR_TOOL_BAR(widget);
    // The cells plus one pixel, so the frame closes just after the last cell. With 13 cells of 30
    // pixels this gives 391.
    const int length = tool_bar_tool_count * bar_cell_size + 1;
    bar_draw_frame(widget, cr, bar->vertical ? 31 : length, bar->vertical ? length : 31);
    bar_turn_if_vertical(cr, bar->vertical, bar_across);
    for (int tool = 0; tool < tool_bar_tool_count; tool++) {
        const int x = 2 + tool * bar_cell_size;
        bar_fill_cell(cr, x, 2, bar_cell_size, bar_cell_size, tool == bar->active_tool);
        cairo_save(cr);
        // Each icon is drawn into the unit square, scaled to 24 pixels and inset 3 pixels within
        // its 30-pixel cell.
        cairo_translate(cr, x + 3, 2 + 3);
        cairo_scale(cr, 24, 24);
        draw_tool_icon(cr, tool);
        cairo_restore(cr);
    }
    return FALSE;
}

static gboolean tool_bar_button_press(GtkWidget* widget, GdkEventButton* event)
{
    ToolBar* bar = EDITOR_TOOL_BAR(widget);
    const int tool = tool_bar_tool_at(bar_pixel(bar->vertical ? event->y : event->x));
    // A press outside every cell (-1) emits nothing, but the event is still consumed.
    if (tool >= 0)
        g_signal_emit(widget, picked_signal, 0, tool);
    return TRUE;
}

static void tool_bar_get_preferred_width(GtkWidget* widget, int* minimum, int* natural)
{
    *minimum = *natural = EDITOR_TOOL_BAR(widget)->vertical ? bar_across : tool_bar_length;
}

static void tool_bar_get_preferred_height(GtkWidget* widget, int* minimum, int* natural)
{
    *minimum = *natural = EDITOR_TOOL_BAR(widget)->vertical ? tool_bar_length : bar_across;
}

static void tool_bar_init(ToolBar* bar)
{
    gtk_widget_set_has_window(GTK_WIDGET(bar), TRUE);
    // -1 marks no cell until a tool is set.
    bar->active_tool = -1;
}

static void tool_bar_class_init(ToolBarClass* klass)
{
    GtkWidgetClass* widget_class = GTK_WIDGET_CLASS(klass);
    widget_class->draw = tool_bar_draw;
    widget_class->button_press_event = tool_bar_button_press;
    widget_class->get_preferred_width = tool_bar_get_preferred_width;
    widget_class->get_preferred_height = tool_bar_get_preferred_height;
    bar_class_attach_window(widget_class);
    picked_signal = bar_add_picked_signal(TYPE_TOOL_BAR);
}

GtkWidget* tool_bar_new(EditorSession* session, int vertical)
{
    ToolBar* bar = EDITOR_TOOL_BAR(g_object_new(TYPE_TOOL_BAR, nullptr));
    bar->session = session;
    bar->vertical = vertical;
    return GTK_WIDGET(bar);
}

void tool_bar_set_active_tool(ToolBar* bar, int tool)
{
    bar->active_tool = tool;
    gtk_widget_queue_draw(GTK_WIDGET(bar));
}
