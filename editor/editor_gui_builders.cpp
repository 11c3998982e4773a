/*
 * GTK builders for the Editor's windows. One makes a horizontal scale, one attaches that scale to
 * a GtkTable cell, and one packs a small space followed by a flat, icon-only menu button into a
 * box.
 */
#include "editor/editor_gui_builders.h"

#include "gui/gui.h"
#include "gui/gui_build_steps.h"
#include "gui/gui_shared_widgets.h"
#include "gui/gui_style.h"

GtkWidget* gui_create_hscale(double minimum, double maximum, double step, double value, double page, int show_value,
                             int width)
{
    GtkWidget* scale = gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, minimum, maximum, step);
    gtk_range_set_value(GTK_RANGE(scale), value);
    // The step is also the arrow-key increment, and page is what the page keys move.
    gtk_range_set_increments(GTK_RANGE(scale), step, page);
    gtk_scale_set_draw_value(GTK_SCALE(scale), show_value ? TRUE : FALSE);
    if (show_value)
        gtk_scale_set_value_pos(GTK_SCALE(scale), GTK_POS_LEFT);
    // A height of -1 leaves the height at its natural size, so only the width is fixed.
    gtk_widget_set_size_request(scale, width, -1);
    kv_gui_style_hscale(scale);
    return kv::gui::shown(scale);
}

GtkWidget* gui_attach_hscale(GtkWidget* table, guint left, guint right, guint top, guint bottom, double minimum,
                             double maximum, double step, double value, double page, int show_value, int width)
{
    GtkWidget* scale = gui_create_hscale(minimum, maximum, step, value, page, show_value, width);
    gtk_table_attach_defaults(GTK_TABLE(table), scale, left, right, top, bottom);
    return scale;
}

GtkWidget* gui_pack_menu_button(GtkWidget* box, const char* tooltip)
{
    // The space is the default margin minus 5; a margin of 8, for example, gives 3 pixels in each
    // direction.
    const int space = kv_gui_get_default_margin() - 5;
    kv_gui_pack_space(box, space, space);
    GtkWidget* button =
        kv_gui_pack_icon_button_in_alignment(box, FALSE, 0.5f, 0.5f, 0.0f, 0.0f, nullptr, "menu.png", FALSE);
    gtk_button_set_relief(GTK_BUTTON(button), GTK_RELIEF_NONE);
    gtk_widget_set_tooltip_text(button, tooltip);
    return button;
}
