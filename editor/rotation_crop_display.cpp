/*
 * A GTK widget that paints a downscaled preview of the image, turned by the current angle about
 * the centre of its allocation, darkens everything outside the crop rectangle and draws eight
 * handles on it. A press on a handle starts an edge drag and a press anywhere else starts a
 * rotation. The geometry helpers do the arithmetic. update_derived_values caches the display size
 * and the crop's screen rectangle, so it must run again whenever the allocation or the crop
 * changes; an angle change needs only a redraw. Motion that changes the angle or the crop, and a
 * reset, queue a redraw and emit "changed".
 */
#include "editor/rotation_crop_display.h"

#include "editor/editor_gfx.h"
#include "editor/editor_session.h"
#include "editor/rotation_crop_geometry.h"
#include "gfx/gfx.h"
#include "gui/gui_widget.h"

#include <memory>

struct _RotationAndCroppingDisplay {
    GtkWidget parent_instance;
    EditorSession* session;
    const guint32* pixels;  // borrowed
    gint32 image_width;
    gint32 image_height;
    double angle;
    CropRect crop;
    // Side of the square that bounds the image at any angle; the screen scale is display_size /
    // diagonal.
    double diagonal;
    int preview_width;
    int preview_height;
    cairo_pattern_t* preview;  // owned; NULL when it could not be made
    // Copied in size_allocate; the instance starts zeroed, so before the first allocation it is
    // 0×0 and display_size is -20.
    GtkAllocation allocation;
    int drag_mode;  // crop_edge_* bits, 0 for none
    // Pointer's distance from the dragged edges at press time, kept so the edge does not jump onto
    // the pointer.
    double grab_offset_x;
    double grab_offset_y;
    int rotating;
    // Angle and pointer direction at the press; motion adds the change in direction to the start
    // angle.
    double rotation_start_angle;
    double rotation_start_direction;
    double display_size;
    CropScreenRect crop_on_screen;
};

G_DEFINE_TYPE(RotationAndCroppingDisplay, rotation_and_cropping_display, GTK_TYPE_WIDGET)

namespace
{

enum { SIGNAL_CHANGED, SIGNAL_COUNT };
guint signals[SIGNAL_COUNT];

// The size_allocate handler the class had when class_init ran, after the window callbacks were
// attached; the override chains to it first.
void (*own_window_size_allocate)(GtkWidget*, GtkAllocation*);

RotationCropView view_of(const RotationAndCroppingDisplay* display)
{
    return {display->image_width, display->image_height, display->diagonal, display->allocation.width,
            display->allocation.height};
}

// Only the allocation and the crop feed these values, so rotation alone never calls this.
void update_derived_values(RotationAndCroppingDisplay* display)
{
    const RotationCropView view = view_of(display);
    display->display_size = rotation_crop_display_size(view);
    display->crop_on_screen = rotation_crop_screen_rect(view, display->crop);
}

void changed(RotationAndCroppingDisplay* display)
{
    gtk_widget_queue_draw(GTK_WIDGET(display));
    g_signal_emit(display, signals[SIGNAL_CHANGED], 0);
}

// Halves the image while both sides exceed 500 × scale factor. A 4000×3000 image at scale 1
// becomes 2000×1500, then 1000×750, then 500×375, where it stops. If the surface cannot be made,
// preview stays NULL and draw paints only white. The pattern keeps its own reference to the
// surface, so the local reference can be dropped at the end.
void make_preview(RotationAndCroppingDisplay* display)
{
    KvWindowStack* stack = display->session->window_stack;
    rotation_crop_preview_size(display->image_width, display->image_height,
                               gtk_widget_get_scale_factor(GTK_WIDGET(display)), &display->preview_width,
                               &display->preview_height);
    cairo_surface_t* surface =
        gfx_create_image_surface(stack, CAIRO_FORMAT_RGB24, display->preview_width, display->preview_height);
    if (!surface)
        return;
    if (cairo_t* cr = gfx_create_drawing_context(stack, surface)) {
        gfx_draw_image(stack, cr, 0, 0, display->preview_width, display->preview_height, display->pixels, 0, 0,
                       display->image_width, display->image_height, display->image_width, 1);
        cairo_destroy(cr);
    }
    display->preview = cairo_pattern_create_for_surface(surface);
    cairo_surface_destroy(surface);
}

}  // namespace

// The pattern matrix maps a widget point p to preview_centre + S·R(angle)·(p − widget_centre),
// where S converts screen pixels to preview pixels. For a 4000×3000 image (diagonal 5000) in a
// 520×520 allocation, s is 500, so one screen pixel spans 10 image pixels. With a 500×375 preview
// that is 500/4000·10 = 1.25 preview pixels.
static gboolean rotation_and_cropping_display_draw(GtkWidget* widget, cairo_t* cr)
{
    RotationAndCroppingDisplay* display = EDITOR_ROTATION_AND_CROPPING_DISPLAY(widget);
    const double width = display->allocation.width, height = display->allocation.height;
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    // A display too small to hold anything would make the matrix singular.
    if (!display->preview || display->display_size <= 0)
        return FALSE;
    const double d_over_s = display->diagonal / display->display_size;
    cairo_matrix_t matrix;
    cairo_matrix_init_translate(&matrix, display->preview_width / 2.0, display->preview_height / 2.0);
    cairo_matrix_scale(&matrix, static_cast<double>(display->preview_width) / display->image_width * d_over_s,
                       static_cast<double>(display->preview_height) / display->image_height * d_over_s);
    cairo_matrix_rotate(&matrix, display->angle);
    cairo_matrix_translate(&matrix, -width / 2, -height / 2);
    cairo_pattern_set_matrix(display->preview, &matrix);
    cairo_set_source(cr, display->preview);
    cairo_paint(cr);

    // Four bands cover the area outside the crop rectangle: the full-width band above it, the
    // strips to its left and right, and the full-width band below it.
    const CropScreenRect& r = display->crop_on_screen;
    cairo_set_source_rgba(cr, 0, 0, 0, 0.75);
    cairo_rectangle(cr, 0, 0, width, r.y);
    cairo_rectangle(cr, 0, r.y, r.x, r.height);
    cairo_rectangle(cr, r.x + r.width, r.y, width - (r.x + r.width), r.height);
    cairo_rectangle(cr, 0, r.y + r.height, width, height - (r.y + r.height));
    cairo_fill(cr);

    // The handle being dragged is drawn highlighted.
    for (int mode : crop_handle_modes) {
        double x, y;
        rotation_crop_handle_position(r, mode, &x, &y);
        kv_gfx_draw_knob(cr, x, y, display->drag_mode == mode, nullptr);
    }
    return FALSE;
}

static gboolean rotation_and_cropping_display_button_press(GtkWidget* widget, GdkEventButton* event)
{
    RotationAndCroppingDisplay* display = EDITOR_ROTATION_AND_CROPPING_DISPLAY(widget);
    // The handle hit test comes first, so a press near a handle never starts a rotation.
    const int mode = rotation_crop_hit_handle(display->crop_on_screen, event->x, event->y);
    if (mode) {
        display->drag_mode = mode;
        rotation_crop_grab_offsets(display->crop_on_screen, mode, event->x, event->y, &display->grab_offset_x,
                                   &display->grab_offset_y);
    } else {
        display->rotation_start_angle = display->angle;
        display->rotation_start_direction = rotation_crop_pointer_direction(view_of(display), event->x, event->y);
        display->rotating = 1;
    }
    gtk_widget_queue_draw(widget);
    return TRUE;
}

// Motion with no button press in progress returns before "changed" is emitted.
static gboolean rotation_and_cropping_display_motion(GtkWidget* widget, GdkEventMotion* event)
{
    RotationAndCroppingDisplay* display = EDITOR_ROTATION_AND_CROPPING_DISPLAY(widget);
    if (display->rotating) {
        // Only the change in direction since the press counts, so the image does not snap to the
        // pointer's absolute direction.
        display->angle = display->rotation_start_angle +
                         rotation_crop_pointer_direction(view_of(display), event->x, event->y) -
                         display->rotation_start_direction;
    } else if (display->drag_mode) {
        rotation_crop_drag(view_of(display), display->drag_mode, event->x, event->y, display->grab_offset_x,
                           display->grab_offset_y, &display->crop);
        update_derived_values(display);
    } else {
        return TRUE;
    }
    changed(display);
    return TRUE;
}

// Ends either gesture, then redraws so the highlighted handle returns to normal.
static gboolean rotation_and_cropping_display_button_release(GtkWidget* widget, GdkEventButton*)
{
    RotationAndCroppingDisplay* display = EDITOR_ROTATION_AND_CROPPING_DISPLAY(widget);
    display->rotating = 0;
    display->drag_mode = 0;
    gtk_widget_queue_draw(widget);
    return TRUE;
}

// Chains first, then caches the new allocation and the values derived from it.
static void rotation_and_cropping_display_size_allocate(GtkWidget* widget, GtkAllocation* allocation)
{
    own_window_size_allocate(widget, allocation);
    RotationAndCroppingDisplay* display = EDITOR_ROTATION_AND_CROPPING_DISPLAY(widget);
    display->allocation = *allocation;
    update_derived_values(display);
}

static void rotation_and_cropping_display_get_preferred_size(GtkWidget*, int* minimum, int* natural)
{
    *minimum = *natural = 450;
}

// Only the pattern is owned; pixels are borrowed and are not freed here.
static void rotation_and_cropping_display_finalize(GObject* object)
{
    RotationAndCroppingDisplay* display = EDITOR_ROTATION_AND_CROPPING_DISPLAY(object);
    if (display->preview)
        cairo_pattern_destroy(display->preview);
    G_OBJECT_CLASS(rotation_and_cropping_display_parent_class)->finalize(object);
}

static void rotation_and_cropping_display_init(RotationAndCroppingDisplay* display)
{
    gtk_widget_set_has_window(GTK_WIDGET(display), TRUE);
}

static void rotation_and_cropping_display_class_init(RotationAndCroppingDisplayClass* klass)
{
    GtkWidgetClass* widget_class = GTK_WIDGET_CLASS(klass);
    // Runs before size_allocate is read, so the saved handler is the one in place after this call.
    kv_gui_widget_attach_window_callbacks(
        widget_class, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_BUTTON_MOTION_MASK, 0);
    own_window_size_allocate = widget_class->size_allocate;
    widget_class->size_allocate = rotation_and_cropping_display_size_allocate;
    widget_class->draw = rotation_and_cropping_display_draw;
    widget_class->button_press_event = rotation_and_cropping_display_button_press;
    widget_class->motion_notify_event = rotation_and_cropping_display_motion;
    widget_class->button_release_event = rotation_and_cropping_display_button_release;
    widget_class->get_preferred_width = rotation_and_cropping_display_get_preferred_size;
    widget_class->get_preferred_height = rotation_and_cropping_display_get_preferred_size;
    G_OBJECT_CLASS(klass)->finalize = rotation_and_cropping_display_finalize;
    signals[SIGNAL_CHANGED] = g_signal_new("changed", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_FIRST, 0, nullptr,
                                           nullptr, nullptr, G_TYPE_NONE, 0);
}

// The crop is stored as given, without clamping. The derived values stay unset until the first
// size_allocate.
GtkWidget* rotation_and_cropping_display_new(EditorSession* session, const guint32* pixels, gint32 width,
                                             gint32 height, double angle, int x, int y, int crop_width,
                                             int crop_height)
{
    RotationAndCroppingDisplay* display =
        EDITOR_ROTATION_AND_CROPPING_DISPLAY(g_object_new(EDITOR_TYPE_ROTATION_AND_CROPPING_DISPLAY, nullptr));
    display->session = session;
    display->pixels = pixels;
    display->image_width = width;
    display->image_height = height;
    display->angle = angle;
    display->crop = {x, y, crop_width, crop_height};
    display->diagonal = rotation_crop_diagonal(width, height);
    make_preview(display);
    return GTK_WIDGET(display);
}

double rotation_and_cropping_display_get_angle(RotationAndCroppingDisplay* display)
{
    return display->angle;
}

int rotation_and_cropping_display_get_x(RotationAndCroppingDisplay* display)
{
    return display->crop.x;
}

int rotation_and_cropping_display_get_y(RotationAndCroppingDisplay* display)
{
    return display->crop.y;
}

int rotation_and_cropping_display_get_width(RotationAndCroppingDisplay* display)
{
    return display->crop.width;
}

int rotation_and_cropping_display_get_height(RotationAndCroppingDisplay* display)
{
    return display->crop.height;
}

// Sets the crop to the whole image at origin 0,0 and recomputes the screen rectangle before
// notifying.
void rotation_and_cropping_display_reset(RotationAndCroppingDisplay* display)
{
    display->angle = 0;
    display->crop = {0, 0, display->image_width, display->image_height};
    update_derived_values(display);
    changed(display);
}
