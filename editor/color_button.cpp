/*
 * A GtkButton whose image is an empty 24 x 24 placeholder. After GTK draws the button, the active
 * colour is filled over the placeholder's area. The placeholder only reserves space and gives the
 * fill its position. The button holds its own reference to it so that draw can find it, and drops
 * that reference in destroy.
 */
#include "editor/color_button.h"

#include "gfx/gfx.h"
#include "gui/gui_style.h"

struct _ColorButton {
    GtkButton parent_instance;
    int active_color;
    GtkWidget* placeholder;  // own reference
};

G_DEFINE_TYPE(ColorButton, color_button, GTK_TYPE_BUTTON)

static gboolean color_button_draw(GtkWidget* widget, cairo_t* cr)
{
    // Chaining first paints the button, so the colour lands on top of it.
    GTK_WIDGET_CLASS(color_button_parent_class)->draw(widget, cr);
    ColorButton* button = EDITOR_COLOR_BUTTON(widget);
    int x, y;
    // Nothing is drawn for a negative colour or when the placeholder's position cannot be
    // translated into button coordinates.
    if (button->active_color < 0 || !gtk_widget_translate_coordinates(button->placeholder, widget, 0, 0, &x, &y))
        return FALSE;
    kv_gfx_set_color_rgb(cr, static_cast<guint32>(button->active_color));
    // The fill is inset by 1 pixel on each side: a 24 x 24 placeholder at (x, y) gives 22 x 22 at
    // (x+1, y+1).
    cairo_rectangle(cr, x + 1, y + 1, gtk_widget_get_allocated_width(button->placeholder) - 2,
                    gtk_widget_get_allocated_height(button->placeholder) - 2);
    cairo_fill(cr);
    return FALSE;
}

static void color_button_destroy(GtkWidget* widget)
{
    // g_clear_object also clears the field, so a repeated destroy does not unref it twice.
    g_clear_object(&EDITOR_COLOR_BUTTON(widget)->placeholder);
    GTK_WIDGET_CLASS(color_button_parent_class)->destroy(widget);
}

static void color_button_init(ColorButton* button)
{
    button->active_color = -1;
    // ref_sink takes over the floating image, so the field holds a reference of its own apart from
    // the button's child.
    button->placeholder = GTK_WIDGET(g_object_ref_sink(gtk_image_new()));
    gtk_widget_set_size_request(button->placeholder, 24, 24);
    gtk_button_set_image(GTK_BUTTON(button), button->placeholder);
    gtk_button_set_always_show_image(GTK_BUTTON(button), TRUE);
    kv_gui_style_normalize_button_padding(GTK_WIDGET(button));
}

static void color_button_class_init(ColorButtonClass* klass)
{
    GtkWidgetClass* widget_class = GTK_WIDGET_CLASS(klass);
    widget_class->draw = color_button_draw;
    widget_class->destroy = color_button_destroy;
}

GtkWidget* color_button_new(void) { return GTK_WIDGET(g_object_new(TYPE_COLOR_BUTTON, nullptr)); }

void color_button_set_active_color(ColorButton* button, int color)
{
    button->active_color = color;
    gtk_widget_queue_draw(GTK_WIDGET(button));
}
