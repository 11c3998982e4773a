/*
 * Draws the palette swatches on a framed background and turns a press on a swatch into "picked"
 * with that swatch's colour. The active colour is compared with each palette entry on every draw,
 * so the setter only stores it and queues a redraw. The -1 set at init matches no swatch while the
 * palette holds 0xRRGGBB values. The bar's size, swatch positions and hit test come from the
 * bar_geometry functions.
 */
#include "editor/color_bar.h"

#include "editor/bar_drawing.h"
#include "editor/bar_geometry.h"
#include "gfx/gfx.h"

struct _ColorBar {
    GtkWidget parent_instance;
    int active_color;
};

G_DEFINE_TYPE(ColorBar, color_bar, GTK_TYPE_WIDGET)

static guint picked_signal;

static gboolean color_bar_draw(GtkWidget* widget, cairo_t* cr)
{
    ColorBar* bar = EDITOR_COLOR_BAR(widget);
    // The frame and the background fill come first; the swatches are then drawn with the origin
    // moved by 2 pixels.
    bar_draw_frame(widget, cr, color_bar_width - 3, color_bar_height - 3);
    bar_fill_cell(cr, 2, 2, color_bar_width - 4, color_bar_height - 4, false);
    cairo_translate(cr, 2, 2);
    for (int i = 0; i < palette_color_count; i++) {
        int x, y;
        color_bar_swatch_position(i, &x, &y);
        // The active swatch gets a 26 x 26 black square behind its 22 x 22 fill, which leaves a
        // 2-pixel black border.
        if (static_cast<int>(palette_colors[i]) == bar->active_color) {
            kv_gfx_set_color_rgb(cr, 0x000000);
            cairo_rectangle(cr, x - 2, y - 2, 26, 26);
            cairo_fill(cr);
        }
        kv_gfx_set_color_rgb(cr, palette_colors[i]);
        cairo_rectangle(cr, x, y, 22, 22);
        cairo_fill(cr);
    }
    return FALSE;
}

static gboolean color_bar_button_press(GtkWidget* widget, GdkEventButton* event)
{
    // color_bar_entry_at returns a negative index off every swatch, and then nothing is emitted;
    // the press is consumed either way.
    const int i = color_bar_entry_at(bar_pixel(event->x), bar_pixel(event->y));
    if (i >= 0)
        g_signal_emit(widget, picked_signal, 0, static_cast<int>(palette_colors[i]));
    return TRUE;
}

// The same fixed size for minimum and natural, so the bar never stretches.
static void color_bar_get_preferred_width(GtkWidget*, int* minimum, int* natural)
{
    *minimum = *natural = color_bar_width;
}

static void color_bar_get_preferred_height(GtkWidget*, int* minimum, int* natural)
{
    *minimum = *natural = color_bar_height;
}

static void color_bar_init(ColorBar* bar)
{
    gtk_widget_set_has_window(GTK_WIDGET(bar), TRUE);
    // No swatch is marked until the owner sets a colour.
    bar->active_color = -1;
}

static void color_bar_class_init(ColorBarClass* klass)
{
    GtkWidgetClass* widget_class = GTK_WIDGET_CLASS(klass);
    widget_class->draw = color_bar_draw;
    widget_class->button_press_event = color_bar_button_press;
    widget_class->get_preferred_width = color_bar_get_preferred_width;
    widget_class->get_preferred_height = color_bar_get_preferred_height;
    bar_class_attach_window(widget_class);
    // One signal id, held in a static, serves every instance of the class.
    picked_signal = bar_add_picked_signal(TYPE_COLOR_BAR);
}

GtkWidget* color_bar_new(void) { return GTK_WIDGET(g_object_new(TYPE_COLOR_BAR, nullptr)); }

void color_bar_set_active_color(ColorBar* bar, int color)
{
    bar->active_color = color;
    gtk_widget_queue_draw(GTK_WIDGET(bar));
}
