/*
 * Tests how the view painter finds what lies under a pointer: figures, tags and id labels within
 * one mark appearance, the nearest mark in a view appearance, and close-ups. The mark picks take a
 * scale, a device point tested against tag and id label rectangles, and a view point measured
 * against figure geometry. They report a distance in view units, with 0 for a rectangle hit and -1
 * for no hit. The distance table runs every figure kind at scale 1, each case through a fresh
 * appearance. The fixtures own their marks and appearances through kvtest smart pointers.
 */
#include "editor/view_painter.h"

#include "model/model_test_helpers.h"
#include "model/report.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using kvtest::figure_of;

// Worked cases from the table. A closed curve's closing segment from (100, 100) to (0, 0) lies on
// y = x, so (48, 52) is |48 - 52| / √2 = √8 from it. A segment is lengthened past its end and
// measured across, so (105, 3) gives 3, not the distance to the end point. In a rectangle's corner
// the top edge is taken before the left, so (1, 4) gives 4 although the left edge is 1 away.
struct DistanceCase {
    const char* name;
    gint32 kind;
    // For ellipses and rectangles the two points are opposite corners of the bounding box, in
    // either order. A box of 10 by 16 has semi-axes 5 and 8, so its centre is 5 from the curve and
    // counts as a hit.
    std::initializer_list<std::pair<double, double>> points;
    int closed;
    double x;
    double y;
    double expected;  // -1: no hit
};

// Scale 1: the tolerance is ten view pixels.
const DistanceCase distance_cases[] = {
    {"segment, beside", KV_FIGURE_KIND_LINE, {{0, 0}, {100, 0}}, 0, 50, 5, 5},
    {"segment, too far", KV_FIGURE_KIND_LINE, {{0, 0}, {100, 0}}, 0, 50, 11, -1},
    {"segment, within the tolerance past its end", KV_FIGURE_KIND_LINE, {{0, 0}, {100, 0}}, 0, 105, 3, 3},
    {"segment, beyond the tolerance past its end", KV_FIGURE_KIND_LINE, {{0, 0}, {100, 0}}, 0, 110, 0, -1},
    {"segment, before its start", KV_FIGURE_KIND_LINE, {{0, 0}, {100, 0}}, 0, -10, 2, 2},
    {"segment of no length is a point", KV_FIGURE_KIND_LINE, {{10, 10}, {10, 10}}, 0, 13, 14, 5},
    {"segment of no length, too far", KV_FIGURE_KIND_LINE, {{10, 10}, {10, 10}}, 0, 20, 20, -1},
    {"open curve, nearest segment", KV_FIGURE_KIND_LINE, {{0, 0}, {100, 0}, {100, 100}}, 0, 96, 50, 4},
    {"open curve has no closing segment", KV_FIGURE_KIND_LINE, {{0, 0}, {100, 0}, {100, 100}}, 0, 48, 52, -1},
    {"closed curve, closing segment", KV_FIGURE_KIND_LINE, {{0, 0}, {100, 0}, {100, 100}}, 1, 48, 52, std::sqrt(8.0)},
    {"polygon is always closed", KV_FIGURE_KIND_POLYGON, {{0, 0}, {100, 0}, {100, 100}}, 0, 48, 52, std::sqrt(8.0)},
    {"ellipse, outside its top", KV_FIGURE_KIND_ELLIPSE, {{0, 0}, {100, 50}}, 0, 50, -4, 4},
    {"ellipse, inside its top", KV_FIGURE_KIND_ELLIPSE, {{0, 0}, {100, 50}}, 0, 50, 3, 3},
    {"ellipse, corners given the other way round", KV_FIGURE_KIND_ELLIPSE, {{100, 50}, {0, 0}}, 0, 97, 25, 3},
    {"ellipse, deep inside", KV_FIGURE_KIND_ELLIPSE, {{0, 0}, {100, 50}}, 0, 50, 20, -1},
    {"ellipse hit at its centre", KV_FIGURE_KIND_ELLIPSE, {{0, 0}, {10, 16}}, 0, 5, 8, 5},
    {"ellipse with no height is a segment", KV_FIGURE_KIND_ELLIPSE, {{0, 0}, {100, 0}}, 0, 50, 4, 4},
    {"ellipse with no width is a segment", KV_FIGURE_KIND_ELLIPSE, {{0, 0}, {0, 100}}, 0, 6, 50, 6},
    {"ellipse of no size is a point", KV_FIGURE_KIND_ELLIPSE, {{7, 7}, {7, 7}}, 0, 10, 11, 5},
    {"ellipse of no size, hit exactly", KV_FIGURE_KIND_ELLIPSE, {{7, 7}, {7, 7}}, 0, 7, 7, 0},
    {"rectangle, top edge", KV_FIGURE_KIND_RECTANGLE, {{0, 0}, {100, 50}}, 0, 50, 3, 3},
    {"rectangle, above the top edge", KV_FIGURE_KIND_RECTANGLE, {{0, 0}, {100, 50}}, 0, 50, -8, 8},
    {"rectangle, bottom edge", KV_FIGURE_KIND_RECTANGLE, {{100, 50}, {0, 0}}, 0, 50, 48, 2},
    {"rectangle, left edge", KV_FIGURE_KIND_RECTANGLE, {{0, 0}, {100, 50}}, 0, 2, 25, 2},
    {"rectangle, right edge", KV_FIGURE_KIND_RECTANGLE, {{0, 0}, {100, 50}}, 0, 107, 25, 7},
    {"rectangle, top before left in a corner", KV_FIGURE_KIND_RECTANGLE, {{0, 0}, {100, 50}}, 0, 1, 4, 4},
    {"rectangle, deeper inside is no hit", KV_FIGURE_KIND_RECTANGLE, {{0, 0}, {100, 50}}, 0, 50, 25, -1},
    {"rectangle, outside the grown rectangle", KV_FIGURE_KIND_RECTANGLE, {{0, 0}, {100, 50}}, 0, 50, -11, -1},
    {"one point draws nothing and is never hit", KV_FIGURE_KIND_ELLIPSE, {{5, 5}}, 0, 5, 5, -1},
};

class PickFromMark : public ::testing::Test {
public:
    KvFigure* add_figure(gint32 kind, std::initializer_list<std::pair<double, double>> points, int closed = 0)
    {
        // closed matters for line figures only; the table shows polygons count as closed whatever
        // it says.
        KvFigure* figure = figure_of(kind, points);
        figure->closed = closed;
        kv_mark_appearance_add_figure(appearance.get(), figure);
        return figure;
    }

    // Picks at a view position, the device point far from every rectangle.
    double pick(double view_x, double view_y, double scale = 1, KvFigure** figure = nullptr)
    {
        // The device point (-1000, -1000) is far outside every rectangle these tests set, so only
        // figures are measured. The null out arguments are not written.
        return view_painter_pick_from_mark(nullptr, appearance.get(), scale, -1000, -1000, view_x, view_y, figure,
                                           nullptr, nullptr, nullptr, nullptr);
    }

    // mark must be declared before appearance, because appearance's initialiser reads mark.get()
    // and members are built in declaration order.
    kvtest::MarkPtr mark{kv_mark_new()};
    kvtest::MarkAppearancePtr appearance{kv_mark_appearance_new(mark.get())};
};

TEST_F(PickFromMark, FigureDistances)
{
    for (const DistanceCase& c : distance_cases) {
        SCOPED_TRACE(c.name);
        // A new appearance per case keeps figures from earlier cases from being nearer. The old
        // one is released when fresh leaves scope.
        kvtest::MarkAppearancePtr fresh(kv_mark_appearance_new(mark.get()));
        appearance.swap(fresh);
        KvFigure* figure = add_figure(c.kind, c.points, c.closed);
        KvFigure* picked = nullptr;
        const double distance = pick(c.x, c.y, 1, &picked);
        // A hit or -1 is expected, never NaN or infinity, even for figures of no size.
        ASSERT_TRUE(std::isfinite(distance));
        EXPECT_NEAR(distance, c.expected, 1e-9);
        // The figure out argument is set only on a hit, otherwise null.
        EXPECT_EQ(picked, c.expected >= 0 ? figure : nullptr);
    }
}

TEST_F(PickFromMark, ToleranceIsTenDevicePixels)
{
    // The tolerance is 10 divided by the scale, in view units. At scale 2, 6 is 12 device pixels
    // and misses while 4 is 8 and hits. At scale 0.5, 19 is 9.5 and hits. The distance returned
    // stays in view units.
    add_figure(KV_FIGURE_KIND_LINE, {{0, 0}, {100, 0}});
    EXPECT_EQ(pick(50, 6, 2), -1);
    EXPECT_EQ(pick(50, 4, 2), 4);
    EXPECT_EQ(pick(50, 19, 0.5), 19);
}

TEST_F(PickFromMark, PointsCountWithTheFigureOffset)
{
    KvFigure* figure = add_figure(KV_FIGURE_KIND_LINE, {{0, 0}, {100, 0}});
    // The offset moves every point, so the line lies at y = 30. y 2 is then 28 away and misses,
    // while y 28 is 2 away.
    figure->offset_x = 0;
    figure->offset_y = 30;
    EXPECT_EQ(pick(50, 2), -1);
    EXPECT_EQ(pick(50, 28), 2);
}

TEST_F(PickFromMark, NearestFigureWinsAndEqualDistancesGoToTheEarlier)
{
    // With lines at y = 0 and y = 10, y 7 is 3 from the second and 7 from the first. y 5 is 5 from
    // both, and the tie goes to the one added first.
    KvFigure* first = add_figure(KV_FIGURE_KIND_LINE, {{0, 0}, {100, 0}});
    KvFigure* second = add_figure(KV_FIGURE_KIND_LINE, {{0, 10}, {100, 10}});
    KvFigure* picked = nullptr;
    EXPECT_EQ(pick(50, 7, 1, &picked), 3);
    EXPECT_EQ(picked, second);
    EXPECT_EQ(pick(50, 5, 1, &picked), 5);
    EXPECT_EQ(picked, first);
}

TEST_F(PickFromMark, TagHitIsDistanceZeroAndBeatsAFigure)
{
    // The view point (50, 0) lies on this line at distance 0, yet a tag under the device point
    // still wins and leaves figure null.
    KvFigure* line = add_figure(KV_FIGURE_KIND_LINE, {{0, 0}, {100, 0}});
    KvRemarktag* remark = kvtest::remarktag_of(0, 0, {"A"});
    KvTexttag* text = kvtest::texttag_of("t", 0, 0);
    KvSymboltag* symbol = kv_symboltag_new(1, 0, 0);
    kv_mark_appearance_add_remarktag(appearance.get(), remark);
    kv_mark_appearance_add_texttag(appearance.get(), text);
    kv_mark_appearance_add_symboltag(appearance.get(), symbol);
    // Remark tags first, then text tags, then symbol tags.
    remark->rectangle = {40, 0, 10, 10};
    text->rectangle = {40, 0, 20, 10};
    symbol->rectangle = {40, 0, 30, 10};

    struct Case {
        double device_x;
        KvRemarktag* remark;
        KvTexttag* text;
        KvSymboltag* symbol;
    };
    // The rectangles share x 40 and grow in width. 45.5 is inside all three, 55 only inside the
    // text and symbol ones, and 65 only inside the symbol one, so each case shows which kind is
    // checked first.
    for (const Case& c : {Case{45.5, remark, nullptr, nullptr}, Case{55, nullptr, text, nullptr},
                          Case{65, nullptr, nullptr, symbol}}) {
        KvFigure* figure = line;  // every out argument is cleared first
        KvTexttag* text_hit = text;
        KvRemarktag* remark_hit = remark;
        KvSymboltag* symbol_hit = symbol;
        int id = 1;
        EXPECT_EQ(view_painter_pick_from_mark(nullptr, appearance.get(), 1, c.device_x, 5, 50, 0, &figure,
                                              &text_hit, &remark_hit, &symbol_hit, &id),
                  0)
            << c.device_x;
        EXPECT_EQ(figure, nullptr);
        EXPECT_EQ(remark_hit, c.remark);
        EXPECT_EQ(text_hit, c.text);
        EXPECT_EQ(symbol_hit, c.symbol);
        EXPECT_EQ(id, 0);
    }
}

TEST_F(PickFromMark, IdLabelCountsWhenPlacedInTheReportOrAtRemoval)
{
    // The device point (10, 10) is inside this label in every case, and the appearance has no
    // figures, so only the id label can be hit.
    mark->id_label_rectangle = {0, 0, 20, 20};
    kvtest::MarkPtr other_mark(kv_mark_new());
    KvReport* report = kv_report_new();
    KvViewAppearance* view_appearance = kv_view_appearance_new(nullptr);
    kv_report_add_view_appearance(report, view_appearance);

    struct Case {
        bool in_report;
        int id_placed;
        int removal_id_placed;
        int expected_id;
    };
    // When a mark appearance of the same mark is shown in the report, id_placed decides; otherwise
    // removal_id_placed does. A counted label gives id 1 and distance 0, otherwise -1.
    for (const Case& c : {Case{true, 1, 0, 1}, Case{true, 0, 1, 0}, Case{false, 1, 0, 0}, Case{false, 0, 1, 1}}) {
        KvMarkAppearance* shown = kv_mark_appearance_new(c.in_report ? mark.get() : other_mark.get());
        kv_view_appearance_add_mark_appearance(view_appearance, shown);
        appearance->id_placed = c.id_placed;
        mark->removal_id_placed = c.removal_id_placed;
        int id = -1;
        const double distance = view_painter_pick_from_mark(report, appearance.get(), 1, 10, 10, 500, 500, nullptr,
                                                            nullptr, nullptr, nullptr, &id);
        EXPECT_EQ(id, c.expected_id) << c.in_report << c.id_placed << c.removal_id_placed;
        EXPECT_EQ(distance, c.expected_id ? 0 : -1);
        kv_mark_appearance_destroy(shown);
    }
    kv_report_destroy(report);
}

// A free-standing view appearance with two marks: the state lists them all.
class PickMark : public ::testing::Test {
public:
    PickMark()
    {
        for (int i = 0; i < 2; i++) {
            marks[i].reset(kv_mark_new());
            appearances[i] = kv_mark_appearance_new(marks[i].get());
            kv_view_appearance_add_mark_appearance(view_appearance.get(), appearances[i]);
        }
        // The picks need only the view appearance; every other field stays zero from the brace
        // initialiser.
        state.view_appearance = view_appearance.get();
    }

    kvtest::MarkPtr marks[2];
    KvMarkAppearance* appearances[2];
    kvtest::ViewAppearancePtr view_appearance{kv_view_appearance_new(nullptr)};
    ViewPainterState state = {};
};

TEST_F(PickMark, NearestMarkWinsAndTiesGoToTheEarlier)
{
    kv_mark_appearance_add_figure(appearances[0], figure_of(KV_FIGURE_KIND_LINE, {{0, 0}, {100, 0}}));
    kv_mark_appearance_add_figure(appearances[1], figure_of(KV_FIGURE_KIND_LINE, {{0, 8}, {100, 8}}));
    // Arguments after the state are summary mode, scale, device point and view point. With lines
    // at y 0 and 8, y 6 is 2 from the second, y 4 ties at 4 and goes to the earlier, and y 30 is
    // beyond the tolerance of 10 from both.
    EXPECT_EQ(view_painter_pick_mark(&state, 0, 1, -50, -50, 50, 6), appearances[1]);
    EXPECT_EQ(view_painter_pick_mark(&state, 0, 1, -50, -50, 50, 4), appearances[0]);
    EXPECT_EQ(view_painter_pick_mark(&state, 0, 1, -50, -50, 50, 30), nullptr);
    // hide_all_marks makes every pick miss.
    state.hide_all_marks = 1;
    EXPECT_EQ(view_painter_pick_mark(&state, 0, 1, -50, -50, 50, 6), nullptr);
}

TEST_F(PickMark, SummaryModePicksLabelsOnly)
{
    kv_mark_appearance_add_figure(appearances[0], figure_of(KV_FIGURE_KIND_LINE, {{0, 0}, {100, 0}}));
    marks[1]->id_label_rectangle = {0, 100, 400, 30};
    // In summary mode figures are ignored, so the view point on the first line finds nothing. The
    // device point (50, 110) inside the second mark's id label picks it. Outside summary mode the
    // same figure hit counts again.
    EXPECT_EQ(view_painter_pick_mark(&state, 1, 1, 50, 0, 50, 0), nullptr);
    EXPECT_EQ(view_painter_pick_mark(&state, 1, 1, 50, 110, 50, 0), appearances[1]);
    EXPECT_EQ(view_painter_pick_mark(&state, 0, 1, 50, 0, 50, 0), appearances[0]);
}

TEST(PickCloseup, FirstWhoseRectangleHoldsThePointUnlessHidden)
{
    kvtest::ViewAppearancePtr view_appearance(kv_view_appearance_new(nullptr));
    KvCloseup* a = kv_closeup_new();
    KvCloseup* b = kv_closeup_new();
    kv_view_appearance_add_closeup(view_appearance.get(), a);
    kv_view_appearance_add_closeup(view_appearance.get(), b);
    a->rectangle = {10, 10, 20, 20};
    b->rectangle = {20, 20, 20, 20};
    // a covers 10 to 30 and b covers 20 to 40. (25, 25) is in both and the earlier, a, wins;
    // (35.9, 35) is only in b; x 40, b's right edge, is outside it. With the second argument 1,
    // close-ups are hidden and nothing is picked.
    EXPECT_EQ(view_painter_pick_closeup(view_appearance.get(), 0, 25, 25), a);
    EXPECT_EQ(view_painter_pick_closeup(view_appearance.get(), 0, 35.9, 35), b);
    EXPECT_EQ(view_painter_pick_closeup(view_appearance.get(), 0, 40, 35), nullptr);
    EXPECT_EQ(view_painter_pick_closeup(view_appearance.get(), 1, 25, 25), nullptr);
}

}  // namespace
