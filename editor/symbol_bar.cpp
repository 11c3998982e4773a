/*
 * A GTK widget that draws one cell per symbol, as counted by kv_gfx_symbol_get_count, marks the
 * active symbol's cell, and on a button press emits picked with the symbol under the pointer.
 * Drawing is done in horizontal coordinates and turned for a vertical bar, and the press position
 * is taken from y or x to match. The size requests use the same count, giving bar_across one way
 * and symbol_bar_length the other.
 */
#include "editor/symbol_bar.h"

#include "editor/bar_drawing.h"
#include "editor/bar_geometry.h"
#include "gfx/gfx.h"
#include "gfx/gfx_symbol.h"

struct _SymbolBar {
    GtkWidget parent_instance;
    // Nonzero when the cells run downwards; set once in symbol_bar_new.
    int vertical;
    // The symbol whose cell is filled as active; -1 marks none.
    int active_symbol;
};

G_DEFINE_TYPE(SymbolBar, symbol_bar, GTK_TYPE_WIDGET)

static guint picked_signal;

static gboolean symbol_bar_draw(GtkWidget* widget, cairo_t* cr)
{
    SymbolBar* bar = EDITOR_SYMBOL_BAR(widget);
    const int count = kv_gfx_symbol_get_count();
    // The frame is 31 pixels across and count cells plus one pixel long, with width and height
    // swapped for a vertical bar.
    bar_draw_frame(widget, cr, bar->vertical ? 31 : count * bar_cell_size + 1,
                   bar->vertical ? count * bar_cell_size + 1 : 31);
    bar_turn_if_vertical(cr, bar->vertical, bar_across);
    for (int symbol = 0; symbol < count; symbol++) {
        const int x = 2 + symbol * bar_cell_size;
        bar_fill_cell(cr, x, 2, bar_cell_size, bar_cell_size, symbol == bar->active_symbol);
        cairo_save(cr);
        // Each symbol's path is drawn in a unit square scaled to 20 pixels, inset 5 pixels into
        // its cell.
        cairo_translate(cr, x + 5, 2 + 5);
        cairo_scale(cr, 20, 20);
        kv_gfx_symbol_create_path(cr, symbol);
        cairo_restore(cr);
        kv_gfx_set_color_rgb(cr, 0x000000);
        cairo_fill(cr);
    }
    return FALSE;
}

static gboolean symbol_bar_button_press(GtkWidget* widget, GdkEventButton* event)
{
    SymbolBar* bar = EDITOR_SYMBOL_BAR(widget);
    // A negative result means the press missed every cell, so no signal is emitted; the press is
    // still consumed.
    const int symbol = symbol_bar_symbol_at(bar_pixel(bar->vertical ? event->y : event->x), kv_gfx_symbol_get_count());
    if (symbol >= 0)
        g_signal_emit(widget, picked_signal, 0, symbol);
    return TRUE;
}

static void symbol_bar_get_preferred_width(GtkWidget* widget, int* minimum, int* natural)
{
    *minimum = *natural =
        EDITOR_SYMBOL_BAR(widget)->vertical ? bar_across : symbol_bar_length(kv_gfx_symbol_get_count());
}

static void symbol_bar_get_preferred_height(GtkWidget* widget, int* minimum, int* natural)
{
    *minimum = *natural =
        EDITOR_SYMBOL_BAR(widget)->vertical ? symbol_bar_length(kv_gfx_symbol_get_count()) : bar_across;
}

static void symbol_bar_init(SymbolBar* bar)
{
    gtk_widget_set_has_window(GTK_WIDGET(bar), TRUE);
    bar->active_symbol = -1;
}

static void symbol_bar_class_init(SymbolBarClass* klass)
{
    GtkWidgetClass* widget_class = GTK_WIDGET_CLASS(klass);
    widget_class->draw = symbol_bar_draw;
    widget_class->button_press_event = symbol_bar_button_press;
    widget_class->get_preferred_width = symbol_bar_get_preferred_width;
    widget_class->get_preferred_height = symbol_bar_get_preferred_height;
    bar_class_attach_window(widget_class);
    picked_signal = bar_add_picked_signal(TYPE_SYMBOL_BAR);
}

GtkWidget* symbol_bar_new(int vertical)
{
    SymbolBar* bar = EDITOR_SYMBOL_BAR(g_object_new(TYPE_SYMBOL_BAR, nullptr));
    bar->vertical = vertical;
    return GTK_WIDGET(bar);
}

void symbol_bar_set_active_symbol(SymbolBar* bar, int symbol)
{
    bar->active_symbol = symbol;
    gtk_widget_queue_draw(GTK_WIDGET(bar));
}
