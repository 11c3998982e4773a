/*
 * A dialog that shows the rotation-and-cropping display beside a panel of instructions, the angle,
 * width and height, and a reset button. RotationCropGui lives on the stack of
 * run_rotation_and_cropping_dialog and is the data of every handler. The display's "changed"
 * signal keeps its working copies and labels current. Only OK writes those copies through the
 * caller's pointers and sets result, which is returned once kv_window_stack_run_window returns.
 */
#include "editor/rotation_crop_gui.h"

#include "editor/editor_session.h"
#include "editor/rotation_crop_display.h"
#include "editor/rotation_crop_geometry.h"
#include "gui/gui.h"
#include "gui/gui_build_steps.h"
#include "gui/window_stack.h"

#include <string>

namespace
{

struct RotationCropGui {
    EditorSession* session;
    const guint32* pixels;
    gint32 image_width;
    gint32 image_height;
    // The caller's variables, written only by OK.
    double* angle_out;
    int* x_out;
    int* y_out;
    int* width_out;
    int* height_out;
    // Working copies, seeded from the caller and updated from the display.
    double angle;
    int x;
    int y;
    int width;
    int height;
    GtkWidget* window;
    GtkWidget* display;
    GtkWidget* angle_label;
    GtkWidget* width_label;
    GtkWidget* height_label;
    // Stays 0 from the zero initialisation unless OK is pressed.
    int result;
};

void set_pixels_text(GtkWidget* label, int pixels)
{
    const std::string text = std::to_string(pixels) + " pixels";
    gtk_label_set_text(GTK_LABEL(label), text.c_str());
}

void refresh_texts(RotationCropGui* gui)
{
    gtk_label_set_text(GTK_LABEL(gui->angle_label), rotation_crop_angle_text(gui->angle).c_str());
    set_pixels_text(gui->width_label, gui->width);
    set_pixels_text(gui->height_label, gui->height);
}

// A label is rewritten only when its value has changed. x and y have no label, so they are copied
// every time.
void on_display_changed(GtkWidget* widget, gpointer data)
{
    auto* gui = static_cast<RotationCropGui*>(data);
    auto* display = EDITOR_ROTATION_AND_CROPPING_DISPLAY(widget);
    const double angle = rotation_and_cropping_display_get_angle(display);
    if (angle != gui->angle) {
        gui->angle = angle;
        gtk_label_set_text(GTK_LABEL(gui->angle_label), rotation_crop_angle_text(angle).c_str());
    }
    gui->x = rotation_and_cropping_display_get_x(display);
    gui->y = rotation_and_cropping_display_get_y(display);
    const int width = rotation_and_cropping_display_get_width(display);
    const int height = rotation_and_cropping_display_get_height(display);
    if (width != gui->width || height != gui->height) {
        gui->width = width;
        gui->height = height;
        set_pixels_text(gui->width_label, width);
        set_pixels_text(gui->height_label, height);
    }
}

// The reset emits "changed", which runs on_display_changed to update the copies and labels.
void on_reset_clicked(GtkButton*, gpointer data)
{
    rotation_and_cropping_display_reset(
        EDITOR_ROTATION_AND_CROPPING_DISPLAY(static_cast<RotationCropGui*>(data)->display));
}

void on_ok_clicked(GtkButton*, gpointer data)
{
    auto* gui = static_cast<RotationCropGui*>(data);
    *gui->angle_out = gui->angle;
    *gui->x_out = gui->x;
    *gui->y_out = gui->y;
    *gui->width_out = gui->width;
    *gui->height_out = gui->height;
    gui->result = 1;
    gtk_widget_destroy(gui->window);
}

// Closes without touching the caller's values, so result stays 0.
void on_cancel_clicked(GtkButton*, gpointer data)
{
    gtk_widget_destroy(static_cast<RotationCropGui*>(data)->window);
}

// Puts the name in column 0 and an empty value label in column 1, returning the value label for
// later text.
GtkWidget* attach_detail(GtkWidget* grid, int row, const char* name)
{
    gtk_grid_attach(GTK_GRID(grid), kv_gui_create_label(name, 0.0f, 0.5f), 0, row, 1, 1);
    GtkWidget* value = kv_gui_create_label("", 0.0f, 0.5f);
    gtk_grid_attach(GTK_GRID(grid), value, 1, row, 1, 1);
    return value;
}

}  // namespace

int run_rotation_and_cropping_dialog(EditorSession* session, const guint32* pixels, gint32 width, gint32 height,
                                     double* angle, int* x, int* y, int* crop_width, int* crop_height)
{
    RotationCropGui gui = {};
    gui.session = session;
    gui.pixels = pixels;
    gui.image_width = width;
    gui.image_height = height;
    gui.angle_out = angle;
    gui.x_out = x;
    gui.y_out = y;
    gui.width_out = crop_width;
    gui.height_out = crop_height;
    gui.angle = *angle;
    gui.x = *x;
    gui.y = *y;
    gui.width = *crop_width;
    gui.height = *crop_height;

    gui.window = kv_gui_create_window("Rotation and cropping");
    GtkWidget* hbox = kv_gui_add_hbox(gui.window, 1);
    GtkWidget* frame = kv_gui_pack_sunken_frame(hbox);
    gui.display = rotation_and_cropping_display_new(session, pixels, width, height, gui.angle, gui.x, gui.y,
                                                    gui.width, gui.height);
    gtk_container_add(GTK_CONTAINER(frame), gui.display);
    g_signal_connect(gui.display, "changed", G_CALLBACK(on_display_changed), &gui);

    GtkWidget* side = kv_gui_pack_vbox(hbox, 0, 1);
    GtkWidget* instructions = kv_gui_pack_vbox_in_frame(side, 0, "Instructions", 1);
    kv_gui_pack_label(instructions,
                      "You can grab the image anywhere\nwith your mouse or pen and rotate\nit by dragging.", 0.0f,
                      0.0f);
    kv_gui_pack_label(instructions, "Adjust the cropping by dragging the\nsmall white handles.", 0.0f, 0.0f);
    GtkWidget* details = kv_gui_pack_frame(side, 0, "Details");
    GtkWidget* grid = kv::gui::added(details, kv_gui_create_grid(1));
    gui.angle_label = attach_detail(grid, 0, "Angle:");
    gui.width_label = attach_detail(grid, 1, "Width:");
    gui.height_label = attach_detail(grid, 2, "Height:");
    // The display does not emit "changed" when it is built, so the labels are filled here.
    refresh_texts(&gui);
    GtkWidget* reset = kv_gui_pack_button(side, "Reset values to default", 0);
    g_signal_connect(reset, "clicked", G_CALLBACK(on_reset_clicked), &gui);
    GtkWidget* bottom = kv_gui_pack_vbox_in_alignment(side, 1, 0.0f, 1.0f, 1.0f, 0.0f, 0);
    GtkWidget* ok =
        kv::gui::pack_ok_cancel_row(bottom, "OK", G_CALLBACK(on_ok_clicked), G_CALLBACK(on_cancel_clicked), &gui);
    gtk_widget_show_all(hbox);

    kv_window_stack_run_window(session->window_stack, GTK_WINDOW(gui.window), 1, ok, nullptr, nullptr);
    return gui.result;
}
