/*
 * Tests view_painter_draw_view by painting a grey photograph with one red line mark and three
 * close-ups, then reading back pixels to check veils, frames, dimming and fading under the state's
 * selection and hide flags. The DrawView fixture decodes the image once, points the state at it
 * and at the latest report, and drops the decoded image on teardown. Each draw repaints a fresh
 * 100 x 100 canvas at one device pixel per view pixel and expects 0 back, since the view has no
 * sides band. Drawing also stores the hit rectangles that view_painter_pick_closeup reads.
 */
#include "editor/view_painter.h"
#include "view_painter_test_helpers.h"

#include "foundation/gfx_cairo.h"
#include "gfx/gfx_background.h"
#include "gfx/gfx_test_helpers.h"
#include "model/model_test_helpers.h"
#include "support/image_fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr guint32 kGrey = 0x404040;

// A 100 x 100 grey photograph in one report with a red horizontal line
// mark at y = 50 and the close-ups A (10, 10, 30 x 30), B (60, 60, 30 x 30)
// and a flat one, C (50, 10, 0 x 20), drawn at one device pixel per view
// pixel.
class DrawView : public ::testing::Test {
public:
    DrawView()
    {
        KvView* view = s.add_view(100, 100, 0, kvtest::photograph(100, 100, kGrey));
        view_appearance = s.add_report_showing(view);
        KvMark* mark = kv_mark_new();
        mark->item_id = 1;
        kv_view_add_mark(view, mark);
        KvMarkAppearance* appearance = kv_mark_appearance_new(mark);
        appearance->color = 0xFF0000;
        kv_mark_appearance_add_figure(appearance, kvtest::figure_of(KV_FIGURE_KIND_LINE, {{0, 50}, {100, 50}}));
        kv_view_appearance_add_mark_appearance(view_appearance, appearance);
        a = add_closeup(2, 10, 10, 30, 30);
        b = add_closeup(3, 60, 60, 30, 30);
        c = add_closeup(4, 50, 10, 0, 20);

        decoded = kv_image_get_decompressed(view->image);
        state.report_type = s.report_type;
        state.report = kv_report_type_get_latest_report(s.report_type);
        state.view_appearance = view_appearance;
        state.image = decoded;
        state.store_hit_rects = 1;
    }
    ~DrawView() override { kv_image_decompressed_unref(decoded); }

    KvCloseup* add_closeup(gint32 id, gint32 x, gint32 y, gint32 width, gint32 height)
    {
        KvCloseup* closeup = kvtest::closeup_of(id, x, y, width, height);
        kv_view_appearance_add_closeup(view_appearance, closeup);
        return closeup;
    }

    void draw()
    {
        canvas = kvtest::Canvas(100, 100);
        EXPECT_EQ(view_painter_draw_view(&s.session, canvas.cr(), &state, 0, 0, 0, 0, 100, 100, 100, 100), 0);
    }

    // Shift 8 takes the green byte of 0xRRGGBB. Grey has 0x40 there, white 0xFF and the red mark
    // 0, so this byte measures the veil.
    int green(int x, int y) { return kvtest::channel(canvas.pixel(x, y), 8); }

    kvtest::StandInGui gui;
    kvtest::ViewFont font;
    kvtest::PainterSession s;
    KvViewAppearance* view_appearance;
    KvCloseup* a;
    KvCloseup* b;
    KvCloseup* c;
    KvImageDecompressed* decoded;
    ViewPainterState state = {};
    kvtest::Canvas canvas{1, 1};
};

// Grey under white at alpha 0.5, and that veil once more at 0.4.
constexpr int kVeiled = 0x40 + (0xFF - 0x40) / 2;
// 0.5 x 0.4 leaves white at 0.2, giving 0x40 + 0xBF / 5 = 102, against 0x40 + 0xBF / 2 = 159 for
// kVeiled.
constexpr int kFaded = 0x40 + (0xFF - 0x40) / 5;

// Blending rounds, so values may differ from the integer arithmetic by up to 3.
void expect_near(int actual, int expected, const char* what)
{
    EXPECT_LE(std::abs(actual - expected), 3) << what << ": " << actual << " for " << expected;
}

TEST_F(DrawView, CloseupsVeilTheViewAndMarksShowInFull)
{
    draw();
    expect_near(green(5, 95), 0x40, "background");
    expect_near(green(14, 14), kVeiled, "close-up A");
    expect_near(green(64, 64), kVeiled, "close-up B");
    EXPECT_EQ(canvas.pixel(50, 49), 0xFF0000u);
    // A starts at x = 10, so column 9 holds its black frame.
    EXPECT_EQ(canvas.pixel(9, 20), 0x000000u) << "frame of A";
}

TEST_F(DrawView, SelectedCloseupDimsMarksAndFadesTheOthers)
{
    state.selected_closeup_id = a->item_id;
    draw();
    expect_near(green(14, 14), kVeiled, "selected close-up");
    expect_near(green(64, 64), kFaded, "other close-up");
    EXPECT_EQ(canvas.pixel(9, 20), 0x000000u) << "frame of the selected close-up";
    // B starts at x = 60, so column 59 holds its frame, which for a close-up that is not selected
    // is faded and no longer black.
    EXPECT_NE(canvas.pixel(59, 75), 0x000000u) << "frame of the other close-up is faded";
    const guint32 mark = canvas.pixel(50, 49);
    // Red at alpha 0.4 over the grey.
    expect_near(kvtest::channel(mark, 16), 0x40 + (0xFF - 0x40) * 4 / 10, "dimmed mark, red");
    // Worked: red 0x40 + 0xBF x 0.4 is about 140, and green 0x40 x 0.6 is about 38.
    expect_near(kvtest::channel(mark, 8), 0x40 * 6 / 10, "dimmed mark, green");
}

TEST_F(DrawView, SelectedMarkHidesTheCloseups)
{
    state.selected_mark_id = 1;
    draw();
    // With a mark selected, A's area keeps the bare grey of the photograph.
    expect_near(green(14, 14), 0x40, "close-up A");
    EXPECT_EQ(canvas.pixel(50, 49), 0xFF0000u);
}

TEST_F(DrawView, HiddenCloseupsAreNotDrawn)
{
    state.hide_closeups = 1;
    draw();
    expect_near(green(64, 64), 0x40, "close-up B");
    expect_near(green(9, 20), 0x40, "frame of A");
}

TEST_F(DrawView, FlatCloseupGetsNeitherFrameNorLabel)
{
    draw();
    // C is 0 wide at x = 50 from y = 10 to 30. Every pixel in the box around it must match a
    // background pixel far from any close-up or the mark, so nothing is drawn for C.
    for (int y = 4; y < 38; y++) {
        for (int x = 42; x < 58; x++)
            ASSERT_EQ(canvas.pixel(x, y), canvas.pixel(45, 95)) << x << "," << y;
    }
}

TEST_F(DrawView, HitRectanglesOnlyWhenAsked)
{
    state.store_hit_rects = 0;
    draw();
    EXPECT_EQ(a->rectangle.width, 0);
    state.store_hit_rects = 1;
    draw();
    // At one device pixel per view pixel, A's rectangle equals its view box, and picking (20, 20)
    // inside it returns A.
    EXPECT_EQ(a->rectangle.x, 10);
    EXPECT_EQ(a->rectangle.width, 30);
    EXPECT_EQ(view_painter_pick_closeup(view_appearance, 0, 20, 20), a);
}

TEST(DrawViewGeometry, ReturnsTheScaledSidesBandAndScrolls)
{
    kvtest::StandInGui gui;
    kvtest::PainterSession s;
    KvView* view = s.add_view(80, 80, 10);  // 100 x 100 with its sides
    ViewPainterState state = {};
    state.view_appearance = s.add_report_showing(view);
    state.background_style = KV_GFX_BACKGROUND_MODE_WHITE;
    kvtest::Canvas canvas(60, 60);
    // The 80 x 80 image with a band of 10 makes a view 100 across. With 200 as the last pair of
    // arguments, the band comes back scaled to 20.
    EXPECT_EQ(view_painter_draw_view(&s.session, canvas.cr(), &state, 0, 0, 100, 100, 60, 60, 200, 200), 20);
}

// Each far position puts the ID, an ellipse, a line and a text tag off the view, alongside a
// close-up at x = 2000000000. Drawing must leave the canvas as it was and store no hit rectangles.
TEST_F(DrawView, MarksAndCloseupsFarOutsideTheViewLeaveItAsItWas)
{
    draw();
    const std::vector<unsigned char> expected = canvas.snapshot();
    auto text_of = [](const KvRectangle& r) {
        return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x"
            + std::to_string(r.height);
    };
    for (double v : kvtest::far_away_positions) {
        SCOPED_TRACE(v);
        KvMark* mark = kv_mark_new();
        mark->item_id = 5;
        kv_view_add_mark(view_appearance->view, mark);
        KvMarkAppearance* far = kv_mark_appearance_new(mark);
        far->color = 0x0000FF;
        kv_langstr_set_translation(&far->description, "en", "far away");
        far->id_placed = 1;
        far->x = v;
        far->y = 20;
        kv_mark_appearance_add_figure(far, kvtest::figure_of(KV_FIGURE_KIND_ELLIPSE, {{20, 20}, {v, 80}}));
        kv_mark_appearance_add_figure(far, kvtest::figure_of(KV_FIGURE_KIND_LINE, {{20, 20}, {80, -v}}));
        kv_mark_appearance_add_texttag(far, kvtest::texttag_of("Tx", 50, v));
        kv_view_appearance_add_mark_appearance(view_appearance, far);
        KvCloseup* closeup = add_closeup(6, 2000000000, 10, 30, 30);
        // Drawing runs in a child process under drawing_time_limit, and only the text it returns
        // is compared.
        const kvtest::ChildRun run = kvtest::run_in_child(
            [&] {
                draw();
                return canvas.changes_since(expected) + " " + text_of(mark->id_label_rectangle) + " "
                    + text_of(closeup->rectangle);
            },
            kvtest::drawing_time_limit);
        // "none" is the changes_since text for an unchanged canvas, followed by the two zero
        // rectangles.
        EXPECT_EQ(run.result, "none 0,0 0x0 0,0 0x0");
        // Each round frees its own close-up, appearance and mark before the next position adds new
        // ones.
        kv_closeup_destroy(closeup);
        kv_mark_appearance_destroy(far);
        kv_mark_destroy(mark);
    }
}

}  // namespace
