/*
 * Tests closeup_tool_rectangle, which turns two drag corners into a rectangle of at least 100 by
 * 100 kept within the view, and the close-up tool on a canvas, where a press, motion and release
 * frame the close-up being edited. The fixture stops mark editing, installs the tool, adds two
 * close-ups to the view appearance and starts editing the first. Each test then drives pointer
 * events through the ToolCanvasTest helpers and checks the stored rectangles.
 */
#include "editor/closeup_tool.h"
#include "model/closeup.h"
#include "tool_test_fixture.h"

namespace {

TEST(CloseupToolRectangle, IsAtLeast100By100WithinTheView)
{
    struct Case {
        int x1, y1, x2, y2, view_width, view_height;
        int x, y, width, height;
    };
    // Corners 500,400 and 520,410 span 20 by 10; grown to 100 by 100 about the centre 510,405 this
    // gives 460,355. A rectangle that would cross a view edge is shifted inside (990,790 gives
    // 900,700), a view smaller than 100 cuts it to the view, and a width of 21 near the left edge
    // grows to 100 from x 0.
    const Case cases[] = {
        {500, 400, 520, 410, 1000, 800, 460, 355, 100, 100},
        {520, 410, 500, 400, 1000, 800, 460, 355, 100, 100},  // drawn backwards
        {990, 790, 1000, 800, 1000, 800, 900, 700, 100, 100},
        {0, 0, 10, 10, 1000, 800, 0, 0, 100, 100},
        {10, 5, 30, 50, 80, 60, 0, 0, 80, 60},
        {100, 100, 400, 300, 1000, 800, 100, 100, 300, 200},
        {-50, -20, 1200, 900, 1000, 800, 0, 0, 1000, 800},
        {21, 300, 0, 600, 1000, 800, 0, 300, 100, 300},
    };
    for (const Case& c : cases) {
        int x, y, width, height;
        closeup_tool_rectangle(c.x1, c.y1, c.x2, c.y2, c.view_width, c.view_height, &x, &y, &width, &height);
        EXPECT_EQ((std::vector<int>{x, y, width, height}), (std::vector<int>{c.x, c.y, c.width, c.height}))
            << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    }
}

class CloseupToolTest : public editortest::ToolCanvasTest {
protected:
    void SetUpGtk() override
    {
        ToolCanvasTest::SetUpGtk();
        view_canvas_stop_editing_mark(canvas);
        use(closeup_tool_new(canvas), closeup_tool_destroy);
        first = new_closeup(10, 10, 50, 40);
        // The second close-up starts all zero, so any drag that reached it would show as a change.
        second = new_closeup(0, 0, 0, 0);
        view_canvas_start_editing_closeup(canvas, first);
    }

    KvCloseup* new_closeup(int x, int y, int width, int height)
    {
        KvCloseup* closeup = kv_closeup_new();
        closeup->x = x;
        closeup->y = y;
        closeup->width = width;
        closeup->height = height;
        kv_view_appearance_add_closeup(view_appearance, closeup);
        return closeup;
    }

    static std::vector<int> rect(const KvCloseup* c) { return {c->x, c->y, c->width, c->height}; }

    KvCloseup* first = nullptr;
    KvCloseup* second = nullptr;
};

TEST_F(CloseupToolTest, ADragFramesTheEditedCloseup)
{
    EXPECT_TRUE(tool->uses_corners);
    kv::CairoSurfacePtr before = render();
    press(50, 30);
    move(60, 35);
    EXPECT_TRUE(differ(before.get(), render().get()));  // the rubber band
    release();
    // Press 50,30 and motion 60,35 span 10 by 5; growing to 100 by 100 about 55,32.5 gives a top
    // of -17.5, which the 100-high view pins to 0, so the result is 5,0.
    EXPECT_EQ(rect(first), (std::vector<int>{5, 0, 100, 100}));
    drag(30, 20, 180, 95);  // the view is only 100 high
    EXPECT_EQ(rect(first), (std::vector<int>{30, 0, 150, 100}));
    drag(20, 10, 190, 300);
    EXPECT_EQ(rect(first), (std::vector<int>{20, 0, 170, 100}));
}

TEST_F(CloseupToolTest, ADragFromACornerSquareReachesTheTool)
{
    drag(5, 5, 250, 150);  // ends beyond the view: clamped to its edges
    EXPECT_EQ(rect(first), (std::vector<int>{5, 0, 195, 100}));
}

TEST_F(CloseupToolTest, AClickOrAReleaseWithoutADragChangesNothing)
{
    click(70, 70);
    EXPECT_EQ(rect(first), (std::vector<int>{10, 10, 50, 40}));
    drag(70, 70, 120, 70);  // no height
    EXPECT_EQ(rect(first), (std::vector<int>{10, 10, 50, 40}));
    release();
    EXPECT_EQ(rect(first), (std::vector<int>{10, 10, 50, 40}));
}

// A drag begun while the first close-up is edited and continued after editing switches to the
// second must change neither and leave no rubber band drawn; a fresh drag then frames the second.
TEST_F(CloseupToolTest, ADragNeverReachesTheNextEditedCloseup)
{
    press(50, 30);
    move(150, 80);
    view_canvas_stop_editing_closeup(canvas);
    view_canvas_start_editing_closeup(canvas, second);
    kv::CairoSurfacePtr plain = render();
    move(160, 90);
    release();
    EXPECT_EQ(rect(second), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(rect(first), (std::vector<int>{10, 10, 50, 40}));
    EXPECT_FALSE(differ(plain.get(), render().get()));
    drag(20, 20, 140, 70);
    // The drag is 120 wide and keeps that width; its height of 50 grows to 100 about y 45 and is
    // pinned at the top edge.
    EXPECT_EQ(rect(second), (std::vector<int>{20, 0, 120, 100}));
}

}  // namespace
