/*
 * A GTK widget showing one cell per line type with a sample stroke, in a row or, when vertical, a
 * column. Cell count, order and hit testing come from the line_type_bar_* geometry helpers, keyed
 * by whether the none choice is offered. Drawing is laid out horizontally and turned for vertical
 * bars, and presses use the coordinate along the bar, so one layout serves both orientations. A
 * press emits "picked"; setting the active type only redraws, while toggling the none choice
 * changes the size and asks for a resize.
 */
#include "editor/line_type_bar.h"

#include "editor/bar_drawing.h"
#include "editor/bar_geometry.h"
#include "gfx/gfx.h"

struct _LineTypeBar {
    GtkWidget parent_instance;
    EditorSession* session;
    int vertical;
    // -1 from init, so no cell is marked until a type is set.
    int active_line_type;
    int has_none_choice;
};

G_DEFINE_TYPE(LineTypeBar, line_type_bar, GTK_TYPE_WIDGET)

static guint picked_signal;

// The sample stroke: right along the top, back left and down, round the
// bottom and up to the right, in a 20 x 20 box at (x, y).
static void add_sample_path(cairo_t* cr, double x, double y)
{
    cairo_move_to(cr, x + 1, y + 2);
    cairo_curve_to(cr, x + 7, y + 1, x + 13, y + 1, x + 19, y + 3);
    cairo_curve_to(cr, x + 17, y + 8, x + 8, y + 6, x + 4, y + 10);
    cairo_curve_to(cr, x + 1, y + 14, x + 4, y + 19, x + 9, y + 18);
    cairo_curve_to(cr, x + 14, y + 17, x + 17, y + 13, x + 19, y + 11);
}

static gboolean line_type_bar_draw(GtkWidget* widget, cairo_t* cr)
{
    LineTypeBar* bar = EDITOR_LINE_TYPE_BAR(widget);
    const int count = line_type_bar_cell_count(bar->has_none_choice);
    // The frame is count cells plus one pixel long and 31 across, with its width and height
    // swapped when vertical.
    bar_draw_frame(widget, cr, bar->vertical ? 31 : count * bar_cell_size + 1,
                   bar->vertical ? count * bar_cell_size + 1 : 31);
    bar_turn_if_vertical(cr, bar->vertical, bar_across);
    for (int cell = 0; cell < count; cell++) {
        // Cells start 2 pixels in from the frame's edge.
        const int x = 2 + cell * bar_cell_size;
        const int line_type = line_type_bar_line_type_of_cell(cell, bar->has_none_choice);
        bar_fill_cell(cr, x, 2, bar_cell_size, bar_cell_size, line_type == bar->active_line_type);
        // A cell whose line type is 2 keeps only its fill, with no sample stroke.
        if (line_type == 2)
            continue;
        kv_gfx_setup_line(cr, line_type, 120);
        kv_gfx_set_color_rgb(cr, 0x000000);
        // Insets the 20 x 20 sample by 5 pixels inside the cell.
        add_sample_path(cr, x + 5, 2 + 5);
        cairo_stroke(cr);
    }
    return FALSE;
}

static gboolean line_type_bar_button_press(GtkWidget* widget, GdkEventButton* event)
{
    LineTypeBar* bar = EDITOR_LINE_TYPE_BAR(widget);
    // Takes the coordinate along the bar, y when vertical. A negative result means no cell, so
    // nothing is emitted, but the press is still consumed by returning TRUE.
    const int line_type =
        line_type_bar_line_type_at(bar_pixel(bar->vertical ? event->y : event->x), bar->has_none_choice);
    if (line_type >= 0)
        g_signal_emit(widget, picked_signal, 0, line_type);
    return TRUE;
}

static void line_type_bar_get_preferred_width(GtkWidget* widget, int* minimum, int* natural)
{
    // The size is fixed: the minimum equals the natural size, 'across' wide and the bar's length
    // long.
    LineTypeBar* bar = EDITOR_LINE_TYPE_BAR(widget);
    *minimum = *natural = bar->vertical ? bar_across : line_type_bar_length(bar->has_none_choice);
}

static void line_type_bar_get_preferred_height(GtkWidget* widget, int* minimum, int* natural)
{
    LineTypeBar* bar = EDITOR_LINE_TYPE_BAR(widget);
    *minimum = *natural = bar->vertical ? line_type_bar_length(bar->has_none_choice) : bar_across;
}

static void line_type_bar_init(LineTypeBar* bar)
{
    // Gives the widget its own GdkWindow, so button presses can reach it.
    gtk_widget_set_has_window(GTK_WIDGET(bar), TRUE);
    bar->active_line_type = -1;
}

static void line_type_bar_class_init(LineTypeBarClass* klass)
{
    GtkWidgetClass* widget_class = GTK_WIDGET_CLASS(klass);
    widget_class->draw = line_type_bar_draw;
    widget_class->button_press_event = line_type_bar_button_press;
    widget_class->get_preferred_width = line_type_bar_get_preferred_width;
    widget_class->get_preferred_height = line_type_bar_get_preferred_height;
    bar_class_attach_window(widget_class);
    // The signal ID is stored once for the class and used by every instance's press handler.
    picked_signal = bar_add_picked_signal(TYPE_LINE_TYPE_BAR);
}

GtkWidget* line_type_bar_new(EditorSession* session, int vertical)
{
    LineTypeBar* bar = EDITOR_LINE_TYPE_BAR(g_object_new(TYPE_LINE_TYPE_BAR, nullptr));
    bar->session = session;
    // The orientation is fixed at construction; nothing shown changes it later.
    bar->vertical = vertical;
    return GTK_WIDGET(bar);
}

void line_type_bar_set_active_line_type(LineTypeBar* bar, int line_type)
{
    bar->active_line_type = line_type;
    gtk_widget_queue_draw(GTK_WIDGET(bar));
}

void line_type_bar_set_has_line_type_none_choice(LineTypeBar* bar, int flag)
{
    // An unchanged flag returns early, which avoids a needless relayout.
    if (flag == bar->has_none_choice)
        return;
    bar->has_none_choice = flag;
    // A resize rather than just a redraw, since the cell count and so the bar's length change.
    gtk_widget_queue_resize(GTK_WIDGET(bar));
}
