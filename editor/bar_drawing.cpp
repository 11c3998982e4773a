/*
 * Shared drawing and setup helpers for the editor's bar widgets. Class setup gives a widget
 * button-press window callbacks and a "picked" signal that carries one int. Drawing helpers paint
 * the themed background and a dark frame, turn the context for vertical bars, fill plain cells,
 * and fill the current path with a numbered pattern. The pattern fill reports a failed pattern to
 * the user and returns false.
 */
#include "editor/bar_drawing.h"

#include "foundation/error.h"
#include "gfx/gfx.h"
#include "gfx/gfx_pattern.h"
#include "gui/gui_widget.h"
#include "gui/message.h"

#include <cmath>

void bar_class_attach_window(GtkWidgetClass* widget_class)
{
    kv_gui_widget_attach_window_callbacks(widget_class, GDK_BUTTON_PRESS_MASK, 0);
}

guint bar_add_picked_signal(GType type)
{
    return g_signal_new("picked", type, G_SIGNAL_RUN_FIRST, 0, nullptr, nullptr, nullptr, G_TYPE_NONE, 1,
                        G_TYPE_INT);
}

void bar_draw_frame(GtkWidget* widget, cairo_t* cr, double width, double height)
{
    gtk_render_background(gtk_widget_get_style_context(widget), cr, 0, 0, gtk_widget_get_allocated_width(widget),
                          gtk_widget_get_allocated_height(widget));
    cairo_save(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_width(cr, 1.5);
    kv_gfx_set_color_rgb(cr, 0x3A3A3A);
    // The 1.5 px line is centred on a path offset 1.5 px from the corner.
    cairo_rectangle(cr, 1.5, 1.5, width, height);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void bar_turn_if_vertical(cairo_t* cr, int vertical, int across)
{
    if (!vertical)
        return;
    cairo_translate(cr, across, 0);
    // Translating by `across` and then rotating a quarter turn maps a point (x, y) to (across - y,
    // x). Code that draws a horizontal bar then lays it down the vertical widget.
    cairo_rotate(cr, M_PI / 2);
}

void bar_fill_cell(cairo_t* cr, double x, double y, double width, double height, bool active)
{
    kv_gfx_set_color_rgb(cr, active ? 0xE0E0E0 : 0xFFFFFF);
    cairo_rectangle(cr, x, y, width, height);
    cairo_fill(cr);
}

bool bar_fill_with_pattern(cairo_t* cr, int number, int level, KvWindowStack* stack, const char* error_text)
{
    // On failure the error text is appended, shown through the window stack, and nothing is
    // filled.
    cairo_pattern_t* pattern = kv_gfx_pattern_create(number, level, 0x000000, 1, 120);
    if (!pattern) {
        kv_error_append(error_text);
        kv_message_show_error(stack, kv_error_get());
        return false;
    }
    cairo_set_source(cr, pattern);
    // The fill keeps the path, so the caller can still stroke its outline. The pattern can be
    // destroyed next because the context holds its own reference.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(pattern);
    return true;
}
