/*
 * Tests the teleporter tool, where a click on a miniature of the view scrolls a second, main
 * canvas so the clicked view point sits in the middle of its window, with the scroll held inside
 * the view's edges. The fixture builds the main canvas in its own window next to the miniature and
 * counts completions through the done callback. Hovering darkens the miniature except for the
 * window the main canvas would show, and the dropdown variant shows its own fitted miniature and
 * closes on a click.
 */
#include "editor/teleporter_tool.h"
#include "gui/dropdown_panel.h"
#include "support/dialog_seams.h"
#include "tool_test_fixture.h"

namespace {

// The fixture's canvas (scale 1) is the teleporter's miniature; the main
// canvas shows the same 200 x 100 view at scale 1 through a 100 x 50
// window.
class TeleporterTest : public editortest::ToolCanvasTest {
protected:
    void SetUpGtk() override
    {
        ToolCanvasTest::SetUpGtk();
        view_canvas_stop_editing_mark(canvas);
        main_window = new_window();
        main_canvas = VIEW_CANVAS(view_canvas_new(session, 0, 1));
        // 102 x 52 leaves the 100 x 50 window of the class comment, with one extra pixel on each
        // side.
        gtk_widget_set_size_request(GTK_WIDGET(main_canvas), 102, 52);
        gtk_container_add(GTK_CONTAINER(main_window), GTK_WIDGET(main_canvas));
        view_canvas_set_contents(main_canvas, scene.report_type, report, view_appearance);
        gtk_widget_show_all(main_window);
        ASSERT_TRUE(kvtest::wait_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(main_canvas)); }));
        // Zoom level 0 must give scale 1, which the scroll cases rely on.
        view_canvas_zoom(main_canvas, 0);
        ASSERT_DOUBLE_EQ(main_scale(), 1);
        // Each completed teleport increments done.
        use(teleporter_tool_new(session, canvas, main_canvas, on_done, &done), teleporter_tool_destroy);
    }

    double main_scale()
    {
        double scale;
        view_canvas_get_scale_and_scroll_values(main_canvas, &scale, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                nullptr);
        return scale;
    }

    std::vector<int> main_scroll()
    {
        int x, y;
        view_canvas_get_scale_and_scroll_values(main_canvas, nullptr, nullptr, nullptr, &x, &y, nullptr, nullptr);
        return {x, y};
    }

    static void on_done(gpointer data) { ++*static_cast<int*>(data); }

    GtkWidget* main_window = nullptr;
    ViewCanvas* main_canvas = nullptr;
    int done = 0;
};

TEST_F(TeleporterTest, AClickCentresTheMainCanvasWithinTheViewAndIsDone)
{
    EXPECT_TRUE(tool->uses_corners);
    struct Case {
        double x, y;
        int scroll_x, scroll_y;
    };
    const Case cases[] = {
        {100, 50, 50, 25},
        {150, 80, 100, 50},  // limited by the right and bottom edges
        {5, 5, 0, 0},        // a corner square
        {70, 40, 20, 15},
    };
    for (const Case& c : cases) {
        click(c.x, c.y);
        EXPECT_EQ(main_scroll(), (std::vector<int>{c.scroll_x, c.scroll_y})) << c.x << "," << c.y;
    }
    // Each of the four clicks reported completion once.
    EXPECT_EQ(done, 4);
}

TEST_F(TeleporterTest, TheMiniatureIsDarkenedButWhereTheMainCanvasWouldLook)
{
    view_canvas_set_tool(canvas, nullptr);
    kv::CairoSurfacePtr plain = render();
    view_canvas_set_tool(canvas, tool);
    kv::CairoSurfacePtr dark = render();
    move(100, 50);  // the window (50, 25) to (150, 75)
    kv::CairoSurfacePtr hovering = render();
    // Probes add the canvas's one-pixel offset; x 101 lies inside the window's 50 to 150 and x 31
    // outside it.
    const int inside_x = 1 + 100, inside_y = 1 + 50, outside_x = 1 + 30, outside_y = 1 + 50;
    EXPECT_NE(pixel(dark.get(), inside_x, inside_y), pixel(plain.get(), inside_x, inside_y));
    EXPECT_EQ(pixel(hovering.get(), inside_x, inside_y), pixel(plain.get(), inside_x, inside_y));
    EXPECT_EQ(pixel(hovering.get(), outside_x, outside_y), pixel(dark.get(), outside_x, outside_y));
    EXPECT_NE(pixel(hovering.get(), outside_x, outside_y), pixel(plain.get(), outside_x, outside_y));
    leave();
    // Once the pointer leaves, the whole miniature is dark again.
    EXPECT_FALSE(differ(dark.get(), render().get()));
}

TEST_F(TeleporterTest, DropdownShowsTheViewAndClosesOnAClick)
{
    kvtest::MessageSeam messages;
    // The dropdown's canvas must take over this mode from the main canvas.
    view_canvas_toggle_hide_closeups_mode(main_canvas);
    ViewCanvas* small = nullptr;
    kvtest::call_when_idle([&] {
        GList* toplevels = gtk_window_list_toplevels();
        for (GList* l = toplevels; l; l = l->next) {
            if (!KV_IS_DROPDOWN_PANEL(l->data))
                continue;
            auto found = kvtest::find_all(GTK_WIDGET(l->data), [](GtkWidget* w) { return VIEW_IS_CANVAS(w); });
            if (!found.empty())
                small = VIEW_CANVAS(found[0]);
        }
        g_list_free(toplevels);
        ASSERT_NE(small, nullptr);
        EXPECT_EQ(view_canvas_get_view_appearance(small), view_appearance);
        EXPECT_TRUE(view_canvas_is_hide_closeups_mode_active(small));
        int width, height;
        // The dropdown canvas is sized to fit the view into 500 x 500.
        view_canvas_fit_in_rectangle(small, 500, 500, &width, &height);
        EXPECT_EQ(gtk_widget_get_allocated_width(GTK_WIDGET(small)), width);
        double scale;
        view_canvas_get_scale_and_scroll_values(small, &scale, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                nullptr);
        // At (150, 80) of the view.
        send(small, GDK_BUTTON_PRESS, 150 * scale, 80 * scale);
    });
    teleporter_dropdown_run(session, GTK_WINDOW(window), main_canvas);
    EXPECT_NE(small, nullptr);
    // Same clamp as in the click cases: (150, 80) scrolls to (100, 50).
    EXPECT_EQ(main_scroll(), (std::vector<int>{100, 50}));
    EXPECT_TRUE(messages.messages.empty());
}

}  // namespace
