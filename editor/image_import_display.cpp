/*
 * Implements the import preview widget, which owns no image data. It holds pointers into the
 * import window's state and reads the result, its size, the scroll offsets and the zoom flag
 * afresh at each drawing. Drawing works in device pixels, so 1:1 stays exact on scaled displays.
 * image_import_display_update only queues a redraw.
 */
#include "editor/image_import_display.h"

#include "editor/editor_gfx.h"
#include "editor/editor_session.h"
#include "editor/image_import_details.h"
#include "gui/gui_widget.h"

// Borrowed pointers that must stay valid for as long as the widget can draw.
struct _ImageImportDisplay {
    GtkWidget parent_instance;
    EditorSession* session;
    guint32** pixels;
    gint32* width;
    gint32* height;
    gint32* scroll_x;
    gint32* scroll_y;
    int* zoom_out;
};

G_DEFINE_TYPE(ImageImportDisplay, image_import_display, GTK_TYPE_WIDGET)

static gboolean image_import_display_draw(GtkWidget* widget, cairo_t* cr)
{
    auto* display = EDITOR_IMAGE_IMPORT_DISPLAY(widget);
    gint32 width = 0, height = 0;
    int scale = 1;
    image_import_display_get_size(display, &width, &height, &scale);
    // One result pixel is one device pixel at 1:1.
    cairo_save(cr);
    // get_size returns device pixels, so scaling by 1/scale lets the placement address device
    // pixels directly; at scale 2 a 400-point allocation is 800 wide.
    cairo_scale(cr, 1.0 / scale, 1.0 / scale);
    // The grey covers the margins left around a centred result that is smaller than the display.
    cairo_set_source_rgb(cr, 0.251, 0.251, 0.251);
    cairo_paint(cr);
    const guint32* pixels = *display->pixels;
    const gint32 w = *display->width;
    const gint32 h = *display->height;
    // With no result pixels, or an empty size, only the grey background appears.
    if (pixels && w > 0 && h > 0) {
        const ImageImportPreviewPlace place = image_import_get_preview_place(width, height, w, h, *display->zoom_out);
        // Zoomed out, the whole w x h result is passed in; at 1:1, the part at the scroll offsets
        // as large as the placement, so no scaling happens.
        if (*display->zoom_out)
            gfx_draw_image(display->session->window_stack, cr, place.x, place.y, place.width, place.height, pixels,
                           0, 0, w, h, w, 1);
        else
            gfx_draw_image(display->session->window_stack, cr, place.x, place.y, place.width, place.height, pixels,
                           *display->scroll_x, *display->scroll_y, place.width, place.height, w, 1);
    }
    cairo_restore(cr);
    return FALSE;
}

static void image_import_display_get_preferred_width(GtkWidget*, int* minimum, int* natural)
{
    *minimum = *natural = 400;
}

static void image_import_display_get_preferred_height(GtkWidget*, int* minimum, int* natural)
{
    *minimum = *natural = 400;
}

static void image_import_display_class_init(ImageImportDisplayClass* klass)
{
    GtkWidgetClass* widget_class = GTK_WIDGET_CLASS(klass);
    // GDK_SCROLL_MASK lets the widget's own window receive the wheel events that the import window
    // handles.
    kv_gui_widget_attach_window_callbacks(widget_class, GDK_SCROLL_MASK, 0);
    widget_class->draw = image_import_display_draw;
    widget_class->get_preferred_width = image_import_display_get_preferred_width;
    widget_class->get_preferred_height = image_import_display_get_preferred_height;
}

static void image_import_display_init(ImageImportDisplay* display)
{
    gtk_widget_set_has_window(GTK_WIDGET(display), TRUE);
}

GtkWidget* image_import_display_new(EditorSession* session, guint32** pixels, gint32* width, gint32* height,
                                    gint32* scroll_x, gint32* scroll_y, int* zoom_out)
{
    auto* display = EDITOR_IMAGE_IMPORT_DISPLAY(g_object_new(EDITOR_TYPE_IMAGE_IMPORT_DISPLAY, nullptr));
    display->session = session;
    display->pixels = pixels;
    display->width = width;
    display->height = height;
    display->scroll_x = scroll_x;
    display->scroll_y = scroll_y;
    display->zoom_out = zoom_out;
    gtk_widget_show(GTK_WIDGET(display));
    return GTK_WIDGET(display);
}

void image_import_display_get_size(ImageImportDisplay* display, gint32* width, gint32* height, int* scale)
{
    GtkWidget* widget = GTK_WIDGET(display);
    *scale = gtk_widget_get_scale_factor(widget);
    *width = gtk_widget_get_allocated_width(widget) * *scale;
    *height = gtk_widget_get_allocated_height(widget) * *scale;
}

void image_import_display_update(ImageImportDisplay* display)
{
    gtk_widget_queue_draw(GTK_WIDGET(display));
}
