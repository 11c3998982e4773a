/*
 * A GTK widget that draws the pattern bar as a grid of square cells: a leading no-pattern column,
 * then one column per pattern, each with three density levels. Drawing fills every cell, marking
 * those pattern_bar_cell_is_active reports for the stored number and level. It then fills the
 * later columns' cells with their pattern and outlines the first column. A press maps the pixel to
 * a code with pattern_bar_code_at and emits picked with it. The size is fixed by the pattern
 * count; the setter stores the pair and queues a redraw.
 */
#include "editor/pattern_bar.h"

#include "editor/bar_drawing.h"
#include "editor/bar_geometry.h"
#include "gfx/gfx.h"
#include "gfx/gfx_pattern.h"

struct _PatternBar {
    GtkWidget parent_instance;
    EditorSession* session;
    int active_number;
    int active_level;
};

G_DEFINE_TYPE(PatternBar, pattern_bar, GTK_TYPE_WIDGET)

static guint picked_signal;

static gboolean pattern_bar_draw(GtkWidget* widget, cairo_t* cr)
{
    PatternBar* bar = EDITOR_PATTERN_BAR(widget);
    const int count = kv_gfx_pattern_get_count();
    // The frame is drawn 3 pixels inside the full width and height.
    const int outline_width = pattern_bar_width(count) - 3;
    bar_draw_frame(widget, cr, outline_width, pattern_bar_height - 3);
    bar_fill_cell(cr, 2, 2, outline_width - 1, pattern_bar_height - 4, false);
    // From here on, cell coordinates are relative to the inner corner at (4, 4).
    cairo_translate(cr, 4, 4);
    cairo_set_line_width(cr, 1);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    const int size = pattern_bar_cell_size;
    // Column 0 is no pattern and columns 1 to count are the patterns, so count + 1 columns are
    // drawn.
    for (int column = 0; column <= count; column++) {
        for (int level = 0; level < 3; level++) {
            const int x = column * size;
            const int y = level * size;
            bar_fill_cell(cr, x, y, size, size,
                          pattern_bar_cell_is_active(column, level, bar->active_number, bar->active_level));
            // The no-pattern column gets only its cell background here.
            if (column == 0)
                continue;
            // A 58 by 58 swatch set 3.5 pixels into the cell; the half-pixel offset puts the
            // 1-pixel outline on pixel centres.
            cairo_rectangle(cr, x + 3.5, y + 3.5, 58, 58);
            // The swatch is outlined only when the pattern fill succeeds. Errors are reported
            // through the session's window stack when a session is set.
            if (bar_fill_with_pattern(cr, column, level, bar->session ? bar->session->window_stack : nullptr,
                                      "Error when drawing the pattern bar.")) {
                kv_gfx_set_color_rgb(cr, 0x000000);
                cairo_stroke(cr);
            }
            // Clears the path whether or not it was stroked, so it does not carry into the next
            // cell.
            cairo_new_path(cr);
        }
    }
    kv_gfx_set_color_rgb(cr, 0x000000);
    // One outline over the first column, drawn after the loop so it lies on top of its cells.
    cairo_rectangle(cr, 3.5, 3.5, 58, 188);
    cairo_stroke(cr);
    return FALSE;
}

static gboolean pattern_bar_button_press(GtkWidget* widget, GdkEventButton* event)
{
    // A negative code, which means no cell, emits nothing. The press is consumed either way.
    const int code = pattern_bar_code_at(bar_pixel(event->x), bar_pixel(event->y), kv_gfx_pattern_get_count());
    if (code >= 0)
        g_signal_emit(widget, picked_signal, 0, code);
    return TRUE;
}

static void pattern_bar_get_preferred_width(GtkWidget*, int* minimum, int* natural)
{
    *minimum = *natural = pattern_bar_width(kv_gfx_pattern_get_count());
}

static void pattern_bar_get_preferred_height(GtkWidget*, int* minimum, int* natural)
{
    *minimum = *natural = pattern_bar_height;
}

static void pattern_bar_init(PatternBar* bar)
{
    gtk_widget_set_has_window(GTK_WIDGET(bar), TRUE);
    // -1 marks no cell as active until the setter is called.
    bar->active_number = -1;
    bar->active_level = -1;
}

static void pattern_bar_class_init(PatternBarClass* klass)
{
    GtkWidgetClass* widget_class = GTK_WIDGET_CLASS(klass);
    widget_class->draw = pattern_bar_draw;
    widget_class->button_press_event = pattern_bar_button_press;
    widget_class->get_preferred_width = pattern_bar_get_preferred_width;
    widget_class->get_preferred_height = pattern_bar_get_preferred_height;
    bar_class_attach_window(widget_class);
    // The signal id is kept in a file static shared by all bars and set once when the class is
    // initialised.
    picked_signal = bar_add_picked_signal(TYPE_PATTERN_BAR);
}

GtkWidget* pattern_bar_new(EditorSession* session)
{
    PatternBar* bar = EDITOR_PATTERN_BAR(g_object_new(TYPE_PATTERN_BAR, nullptr));
    bar->session = session;
    return GTK_WIDGET(bar);
}

void pattern_bar_set_active_pattern(PatternBar* bar, int number, int level)
{
    bar->active_number = number;
    bar->active_level = level;
    gtk_widget_queue_draw(GTK_WIDGET(bar));
}
