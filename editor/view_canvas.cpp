/*
 * Implements the canvas widget, which paints one of three things: a white sheet when there is no
 * report, the view picture with its border and the tool's overlay, or a painted page (the view
 * summary or the text sheet). Every size and scroll value comes from view_canvas_geometry_compute,
 * fed by the allocation, the zoom power, the page height and the stored centre. Scrolling, zooming
 * and set_contents change only that stored centre. The view picture is rendered into a cache
 * surface and reused while its key matches and cache_dirty is clear. Presses and motion become
 * device and view coordinates for the tool, or else are emitted as signals.
 * "scroll-values-changed" is mostly deferred through scroll_values_pending to the next draw.
 */
#include "editor/view_canvas_private.h"

#include "editor/editor_session.h"
#include "editor/tool.h"
#include "foundation/error.h"
#include "foundation/gfx_cairo.h"
#include "foundation/image.h"
#include "gui/gui_widget.h"
#include "gui/message.h"
#include "model/object_file.h"
#include "model/view.h"

#include <algorithm>

namespace {

// Indexes into signals; SIGNAL_COUNT only sizes the array.
enum {
    SIGNAL_MOUSE_DOWN,
    SIGNAL_MOUSE_UP,
    SIGNAL_SCROLL_VALUES_CHANGED,
    SIGNAL_COUNT,
};

// Filled once in view_canvas_class_init and shared by every canvas instance.
guint signals[SIGNAL_COUNT];

// The grey around a view and under its sides band.
constexpr double dark_grey = 0.251;

// The own-window handlers that the canvas extends.
void (*own_window_size_allocate)(GtkWidget*, GtkAllocation*);
void (*own_window_realize)(GtkWidget*);

}  // namespace

G_DEFINE_TYPE(ViewCanvas, view_canvas, GTK_TYPE_WIDGET)

KvView* view_canvas_shown_view(ViewCanvas* canvas)
{
    // With no view appearance there is no view, so this yields null rather than dereferencing.
    return canvas->state.view_appearance ? canvas->state.view_appearance->view : nullptr;
}

// False in summary mode even with an appearance set: the page painter draws then, and pointer
// positions are not offset by the one-pixel border.
bool view_canvas_shows_view(ViewCanvas* canvas)
{
    return canvas->state.view_appearance && canvas->zoom_power != VIEW_CANVAS_ZOOM_SUMMARY;
}

ViewCanvasGeometryInput view_canvas_geometry_input(ViewCanvas* canvas)
{
    // Value-initialised, so has_view, view_width and view_height stay zero when no view is shown.
    ViewCanvasGeometryInput in{};
    in.allocation_width = gtk_widget_get_allocated_width(GTK_WIDGET(canvas));
    in.allocation_height = gtk_widget_get_allocated_height(GTK_WIDGET(canvas));
    if (KvView* view = view_canvas_shown_view(canvas)) {
        in.has_view = 1;
        in.view_width = kv_view_get_width(view);
        in.view_height = kv_view_get_height(view);
    }
    in.zoom_power = canvas->zoom_power;
    in.page_height = canvas->page_height;
    in.centre2_x = canvas->centre2_x;
    in.centre2_y = canvas->centre2_y;
    in.centre_scale = canvas->centre_scale;
    return in;
}

ViewCanvasGeometry view_canvas_geometry(ViewCanvas* canvas)
{
    return view_canvas_geometry_compute(view_canvas_geometry_input(canvas));
}

void view_canvas_remember_centre(ViewCanvas* canvas)
{
    ViewCanvasGeometry g = view_canvas_geometry(canvas);
    // The centre is stored doubled so an odd visible size stays exact: scroll_x 100 and
    // visible_width 301 give centre2_x 501. 2LL keeps the doubling from overflowing int.
    canvas->centre2_x = 2LL * g.scroll_x + g.visible_width;
    canvas->centre2_y = 2LL * g.scroll_y + g.visible_height;
    canvas->centre_scale = g.scale;
}

void view_canvas_centre_view(ViewCanvas* canvas)
{
    KvView* view = view_canvas_shown_view(canvas);
    // A doubled centre equal to the view's width at scale 1 is its middle: width 800 gives
    // centre2_x 800, the point x 400.
    canvas->centre2_x = view ? kv_view_get_width(view) : 0;
    canvas->centre2_y = view ? kv_view_get_height(view) : 0;
    canvas->centre_scale = 1;
}

void view_canvas_scroll_page_to_top(ViewCanvas* canvas)
{
    // A zero centre at scale 1; set_contents uses it whenever a summary or text-sheet page is
    // shown afresh.
    canvas->centre2_x = 0;
    canvas->centre2_y = 0;
    canvas->centre_scale = 1;
}

void view_canvas_emit_scroll_values_changed(ViewCanvas* canvas)
{
    g_signal_emit(canvas, signals[SIGNAL_SCROLL_VALUES_CHANGED], 0);
}

void view_canvas_drop_cache(ViewCanvas* canvas)
{
    // Clearing the pointer matters: draw_picture treats a null cache as "render again".
    kv_gfx_destroy_surface(canvas->cache);
    canvas->cache = nullptr;
}

void view_canvas_redraw(ViewCanvas* canvas)
{
    gtk_widget_queue_draw(GTK_WIDGET(canvas));
}

namespace {

bool view_has_sides(ViewCanvas* canvas)
{
    KvView* view = view_canvas_shown_view(canvas);
    // Views with a zero sides_size get no sides band.
    return view && view->sides_size > 0;
}

// Renders the visible part of the view into a new cache surface; leaves no
// cache when none can be made.
void render_cache(ViewCanvas* canvas, cairo_t* cr, const ViewCanvasGeometry& g)
{
    // The old cache goes first, so every early return below leaves cache null and draw_picture
    // paints directly on the widget instead.
    view_canvas_drop_cache(canvas);
    const bool sides = view_has_sides(canvas);
    // With an outline the sides are cleared to transparent, which needs an alpha channel;
    // otherwise the surface is opaque colour only.
    cairo_content_t content = canvas->outline && sides ? CAIRO_CONTENT_COLOR_ALPHA : CAIRO_CONTENT_COLOR;
    kv::CairoSurfacePtr surface(
        kv_gfx_create_similar_surface(cairo_get_target(cr), content, g.visible_width, g.visible_height));
    if (!surface)
        return;
    kv::CairoPtr context(kv_gfx_create_drawing_context(surface.get()));
    if (!context)
        return;
    // Sides are prepared before the view is painted: cleared in outline mode, grey otherwise. The
    // operator is then reset to OVER so the painter's drawing is composited normally.
    if (sides) {
        if (canvas->outline) {
            cairo_set_operator(context.get(), CAIRO_OPERATOR_CLEAR);
        } else {
            cairo_set_source_rgb(context.get(), dark_grey, dark_grey, dark_grey);
        }
        cairo_paint(context.get());
        cairo_set_operator(context.get(), CAIRO_OPERATOR_OVER);
    }
    // The cache is drawn at origin (0, 0); draw_picture places it at (1, 1). The returned sides
    // value is kept for draw_border and draw_tool_overlay.
    canvas->cache_sides =
        view_painter_draw_view(canvas->session, context.get(), &canvas->state, 0, 0, g.scroll_x, g.scroll_y,
                               g.visible_width, g.visible_height, g.content_width, g.content_height);
    // The context is released before the surface becomes the cache, so drawing into it is finished
    // before it is used as a source.
    context.reset();
    canvas->cache = surface.release();
    // The key records the state and geometry this surface was drawn for; draw_picture compares
    // against it on each expose.
    view_canvas_cache_key_set(&canvas->cache_key, &canvas->state, g);
    canvas->cache_dirty = 0;
}

void draw_picture(ViewCanvas* canvas, cairo_t* cr, const ViewCanvasGeometry& g)
{
    // With an empty visible area nothing is drawn and the cache is left untouched.
    if (g.visible_width <= 0 || g.visible_height <= 0)
        return;
    ViewCanvasCacheKey key;
    view_canvas_cache_key_set(&key, &canvas->state, g);
    // Re-render when there is no cache, when draw_page marked it dirty, or when state or geometry
    // changed since it was drawn.
    if (!canvas->cache || canvas->cache_dirty || !view_canvas_cache_key_equal(&key, &canvas->cache_key))
        render_cache(canvas, cr, g);
    cairo_save(cr);
    // The picture sits one pixel in from the top-left, leaving that row and column for the border.
    cairo_rectangle(cr, 1, 1, g.visible_width, g.visible_height);
    cairo_clip(cr);
    if (canvas->cache) {
        cairo_set_source_surface(cr, canvas->cache, 1, 1);
        cairo_paint(cr);
    } else {
        // When no cache surface could be made, the view is painted straight onto the widget at (1,
        // 1), still updating cache_sides.
        if (view_has_sides(canvas) && !canvas->outline) {
            cairo_set_source_rgb(cr, dark_grey, dark_grey, dark_grey);
            cairo_paint(cr);
        }
        canvas->cache_sides =
            view_painter_draw_view(canvas->session, cr, &canvas->state, 1, 1, g.scroll_x, g.scroll_y,
                                   g.visible_width, g.visible_height, g.content_width, g.content_height);
    }
    cairo_restore(cr);
}

void draw_border(ViewCanvas* canvas, cairo_t* cr, const ViewCanvasGeometry& g)
{
    const int width = gtk_widget_get_allocated_width(GTK_WIDGET(canvas));
    const int height = gtk_widget_get_allocated_height(GTK_WIDGET(canvas));
    // Sides size returned by the last view paint.
    const int s = canvas->cache_sides;
    // right and bottom are the column and row just past the picture, which starts at 1:
    // visible_width 300 covers x 1 to 300, so right is 301.
    const int right = g.visible_width + 1;
    const int bottom = g.visible_height + 1;
    int from, to;
    // Outline mode draws only black lines along the view's own edges, each limited to the span
    // view_canvas_edge_span returns for the sides size, scroll, content length and limit.
    if (canvas->outline) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        view_canvas_edge_span(s, g.scroll_y, g.content_height, bottom + 1, &from, &to);
        cairo_rectangle(cr, 0, from, 1, to - from);
        cairo_rectangle(cr, right, from, 1, to - from);
        view_canvas_edge_span(s, g.scroll_x, g.content_width, right + 1, &from, &to);
        cairo_rectangle(cr, from, 0, to - from, 1);
        cairo_rectangle(cr, from, bottom, to - from, 1);
        cairo_fill(cr);
        return;
    }
    // Otherwise the area right of and below the picture is grey, then a black frame is drawn
    // around the whole allocation.
    cairo_set_source_rgb(cr, dark_grey, dark_grey, dark_grey);
    cairo_rectangle(cr, right, 0, width - right, height);
    cairo_rectangle(cr, 0, bottom, right, height - bottom);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_rectangle(cr, 0, 0, width, 1);
    cairo_rectangle(cr, 0, height - 1, width, 1);
    cairo_rectangle(cr, 0, 0, 1, height);
    cairo_rectangle(cr, width - 1, 0, 1, height);
    // The edge line beside the picture is added only when a gap separates it from the frame.
    if (right < width - 1) {
        view_canvas_edge_span(s, g.scroll_y, g.content_height, height, &from, &to);
        cairo_rectangle(cr, right, from, 1, to - from);
    }
    if (bottom < height - 1) {
        view_canvas_edge_span(s, g.scroll_x, g.content_width, width, &from, &to);
        cairo_rectangle(cr, from, bottom, to - from, 1);
    }
    cairo_fill(cr);
}

void draw_tool_overlay(ViewCanvas* canvas, cairo_t* cr, const ViewCanvasGeometry& g)
{
    Tool* tool = canvas->tool;
    if (!tool || !tool->draw)
        return;
    cairo_save(cr);
    // The tool draws with the picture's top-left as origin, the same offset pointer_position
    // subtracts from events.
    cairo_translate(cr, 1, 1);
    if (tool->clip_to_view) {
        // Cut to the allocation, which lies one pixel up and left.
        const KvRectangle bounds = {-1, -1, gtk_widget_get_allocated_width(GTK_WIDGET(canvas)),
                                    gtk_widget_get_allocated_height(GTK_WIDGET(canvas))};
        KvRectangle parts[3];
        // Up to three rectangles fill parts; only the first count are added to the clip path.
        const int count = view_canvas_view_clip_rectangles(g, canvas->cache_sides, bounds, parts);
        cairo_new_path(cr);
        for (int i = 0; i < count; i++)
            cairo_rectangle(cr, parts[i].x, parts[i].y, parts[i].width, parts[i].height);
        cairo_clip(cr);
    }
    // The font size depends on the content size, so it follows the zoom.
    double font_size =
        kv_object_file_get_view_font_size(canvas->session->object_file, g.content_width, g.content_height);
    tool->draw(tool, cr, g.scale, g.scroll_x, g.scroll_y, font_size);
    cairo_restore(cr);
}

void draw_page(ViewCanvas* canvas, cairo_t* cr, const ViewCanvasGeometry& g)
{
    GtkWidget* widget = GTK_WIDGET(canvas);
    const int width = gtk_widget_get_allocated_width(widget);
    const int visible_height = gtk_widget_get_allocated_height(widget);
    int page_height = 0;
    if (canvas->state.view_appearance) {
        // An appearance reaching here means summary mode, since the view itself is drawn by
        // draw_picture.
        page_height =
            view_painter_draw_view_summary(canvas->session, widget, cr, &canvas->state, g.scroll_y, width);
        // The summary's rows are now the marks' and close-ups' hit
        // rectangles: the view must be drawn anew to store its own.
        canvas->cache_dirty = 1;
    } else {
        page_height = view_painter_draw_text_sheet(canvas->session, widget, cr, &canvas->state, g.scroll_y, width);
    }
    // The signal is emitted only when the page height or allocation height actually changed, so
    // plain redraws do not emit it.
    if (page_height != canvas->page_height || visible_height != canvas->page_visible_height) {
        canvas->page_height = page_height;
        canvas->page_visible_height = visible_height;
        view_canvas_emit_scroll_values_changed(canvas);
    }
}

// Device and view positions of a pointer position, as a press gets them.
struct PointerPosition {
    // x and y are relative to the drawing origin; view_x and view_y are in unscaled view pixels.
    double x, y;
    double view_x, view_y;
    bool in_corner;
    bool in_visible_area;
};

PointerPosition pointer_position(ViewCanvas* canvas, double event_x, double event_y)
{
    PointerPosition p{};
    const bool shows_view = view_canvas_shows_view(canvas);
    // Only the view picture is offset by the border pixel; pages start at 0.
    p.x = shows_view ? event_x - 1 : event_x;
    p.y = shows_view ? event_y - 1 : event_y;
    ViewCanvasGeometry g = view_canvas_geometry(canvas);
    // For example scroll_x 200, x 100 and scale 2 give view_x 150.
    p.view_x = (g.scroll_x + p.x) / g.scale;
    p.view_y = (g.scroll_y + p.y) / g.scale;
    if (shows_view) {
        KvView* view = view_canvas_shown_view(canvas);
        // Outside view mode in_corner stays false from the value initialisation.
        p.in_corner = view_canvas_is_in_corner(kv_view_get_width(view), kv_view_get_height(view),
                                               view->sides_size, p.view_x, p.view_y);
    }
    // Half-open ranges: x equal to visible_width lies outside.
    p.in_visible_area = p.x >= 0 && p.y >= 0 && p.x < g.visible_width && p.y < g.visible_height;
    return p;
}

void move_pointer(ViewCanvas* canvas, double x, double y)
{
    // The pointer is remembered so view_canvas_zoom can replay it under the new scale.
    canvas->mouse_inside = 1;
    canvas->mouse_x = x;
    canvas->mouse_y = y;
    if (canvas->tool && canvas->tool->mouse_move) {
        PointerPosition p = pointer_position(canvas, x, y);
        canvas->tool->mouse_move(canvas->tool, p.x, p.y, p.view_x, p.view_y);
    }
}

void update_cursor(ViewCanvas* canvas)
{
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(canvas));
    if (!window)
        return;
    // The crosshair is used only when a tool asks for it and it is not disabled; a null cursor
    // restores the default.
    if (canvas->tool && canvas->tool->crosshair && !canvas->tool_cursor_disabled) {
        GdkCursor* cursor = gdk_cursor_new_from_name(gdk_window_get_display(window), "crosshair");
        gdk_window_set_cursor(window, cursor);
        // The local reference is dropped after setting; the name may yield no cursor, hence the
        // check.
        if (cursor)
            g_object_unref(cursor);
    } else {
        gdk_window_set_cursor(window, nullptr);
    }
}

void release_view_image(ViewCanvas* canvas)
{
    // The pointer is cleared so the painter and decode_view_image see no image.
    kv_image_decompressed_unref(canvas->state.image);
    canvas->state.image = nullptr;
}

// Decodes the shown view's image; a failure is shown and leaves the view
// without a picture.
void decode_view_image(ViewCanvas* canvas)
{
    KvView* view = view_canvas_shown_view(canvas);
    // Without a view or view image, state.image is left as is; both callers release it first.
    if (!view || !view->image)
        return;
    canvas->state.image = kv_image_get_decompressed(view->image);
    if (!canvas->state.image) {
        // The error chain gains the out-of-memory detail and a message, shown on the session's
        // window stack; state.image stays null and the rest of the view is still drawn.
        kv_error_make_more_informative_if_out_of_memory();
        kv_error_append("The view image can not be displayed.");
        kv_message_show_error(canvas->session->window_stack, kv_error_get());
    }
}

}  // namespace

static gboolean view_canvas_draw(GtkWidget* widget, cairo_t* cr)
{
    ViewCanvas* canvas = VIEW_CANVAS(widget);
    ViewCanvasGeometry g = view_canvas_geometry(canvas);
    // Without a report the sheet is plain white, whatever the view appearance.
    if (!canvas->state.report) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
    } else if (view_canvas_shows_view(canvas)) {
        draw_picture(canvas, cr, g);
        draw_border(canvas, cr, g);
        draw_tool_overlay(canvas, cr, g);
    } else {
        draw_page(canvas, cr, g);
    }
    // A deferred signal fires once, after the frame is drawn with the new geometry.
    if (canvas->scroll_values_pending) {
        canvas->scroll_values_pending = 0;
        view_canvas_emit_scroll_values_changed(canvas);
    }
    // FALSE lets further draw handlers run.
    return FALSE;
}

static gboolean view_canvas_button_press(GtkWidget* widget, GdkEventButton* event)
{
    ViewCanvas* canvas = VIEW_CANVAS(widget);
    // Only single presses of button 1 count; double- and triple-press events pass on unhandled.
    if (event->button != 1 || event->type != GDK_BUTTON_PRESS)
        return FALSE;
    PointerPosition p = pointer_position(canvas, event->x, event->y);
    // Presses on the border or grey area are consumed but reach neither the tool nor the signal.
    if (!p.in_visible_area)
        return TRUE;
    if (Tool* tool = canvas->tool) {
        // A press in a corner reaches the tool only if the tool uses corners.
        if (tool->mouse_down && (!p.in_corner || tool->uses_corners))
            tool->mouse_down(tool, p.x, p.y, p.view_x, p.view_y);
    } else {
        // Without a tool the in_corner flag is passed on and the handler decides.
        g_signal_emit(canvas, signals[SIGNAL_MOUSE_DOWN], 0, p.x, p.y, p.view_x, p.view_y,
                      static_cast<gboolean>(p.in_corner));
    }
    return TRUE;
}

static gboolean view_canvas_button_release(GtkWidget* widget, GdkEventButton* event)
{
    if (event->button != 1)
        return FALSE;
    // Emitted for every button 1 release, with or without a tool and wherever it happens.
    g_signal_emit(widget, signals[SIGNAL_MOUSE_UP], 0);
    return TRUE;
}

static gboolean view_canvas_motion_notify(GtkWidget* widget, GdkEventMotion* event)
{
    move_pointer(VIEW_CANVAS(widget), event->x, event->y);
    return TRUE;
}

static gboolean view_canvas_enter_notify(GtkWidget* widget, GdkEventCrossing* event)
{
    move_pointer(VIEW_CANVAS(widget), event->x, event->y);
    return TRUE;
}

static gboolean view_canvas_leave_notify(GtkWidget* widget, GdkEventCrossing*)
{
    ViewCanvas* canvas = VIEW_CANVAS(widget);
    // Clearing the flag stops view_canvas_zoom from replaying a stale pointer position.
    canvas->mouse_inside = 0;
    if (canvas->tool && canvas->tool->mouse_leave)
        canvas->tool->mouse_leave(canvas->tool);
    return TRUE;
}

static void view_canvas_size_allocate(GtkWidget* widget, GtkAllocation* allocation)
{
    // Chains to the handler saved in class_init before this one replaced it.
    own_window_size_allocate(widget, allocation);
    ViewCanvas* canvas = VIEW_CANVAS(widget);
    // A new size changes the visible area and scroll range in view mode; pages report their own
    // change from draw_page.
    if (view_canvas_shows_view(canvas))
        canvas->scroll_values_pending = 1;
}

static void view_canvas_realize(GtkWidget* widget)
{
    own_window_realize(widget);
    // The cursor needs the window that exists only after realize; update_cursor returns early
    // before that.
    update_cursor(VIEW_CANVAS(widget));
}

static void view_canvas_destroy(GtkWidget* widget)
{
    ViewCanvas* canvas = VIEW_CANVAS(widget);
    // The cache and the decompressed image are released before chaining to the parent destroy.
    view_canvas_drop_cache(canvas);
    release_view_image(canvas);
    GTK_WIDGET_CLASS(view_canvas_parent_class)->destroy(widget);
}

static void view_canvas_init(ViewCanvas* canvas)
{
    // An own window gives the canvas its events and lets update_cursor set a cursor.
    gtk_widget_set_has_window(GTK_WIDGET(canvas), TRUE);
    // A new canvas starts fitted, with a centre scale of 1.
    canvas->zoom_power = VIEW_CANVAS_ZOOM_FIT;
    canvas->centre_scale = 1;
}

static void view_canvas_class_init(ViewCanvasClass* klass)
{
    GtkWidgetClass* widget_class = GTK_WIDGET_CLASS(klass);
    // Installs the window handlers with these event masks; the realize and size_allocate it
    // installs are captured just after.
    kv_gui_widget_attach_window_callbacks(widget_class,
                                          GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK |
                                              GDK_BUTTON_RELEASE_MASK | GDK_ENTER_NOTIFY_MASK |
                                              GDK_LEAVE_NOTIFY_MASK | GDK_SCROLL_MASK,
                                          0);
    // Saved before being replaced, so the canvas handlers can chain to them; reversing the order
    // would make them call themselves.
    own_window_size_allocate = widget_class->size_allocate;
    widget_class->size_allocate = view_canvas_size_allocate;
    own_window_realize = widget_class->realize;
    widget_class->realize = view_canvas_realize;
    widget_class->destroy = view_canvas_destroy;
    widget_class->draw = view_canvas_draw;
    widget_class->button_press_event = view_canvas_button_press;
    widget_class->button_release_event = view_canvas_button_release;
    widget_class->motion_notify_event = view_canvas_motion_notify;
    widget_class->enter_notify_event = view_canvas_enter_notify;
    widget_class->leave_notify_event = view_canvas_leave_notify;

    GType type = G_TYPE_FROM_CLASS(klass);
    // Arguments: device x, device y, view x, view y, in_corner.
    signals[SIGNAL_MOUSE_DOWN] = g_signal_new("mouse-down", type, G_SIGNAL_RUN_FIRST, 0, nullptr, nullptr, nullptr,
                                              G_TYPE_NONE, 5, G_TYPE_DOUBLE, G_TYPE_DOUBLE, G_TYPE_DOUBLE,
                                              G_TYPE_DOUBLE, G_TYPE_BOOLEAN);
    signals[SIGNAL_MOUSE_UP] = g_signal_new("mouse-up", type, G_SIGNAL_RUN_FIRST, 0, nullptr, nullptr, nullptr,
                                            G_TYPE_NONE, 0);
    signals[SIGNAL_SCROLL_VALUES_CHANGED] = g_signal_new("scroll-values-changed", type, G_SIGNAL_RUN_FIRST, 0,
                                                         nullptr, nullptr, nullptr, G_TYPE_NONE, 0);
}

// outline and store_hit_rects are fixed for the canvas's lifetime.
GtkWidget* view_canvas_new(EditorSession* session, int outline, int store_hit_rects)
{
    ViewCanvas* canvas = VIEW_CANVAS(g_object_new(VIEW_TYPE_CANVAS, nullptr));
    canvas->session = session;
    canvas->outline = outline;
    canvas->state.store_hit_rects = store_hit_rects;
    return GTK_WIDGET(canvas);
}

void view_canvas_set_contents(ViewCanvas* canvas, KvReportType* report_type, KvReport* report,
                              KvViewAppearance* view_appearance)
{
    ViewPainterState& state = canvas->state;
    // Setting the same triple changes nothing: no redraw and no signal.
    if (state.report_type == report_type && state.report == report && state.view_appearance == view_appearance)
        return;
    // Taken before the state changes, to tell whether the view itself changed.
    KvView* old_view = view_canvas_shown_view(canvas);
    const bool summary = canvas->zoom_power == VIEW_CANVAS_ZOOM_SUMMARY;
    state.report_type = report_type;
    state.report = report;
    state.view_appearance = view_appearance;
    // Text sheet: the view image is no longer needed and the page starts at the top.
    if (!view_appearance) {
        release_view_image(canvas);
        view_canvas_scroll_page_to_top(canvas);
    } else if (old_view == view_appearance->view) {
        if (summary)
            view_canvas_scroll_page_to_top(canvas);
    } else {
        // New view: its image is decoded. Summary mode stays on; otherwise the zoom returns to
        // fit, centred.
        release_view_image(canvas);
        decode_view_image(canvas);
        if (summary) {
            view_canvas_scroll_page_to_top(canvas);
        } else {
            canvas->zoom_power = VIEW_CANVAS_ZOOM_FIT;
            view_canvas_centre_view(canvas);
        }
    }
    // After any change the signal is scheduled for the next draw and a redraw is queued.
    canvas->scroll_values_pending = 1;
    view_canvas_redraw(canvas);
}

KvReportType* view_canvas_get_report_type(ViewCanvas* canvas)
{
    return canvas->state.report_type;
}

KvReport* view_canvas_get_report(ViewCanvas* canvas)
{
    return canvas->state.report;
}

KvViewAppearance* view_canvas_get_view_appearance(ViewCanvas* canvas)
{
    return canvas->state.view_appearance;
}

int view_canvas_has_report(ViewCanvas* canvas)
{
    return canvas->state.report != nullptr;
}

int view_canvas_has_view(ViewCanvas* canvas)
{
    return canvas->state.view_appearance != nullptr;
}

int view_canvas_has_text_sheet(ViewCanvas* canvas)
{
    // A report without a view appearance means the text sheet is shown.
    return canvas->state.report && !canvas->state.view_appearance;
}

void view_canvas_fit_in_rectangle(ViewCanvas* canvas, int max_width, int max_height, int* width, int* height)
{
    KvView* view = view_canvas_shown_view(canvas);
    // Without a view a 0 by 0 view is passed.
    view_canvas_geometry_fit_in_rectangle(view ? kv_view_get_width(view) : 0, view ? kv_view_get_height(view) : 0,
                                          max_width, max_height, width, height);
}

void view_canvas_set_tool(ViewCanvas* canvas, Tool* tool)
{
    canvas->tool = tool;
    // Both the cursor and the overlay depend on the tool.
    update_cursor(canvas);
    view_canvas_redraw(canvas);
}

void view_canvas_set_tool_mouse_cursor_disabled(ViewCanvas* canvas, int disabled)
{
    canvas->tool_cursor_disabled = disabled;
    update_cursor(canvas);
}

void view_canvas_tool_needs_redrawing(ViewCanvas* canvas)
{
    view_canvas_redraw(canvas);
}

void view_canvas_get_scale_and_scroll_values(ViewCanvas* canvas, double* scale, int* content_width,
                                             int* content_height, int* scroll_x, int* scroll_y, int* visible_width,
                                             int* visible_height)
{
    ViewCanvasGeometry g = view_canvas_geometry(canvas);
    // Writes only to non-null outputs; auto takes each target's type, so scale goes in as double
    // and the rest as int.
    auto put = [](auto* out, auto value) {
        if (out)
            *out = value;
    };
    put(scale, g.scale);
    put(content_width, g.content_width);
    put(content_height, g.content_height);
    put(scroll_x, g.scroll_x);
    put(scroll_y, g.scroll_y);
    put(visible_width, g.visible_width);
    put(visible_height, g.visible_height);
}

int view_canvas_can_scroll(ViewCanvas* canvas)
{
    ViewCanvasGeometry g = view_canvas_geometry(canvas);
    // Scrollable when the content exceeds the visible area on either axis.
    return g.content_width > g.visible_width || g.content_height > g.visible_height;
}

void view_canvas_scroll(ViewCanvas* canvas, int x, int y, int silent)
{
    ViewCanvasGeometry g = view_canvas_geometry(canvas);
    // Clamped to [0, content - visible], with 0 when the content is smaller: content 1000, visible
    // 300 and x 900 give 700.
    x = std::clamp(x, 0, std::max(g.content_width - g.visible_width, 0));
    y = std::clamp(y, 0, std::max(g.content_height - g.visible_height, 0));
    // Stored as a doubled centre at the current scale, as view_canvas_remember_centre does: x 700
    // and visible 300 give 1700.
    canvas->centre2_x = 2LL * x + g.visible_width;
    canvas->centre2_y = 2LL * y + g.visible_height;
    canvas->centre_scale = g.scale;
    if (!silent)
        canvas->scroll_values_pending = 1;
    // The redraw is queued even when silent.
    view_canvas_redraw(canvas);
}

int view_canvas_can_zoom(ViewCanvas* canvas, int kind)
{
    int power;
    // The new power is discarded; only whether a step exists is returned.
    return view_canvas_zoom_step(view_canvas_geometry_input(canvas), kind, &power);
}

void view_canvas_zoom(ViewCanvas* canvas, int kind)
{
    int power;
    if (!view_canvas_zoom_step(view_canvas_geometry_input(canvas), kind, &power))
        return;
    // The centre is taken at the old scale before the power changes, so the new geometry keeps
    // that point centred.
    view_canvas_remember_centre(canvas);
    canvas->zoom_power = power;
    // Emitted at once here rather than deferred to the next draw.
    view_canvas_emit_scroll_values_changed(canvas);
    view_canvas_redraw(canvas);
    // Replays the last pointer position so the tool gets view coordinates for the new scale.
    if (canvas->mouse_inside)
        move_pointer(canvas, canvas->mouse_x, canvas->mouse_y);
}
