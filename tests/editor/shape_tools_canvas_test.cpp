/*
 * Exercises the shape-drawing tools on a live view canvas. A Scene holds a 200 x 100 grey view in
 * a report, with one mark whose appearance is being edited. ShapeToolTest builds the canvas and
 * drawing panel, installs one tool at a time from ToolMaker entries and sends pointer events.
 * Results are read as a text dump of the appearance's figures, through the history's undo and
 * redo, and from canvas pixels. PolygonToolTest adds click sequences and the polygon tool's own
 * undo, redo and end, which work on corners before the polygon becomes a figure.
 */
#include "editor/drawing_panel.h"
#include "editor/elipse_tool.h"
#include "editor/freehand_tool.h"
#include "editor/polygon_tool.h"
#include "editor/straight_line_tool.h"
#include "editor/tool.h"
#include "editor/undo.h"
#include "editor/view_canvas.h"
#include "foundation/gfx_cairo.h"
#include "foundation/settings.h"
#include "model/figure.h"
#include "model/mark.h"
#include "model/model_test_helpers.h"
#include "model/view.h"
#include "support/gtk_test_support.h"
#include "support/image_fixtures.h"
#include "canvas_event_helpers.h"
#include "view_painter_test_helpers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kvtest::dump_list;

// A 200 x 100 view without bands in one report, with an empty mark whose
// appearance is edited.
struct Scene : kvtest::PainterSession {
    // The photograph is a uniform 0x808080, so any other colour read from the canvas comes from a
    // tool's drawing.
    KvView* view = add_view(200, 100, 0, kvtest::photograph(200, 100, 0x808080));
    KvViewAppearance* view_appearance = add_report_showing(view);
    KvMark* mark = kv_mark_new();
    KvMarkAppearance* appearance = kv_mark_appearance_new(mark);

    Scene()
    {
        mark->item_id = 1;
        kv_view_add_mark(view, mark);
        appearance->color = 0x00FF00;
        kv_view_appearance_add_mark_appearance(view_appearance, appearance);
    }
};

// Makes one of the tools for the canvas and the panel, with its destroy.
using MakeTool = Tool* (*)(EditorSession*, DrawingPanel*, ViewCanvas*);
struct ToolMaker {
    const char* name;
    MakeTool make;
    void (*destroy)(Tool*);
};

// A constructor whose last argument picks the variant.
template <Tool* (*make)(EditorSession*, DrawingPanel*, ViewCanvas*, int), int variant>
Tool* variant_of(EditorSession* session, DrawingPanel* panel, ViewCanvas* canvas)
{
    // Fixing the variant as a template argument turns the four-argument constructors into plain
    // MakeTool pointers.
    return make(session, panel, canvas, variant);
}

// Variants 0 and 1 pick the line or area freehand tool and the plain line or arrow. For
// elipse_tool_new, 1 picks the ellipse and 0 the rectangle.
const ToolMaker freehand_line{"freehand line", variant_of<freehand_tool_new, 0>, freehand_tool_destroy};
const ToolMaker straight_line{"straight line", variant_of<straight_line_tool_new, 0>, straight_line_tool_destroy};
const ToolMaker arrow{"arrow", variant_of<straight_line_tool_new, 1>, straight_line_tool_destroy};
const ToolMaker freehand_area{"freehand area", variant_of<freehand_tool_new, 1>, freehand_tool_destroy};
const ToolMaker polygon{"polygon", polygon_tool_new, polygon_tool_destroy};
const ToolMaker ellipse{"ellipse", variant_of<elipse_tool_new, 1>, elipse_tool_destroy};
const ToolMaker rectangle{"rectangle", variant_of<elipse_tool_new, 0>, elipse_tool_destroy};

void on_mouse_up(ViewCanvas*, gpointer data)
{
    // data is the address of the fixture's tool field, so the handler reaches whichever tool is
    // installed now, or none after use(nullptr). The polygon tool has no mouse_up, so it is
    // skipped.
    Tool* tool = *static_cast<Tool**>(data);
    if (tool && tool->mouse_up)
        tool->mouse_up(tool);
}

// A canvas showing the view at scale 1 (device = view pixels) while the
// scene's mark is edited, the drawing panel set to dashed lines and
// pattern 4 at level 2, and the history of the mark running. The canvas's
// "mouse-up" goes to the tool as the main window sends it.
class ShapeToolTest : public kvtest::GtkTest {
protected:
    void SetUpGtk() override
    {
        window = keep(gtk_offscreen_window_new());
        canvas = VIEW_CANVAS(view_canvas_new(&scene.session, 0, 1));
        // The canvas is two pixels larger than the view on each axis for the one-pixel border,
        // which send and pixel_on_canvas add back.
        gtk_widget_set_size_request(GTK_WIDGET(canvas), 202, 102);
        gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(canvas));
        KvReport* report = scene.report_type->reports_head->next;
        view_canvas_set_contents(canvas, scene.report_type, report, scene.view_appearance);
        gtk_widget_show_all(window);
        kvtest::flush_events();
        panel = EDITOR_DRAWING_PANEL(keep(drawing_panel_new(&scene.session, GTK_WINDOW(window), canvas)));
        drawing_panel_set_active_color(panel, 0x00FF00);
        drawing_panel_set_active_line_type(panel, 1);
        // These settings appear in the figure dumps as line type 1 and pattern 4 at level 2; the
        // colour matches the appearance's 0x00FF00.
        drawing_panel_set_active_pattern(panel, 4, 2);
        view_canvas_start_editing_mark(canvas, scene.appearance);
        start_mark_history(scene.appearance);
        g_signal_connect(canvas, "mouse-up", G_CALLBACK(on_mouse_up), &tool);
    }
    void TearDownGtk() override
    {
        // The tool is destroyed first, while editing and the history are still running.
        use(nullptr);
        view_canvas_stop_editing_mark(canvas);
        stop_mark_history();
    }

    // Replaces the canvas's tool, destroying the one before.
    Tool* use(const ToolMaker* maker)
    {
        // The old tool is taken off the canvas before it is destroyed, so the canvas never holds a
        // freed tool. The destroy function is stored with the new tool so that each tool is freed
        // by its own destroy.
        view_canvas_set_tool(canvas, nullptr);
        if (tool)
            destroy(tool);
        tool = maker ? maker->make(&scene.session, panel, canvas) : nullptr;
        destroy = maker ? maker->destroy : nullptr;
        view_canvas_set_tool(canvas, tool);
        return tool;
    }

    // Pointer events at view positions (the canvas border is one pixel).
    void press(double x, double y) { send(GDK_BUTTON_PRESS, x, y); }
    void move(double x, double y) { send(GDK_MOTION_NOTIFY, x, y); }
    void release(double x, double y) { send(GDK_BUTTON_RELEASE, x, y); }
    void send(GdkEventType type, double x, double y)
    {
        kvtest::send_pointer_event(GTK_WIDGET(canvas), type, x + 1, y + 1);
    }
    void drag(double x1, double y1, double x2, double y2)
    {
        press(x1, y1);
        move((x1 + x2) / 2, (y1 + y2) / 2);
        move(x2, y2);
        release(x2, y2);
    }

    std::string figures() { return dump_list(scene.appearance->figures_head); }

    guint32 pixel_on_canvas(int x, int y)
    {
        kv::CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 202, 102));
        kv::CairoPtr cr(cairo_create(surface.get()));
        gtk_widget_draw(GTK_WIDGET(canvas), cr.get());
        cr.reset();
        cairo_surface_flush(surface.get());
        const unsigned char* data = cairo_image_surface_get_data(surface.get());
        const int stride = cairo_image_surface_get_stride(surface.get());
        // Rows and columns are shifted by the border, and the unused top byte of RGB24 is masked
        // off.
        return reinterpret_cast<const guint32*>(data + (y + 1) * stride)[x + 1] & 0xFFFFFF;
    }

    Scene scene;
    GtkWidget* window = nullptr;
    ViewCanvas* canvas = nullptr;
    DrawingPanel* panel = nullptr;
    Tool* tool = nullptr;
    void (*destroy)(Tool*) = nullptr;
};

TEST_F(ShapeToolTest, FlagsAndOperationsFollowTheToolTable)
{
    struct Expected {
        const ToolMaker* maker;
        int uses_pattern;
        bool own_steps;  // can_undo, can_redo, undo, redo, end, line_type_changed, mouse_leave
    };
    const Expected table[] = {{&freehand_line, 0, false}, {&straight_line, 0, false}, {&arrow, 0, false},
                              {&freehand_area, 1, false}, {&polygon, 1, true},        {&ellipse, 1, false},
                              {&rectangle, 1, false}};
    for (const Expected& e : table) {
        Tool* t = use(e.maker);
        EXPECT_EQ(t->uses_corners, 0) << e.maker->name;
        EXPECT_EQ(t->clip_to_view, 1) << e.maker->name;
        EXPECT_EQ(t->uses_line_type, 1) << e.maker->name;
        EXPECT_EQ(t->uses_pattern, e.uses_pattern) << e.maker->name;
        EXPECT_EQ(t->uses_symbol, 0) << e.maker->name;
        EXPECT_EQ(t->crosshair, 1) << e.maker->name;
        EXPECT_TRUE(t->draw && t->mouse_down && t->mouse_move) << e.maker->name;
        // mouse_up and the seven own-step operations go to different tools: the polygon has the
        // operations but no mouse_up, and every other tool has the reverse.
        EXPECT_EQ(t->mouse_up != nullptr, !e.own_steps) << e.maker->name;
        for (auto op : {(void*)t->can_undo, (void*)t->can_redo, (void*)t->undo, (void*)t->redo, (void*)t->end,
                        (void*)t->line_type_changed, (void*)t->mouse_leave})
            EXPECT_EQ(op != nullptr, e.own_steps) << e.maker->name;
        EXPECT_EQ(t->drop_focus, nullptr) << e.maker->name;
    }
}

TEST_F(ShapeToolTest, DragToolsAddTheirFigureFromThePanelToTheHistory)
{
    struct Case {
        const ToolMaker* maker;
        const char* figure;  // kind line type arrow closed pattern number and level
    };
    // Each drag tool stores the two drag ends as its points. The arrow sets the third field, and
    // only the ellipse (kind 1) and the rectangle (kind 2) carry the panel's pattern 4 2.
    const Case cases[] = {
        {&straight_line, "figure 0 1 0 0 0 0 offset 0,0{(20,30); (120,70)}"},
        {&arrow, "figure 0 1 1 0 0 0 offset 0,0{(20,30); (120,70)}"},
        {&ellipse, "figure 1 1 0 0 4 2 offset 0,0{(20,30); (120,70)}"},
        {&rectangle, "figure 2 1 0 0 4 2 offset 0,0{(20,30); (120,70)}"},
    };
    for (const Case& c : cases) {
        use(c.maker);
        drag(20, 30, 120, 70);
        EXPECT_EQ(figures(), std::string("{") + c.figure + "}") << c.maker->name;
        // The release that adds the figure also makes a history step, which undo removes and redo
        // restores.
        ASSERT_TRUE(can_undo()) << c.maker->name;
        undo();
        EXPECT_EQ(figures(), "{}") << c.maker->name;
        redo();
        EXPECT_EQ(figures(), std::string("{") + c.figure + "}") << c.maker->name;
        // The figure is moved out of the appearance's list so that each case's dump holds only its
        // own figure.
        move_figure_to_history(scene.appearance->figures_head->next);
    }
}

TEST_F(ShapeToolTest, ReleasesWithoutADragOfTheToolAddNothing)
{
    for (const ToolMaker* maker : {&straight_line, &arrow, &ellipse, &rectangle, &freehand_line, &freehand_area}) {
        use(maker);
        // A release with no press, a click at one spot and a second release each add nothing and
        // leave no history step.
        release(50, 50);
        EXPECT_EQ(figures(), "{}") << maker->name << ": release alone";
        press(50, 50);
        release(50, 50);
        EXPECT_EQ(figures(), "{}") << maker->name << ": click";
        release(50, 50);
        EXPECT_FALSE(can_undo()) << maker->name;
    }
    // Freehand moves under two pixels do not count.
    for (const ToolMaker* maker : {&freehand_line, &freehand_area}) {
        use(maker);
        press(50, 50);
        // A move of one pixel on each axis is under two pixels, so no figure is made.
        move(51, 51);
        release(51, 51);
        EXPECT_EQ(figures(), "{}") << maker->name;
    }
    // A press that another tool took.
    use(&polygon);
    // The polygon tool takes this press. The straight-line tool installed next never saw a press,
    // so its move and release add nothing.
    press(10, 10);
    use(&straight_line);
    move(90, 90);
    release(90, 90);
    EXPECT_EQ(figures(), "{}");
}

TEST_F(ShapeToolTest, TheFigureInProgressIsDrawnOverTheViewUntilReleased)
{
    use(&straight_line);
    EXPECT_EQ(pixel_on_canvas(100, 50), 0x808080u);
    press(20, 50);
    move(180, 50);
    // The line from (20, 50) to (180, 50) crosses (100, 50) in white.
    EXPECT_EQ(pixel_on_canvas(100, 50), 0xFFFFFFu) << "a white edit line";
    move(180, 90);
    // Moved to (180, 90), the line passes (100, 70) instead.
    EXPECT_EQ(pixel_on_canvas(100, 50), 0x808080u);
    move(20, 50);
    // Released at its start point, the line has no length and leaves nothing drawn over the view.
    release(20, 50);
    EXPECT_EQ(pixel_on_canvas(100, 50), 0x808080u);
}

TEST_F(ShapeToolTest, TheFirstFigurePlacesTheIdWhenTheSettingsAskForIt)
{
    // With automatic placement, the first figure also places the id at its centre: the rectangle
    // 20..120 by 30..70 gives (70, 50).
    kv_settings_set_automatically_place_id(scene.settings(), 1);
    use(&rectangle);
    drag(20, 30, 120, 70);
    EXPECT_TRUE(scene.appearance->id_placed);
    EXPECT_DOUBLE_EQ(scene.appearance->x, 70);
    EXPECT_DOUBLE_EQ(scene.appearance->y, 50);
    // Placing the id is a history step of its own, made before the figure's step. The first undo
    // removes only the figure, and the second takes back the id.
    undo();
    EXPECT_EQ(figures(), "{}");
    EXPECT_TRUE(scene.appearance->id_placed);
    undo();
    EXPECT_FALSE(scene.appearance->id_placed);
    EXPECT_FALSE(can_undo());
}

TEST_F(ShapeToolTest, FreehandThinsInDevicePixelsAndAddsInViewPixels)
{
    struct Case {
        const ToolMaker* maker;
        const char* attributes;
    };
    // The 3-pixel moves from (10, 10) are thinned: (13, 10) and (16, 13) are dropped while (16,
    // 10) and (16, 16) stay. The area variant is closed (fourth field 1) and carries pattern 4 2.
    for (const Case& c : {Case{&freehand_line, "figure 0 1 0 0 0 0"}, Case{&freehand_area, "figure 0 1 0 1 4 2"}}) {
        use(c.maker);
        press(10, 10);
        for (auto [x, y] : {std::pair{13.0, 10.0}, {16.0, 10.0}, {16.0, 13.0}, {16.0, 16.0}})
            move(x, y);
        release(16, 16);
        EXPECT_EQ(figures(), std::string("{") + c.attributes + " offset 0,0{(10,10); (16,10); (16,16)}}")
            << c.maker->name;
        undo();
        EXPECT_EQ(figures(), "{}");
    }

    // After zooming to a scale above 1, a 30-pixel stroke on the device is stored in view pixels,
    // computed as the device position plus the scroll, divided by the scale.
    view_canvas_zoom(canvas, 0);
    double scale = 0;
    int scroll_x = 0, scroll_y = 0;
    view_canvas_get_scale_and_scroll_values(canvas, &scale, nullptr, nullptr, &scroll_x, &scroll_y, nullptr,
                                            nullptr);
    ASSERT_GT(scale, 1);
    use(&freehand_line);
    press(10, 10);
    move(40, 10);
    release(40, 10);
    ASSERT_NE(scene.appearance->figures_head->next->next, nullptr);
    const KvPoint* first = scene.appearance->figures_head->next->points_head->next;
    EXPECT_DOUBLE_EQ(first->x, (10 + scroll_x) / scale);
    EXPECT_DOUBLE_EQ(first->next->x, (40 + scroll_x) / scale);
    EXPECT_DOUBLE_EQ(first->next->y, (10 + scroll_y) / scale);
}

class PolygonToolTest : public ShapeToolTest {
protected:
    void SetUpGtk() override
    {
        ShapeToolTest::SetUpGtk();
        use(&polygon);
    }

    void clicks(std::initializer_list<std::pair<double, double>> points)
    {
        for (auto [x, y] : points) {
            move(x, y);
            press(x, y);
            release(x, y);
        }
    }
    bool tool_can_undo() { return tool->can_undo(tool); }
    bool tool_can_redo() { return tool->can_redo(tool); }
};

TEST_F(PolygonToolTest, ClosesOnTheFirstCornerWithThreeFixedCorners)
{
    // The repeated (60, 10) adds no corner. With only two corners fixed, (12, 11) near the first
    // corner neither closes the polygon nor adds a corner, as the final figure shows.
    clicks({{10, 10}, {60, 10}, {60, 10}, {12, 11}});
    EXPECT_EQ(figures(), "{}") << "two fixed corners";
    EXPECT_TRUE(tool_can_undo());
    clicks({{60, 60}, {90, 90}});
    move(150, 20);
    EXPECT_EQ(figures(), "{}");
    drawing_panel_set_active_line_type(panel, 0);
    // The panel's new line type reaches the unfinished polygon through line_type_changed, so the
    // polygon closes with line type 0.
    tool->line_type_changed(tool);
    // With three or more corners fixed, a click near the first corner closes the polygon on that
    // corner's own position, (10, 10). The polygon becomes a figure in the history, and the tool's
    // own undo and redo empty.
    clicks({{12, 11}});
    EXPECT_EQ(figures(), "{figure 3 0 0 0 4 2 offset 0,0{(10,10); (60,10); (60,60); (90,90)}}");
    EXPECT_FALSE(tool_can_undo());
    EXPECT_FALSE(tool_can_redo());
    undo();
    EXPECT_EQ(figures(), "{}");
    redo();
    EXPECT_EQ(figures(), "{figure 3 0 0 0 4 2 offset 0,0{(10,10); (60,10); (60,60); (90,90)}}");
}

TEST_F(PolygonToolTest, OwnUndoTakesBackCornersAndRedoRestoresThem)
{
    clicks({{10, 10}, {60, 10}, {60, 60}, {10, 60}});
    // Two own undos leave (10, 10) and (60, 10), and one redo brings back (60, 60). (10, 60) is
    // lost when the click near the start closes the polygon.
    tool->undo(tool);
    tool->undo(tool);
    EXPECT_TRUE(tool_can_redo());
    tool->redo(tool);
    clicks({{11, 11}});
    EXPECT_EQ(figures(), "{figure 3 1 0 0 4 2 offset 0,0{(10,10); (60,10); (60,60)}}");
}

TEST_F(PolygonToolTest, UndoingTheFirstCornerRemovesThePolygonAndRedoBringsItBack)
{
    clicks({{10, 10}, {60, 10}});
    // Undoing the only remaining corner removes the polygon, so can_undo is false, but the corners
    // can still be redone one at a time.
    tool->undo(tool);
    tool->undo(tool);
    EXPECT_FALSE(tool_can_undo());
    EXPECT_TRUE(tool_can_redo());
    tool->redo(tool);
    EXPECT_TRUE(tool_can_undo());
    tool->redo(tool);
    EXPECT_FALSE(tool_can_redo());
    clicks({{60, 60}, {10, 10}});
    EXPECT_EQ(figures(), "{figure 3 1 0 0 4 2 offset 0,0{(10,10); (60,10); (60,60)}}");
}

TEST_F(PolygonToolTest, ANewCornerClosingOrStartingDropsTheToolsRedo)
{
    clicks({{10, 10}, {60, 10}, {60, 60}});
    tool->undo(tool);
    // (60, 60) was undone and (90, 90) is added in its place, which drops the redo of (60, 60).
    clicks({{90, 90}});
    EXPECT_FALSE(tool_can_redo()) << "a new corner";

    clicks({{60, 60}});
    tool->undo(tool);
    ASSERT_TRUE(tool_can_redo());
    // Closing on the first corner also drops the pending redo, and the closed polygon keeps (10,
    // 10), (60, 10) and (90, 90). A redo afterwards brings back no polygon.
    clicks({{10, 10}});
    EXPECT_FALSE(tool_can_redo()) << "closed";
    EXPECT_EQ(figures(), "{figure 3 1 0 0 4 2 offset 0,0{(10,10); (60,10); (90,90)}}");
    tool->redo(tool);
    EXPECT_FALSE(tool_can_undo());

    clicks({{20, 80}, {40, 80}});
    tool->undo(tool);
    tool->undo(tool);
    ASSERT_TRUE(tool_can_redo());
    // After both corners of a new polygon are undone, the first click of another polygon clears
    // the pending redo.
    clicks({{150, 50}});
    EXPECT_FALSE(tool_can_redo()) << "started";
    clicks({{180, 50}, {180, 90}, {150, 50}});
    EXPECT_EQ(figures(), "{figure 3 1 0 0 4 2 offset 0,0{(10,10); (60,10); (90,90)}; "
                         "figure 3 1 0 0 4 2 offset 0,0{(150,50); (180,50); (180,90)}}");
}

TEST_F(PolygonToolTest, StartingAPolygonClearsTheHistorysRedo)
{
    // The figure is undone in the mark's history, not the tool's. Starting a new polygon clears
    // that history's redo, and the polygon in progress adds no figure yet.
    clicks({{10, 10}, {60, 10}, {60, 60}, {10, 10}});
    undo();
    ASSERT_TRUE(can_redo());
    clicks({{100, 50}});
    EXPECT_FALSE(can_redo());
    EXPECT_EQ(figures(), "{}");
}

TEST_F(PolygonToolTest, EndDiscardsThePolygonAndItsRedo)
{
    clicks({{10, 10}, {60, 10}, {60, 60}});
    tool->undo(tool);
    // end drops the unfinished polygon and its pending redo, so the next click starts a fresh
    // polygon.
    tool->end(tool);
    EXPECT_FALSE(tool_can_undo());
    EXPECT_FALSE(tool_can_redo());
    clicks({{10, 10}});
    EXPECT_EQ(figures(), "{}");
    EXPECT_TRUE(tool_can_undo()) << "a new polygon";
}

TEST_F(PolygonToolTest, TheRubberBandFollowsThePointerAndCollapsesWhenItLeaves)
{
    clicks({{20, 50}});
    move(180, 50);
    EXPECT_EQ(pixel_on_canvas(100, 50), 0xFFFFFFu);
    // Leaving the canvas collapses the rubber band from the last corner to the pointer, so (100,
    // 50) shows grey again.
    send(GDK_LEAVE_NOTIFY, 180, 50);
    EXPECT_EQ(pixel_on_canvas(100, 50), 0x808080u);
}

}  // namespace
