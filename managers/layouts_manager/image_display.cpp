/*
 * A GTK widget that shows its own copy of an image. The setter clones the image it is given and
 * queues a redraw. draw paints grey, then a white box holding the scaled image at the place
 * image_display_compute_placement gives, and finalize frees the copy.
 */
#include "layouts_manager/image_display.h"

#include "foundation/gfx_image.h"
#include "layouts_manager/image_display_geometry.h"

struct _ImageDisplay {
    GtkWidget parent_instance;
    KvGfxImage* image;  // owned clone, or NULL
};

G_DEFINE_TYPE(ImageDisplay, image_display, GTK_TYPE_WIDGET)

namespace {

constexpr int size = 100;
// 204 of 255 on each channel, a light grey background.
constexpr double grey = 204.0 / 255.0;

// Serves both width and height, so the widget asks for a 100 by 100 square.
void get_preferred_size(GtkWidget*, gint* minimum, gint* natural)
{
    *minimum = size;
    *natural = size;
}

gboolean draw(GtkWidget* widget, cairo_t* cr)
{
    ImageDisplay* display = LAYOUTS_IMAGE_DISPLAY(widget);
    const int width = gtk_widget_get_allocated_width(widget);
    const int height = gtk_widget_get_allocated_height(widget);
    cairo_set_source_rgb(cr, grey, grey, grey);
    cairo_paint(cr);
    if (!display->image)
        return FALSE;
    const ImageDisplayPlacement place =
        image_display_compute_placement(width, height, display->image->width, display->image->height);
    // A scale of 0 means the image has no area or there is no room inside the border, so only the
    // grey shows.
    if (place.scale <= 0)
        return FALSE;
    // The image's smoothing stays inside its white rectangle.
    cairo_save(cr);
    cairo_rectangle(cr, place.x, place.y, place.width, place.height);
    cairo_clip(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    kv_gfx_image_draw_scaled(display->image, cr, place.x, place.y, place.scale, place.scale);
    cairo_restore(cr);
    return FALSE;
}

void finalize(GObject* object)
{
    // Frees the owned clone before the parent class finalizes.
    kv_gfx_image_destroy(LAYOUTS_IMAGE_DISPLAY(object)->image);
    G_OBJECT_CLASS(image_display_parent_class)->finalize(object);
}

}  // namespace

static void image_display_class_init(ImageDisplayClass* klass)
{
    G_OBJECT_CLASS(klass)->finalize = finalize;
    GtkWidgetClass* widget_class = GTK_WIDGET_CLASS(klass);
    widget_class->get_preferred_width = get_preferred_size;
    widget_class->get_preferred_height = get_preferred_size;
    widget_class->draw = draw;
}

static void image_display_init(ImageDisplay* display)
{
    // Windowless, so the widget draws on its parent's window.
    gtk_widget_set_has_window(GTK_WIDGET(display), FALSE);
}

GtkWidget* image_display_new(void)
{
    return GTK_WIDGET(g_object_new(LAYOUTS_TYPE_IMAGE_DISPLAY, nullptr));
}

void image_display_set_image(ImageDisplay* display, const KvGfxImage* image)
{
    // Without this check, passing the display's own image back would destroy it before cloning it.
    if (image == display->image)
        return;
    kv_gfx_image_destroy(display->image);
    display->image = image ? kv_gfx_image_clone(image) : nullptr;
    gtk_widget_queue_draw(GTK_WIDGET(display));
}

const KvGfxImage* image_display_get_image(ImageDisplay* display)
{
    return display->image;
}
