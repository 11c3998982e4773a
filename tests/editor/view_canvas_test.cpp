/*
 * Tests the ViewCanvas widget by driving it as the application would and checking what it reports:
 * which presses reach the "mouse-down" signal or the active tool, how zoom and scroll values
 * change, when the cached picture is redrawn, where borders and overlays land, and how summary
 * mode, mark editing, picking, JPEG export and views of the largest size behave. Each test gets a
 * fresh Scene through the fixture, calls show_canvas (or builds the canvas by hand) before
 * anything else, then sends synthetic GDK events or calls the canvas API. Results are read back
 * through values(), signal recorders, RecordingTool or pixel probes on a surface filled by draw().
 */
#include "editor/cropped_view_display.h"
#include "editor/editor_session.h"
#include "editor/tool.h"
#include "editor/view_canvas.h"
#include "editor/view_canvas_private.h"
#include "editor/view_scroller.h"
#include "foundation/error.h"
#include "foundation/gfx_cairo.h"
#include "foundation/rectangle.h"
#include "gfx/gfx_test_helpers.h"
#include "model/closeup.h"
#include "model/figure.h"
#include "model/mark.h"
#include "model/model_test_helpers.h"
#include "model/object_file.h"
#include "model/report.h"
#include "model/report_type.h"
#include "model/view.h"
#include "support/dialog_seams.h"
#include "support/gtk_test_support.h"
#include "support/image_fixtures.h"
#include "support/test_support.h"
#include "canvas_event_helpers.h"
#include "view_painter_test_helpers.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

// One report type with two views and two reports. View 1 is a 160 x 60
// photograph with a sides band of 20 (200 x 100 in all) carrying one mark
// with its ID label placed; view 2 is 400 x 400 without bands and appears in
// the second report only.
struct Scene : kvtest::PainterSession {
    // Members are initialised in declaration order, so view and mark must stay above the two
    // with_mark calls that use them.
    KvView* view = add_view(160, 60, 20, kvtest::photograph(160, 60, 0x808080));
    KvView* other_view = add_view(400, 400, 0, kvtest::photograph(400, 400, 0x406080));
    KvMark* mark = kv_mark_new();
    KvViewAppearance* first_appearance = with_mark(add_report_showing(view));
    KvViewAppearance* second_appearance = with_mark(add_report_showing(view));
    // Read only after both add_report_showing calls above have run; first is the node after
    // reports_head and second the one after it.
    KvReport* first = report_type->reports_head->next;
    KvReport* second = first->next;
    KvViewAppearance* other_appearance = kv_view_appearance_new(other_view);
    KvReportType* type = report_type;

    // The constructor body runs after every member is set, so the 400 x 400 view joins the second
    // report only, after view 1's appearance.
    Scene() { kv_report_add_view_appearance(second, other_appearance); }

    // Gives the shared mark one more appearance in the given view appearance and returns that view
    // appearance, so it can wrap add_report_showing in a member initialiser.
    KvViewAppearance* with_mark(KvViewAppearance* appearance)
    {
        // The mark is linked into view 1 only on the first call, while prev is still unset; the
        // second call adds a second appearance of the same mark, so both reports show item 1.
        if (!mark->prev) {
            mark->item_id = 1;
            kv_view_add_mark(view, mark);
        }
        KvMarkAppearance* mark_appearance = kv_mark_appearance_new(mark);
        mark_appearance->color = 0xFF0000;
        mark_appearance->id_placed = 1;
        // The ID label sits at view point (100, 50), which later tests use to keep clicks and
        // figures away from it.
        mark_appearance->x = 100;
        mark_appearance->y = 50;
        KvFigure* figure = kv_figure_new();
        // A two-point figure from (40, 40) to (160, 60); the editing test picks on this segment
        // and near its first point.
        kv_figure_add_point(figure, kv_point_new(40, 40));
        kv_figure_add_point(figure, kv_point_new(160, 60));
        kv_mark_appearance_add_figure(mark_appearance, figure);
        kv_view_appearance_add_mark_appearance(appearance, mark_appearance);
        return appearance;
    }
};

// One recorded press: device coordinates, view coordinates and whether it fell in a corner square.
struct Press {
    double x, y, view_x, view_y;
    bool in_corner;
};

// Handler for "mouse-down" that appends its arguments to the std::vector<Press> passed as user
// data; the gboolean corner flag becomes a bool.
void on_mouse_down(ViewCanvas*, double x, double y, double view_x, double view_y, gboolean in_corner,
                   gpointer data)
{
    static_cast<std::vector<Press>*>(data)->push_back({x, y, view_x, view_y, in_corner != 0});
}

// Counts emissions of any signal whose only argument is the canvas, through an int passed as user
// data.
void on_count(ViewCanvas*, gpointer data)
{
    ++*static_cast<int*>(data);
}

// A tool that records what the canvas hands it and paints its overlay red.
struct RecordingTool {
    // Must stay the first member: each callback below receives this Tool* and casts it back to the
    // enclosing RecordingTool.
    Tool tool{};
    std::vector<Press> downs;
    std::vector<Press> moves;
    int draws = 0;
    int leaves = 0;

    RecordingTool()
    {
        // Captureless lambdas convert to the plain function pointers Tool expects; tools receive
        // no corner flag, so in_corner is always recorded false.
        tool.mouse_down = [](Tool* t, double x, double y, double vx, double vy) {
            reinterpret_cast<RecordingTool*>(t)->downs.push_back({x, y, vx, vy, false});
        };
        tool.mouse_move = [](Tool* t, double x, double y, double vx, double vy) {
            reinterpret_cast<RecordingTool*>(t)->moves.push_back({x, y, vx, vy, false});
        };
        tool.mouse_leave = [](Tool* t) { ++reinterpret_cast<RecordingTool*>(t)->leaves; };
        // Paints the whole clip red, so pixel probes show exactly where the canvas lets the
        // overlay reach.
        tool.draw = [](Tool* t, cairo_t* cr, double, int, int, double) {
            ++reinterpret_cast<RecordingTool*>(t)->draws;
            cairo_set_source_rgb(cr, 1, 0, 0);
            cairo_paint(cr);
        };
    }
};

// Fixture owning one Scene per test; window and canvas stay null until show_canvas or the test
// itself creates them.
class ViewCanvasTest : public kvtest::GtkTest {
protected:
    Scene scene;
    GtkWidget* window = nullptr;
    ViewCanvas* canvas = nullptr;

    // A canvas of the given size in an offscreen window, showing view 1 of
    // the first report.
    void show_canvas(int width, int height, int outline = 0, int store_hit_rects = 1)
    {
        window = keep(gtk_offscreen_window_new());
        // outline and store_hit_rects go straight to the constructor; most tests use the defaults
        // of no outline and stored hit rectangles.
        canvas = VIEW_CANVAS(view_canvas_new(&scene.session, outline, store_hit_rects));
        gtk_widget_set_size_request(GTK_WIDGET(canvas), width, height);
        gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(canvas));
        // Contents are set before the window is shown, and flush_events then lets the size request
        // take effect, so geometry reads right after show_canvas see the final allocation.
        view_canvas_set_contents(canvas, scene.type, scene.first, scene.first_appearance);
        gtk_widget_show_all(window);
        kvtest::flush_events();
    }

    // Button 1 by default; tests pass 3 to check that other buttons are ignored.
    void send(GdkEventType type, double x, double y, guint button = 1)
    {
        kvtest::send_pointer_event(GTK_WIDGET(canvas), type, x, y, button);
    }

    void scroll(GdkScrollDirection direction)
    {
        // A scroll event needs a device, so the default seat's pointer is attached, as GTK expects
        // for real wheel events.
        GdkEvent* event = gdk_event_new(GDK_SCROLL);
        GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(canvas));
        GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(gdk_window));
        gdk_event_set_device(event, gdk_seat_get_pointer(seat));
        // gdk_event_free releases the event's window reference, so one is added here to keep the
        // canvas window alive.
        event->scroll.window = GDK_WINDOW(g_object_ref(gdk_window));
        event->scroll.direction = direction;
        gtk_widget_event(GTK_WIDGET(canvas), event);
        gdk_event_free(event);
    }

    // Draws the widget into a new image surface of its size, black or
    // white underneath.
    static kv::CairoSurfacePtr draw(GtkWidget* widget, bool white = false)
    {
        // RGB24 image surfaces start zero-filled, so any pixel the widget leaves unpainted reads
        // back as black, 0.
        kv::CairoSurfacePtr surface(cairo_image_surface_create(
            CAIRO_FORMAT_RGB24, gtk_widget_get_allocated_width(widget), gtk_widget_get_allocated_height(widget)));
        kv::CairoPtr cr(cairo_create(surface.get()));
        if (white) {
            cairo_set_source_rgb(cr.get(), 1, 1, 1);
            cairo_paint(cr.get());
        }
        gtk_widget_draw(widget, cr.get());
        // The context is released and the surface flushed before returning, so
        // cairo_image_surface_get_data sees every drawn pixel.
        cr.reset();
        cairo_surface_flush(surface.get());
        return surface;
    }

    // Returns the 0xRRGGBB value at (x, y): the row starts y * stride bytes in, x indexes 32-bit
    // words, and the mask drops the unused top byte of RGB24; a pure red pixel reads 0xFF0000.
    static guint32 pixel(cairo_surface_t* surface, int x, int y)
    {
        const unsigned char* data = cairo_image_surface_get_data(surface);
        return reinterpret_cast<const guint32*>(data + y * cairo_image_surface_get_stride(surface))[x] & 0xFFFFFF;
    }

    // Collects the seven outputs of view_canvas_get_scale_and_scroll_values into one
    // ViewCanvasGeometry so tests can compare single fields.
    ViewCanvasGeometry values()
    {
        ViewCanvasGeometry g{};
        view_canvas_get_scale_and_scroll_values(canvas, &g.scale, &g.content_width, &g.content_height,
                                                &g.scroll_x, &g.scroll_y, &g.visible_width, &g.visible_height);
        return g;
    }
};

TEST_F(ViewCanvasTest, PressesOutsideTheVisibleViewAreIgnored)
{
    // 302 x 102: the 200 x 100 view fits at scale 1 with 100 pixels to spare
    // at the right.
    show_canvas(302, 102);
    std::vector<Press> presses;
    g_signal_connect(canvas, "mouse-down", G_CALLBACK(on_mouse_down), &presses);
    // With a 1-pixel border the view covers device x 1..200 and y 1..100; x 0 and y 0 are the
    // border, x 201 and y 101 lie past it, and x 250 falls in the spare area, so none of these may
    // emit "mouse-down".
    for (auto [x, y] : {std::pair{0.0, 50.0}, {50.0, 0.0}, {201.0, 50.0}, {250.0, 50.0}, {50.0, 101.0}})
        send(GDK_BUTTON_PRESS, x, y);
    EXPECT_TRUE(presses.empty());
    // A right-button press inside the view is dropped as well.
    send(GDK_BUTTON_PRESS, 101, 51, 3);
    EXPECT_TRUE(presses.empty());

    // The centre press maps to view (100, 50): device minus the 1-pixel border at scale 1 with no
    // scroll. The presses at (1, 1) and (200, 100) land in the 20-pixel corner squares, while (21,
    // 1) lies in the top band just past the left corner.
    send(GDK_BUTTON_PRESS, 101, 51);
    send(GDK_BUTTON_PRESS, 1, 1);
    send(GDK_BUTTON_PRESS, 200, 100);
    send(GDK_BUTTON_PRESS, 21, 1);
    ASSERT_EQ(presses.size(), 4u);
    EXPECT_DOUBLE_EQ(presses[0].x, 100);
    EXPECT_DOUBLE_EQ(presses[0].y, 50);
    EXPECT_DOUBLE_EQ(presses[0].view_x, 100);
    EXPECT_DOUBLE_EQ(presses[0].view_y, 50);
    EXPECT_FALSE(presses[0].in_corner);
    EXPECT_TRUE(presses[1].in_corner);
    EXPECT_DOUBLE_EQ(presses[1].view_x, 0);
    EXPECT_TRUE(presses[2].in_corner);
    EXPECT_FALSE(presses[3].in_corner);
}

TEST_F(ViewCanvasTest, ToolsGetPressesAndMotionAndCornersOnlyWhenTheyAskForThem)
{
    show_canvas(202, 102);
    std::vector<Press> presses;
    int ups = 0;
    g_signal_connect(canvas, "mouse-down", G_CALLBACK(on_mouse_down), &presses);
    g_signal_connect(canvas, "mouse-up", G_CALLBACK(on_count), &ups);
    RecordingTool plain;
    RecordingTool corners;
    corners.tool.uses_corners = 1;

    view_canvas_set_tool(canvas, &plain.tool);
    // This tool lacks uses_corners, so the press at (5, 5) in a corner square reaches neither the
    // tool nor the signal; (51, 41) reaches the tool as view (50, 40).
    send(GDK_BUTTON_PRESS, 5, 5);
    send(GDK_BUTTON_PRESS, 51, 41);
    // While a tool is set, presses go to the tool instead of "mouse-down", but releases still emit
    // "mouse-up".
    send(GDK_BUTTON_RELEASE, 51, 41);
    send(GDK_MOTION_NOTIFY, 61, 31);
    send(GDK_LEAVE_NOTIFY, 61, 31);
    view_canvas_set_tool(canvas, &corners.tool);
    // The corner-using tool does receive (5, 5), as view x 4.
    send(GDK_BUTTON_PRESS, 5, 5);

    EXPECT_TRUE(presses.empty());
    EXPECT_EQ(ups, 1);
    ASSERT_EQ(plain.downs.size(), 1u);
    EXPECT_DOUBLE_EQ(plain.downs[0].x, 50);
    EXPECT_DOUBLE_EQ(plain.downs[0].y, 40);
    ASSERT_EQ(plain.moves.size(), 1u);
    EXPECT_DOUBLE_EQ(plain.moves[0].view_x, 60);
    EXPECT_DOUBLE_EQ(plain.moves[0].view_y, 30);
    EXPECT_EQ(plain.leaves, 1);
    ASSERT_EQ(corners.downs.size(), 1u);
    EXPECT_DOUBLE_EQ(corners.downs[0].view_x, 4);

    // With no tool a release still emits "mouse-up", bringing the count to two.
    view_canvas_set_tool(canvas, nullptr);
    send(GDK_BUTTON_RELEASE, 5, 5);
    EXPECT_EQ(ups, 2);
}

TEST_F(ViewCanvasTest, ZoomKeepsTheCentreAndReplaysTheMotion)
{
    show_canvas(202, 102);
    RecordingTool tool;
    view_canvas_set_tool(canvas, &tool.tool);
    int changes = 0;
    g_signal_connect(canvas, "scroll-values-changed", G_CALLBACK(on_count), &changes);
    // The enter event at the centre gives the tool its first motion and records a pointer position
    // for the zoom to replay.
    send(GDK_ENTER_NOTIFY, 101, 51);
    ASSERT_TRUE(view_canvas_can_zoom(canvas, VIEW_CANVAS_ZOOM_IN));
    // Zooming in doubles the scale to 2, making the content 400 x 200 in a 200 x 100 visible area;
    // keeping the centre puts the scroll at (400 - 200) / 2 = 100 and (200 - 100) / 2 = 50.
    view_canvas_zoom(canvas, VIEW_CANVAS_ZOOM_IN);

    ViewCanvasGeometry g = values();
    EXPECT_DOUBLE_EQ(g.scale, 2);
    EXPECT_EQ(g.scroll_x, 100);
    EXPECT_EQ(g.scroll_y, 50);
    EXPECT_GE(changes, 1);
    // Two motions: one from the enter event and one replayed after the zoom.
    ASSERT_EQ(tool.moves.size(), 2u);
    // The pointer stays over the same device pixel, now half a view pixel
    // wide: (100 + 100) / 2.
    EXPECT_DOUBLE_EQ(tool.moves[1].view_x, 100);
    EXPECT_TRUE(view_canvas_can_scroll(canvas));

    // Fitting returns to scale 1 where the whole view is visible, so neither another fit nor
    // scrolling is offered.
    view_canvas_zoom(canvas, VIEW_CANVAS_ZOOM_TO_FIT);
    EXPECT_DOUBLE_EQ(values().scale, 1);
    EXPECT_FALSE(view_canvas_can_zoom(canvas, VIEW_CANVAS_ZOOM_TO_FIT));
    EXPECT_FALSE(view_canvas_can_scroll(canvas));
}

TEST_F(ViewCanvasTest, SameViewKeepsZoomAndScrollAnotherViewFits)
{
    show_canvas(202, 102);
    view_canvas_zoom(canvas, VIEW_CANVAS_ZOOM_IN);
    view_canvas_scroll(canvas, 30, 20, 0);
    // The second report shows the same view, so scale 2 and scroll (30, 20) carry over.
    view_canvas_set_contents(canvas, scene.type, scene.second, scene.second_appearance);
    ViewCanvasGeometry g = values();
    EXPECT_DOUBLE_EQ(g.scale, 2);
    EXPECT_EQ(g.scroll_x, 30);
    EXPECT_EQ(g.scroll_y, 20);
    EXPECT_EQ(view_canvas_get_report(canvas), scene.second);

    // A different view is fitted afresh: min(200 / 400, 100 / 400) = 0.25, with scroll reset to
    // the origin.
    view_canvas_set_contents(canvas, scene.type, scene.second, scene.other_appearance);
    g = values();
    EXPECT_DOUBLE_EQ(g.scale, 0.25);  // 400 x 400 into 200 x 100
    EXPECT_EQ(g.scroll_x, 0);
    EXPECT_EQ(g.scroll_y, 0);
    // Centred: one step in shows the middle.
    view_canvas_zoom(canvas, VIEW_CANVAS_ZOOM_IN);
    g = values();
    // At 0.5 the content is 200 x 200 in 200 x 100, so centring gives scroll_y (200 - 100) / 2 =
    // 50 and scroll_x 0.
    EXPECT_DOUBLE_EQ(g.scale, 0.5);
    EXPECT_EQ(g.scroll_x, 0);
    EXPECT_EQ(g.scroll_y, 50);

    // A null view appearance leaves only the report's text sheet on the canvas.
    view_canvas_set_contents(canvas, scene.type, scene.second, nullptr);
    EXPECT_TRUE(view_canvas_has_text_sheet(canvas));
    EXPECT_FALSE(view_canvas_has_view(canvas));
}

TEST_F(ViewCanvasTest, ExposeReusesThePictureAndDrawsTheToolOverlayClippedToTheView)
{
    show_canvas(202, 102);
    // The first draw creates canvas->cache; the user-data marker tags that surface, so a later
    // cache without the marker shows the picture was rendered anew.
    draw(GTK_WIDGET(canvas));
    ASSERT_NE(canvas->cache, nullptr);
    static cairo_user_data_key_t marker;
    cairo_surface_set_user_data(canvas->cache, &marker, canvas, nullptr);

    RecordingTool tool;
    // With clip_to_view the overlay is limited to the view minus its corner squares, which the red
    // probes below check.
    tool.tool.clip_to_view = 1;
    view_canvas_set_tool(canvas, &tool.tool);
    kv::CairoSurfacePtr picture = draw(GTK_WIDGET(canvas));
    EXPECT_EQ(cairo_surface_get_user_data(canvas->cache, &marker), canvas) << "the picture was drawn again";
    EXPECT_EQ(tool.draws, 1);
    EXPECT_EQ(pixel(picture.get(), 101, 51), 0xFF0000u);
    EXPECT_EQ(pixel(picture.get(), 22, 5), 0xFF0000u);  // the top band between the corners
    EXPECT_NE(pixel(picture.get(), 5, 5), 0xFF0000u);   // a corner square
    // Column 0 is the canvas border, which the overlay never covers.
    EXPECT_EQ(pixel(picture.get(), 0, 50), 0u);         // the border

    // Notices for the text page leave the picture alone; a change of the
    // view's contents renders it anew.
    view_canvas_notify_report_started(canvas);
    view_canvas_notify_text_sheet_contents_changed(canvas);
    draw(GTK_WIDGET(canvas));
    EXPECT_EQ(cairo_surface_get_user_data(canvas->cache, &marker), canvas);
    view_canvas_notify_view_contents_changed(canvas);
    draw(GTK_WIDGET(canvas));
    // After a view-contents notice canvas->cache points at a surface without the marker.
    EXPECT_EQ(cairo_surface_get_user_data(canvas->cache, &marker), nullptr);

    cairo_surface_set_user_data(canvas->cache, &marker, canvas, nullptr);
    // Toggling hide-all-marks changes what the picture shows, so it too forces a new render.
    view_canvas_toggle_hide_all_marks_mode(canvas);
    draw(GTK_WIDGET(canvas));
    EXPECT_EQ(cairo_surface_get_user_data(canvas->cache, &marker), nullptr);
}

TEST_F(ViewCanvasTest, PagesHaveNoBorderAndReportTheirHeight)
{
    show_canvas(302, 102);
    std::vector<Press> presses;
    int changes = 0;
    g_signal_connect(canvas, "mouse-down", G_CALLBACK(on_mouse_down), &presses);
    g_signal_connect(canvas, "scroll-values-changed", G_CALLBACK(on_count), &changes);
    // Summary mode replaces the view with a page; the "scroll-values-changed" signal must fire
    // because the content size changes.
    view_canvas_toggle_view_summary_mode(canvas);
    draw(GTK_WIDGET(canvas));
    EXPECT_GE(changes, 1);
    ViewCanvasGeometry g = values();
    EXPECT_DOUBLE_EQ(g.scale, 1);
    // A page spans the whole 302-pixel width with no border, at scale 1.
    EXPECT_EQ(g.content_width, 302);
    EXPECT_GT(g.content_height, 102);  // the summary's table is taller than the canvas
    EXPECT_EQ(g.visible_height, 102);

    // After scrolling the page down 40, a press at device (0, 0) maps to view x 0 (no border
    // offset) and view y 40, and pages have no corner squares.
    view_canvas_scroll(canvas, 0, 40, 1);
    send(GDK_BUTTON_PRESS, 0, 0);
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_DOUBLE_EQ(presses[0].x, 0);
    EXPECT_DOUBLE_EQ(presses[0].view_y, 40);
    EXPECT_FALSE(presses[0].in_corner);

    // Another report of the same view starts the summary at the top.
    view_canvas_set_contents(canvas, scene.type, scene.second, scene.second_appearance);
    EXPECT_EQ(values().scroll_y, 0);

    view_canvas_toggle_view_summary_mode(canvas);
    EXPECT_FALSE(view_canvas_is_view_summary_mode_active(canvas));
    // Leaving the summary returns to the fitted view: 200 pixels wide inside the 1-pixel border of
    // the 302-pixel canvas.
    EXPECT_EQ(values().content_width, 200);  // back to fit, within the border
    EXPECT_TRUE(view_canvas_can_zoom(canvas, VIEW_CANVAS_ZOOM_IN));
}

TEST_F(ViewCanvasTest, CrosshairWhileACrosshairToolIsActive)
{
    show_canvas(202, 102);
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(canvas));
    RecordingTool tool;
    view_canvas_set_tool(canvas, &tool.tool);
    // A tool without crosshair leaves the window's cursor unset.
    EXPECT_EQ(gdk_window_get_cursor(gdk_window), nullptr);
    tool.tool.crosshair = 1;
    // The same tool is set again after its crosshair flag changes; the canvas reads the flag when
    // the tool is set.
    view_canvas_set_tool(canvas, &tool.tool);
    EXPECT_NE(gdk_window_get_cursor(gdk_window), nullptr);
    // Disabling the tool cursor removes the crosshair, and removing the tool leaves the cursor
    // unset afterwards.
    view_canvas_set_tool_mouse_cursor_disabled(canvas, 1);
    EXPECT_EQ(gdk_window_get_cursor(gdk_window), nullptr);
    view_canvas_set_tool_mouse_cursor_disabled(canvas, 0);
    view_canvas_set_tool(canvas, nullptr);
    EXPECT_EQ(gdk_window_get_cursor(gdk_window), nullptr);
}

TEST_F(ViewCanvasTest, BordersRunBetweenTheCornerSquares)
{
    // The 200 x 100 view with its 20-pixel sides band at scale 1 in a canvas
    // 100 pixels wider: the view's right edge lies inside the allocation.
    show_canvas(302, 102);
    kv::CairoSurfacePtr picture = draw(GTK_WIDGET(canvas));
    constexpr guint32 black = 0, grey = 0x404040;
    struct Probe {
        int x, y;
        guint32 colour;
    };
    // The outer frame (columns 0 and 301, rows 0 and 101) is black throughout; column 201, just
    // right of the view, is black from row 20 down to row 81 but grey beside the corner squares
    // (rows 10 and 90), and the spare area at x 250 is grey.
    for (const Probe& p : {Probe{0, 50, black}, Probe{301, 50, black}, Probe{150, 0, black}, Probe{150, 101, black},
                           Probe{201, 50, black}, Probe{201, 20, black}, Probe{201, 81, black},
                           Probe{201, 10, grey}, Probe{201, 90, grey}, Probe{250, 50, grey}}) {
        EXPECT_EQ(pixel(picture.get(), p.x, p.y), p.colour) << p.x << "," << p.y;
    }
}

TEST_F(ViewCanvasTest, OutlineCanvasesLeaveTheCornerSquaresOpen)
{
    // Outline mode and no hit rectangles, drawn over white so anything the canvas leaves unpainted
    // reads 0xFFFFFF.
    show_canvas(202, 102, 1, 0);
    kv::CairoSurfacePtr picture = draw(GTK_WIDGET(canvas), true);
    struct Probe {
        int x, y;
        guint32 colour;
    };
    // The outer edges are black, while the corner square and the border beside it, at (0, 5), (5,
    // 0), (5, 5) and (196, 96), stay white.
    for (const Probe& p : {Probe{0, 50, 0u}, Probe{201, 50, 0u}, Probe{100, 0, 0u}, Probe{100, 101, 0u},
                           Probe{0, 5, 0xFFFFFFu}, Probe{5, 0, 0xFFFFFFu}, Probe{5, 5, 0xFFFFFFu},
                           Probe{196, 96, 0xFFFFFFu}}) {
        EXPECT_EQ(pixel(picture.get(), p.x, p.y), p.colour) << p.x << "," << p.y;
    }
}

TEST_F(ViewCanvasTest, ExportToJpegLeavesTheHitRectanglesAsTheyWere)
{
    show_canvas(202, 102);
    // Zoomed in so the label's hit rectangle differs from its scale-1 position; drawing stores it
    // in mark->id_label_rectangle.
    view_canvas_zoom(canvas, VIEW_CANVAS_ZOOM_IN);
    draw(GTK_WIDGET(canvas));
    KvRectangle label = scene.mark->id_label_rectangle;
    ASSERT_GT(label.width, 0);
    KvMarkAppearance* shown = scene.first_appearance->mark_appearances_head->next;
    double x = label.x + label.width / 2.0;
    double y = label.y + label.height / 2.0;
    ASSERT_EQ(view_canvas_pick_mark(canvas, x, y, 0, 0), shown);

    // The export must write a file starting with the JPEG start-of-image marker without moving the
    // stored label rectangle, so picking at the same point still finds the shown mark appearance.
    std::string path = std::string(g_get_tmp_dir()) + "/view.jpg";
    ASSERT_TRUE(view_canvas_export_to_jpeg(canvas, path.c_str())) << kv_error_get();
    std::string jpeg = kvtest::read_file(path);
    ASSERT_GT(jpeg.size(), 2u);
    EXPECT_EQ(jpeg.substr(0, 2), "\xFF\xD8");
    EXPECT_EQ(scene.mark->id_label_rectangle.x, label.x);
    EXPECT_EQ(scene.mark->id_label_rectangle.y, label.y);
    EXPECT_EQ(view_canvas_pick_mark(canvas, x, y, 0, 0), shown);

    // With no view shown, export fails and leaves this message in kv_error_get().
    view_canvas_set_contents(canvas, scene.type, scene.first, nullptr);
    EXPECT_FALSE(view_canvas_export_to_jpeg(canvas, path.c_str()));
    EXPECT_STREQ(kv_error_get(), "No view is selected.");
}

TEST_F(ViewCanvasTest, CroppedDisplayStoresNoHitRectangles)
{
    show_canvas(202, 102);
    // A normal draw first stores the label's hit rectangle; the cropped display must leave it
    // unchanged.
    draw(GTK_WIDGET(canvas));
    KvRectangle label = scene.mark->id_label_rectangle;
    ASSERT_GT(label.width, 0);

    // A 100 x 50 part of the view, shown in a display limited to 300 x 300; the test expects an
    // allocation of 300 x 151.
    KvRectangle part{50, 25, 100, 50};
    GtkWidget* display = cropped_view_display_new(&scene.session, scene.type, scene.first,
                                                  scene.first_appearance, scene.mark->item_id, &part, 300, 300);
    GtkWidget* offscreen = keep(gtk_offscreen_window_new());
    gtk_container_add(GTK_CONTAINER(offscreen), display);
    gtk_widget_show_all(offscreen);
    kvtest::flush_events();
    EXPECT_EQ(gtk_widget_get_allocated_width(display), 300);
    EXPECT_EQ(gtk_widget_get_allocated_height(display), 151);
    kv::CairoSurfacePtr picture = draw(display);
    EXPECT_EQ(pixel(picture.get(), 0, 75), 0u);  // the frame
    EXPECT_EQ(scene.mark->id_label_rectangle.x, label.x);
    EXPECT_EQ(scene.mark->id_label_rectangle.y, label.y);
    EXPECT_EQ(scene.mark->id_label_rectangle.width, label.width);
}

TEST_F(ViewCanvasTest, WheelScrollingIsClampedAtTheEnds)
{
    window = keep(gtk_offscreen_window_new());
    canvas = VIEW_CANVAS(view_canvas_new(&scene.session, 0, 1));
    gtk_widget_set_size_request(GTK_WIDGET(canvas), 202, 102);
    // Here the canvas sits inside a view scroller, which turns wheel events into scrolling.
    gtk_container_add(GTK_CONTAINER(window), view_scroller_new(canvas));
    view_canvas_set_contents(canvas, scene.type, scene.first, scene.first_appearance);
    gtk_widget_show_all(window);
    kvtest::flush_events();
    view_canvas_zoom(canvas, VIEW_CANVAS_ZOOM_IN);
    view_canvas_zoom(canvas, VIEW_CANVAS_ZOOM_IN);
    // Two steps in from scale 1 give scale 4; the largest scroll is 800 - 200 = 600 across and 400
    // - 100 = 300 down.
    ASSERT_DOUBLE_EQ(values().scale, 4);  // 800 x 400 content, 200 x 100 visible

    // A hundred wheel steps would overshoot, yet the offset stops at 300.
    for (int n = 0; n < 100; ++n)
        scroll(GDK_SCROLL_DOWN);
    EXPECT_EQ(values().scroll_y, 300);
    scroll(GDK_SCROLL_UP);
    EXPECT_EQ(values().scroll_y, 295);  // one step: 5 % of 100
    for (int n = 0; n < 100; ++n)
        scroll(GDK_SCROLL_LEFT);
    EXPECT_EQ(values().scroll_x, 0);
    scroll(GDK_SCROLL_RIGHT);
    EXPECT_EQ(values().scroll_x, 5);

    // Scrolling far beyond the end is clamped by the canvas itself.
    view_canvas_scroll(canvas, 5000, -70, 1);
    EXPECT_EQ(values().scroll_x, 600);
    EXPECT_EQ(values().scroll_y, 0);
}

TEST_F(ViewCanvasTest, EditingLeavesSummaryModeAndSelectsTheItem)
{
    show_canvas(202, 102);
    KvMarkAppearance* appearance = scene.first_appearance->mark_appearances_head->next;
    // Summary mode and hide-all-marks are both on before editing starts, so the test can check
    // that editing turns them off.
    view_canvas_toggle_view_summary_mode(canvas);
    view_canvas_toggle_hide_all_marks_mode(canvas);
    view_canvas_toggle_hide_unchanged_marks_mode(canvas);  // refused while all marks are hidden
    EXPECT_TRUE(view_canvas_is_view_summary_mode_active(canvas));
    EXPECT_FALSE(view_canvas_can_zoom(canvas, VIEW_CANVAS_ZOOM_IN));
    EXPECT_FALSE(view_canvas_is_hide_unchanged_marks_mode_active(canvas));

    // Starting to edit leaves summary mode, shows all marks and selects the edited mark's ID, 1;
    // while editing, the summary and hide-all toggles are refused.
    view_canvas_start_editing_mark(canvas, appearance);
    EXPECT_FALSE(view_canvas_is_view_summary_mode_active(canvas));
    EXPECT_FALSE(view_canvas_is_hide_all_marks_mode_active(canvas));
    EXPECT_EQ(canvas->state.selected_mark_id, scene.mark->item_id);
    EXPECT_FALSE(view_canvas_can_toggle_view_summary_mode(canvas));
    EXPECT_FALSE(view_canvas_can_toggle_hide_all_marks_mode(canvas));
    EXPECT_TRUE(view_canvas_can_toggle_show_erased_marks_mode(canvas));
    // Clearing the selection is ignored while a mark is being edited.
    view_canvas_set_selected_mark_id(canvas, 0);
    EXPECT_EQ(canvas->state.selected_mark_id, scene.mark->item_id);

    // Picking in the edited mark: the figure from (40, 40) to (160, 60),
    // away from the ID label at (100, 50).
    KvFigure* figure = nullptr;
    // (60, 43) lies on the figure's segment: at x 60 the line from (40, 40) to (160, 60) runs at y
    // 40 + 20 * 20 / 120 ≈ 43.3.
    EXPECT_TRUE(view_canvas_pick_in_edited_mark(canvas, 60, 43, 60, 43, &figure, nullptr, nullptr, nullptr,
                                                nullptr));
    EXPECT_EQ(figure, appearance->figures_head->next);
    // (43, 37) is 3 pixels off the point (40, 40) on each axis and picks it; (45, 40), 5 pixels
    // right, picks nothing.
    EXPECT_EQ(view_canvas_pick_point_in_figure(canvas, figure, 43, 37), figure->points_head->next);
    EXPECT_EQ(view_canvas_pick_point_in_figure(canvas, figure, 45, 40), nullptr);

    // Stopping the edit clears the selection and allows summary mode again.
    view_canvas_stop_editing_mark(canvas);
    EXPECT_EQ(canvas->state.selected_mark_id, 0);
    EXPECT_TRUE(view_canvas_can_toggle_view_summary_mode(canvas));
}

// What a press without a tool picks, as the main window asks for it.
struct Picked {
    std::vector<KvMarkAppearance*> marks;
    std::vector<KvCloseup*> closeups;
};

// Picks the mark from both device and view coordinates and the close-up from device coordinates
// only, recording the result of each press.
void on_mouse_down_pick(ViewCanvas* canvas, double x, double y, double view_x, double view_y, gboolean,
                        gpointer data)
{
    auto* picked = static_cast<Picked*>(data);
    picked->marks.push_back(view_canvas_pick_mark(canvas, x, y, view_x, view_y));
    picked->closeups.push_back(view_canvas_pick_closeup(canvas, x, y));
}

TEST_F(ViewCanvasTest, LeavingTheSummaryPicksByTheViewsOwnLabelsAgain)
{
    // A close-up in the lower left, away from the mark's label at (100, 50).
    KvCloseup* closeup = kv_closeup_new();
    // View coordinates; at scale 3 its frame covers device x 75..195 and y 180..240.
    closeup->item_id = 2;
    closeup->x = 25;
    closeup->y = 60;
    closeup->width = 40;
    closeup->height = 20;
    kv_view_appearance_add_closeup(scene.first_appearance, closeup);
    // One of no width: a row in the summary, nothing on the view.
    KvCloseup* flat = kv_closeup_new();
    flat->item_id = 3;
    flat->x = 150;
    flat->y = 30;
    flat->height = 20;
    kv_view_appearance_add_closeup(scene.first_appearance, flat);
    KvMarkAppearance* shown = scene.first_appearance->mark_appearances_head->next;
    // Fit: the 200 x 100 view at scale 3, 600 x 300.
    show_canvas(602, 302);
    draw(GTK_WIDGET(canvas));
    const KvRectangle label = scene.mark->id_label_rectangle;
    const KvRectangle frame = closeup->rectangle;
    ASSERT_GT(label.width, 0);
    ASSERT_GT(frame.width, 0);

    // The summary's rows, scrolled to the end to lie over the view's place.
    view_canvas_toggle_view_summary_mode(canvas);
    draw(GTK_WIDGET(canvas));
    view_canvas_scroll(canvas, 0, 10000, 1);
    draw(GTK_WIDGET(canvas));
    const KvRectangle mark_row = scene.mark->id_label_rectangle;
    const KvRectangle closeup_row = closeup->rectangle;
    const KvRectangle flat_row = flat->rectangle;

    // Back on the view, these clicks check that picking uses rectangles from this last draw rather
    // than the summary rows stored earlier.
    view_canvas_toggle_view_summary_mode(canvas);
    draw(GTK_WIDGET(canvas));
    Picked picked;
    g_signal_connect(canvas, "mouse-down", G_CALLBACK(on_mouse_down_pick), &picked);
    struct Click {
        double x, y;  // device, inside the border
        KvMarkAppearance* mark;
        KvCloseup* closeup;
    };
    // A row of the summary away from the label and the close-up, then the
    // label and the close-up themselves.
    const Click clicks[] = {
        {mark_row.x + mark_row.width - 20.0, mark_row.y + mark_row.height / 2.0, nullptr, nullptr},
        {closeup_row.x + closeup_row.width - 20.0, closeup_row.y + closeup_row.height / 2.0, nullptr, nullptr},
        {flat_row.x + flat_row.width / 2.0, flat_row.y + flat_row.height / 2.0, nullptr, nullptr},
        {label.x + label.width / 2.0, label.y + label.height / 2.0, shown, nullptr},
        {frame.x + frame.width / 2.0, frame.y + frame.height / 2.0, nullptr, closeup},
    };
    for (const Click& click : clicks) {
        const int x = static_cast<int>(click.x);
        const int y = static_cast<int>(click.y);
        // The click must fall inside the 600 x 300 view area; otherwise it would prove nothing
        // about picking.
        ASSERT_TRUE(x >= 0 && x < 600 && y >= 0 && y < 300) << x << "," << y << " lies outside the view";
        // A click expected to miss must not happen to lie in the label or the close-up frame.
        if (!click.mark && !click.closeup) {
            ASSERT_FALSE(kv_rectangle_test(&label, x, y) || kv_rectangle_test(&frame, x, y)) << x << "," << y;
        }
        // The +1 turns coordinates measured inside the border into widget coordinates.
        send(GDK_BUTTON_PRESS, click.x + 1, click.y + 1);
    }
    ASSERT_EQ(picked.marks.size(), std::size(clicks));
    for (size_t i = 0; i < std::size(clicks); i++) {
        EXPECT_EQ(picked.marks[i], clicks[i].mark) << "click " << i;
        EXPECT_EQ(picked.closeups[i], clicks[i].closeup) << "click " << i;
    }
}

TEST_F(ViewCanvasTest, ViewsOfTheLargestSizeZoomAndDraw)
{
    // Bands that make the view's sides reach the largest 32-bit size; a tool
    // whose overlay is clipped to the view between its corners.
    struct Case {
        gint32 sides, frame;
        int outline;
    };
    RecordingTool tool;
    tool.tool.clip_to_view = 1;
    // Frame or sides sized so that the view reaches the largest 32-bit size, with and without
    // outline; the assertion requires the width to come out as exactly G_MAXINT32.
    for (const Case& c : {Case{0, G_MAXINT32, 0}, Case{G_MAXINT32, 0, 0}, Case{20, G_MAXINT32 / 2, 0},
                          Case{20, G_MAXINT32 / 2, 1}}) {
        SCOPED_TRACE(testing::Message() << "sides " << c.sides << " frame " << c.frame << " outline " << c.outline);
        scene.other_view->sides_size = c.sides;
        scene.other_view->frame_size = c.frame;
        // Each case builds a new window and canvas, so no scale or scroll carries over between
        // cases.
        show_canvas(202, 102, c.outline);
        view_canvas_set_contents(canvas, scene.type, scene.second, scene.other_appearance);
        ASSERT_EQ(kv_view_get_width(scene.other_view), G_MAXINT32);
        view_canvas_set_tool(canvas, &tool.tool);
        draw(GTK_WIDGET(canvas));
        ASSERT_TRUE(view_canvas_can_zoom(canvas, VIEW_CANVAS_ZOOM_ONE_TO_ONE));
        view_canvas_zoom(canvas, VIEW_CANVAS_ZOOM_ONE_TO_ONE);
        draw(GTK_WIDGET(canvas));
        // One to one is the largest zoom here, so zooming in must be refused and the scale stays
        // at 1.
        EXPECT_FALSE(view_canvas_can_zoom(canvas, VIEW_CANVAS_ZOOM_IN));
        view_canvas_zoom(canvas, VIEW_CANVAS_ZOOM_IN);
        draw(GTK_WIDGET(canvas));
        ViewCanvasGeometry g = values();
        EXPECT_DOUBLE_EQ(g.scale, 1);
        EXPECT_EQ(g.content_width, G_MAXINT32);
        EXPECT_EQ(g.visible_width, 200);
        // The far end of the view stays reachable.
        view_canvas_scroll(canvas, G_MAXINT32, G_MAXINT32, 1);
        draw(GTK_WIDGET(canvas));
        send(GDK_BUTTON_PRESS, 101, 51);
        g = values();
        EXPECT_EQ(g.scroll_x, G_MAXINT32 - 200);
        EXPECT_EQ(g.scroll_y, G_MAXINT32 - 100);
        view_canvas_zoom(canvas, VIEW_CANVAS_ZOOM_OUT);
        draw(GTK_WIDGET(canvas));
        // The tool is unset before the next case replaces the canvas.
        view_canvas_set_tool(canvas, nullptr);
    }
    EXPECT_GT(tool.draws, 0);
}

TEST_F(ViewCanvasTest, ViewsOfTheLargestSizeDrawTheirMarksAndCloseUpsAtEveryZoom)
{
    // Zoomed out from 1:1 step by step, a view of the largest size shows its
    // labels at sizes no font renders, from millions of pixels down.
    kvtest::ViewFont font;
    // A frame this wide makes the other view as large as possible; the mark and close-up sit well
    // inside it, so shrinking makes their labels tiny.
    scene.other_view->frame_size = G_MAXINT32;
    KvMark* mark = kv_mark_new();
    mark->item_id = 2;
    kv_view_add_mark(scene.other_view, mark);
    KvMarkAppearance* appearance = kv_mark_appearance_new(mark);
    appearance->color = 0xFF0000;
    appearance->id_placed = 1;
    appearance->x = 2400;
    appearance->y = 1280;
    kv_mark_appearance_add_figure(appearance,
                                  kvtest::figure_of(KV_FIGURE_KIND_RECTANGLE, {{160, 160}, {1280, 1280}}));
    kv_view_appearance_add_mark_appearance(scene.other_appearance, appearance);
    kv_view_appearance_add_closeup(scene.other_appearance, kvtest::closeup_of(3, 1600, 320, 1600, 640));

    show_canvas(202, 102);
    view_canvas_set_contents(canvas, scene.type, scene.second, scene.other_appearance);
    view_canvas_zoom(canvas, VIEW_CANVAS_ZOOM_ONE_TO_ONE);
    view_canvas_scroll(canvas, 0, 0, 1);
    int steps = 0;
    // Zooms out one step at a time from 1:1 until the canvas refuses, drawing at each scale; the
    // font face must still be usable afterwards.
    for (;; steps++) {
        kv::CairoSurfacePtr picture = draw(GTK_WIDGET(canvas));
        const double scale = values().scale;
        ASSERT_EQ(values().scroll_x, 0) << scale;
        ASSERT_EQ(cairo_font_face_status(font.face()), CAIRO_STATUS_SUCCESS) << scale;
        // Drawn after the mark and its label: the close-up's frame, left of
        // (100, 20)-(200, 60), inside the canvas's border.
        if (scale == 1.0 / 16) {
            EXPECT_EQ(pixel(picture.get(), 100, 41), 0u);
        }
        if (!view_canvas_can_zoom(canvas, VIEW_CANVAS_ZOOM_OUT))
            break;
        view_canvas_zoom(canvas, VIEW_CANVAS_ZOOM_OUT);
    }
    // More than twenty zoom-out steps must be offered before the canvas stops.
    EXPECT_GT(steps, 20);
}

TEST_F(ViewCanvasTest, AViewImageThatCannotBeDecodedIsReported)
{
    kvtest::MessageSeam messages;
    // The image bytes are not a valid JPEG, so decoding fails when the view is shown.
    KvImage* broken = kvtest::image_of_bytes("not a JPEG", 400, 400);
    kv_object_file_add_image(scene.session.object_file, broken);
    scene.other_view->image = broken;
    show_canvas(202, 102);
    // Showing the broken view must post exactly one message, and its text must contain this
    // sentence.
    view_canvas_set_contents(canvas, scene.type, scene.second, scene.other_appearance);
    ASSERT_EQ(messages.messages.size(), 1u);
    const std::string& text = messages.messages[0].text;
    EXPECT_NE(text.find("The view image can not be displayed."), std::string::npos) << text;
    draw(GTK_WIDGET(canvas));  // the bands alone
}

}  // namespace
