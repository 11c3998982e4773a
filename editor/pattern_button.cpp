/*
 * A GtkButton that paints the active pattern over its image area. An empty 96 by 24 image, held
 * with its own reference, reserves the space. After the parent draws the button, the draw handler
 * locates the placeholder, sizes a box from it and the button's proportions, and centres the box
 * on it. It then outlines the box as an octagon: stroked half-transparent for no pattern, or
 * filled with the pattern and stroked black. The setter stores number and level and queues a
 * redraw; destroy drops the placeholder reference before chaining up.
 */
#include "editor/pattern_button.h"

#include "editor/bar_drawing.h"
#include "gfx/gfx.h"

struct _PatternButton {
    GtkButton parent_instance;
    EditorSession* session;
    int active_number;
    int active_level;
    GtkWidget* placeholder;  // own reference
};

G_DEFINE_TYPE(PatternButton, pattern_button, GTK_TYPE_BUTTON)

// The swatch box's outline 1.5 pixels inside it, corners cut off by 1 pixel.
static void add_octagon(cairo_t* cr, double x, double y, double width, double height)
{
    // The 1.5-pixel inset puts the 1-pixel stroke on pixel centres inside the box.
    const double left = x + 1.5, top = y + 1.5, right = x + width - 1.5, bottom = y + height - 1.5;
    cairo_move_to(cr, left + 1, top);
    cairo_line_to(cr, right - 1, top);
    cairo_line_to(cr, right, top + 1);
    cairo_line_to(cr, right, bottom - 1);
    cairo_line_to(cr, right - 1, bottom);
    cairo_line_to(cr, left + 1, bottom);
    cairo_line_to(cr, left, bottom - 1);
    cairo_line_to(cr, left, top + 1);
    cairo_close_path(cr);
}

static gboolean pattern_button_draw(GtkWidget* widget, cairo_t* cr)
{
    // The parent draws the button first, so the swatch lies on top of it.
    GTK_WIDGET_CLASS(pattern_button_parent_class)->draw(widget, cr);
    PatternButton* button = EDITOR_PATTERN_BUTTON(widget);
    int x, y;
    // Nothing is added while no pattern is set, or while the placeholder cannot be mapped into the
    // button's coordinates.
    if (button->active_number < 0 || button->active_level < 0 ||
        !gtk_widget_translate_coordinates(button->placeholder, widget, 0, 0, &x, &y))
        return FALSE;
    const int placeholder_width = gtk_widget_get_allocated_width(button->placeholder);
    const int height = gtk_widget_get_allocated_height(button->placeholder);
    // The box takes the placeholder's height, widened by the button's width minus its height. For
    // example, a 24-high placeholder in a 120 by 34 button gives 24 + 120 - 34 = 110.
    const int width = height + gtk_widget_get_allocated_width(widget) - gtk_widget_get_allocated_height(widget);
    cairo_save(cr);
    cairo_set_line_width(cr, 1);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    // Centred horizontally on the placeholder: with the numbers above, (96 - 110) / 2 = -7, so the
    // box starts 7 pixels left of it.
    add_octagon(cr, x + (placeholder_width - width) / 2.0, y, width, height);
    if (button->active_number == 0) {
        // Number 0 draws only an outline, in black with alpha 0x7F.
        kv_gfx_set_color_argb(cr, 0x7F000000);
    } else {
        // The fill's result is not checked; the black outline is drawn either way.
        bar_fill_with_pattern(cr, button->active_number, button->active_level,
                              button->session ? button->session->window_stack : nullptr,
                              "Error when drawing the pattern button.");
        kv_gfx_set_color_rgb(cr, 0x000000);
    }
    cairo_stroke(cr);
    // Save and restore keep the line settings from leaking into later drawing.
    cairo_restore(cr);
    return FALSE;
}

static void pattern_button_destroy(GtkWidget* widget)
{
    // g_clear_object sets the field to NULL, so a repeated destroy skips the unref.
    g_clear_object(&EDITOR_PATTERN_BUTTON(widget)->placeholder);
    GTK_WIDGET_CLASS(pattern_button_parent_class)->destroy(widget);
}

static void pattern_button_init(PatternButton* button)
{
    button->active_number = -1;
    button->active_level = -1;
    // Sinks the floating reference so the button owns one reference of its own, besides the one
    // the button image holds.
    button->placeholder = GTK_WIDGET(g_object_ref_sink(gtk_image_new()));
    gtk_widget_set_size_request(button->placeholder, 96, 24);
    gtk_button_set_image(GTK_BUTTON(button), button->placeholder);
    // Keeps the placeholder shown regardless of the image settings, so the swatch always has its
    // space.
    gtk_button_set_always_show_image(GTK_BUTTON(button), TRUE);
}

static void pattern_button_class_init(PatternButtonClass* klass)
{
    GtkWidgetClass* widget_class = GTK_WIDGET_CLASS(klass);
    widget_class->draw = pattern_button_draw;
    widget_class->destroy = pattern_button_destroy;
}

GtkWidget* pattern_button_new(EditorSession* session)
{
    PatternButton* button = EDITOR_PATTERN_BUTTON(g_object_new(TYPE_PATTERN_BUTTON, nullptr));
    button->session = session;
    return GTK_WIDGET(button);
}

void pattern_button_set_active_pattern(PatternButton* button, int number, int level)
{
    button->active_number = number;
    button->active_level = level;
    gtk_widget_queue_draw(GTK_WIDGET(button));
}
