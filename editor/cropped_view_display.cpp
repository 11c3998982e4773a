/*
 * Paints a fixed rectangle of a view, scaled to the widget, through view_painter with a
 * ViewPainterState of its own. The requested size is computed once, at construction, from the
 * rectangle and the maximums. On each draw, the inner size comes from view_canvas_geometry, and
 * every view coordinate is scaled by inner size over rectangle size. The state holds a
 * decompressed image reference taken at construction and dropped in destroy.
 */
#include "editor/cropped_view_display.h"

#include "editor/view_canvas_geometry.h"
#include "editor/view_painter.h"
#include "foundation/image.h"
#include "foundation/rectangle.h"
#include "model/view.h"

// rectangle is in view pixels; both preferred sizes are fixed for the widget's lifetime.
struct _CroppedViewDisplay {
    GtkWidget parent_instance;
    EditorSession* session;
    KvRectangle rectangle;
    ViewPainterState state;
    int preferred_width;
    int preferred_height;
};

G_DEFINE_TYPE(CroppedViewDisplay, cropped_view_display, GTK_TYPE_WIDGET)

static gboolean cropped_view_display_draw(GtkWidget* widget, cairo_t* cr)
{
    CroppedViewDisplay* display = VIEW_CROPPED_VIEW_DISPLAY(widget);
    const KvRectangle& r = display->rectangle;
    const int width = gtk_widget_get_allocated_width(widget);
    const int height = gtk_widget_get_allocated_height(widget);
    gtk_render_background(gtk_widget_get_style_context(widget), cr, 0, 0, width, height);
    int inner_width, inner_height;
    cropped_view_display_inner_size(r.width, r.height, width, height, &inner_width, &inner_height);
    // With an empty inner area only the background is painted.
    if (inner_width <= 0 || inner_height <= 0)
        return FALSE;
    cairo_set_source_rgb(cr, 0, 0, 0);
    // The black fill is 2 pixels larger than the inner area, which starts at (1, 1), so a 1-pixel
    // frame remains.
    cairo_rectangle(cr, 0, 0, inner_width + 2, inner_height + 2);
    cairo_fill(cr);
    KvView* view = display->state.view_appearance->view;
    // Views with a positive sides_size get a dark grey ground under the painted view.
    if (view->sides_size > 0) {
        cairo_set_source_rgb(cr, 0.251, 0.251, 0.251);
        cairo_rectangle(cr, 1, 1, inner_width, inner_height);
        cairo_fill(cr);
    }
    // Scales a view length by inner size over rectangle size, in long long so the product cannot
    // overflow int: an inner width of 200 and a rectangle width of 400 map x = 100 to 50.
    auto across = [&](long long size) { return static_cast<int>(inner_width * size / r.width); };
    auto down = [&](long long size) { return static_cast<int>(inner_height * size / r.height); };
    cairo_save(cr);
    // The clip keeps the scaled view, which is larger than the rectangle, off the frame and the
    // area outside it.
    cairo_rectangle(cr, 1, 1, inner_width, inner_height);
    cairo_clip(cr);
    // Passes the scaled rectangle origin and the scaled size of the whole view, so the rectangle's
    // part fills the inner area at (1, 1).
    view_painter_draw_view(display->session, cr, &display->state, 1, 1, across(r.x), down(r.y), inner_width,
                           inner_height, across(kv_view_get_width(view)), down(kv_view_get_height(view)));
    cairo_restore(cr);
    return FALSE;
}

static void cropped_view_display_get_preferred_width(GtkWidget* widget, int* minimum, int* natural)
{
    *minimum = *natural = VIEW_CROPPED_VIEW_DISPLAY(widget)->preferred_width;
}

static void cropped_view_display_get_preferred_height(GtkWidget* widget, int* minimum, int* natural)
{
    *minimum = *natural = VIEW_CROPPED_VIEW_DISPLAY(widget)->preferred_height;
}

static void cropped_view_display_destroy(GtkWidget* widget)
{
    CroppedViewDisplay* display = VIEW_CROPPED_VIEW_DISPLAY(widget);
    // The pointer is cleared after the unref so a repeated destroy does not release it again.
    kv_image_decompressed_unref(display->state.image);
    display->state.image = nullptr;
    GTK_WIDGET_CLASS(cropped_view_display_parent_class)->destroy(widget);
}

static void cropped_view_display_init(CroppedViewDisplay* display)
{
    gtk_widget_set_has_window(GTK_WIDGET(display), FALSE);
}

static void cropped_view_display_class_init(CroppedViewDisplayClass* klass)
{
    GtkWidgetClass* widget_class = GTK_WIDGET_CLASS(klass);
    widget_class->draw = cropped_view_display_draw;
    widget_class->get_preferred_width = cropped_view_display_get_preferred_width;
    widget_class->get_preferred_height = cropped_view_display_get_preferred_height;
    widget_class->destroy = cropped_view_display_destroy;
}

GtkWidget* cropped_view_display_new(EditorSession* session, KvReportType* report_type, KvReport* report,
                                    KvViewAppearance* view_appearance, gint32 highlighted_mark_id,
                                    const KvRectangle* rectangle, int max_width, int max_height)
{
    CroppedViewDisplay* display = VIEW_CROPPED_VIEW_DISPLAY(g_object_new(VIEW_TYPE_CROPPED_VIEW_DISPLAY, nullptr));
    display->session = session;
    kv_rectangle_copy(&display->rectangle, rectangle);
    ViewPainterState& state = display->state;
    state.report_type = report_type;
    state.report = report;
    state.view_appearance = view_appearance;
    state.hide_closeups = 1;
    state.selected_mark_id = highlighted_mark_id;
    // The previews never record hit rectangles: those of the main canvas
    // stay as the screen shows them.
    state.store_hit_rects = 0;
    // Only views with an image get a decompressed copy; otherwise state.image stays null from the
    // zeroed instance.
    if (view_appearance->view->image)
        state.image = kv_image_get_decompressed(view_appearance->view->image);
    // Computed once here; the size requests only return these values.
    cropped_view_display_preferred_size(rectangle->width, rectangle->height, max_width, max_height,
                                        &display->preferred_width, &display->preferred_height);
    return GTK_WIDGET(display);
}
