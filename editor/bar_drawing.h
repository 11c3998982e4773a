#pragma once

// What the colour, line-type, pattern and symbol bars share: their own input
// window for presses, the "picked" signal, the frame and cell look, and the
// fill patterns of the pattern bar and button.

#include <gtk/gtk.h>

struct KvWindowStack;

// For class_init of a bar with its own input window; the instance calls
// gtk_widget_set_has_window(widget, TRUE) in its init.
void bar_class_attach_window(GtkWidgetClass* widget_class);
// Adds "picked" (run first, one int, no class handler) to the type.
guint bar_add_picked_signal(GType type);

// A press position cut to whole pixels.
inline int bar_pixel(double coordinate) { return static_cast<int>(coordinate); }

// Paints the style background over the allocation and strokes the outline
// rectangle from (1.5, 1.5), `width` x `height`, in 0x3A3A3A.
void bar_draw_frame(GtkWidget* widget, cairo_t* cr, double width, double height);
// For a vertical bar, turns the context by a quarter so that the bar is
// drawn as a horizontal one `across` pixels high.
void bar_turn_if_vertical(cairo_t* cr, int vertical, int across);
// Fills a cell 0xE0E0E0 when active, white otherwise.
void bar_fill_cell(cairo_t* cr, double x, double y, double width, double height, bool active);
// Fills the current path (kept) with the fill pattern of that number and
// level in black. When the pattern cannot be made, `error_text` goes in
// front of the error chain, which is shown on the stack; returns false.
bool bar_fill_with_pattern(cairo_t* cr, int number, int level, KvWindowStack* stack, const char* error_text);
