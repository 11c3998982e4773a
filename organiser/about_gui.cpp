/*
 * Shows the about box as a borderless window of fixed size: a drawing area that paints the
 * background colour and the logo scaled to fit, with the version line below it. The logo is loaded
 * before the window is built and freed after the window has closed. The AboutBox record on the run
 * function's stack is shared by the draw and click handlers while the window runs, and a click
 * anywhere on the window destroys it.
 */
#include "organiser/about_gui.h"

#include "foundation/formats.h"
#include "foundation/gfx_image.h"
#include "foundation/resources.h"
#include "gui/css.h"
#include "gui/gui.h"
#include "gui/printing_gui.h"
#include "gui/window_stack.h"

#include <algorithm>

namespace {

constexpr guint32 background = 0x316AC5;
constexpr int side_space = 30;
constexpr int top_space = 23;
constexpr char version_text[] = "Version: 3.2.3";

struct AboutBox {
    GtkWidget* window;
    KvGfxImage* logo;  // NULL when the resource is missing
};

void set_source_color(cairo_t* cr, guint32 color)
{
    // Splits a 0xRRGGBB value into the three channels, which cairo takes as fractions of 255.
    cairo_set_source_rgb(cr, ((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0, (color & 0xFF) / 255.0);
}

gboolean on_draw(GtkWidget* area, cairo_t* cr, gpointer data)
{
    auto* about = static_cast<AboutBox*>(data);
    set_source_color(cr, background);
    cairo_paint(cr);
    // Without a logo of positive size, only the background is painted.
    if (!about->logo || about->logo->width <= 0 || about->logo->height <= 0)
        return TRUE;
    double width = gtk_widget_get_allocated_width(area);
    double height = gtk_widget_get_allocated_height(area);
    // One scale for both axes keeps the logo's proportions; it is the smaller of the two ratios
    // that fit the logo inside the margins. For example, a 400x200 logo in the 260x146 area
    // requested for it gives min(200/400, 100/200) = 0.5.
    double scale = std::min((width - 2 * side_space) / about->logo->width,
                            (height - 2 * top_space) / about->logo->height);
    if (scale > 0)
        kv_gfx_image_draw_scaled(about->logo, cr, side_space, top_space, scale, scale);
    return TRUE;
}

gboolean on_button_press(GtkWidget*, GdkEventButton*, gpointer data)
{
    gtk_widget_destroy(static_cast<AboutBox*>(data)->window);
    return TRUE;
}

}  // namespace

void kv_about_gui_run(KvWindowStack* stack)
{
    AboutBox about = {};
    about.logo = kv_resources_load_image("start_window_logo.png", KV_FILE_TYPE_PNG, 0);
    about.window = kv_gui_create_window("Kavelstrom");
    gtk_window_set_decorated(GTK_WINDOW(about.window), FALSE);
    gtk_window_set_resizable(GTK_WINDOW(about.window), FALSE);
    // Against the black window background, the 1-pixel border shows as a black frame around the
    // coloured event box.
    gtk_container_set_border_width(GTK_CONTAINER(about.window), 1);
    kv_css_style_widget(about.window, "window { background-color: black; }");
    gtk_widget_add_events(about.window, GDK_BUTTON_PRESS_MASK);
    g_signal_connect(about.window, "button-press-event", G_CALLBACK(on_button_press), &about);

    GtkWidget* event_box = kv_gui_add_event_box(about.window);
    kv_gui_set_widget_bg(event_box, background);
    GtkWidget* vbox = kv_gui_add_vbox(event_box, 0);
    GtkWidget* area = kv_gui_pack_drawing_area(vbox);
    // The area is requested at half the logo's size plus the margins, which is what makes the draw
    // scale come out at 0.5; without a logo, only the margins are requested.
    int width = about.logo ? static_cast<int>(about.logo->width / 2) : 0;
    int height = about.logo ? static_cast<int>(about.logo->height / 2) : 0;
    gtk_widget_set_size_request(area, width + 2 * side_space, height + 2 * top_space);
    g_signal_connect(area, "draw", G_CALLBACK(on_draw), &about);

    GtkWidget* row = kv_gui_pack_hbox(vbox, FALSE, 0);
    kv_gui_pack_space(row, side_space, 0);
    GtkWidget* label = kv_gui_create_label(kv_printing_gui_is_legacy_printing_engine_installed()
                                               ? "Version: 3.2.3 with legacy printing engine"
                                               : version_text,
                                           0.0f, 0.5f);
    gtk_box_pack_start(GTK_BOX(row), label, TRUE, TRUE, 0);
    kv_gui_set_widget_fg(label, 0xFFFFFF);
    kv_gui_pack_space(row, side_space, 0);
    kv_gui_pack_space(vbox, 0, top_space);

    gtk_window_set_position(GTK_WINDOW(about.window), GTK_WIN_POS_CENTER_ON_PARENT);
    // Returns only after the window is destroyed, so `about` stays valid for the handlers until
    // the logo is freed.
    kv_window_stack_run_window(stack, GTK_WINDOW(about.window), 0, nullptr, nullptr, nullptr);
    kv_gfx_image_destroy(about.logo);
}
