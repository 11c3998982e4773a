/*
 * Tests kv_gfx_draw_figure by drawing figures onto white Canvas surfaces and checking pixels, ink
 * bounds, reported extents, the kept path and the cairo state afterwards. The Figure and Options
 * structs have defaults, so each test names only what differs. make turns a Figure into a model
 * figure, and draw passes every option to kv_gfx_draw_figure in the order of its parameters. The
 * tests cover placement and mapping, line width and dashes, fills and tints, arrowheads, curves,
 * and input that is too short, unknown or not finite. Figures reaching far outside the view run in
 * a child process under a time limit, and their dashes are compared with what cairo draws of the
 * whole path.
 */
#include "gfx/gfx.h"

#include "foundation/error.h"
#include "gfx/gfx_test_helpers.h"
#include "model/figure.h"
#include "model/model_test_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using kvtest::Canvas;
using kvtest::channel;
using kvtest::FigurePtr;

constexpr guint32 red = 0xFF0000;
constexpr guint32 blue = 0x0000FF;
constexpr guint32 white = 0xFFFFFF;
constexpr guint32 black = 0x000000;
// An inverted box in corner form: x and y are the minimum corner, width and height the maximum.
// Any point drawn grows it, so an x still at G_MAXDOUBLE means nothing was added.
constexpr KvGfxRectangle empty_box{G_MAXDOUBLE, G_MAXDOUBLE, -G_MAXDOUBLE, -G_MAXDOUBLE};

// By default a solid, open line with no arrow and no fill; points are (x, y) pairs in figure
// coordinates.
struct Figure {
    gint32 kind = KV_FIGURE_KIND_LINE;
    std::initializer_list<std::pair<double, double>> points;
    gint32 line_type = KV_GFX_LINE_TYPE_SOLID;
    gint32 arrow = 0;
    gint32 closed = 0;
    gint32 pattern = 0;
    gint32 level = 0;
};

FigurePtr make(const Figure& f)
{
    // pattern and level are stored as pattern_number and pattern_level.
    FigurePtr figure(kvtest::figure_of(f.kind, f.points));
    figure->line_type = f.line_type;
    figure->arrow = f.arrow;
    figure->closed = f.closed;
    figure->pattern_number = f.pattern;
    figure->pattern_level = f.level;
    return figure;
}

// By default red, unscaled, with no origin shift, line scale 120, and no extents, kept path, edit
// style or knobs.
struct Options {
    guint32 colour = red;
    int dimmed = 0;
    double scale_x = 1;
    double scale_y = 1;
    int origin_x = 0;
    int origin_y = 0;
    int line_scale = 120;
    int straight = 0;
    KvGfxRectangle* extents = nullptr;
    int keep_path = 0;
    int edit_style = 0;
    int knobs = 0;
};

int draw(const Canvas& canvas, const KvFigure* figure, const Options& o = {})
{
    // The last argument is always null in these tests.
    return kv_gfx_draw_figure(canvas.cr(), figure, o.colour, o.dimmed, o.scale_x, o.scale_y, o.origin_x,
                              o.origin_y, o.line_scale, o.straight, o.extents, o.keep_path, o.edit_style, o.knobs,
                              nullptr);
}

int draw(const Canvas& canvas, const Figure& f, const Options& o = {})
{
    return draw(canvas, make(f).get(), o);
}

// The number of pixels of exactly that colour along a row.
int count_in_row(const Canvas& canvas, int y, int x1, int x2, guint32 colour)
{
    // A probe one row high; x2 is exclusive, so the row covers x1 to x2 − 1.
    return canvas.probe(x1, y, x2 - x1, 1, colour).matching;
}

// How much ink lies in a rectangle: the sum of the green channel's
// darkening.
int ink_in(const Canvas& canvas, int x, int y, int width, int height)
{
    int sum = 0;
    // channel(p, 8) is the green byte, so white adds 0 and pure red or blue adds 255 per pixel.
    canvas.for_each_pixel(x, y, width, height, [&](int, int, guint32 p) { sum += 255 - channel(p, 8); });
    return sum;
}

// The inked bounding box lies inside the corner-form extents.
void expect_inside(const KvRectangle& ink, const KvGfxRectangle& extents)
{
    // Stops the check if nothing was inked. floor and ceil allow for fractional extents.
    ASSERT_GT(ink.width, 0);
    EXPECT_GE(ink.x, std::floor(extents.x));
    EXPECT_GE(ink.y, std::floor(extents.y));
    EXPECT_LE(ink.x + ink.width, std::ceil(extents.width));
    EXPECT_LE(ink.y + ink.height, std::ceil(extents.height));
}

TEST(GfxFigure, RectangleStrokesTheBoxOfItsCorners)
{
    Canvas canvas(100, 100);
    // Corners in either order.
    ASSERT_TRUE(draw(canvas, {.kind = KV_FIGURE_KIND_RECTANGLE, .points = {{60, 40}, {20, 20}}}));
    EXPECT_EQ(canvas.pixel(19, 30), red);
    EXPECT_EQ(canvas.pixel(20, 30), red);
    EXPECT_EQ(canvas.pixel(21, 30), white);
    EXPECT_EQ(canvas.pixel(18, 30), white);
    EXPECT_EQ(canvas.pixel(40, 19), red);
    EXPECT_EQ(canvas.pixel(59, 30), red);
    EXPECT_EQ(canvas.pixel(40, 40), red);
    EXPECT_EQ(canvas.pixel(40, 30), white);
    const KvRectangle ink = canvas.probe_all().bounds;
    EXPECT_EQ(ink.x, 19);
    EXPECT_EQ(ink.y, 19);
    EXPECT_EQ(ink.width, 42);
    EXPECT_EQ(ink.height, 22);
}

TEST(GfxFigure, PointsMapToDevicePixelsThroughOffsetScaleAndOrigin)
{
    Canvas canvas(200, 200);
    FigurePtr figure = make({.kind = KV_FIGURE_KIND_RECTANGLE, .points = {{20, 20}, {60, 40}}});
    figure->offset_x = 5;
    figure->offset_y = -5;
    // The offset is added before scaling and the origin subtracted after.
    ASSERT_TRUE(draw(canvas, figure.get(), {.scale_x = 2, .scale_y = 3, .origin_x = 10, .origin_y = 5}));
    // ((5 + 20) × 2 − 10, (−5 + 20) × 3 − 5) to ((5 + 60) × 2 − 10, (−5 + 40) × 3 − 5).
    const KvRectangle ink = canvas.probe_all().bounds;
    // The mapped box is 40 to 120 across and 40 to 100 down; the stroke's half width of 1 widens
    // it to 39..121 and 39..101.
    EXPECT_EQ(ink.x, 39);
    EXPECT_EQ(ink.y, 39);
    EXPECT_EQ(ink.x + ink.width, 121);
    EXPECT_EQ(ink.y + ink.height, 101);
}

TEST(GfxFigure, LineWidthFollowsTheLineScale)
{
    // The counts fit a width of line_scale / 60. At 300 the line is 5 wide, centred on x = 30,
    // spanning 27.5 to 32.5, which leaves 4 full pixels. Only the left edge falls inside x 10 to
    // 50.
    for (auto [line_scale, full_pixels] : {std::pair{120, 2}, {300, 4}, {600, 10}}) {
        SCOPED_TRACE(line_scale);
        Canvas canvas(100, 100);
        ASSERT_TRUE(draw(canvas, {.kind = KV_FIGURE_KIND_RECTANGLE, .points = {{30, 30}, {70, 70}}},
                         {.line_scale = line_scale}));
        EXPECT_EQ(count_in_row(canvas, 50, 10, 50, red), full_pixels);
    }
}

TEST(GfxFigure, DashedLinesAlternateAtTheDashLength)
{
    Canvas canvas(140, 100);
    ASSERT_TRUE(draw(canvas, {.points = {{20, 50}, {120, 50}}, .line_type = KV_GFX_LINE_TYPE_DASHED}));
    // Dashes of 5 on and 5 off from the start.
    for (int x : {20, 24, 30, 34, 110, 114})
        EXPECT_EQ(canvas.pixel(x, 50), red) << x;
    for (int x : {25, 29, 35, 39, 105, 109})
        EXPECT_EQ(canvas.pixel(x, 50), white) << x;
}

TEST(GfxFigure, EllipseFitsItsBoxWithAnEvenStroke)
{
    Canvas canvas(120, 100);
    ASSERT_TRUE(draw(canvas, {.kind = KV_FIGURE_KIND_ELLIPSE, .points = {{100, 60}, {20, 20}}}));
    // The box spans x 20–100 and y 20–60. A stroke centred on x = 100 covers pixels 99 and 100,
    // which gives ink 19..101 (82 wide).
    EXPECT_EQ(canvas.pixel(20, 40), red);
    EXPECT_EQ(canvas.pixel(99, 40), red);
    EXPECT_EQ(canvas.pixel(60, 20), red);
    EXPECT_EQ(canvas.pixel(60, 59), red);
    EXPECT_EQ(canvas.pixel(60, 40), white);
    EXPECT_EQ(canvas.probe(18, 18, 8, 8).inked, 0);  // no corner
    const KvRectangle ink = canvas.probe_all().bounds;
    EXPECT_EQ(ink.x, 19);
    EXPECT_EQ(ink.y, 19);
    EXPECT_EQ(ink.width, 82);
    EXPECT_EQ(ink.height, 42);
    // The stroke is as thick at the flat top as at the steep side.
    const int side = ink_in(canvas, 10, 40, 30, 1);
    EXPECT_NEAR(ink_in(canvas, 60, 10, 1, 30), side, side * 0.1);
}

TEST(GfxFigure, EllipseOrRectangleOfTwoPointsInALineIsALine)
{
    for (int kind : {KV_FIGURE_KIND_ELLIPSE, KV_FIGURE_KIND_RECTANGLE}) {
        SCOPED_TRACE(kind);
        Canvas canvas(100, 100);
        // Both points lie on y = 30, so the box has no height and the figure draws as a 2-wide
        // line on rows 29 and 30.
        ASSERT_TRUE(draw(canvas, {.kind = kind, .points = {{80, 30}, {20, 30}}}));
        EXPECT_EQ(canvas.pixel(50, 29), red);
        EXPECT_EQ(canvas.pixel(50, 30), red);
        const KvRectangle ink = canvas.probe_all().bounds;
        EXPECT_EQ(ink.y, 29);
        EXPECT_EQ(ink.height, 2);
        EXPECT_LE(ink.x, 20);
        EXPECT_GE(ink.x + ink.width, 80);
    }
}

TEST(GfxFigure, PolygonFillsWithItsPatternFromTheDeviceOrigin)
{
    Canvas canvas(100, 100);
    // Horizontal lines: 2 pixels every 16 at line scale 120, level 0.
    ASSERT_TRUE(draw(canvas,
                     {.kind = KV_FIGURE_KIND_POLYGON,
                      .points = {{10, 10}, {90, 10}, {50, 90}},
                      .pattern = 3,
                      .level = 0},
                     {.colour = blue}));
    // Rows 32–33 and 48–49 are 2 × 16 and 3 × 16 from device y = 0, not from the polygon's top at
    // y = 10, so the tiles are anchored to the device origin.
    for (int y : {32, 33, 48, 49})
        EXPECT_EQ(canvas.pixel(50, y), blue) << y;
    for (int y : {31, 34, 40, 47, 50})
        EXPECT_EQ(canvas.pixel(50, y), white) << y;
    // Nothing outside the polygon.
    EXPECT_EQ(canvas.probe(0, 32, 8, 2).inked, 0);
    EXPECT_EQ(canvas.probe(0, 95, 100, 5).inked, 0);
}

TEST(GfxFigure, TintFillsAtTheLevelsOpacity)
{
    // Pattern 1 is a tint whose opacity steps by 0.2 per level. Blue at opacity a over white
    // leaves a red channel of 255 × (1 − a), for example 153 at level 1. The outline at x = 20
    // stays fully blue.
    for (auto [level, opacity] : {std::pair{0, 0.2}, {1, 0.4}, {2, 0.6}}) {
        SCOPED_TRACE(level);
        Canvas canvas(100, 100);
        ASSERT_TRUE(draw(canvas,
                         {.kind = KV_FIGURE_KIND_RECTANGLE, .points = {{20, 20}, {80, 80}}, .pattern = 1,
                          .level = level},
                         {.colour = blue}));
        EXPECT_NEAR(channel(canvas.pixel(50, 50), 16), 255 * (1 - opacity), 1.5);
        EXPECT_EQ(channel(canvas.pixel(50, 50), 0), 255);
        EXPECT_EQ(canvas.pixel(20, 50), blue);
    }
}

TEST(GfxFigure, FilledFigureWithoutOutlineShowsOnlyTheFill)
{
    // With no line type, only the fill is drawn: no pixel is pure blue, and the ink box is exactly
    // 20..80 with no widening from a stroke.
    const Figure area{.kind = KV_FIGURE_KIND_POLYGON,
                      .points = {{20, 20}, {80, 20}, {80, 80}, {20, 80}},
                      .line_type = KV_GFX_LINE_TYPE_NONE,
                      .pattern = 1,
                      .level = 2};
    Canvas canvas(100, 100);
    ASSERT_TRUE(draw(canvas, area, {.colour = blue}));
    EXPECT_EQ(canvas.probe_all(blue).matching, 0);
    const KvRectangle ink = canvas.probe_all().bounds;
    EXPECT_EQ(ink.x, 20);
    EXPECT_EQ(ink.y, 20);
    EXPECT_EQ(ink.width, 60);
    EXPECT_EQ(ink.height, 60);
    // 255 × (1 − 0.6) = 102 at level 2.
    EXPECT_NEAR(channel(canvas.pixel(20, 50), 16), 102, 1.5);

    // In edit style the outline shows anyway, and no fill.
    Canvas edited(100, 100);
    ASSERT_TRUE(draw(edited, area, {.colour = blue, .edit_style = 1}));
    // Edit style also leaves out the tint, so the inside stays white.
    EXPECT_EQ(edited.pixel(50, 50), white);
    // The white line (2 wide) and its black border (1.2 on each side).
    EXPECT_EQ(edited.pixel(50, 19), white);
    EXPECT_EQ(edited.pixel(50, 20), white);
    // The black border is 2 + 2.4 = 4.4 wide, spanning y 17.8 to 22.2, so rows 18 and 21 are fully
    // black.
    EXPECT_EQ(edited.pixel(50, 18), black);
    EXPECT_EQ(edited.pixel(50, 21), black);
    EXPECT_GT(edited.probe_all(black).matching, 100);
}

TEST(GfxFigure, DimmedFiguresDrawAtFortyPercent)
{
    Canvas canvas(100, 100);
    // Dimming draws at alpha 0.4: red stays 255 and green falls to 255 × 0.6 = 153.
    ASSERT_TRUE(draw(canvas, {.points = {{20, 50}, {80, 50}}}, {.dimmed = 1}));
    const guint32 pixel = canvas.pixel(50, 50);
    EXPECT_EQ(channel(pixel, 16), 255);
    EXPECT_NEAR(channel(pixel, 8), 153, 1.5);
}

TEST(GfxFigure, ArrowheadEndsTheLineAtItsLastPoint)
{
    Canvas canvas(140, 100);
    KvGfxRectangle extents = empty_box;
    ASSERT_TRUE(draw(canvas, {.points = {{20, 50}, {120, 50}}, .arrow = 1}, {.extents = &extents}));
    // A triangle 10 long and 10 wide with its tip at (120, 50).
    EXPECT_EQ(canvas.pixel(113, 47), red);
    EXPECT_EQ(canvas.pixel(113, 52), red);
    EXPECT_EQ(canvas.pixel(116, 49), red);
    EXPECT_EQ(canvas.pixel(118, 53), white);
    EXPECT_EQ(canvas.pixel(112, 43), white);
    EXPECT_EQ(canvas.probe(121, 0, 19, 100).inked, 0);
    EXPECT_EQ(canvas.pixel(60, 50), red);
    // The extents are the head widened by the stroke's half width of 1: tip 120 + 1 = 121, sides
    // 45 − 1 = 44 and 55 + 1 = 56.
    EXPECT_NEAR(extents.width, 121, 1e-6);
    EXPECT_NEAR(extents.y, 44, 1e-6);
    EXPECT_NEAR(extents.height, 56, 1e-6);
    expect_inside(canvas.probe_all().bounds, extents);
}

TEST(GfxFigure, ArrowheadPointsAlongTheLastSegment)
{
    struct Case {
        std::pair<double, double> from, to;
        int inside_x, inside_y, outside_x, outside_y;
    };
    // Downwards: base at y = 110; to the left: base at x = 30; up-right.
    const Case cases[] = {
        {{50, 20}, {50, 120}, 47, 113, 53, 118},
        {{120, 50}, {20, 50}, 28, 46, 22, 46},
        {{20, 120}, {100, 40}, 96, 43, 102, 46},
    };
    for (const Case& c : cases) {
        Canvas canvas(140, 140);
        ASSERT_TRUE(draw(canvas, {.points = {c.from, c.to}, .arrow = 1}));
        EXPECT_EQ(canvas.pixel(c.inside_x, c.inside_y), red) << c.to.first;
        EXPECT_EQ(canvas.pixel(c.outside_x, c.outside_y), white) << c.to.first;
    }
}

TEST(GfxFigure, ShortLastSegmentOfAnArrowKeepsTheTipAndDrawsNoLine)
{
    Canvas canvas(140, 100);
    // The last segment (5) is shorter than the arrowhead (10).
    ASSERT_TRUE(draw(canvas, {.points = {{20, 50}, {100, 50}, {105, 50}}, .arrow = 1}));
    // The head keeps its tip at x = 105, so its base lies at 95, behind the point before. At x =
    // 97 it spans y 46 to 54. Nothing lies past x = 106.
    EXPECT_EQ(canvas.pixel(100, 49), red);
    EXPECT_EQ(canvas.pixel(97, 47), red);
    EXPECT_EQ(canvas.probe(106, 0, 34, 100).inked, 0);
    EXPECT_EQ(canvas.pixel(60, 50), red);

    // A last point on top of the one before leaves the head at it,
    // pointing up.
    Canvas same(140, 100);
    ASSERT_TRUE(draw(same, {.points = {{20, 50}, {100, 50}, {100, 50}}, .arrow = 1}));
    // With a zero-length last segment, the head points up from below its tip at (100, 50), with
    // its base at y = 60. At y = 57 it spans x 96.5 to 103.5, and nothing is inked below row 61.
    EXPECT_EQ(same.pixel(99, 57), red);
    EXPECT_EQ(same.probe(106, 0, 34, 100).inked, 0);
    EXPECT_EQ(same.probe(0, 61, 140, 39).inked, 0);
}

TEST(GfxFigure, OpenCurveOfTwoPointsIsTheStraightSegment)
{
    Canvas curve(100, 100);
    Canvas straight(100, 100);
    const Figure line{.points = {{20, 20}, {80, 70}}};
    ASSERT_TRUE(draw(curve, line));
    ASSERT_TRUE(draw(straight, line, {.straight = 1}));
    // The two drawings must match pixel for pixel.
    EXPECT_EQ(curve.snapshot(), straight.snapshot());
}

TEST(GfxFigure, ClosedCurveOfTwoPointsIsALoopThroughBoth)
{
    Canvas canvas(120, 100);
    ASSERT_TRUE(draw(canvas, {.points = {{30, 50}, {90, 50}}, .closed = 1}));
    // The loop bulges above y 45 and below y 56, passes through both ends, and leaves the midpoint
    // between them empty.
    EXPECT_GT(canvas.probe(0, 0, 120, 45).inked, 0);
    EXPECT_GT(canvas.probe(0, 56, 120, 44).inked, 0);
    EXPECT_NE(canvas.pixel(30, 50), white);
    EXPECT_NE(canvas.pixel(89, 50), white);
    EXPECT_EQ(canvas.pixel(60, 50), white);
}

TEST(GfxFigure, CurvePassesThroughEveryPointAndSkipsRepeats)
{
    Canvas canvas(140, 100);
    ASSERT_TRUE(draw(canvas, {.points = {{20, 80}, {50, 20}, {80, 80}, {110, 20}}}));
    for (auto [x, y] : {std::pair{20, 80}, {50, 20}, {80, 80}, {110, 20}})
        EXPECT_NE(canvas.pixel(x, y), white) << x;
    // A smooth curve, not the polyline: it leaves the chords.
    Canvas polyline(140, 100);
    ASSERT_TRUE(draw(polyline, {.points = {{20, 80}, {50, 20}, {80, 80}, {110, 20}}}, {.straight = 1}));
    EXPECT_NE(canvas.snapshot(), polyline.snapshot());

    Canvas repeated(140, 100);
    ASSERT_TRUE(draw(repeated, {.points = {{20, 80}, {20, 80}, {50, 20}, {80, 80}, {110, 20}, {110, 20}}}));
    // Repeated first and last points change nothing, pixel for pixel.
    EXPECT_EQ(repeated.snapshot(), canvas.snapshot());
    // Repeats inside the curve still pass through every point.
    Canvas inner(140, 100);
    ASSERT_TRUE(draw(inner, {.points = {{20, 80}, {50, 20}, {50, 20}, {80, 80}, {80, 80}, {110, 20}}}));
    for (auto [x, y] : {std::pair{20, 80}, {50, 20}, {80, 80}, {110, 20}})
        EXPECT_NE(inner.pixel(x, y), white) << x;
    // Repeats in the middle must not put the context into an error state.
    EXPECT_EQ(cairo_status(inner.cr()), CAIRO_STATUS_SUCCESS);
}

TEST(GfxFigure, FiguresOfFewerThanTwoPointsLeaveTheSurfaceUntouched)
{
    for (auto points : {std::initializer_list<std::pair<double, double>>{},
                        std::initializer_list<std::pair<double, double>>{{50, 50}}}) {
        // Every kind, with arrow, fill, kept path and knobs all asked for, still returns true but
        // draws nothing, keeps no path and leaves the extents empty.
        for (int kind = KV_FIGURE_KIND_LINE; kind <= KV_FIGURE_KIND_POLYGON; kind++) {
            Canvas canvas(100, 100);
            const auto before = canvas.snapshot();
            KvGfxRectangle extents = empty_box;
            ASSERT_TRUE(draw(canvas, {.kind = kind, .points = points, .arrow = 1, .pattern = 1},
                             {.extents = &extents, .keep_path = 1, .knobs = 1}));
            EXPECT_EQ(canvas.snapshot(), before) << kind;
            EXPECT_FALSE(cairo_has_current_point(canvas.cr()));
            EXPECT_EQ(extents.x, G_MAXDOUBLE);
        }
    }
}

TEST(GfxFigure, UnknownKindsAndLineTypesDrawNothing)
{
    // Unknown kinds return true and draw nothing, even with a fill pattern or knobs, and leave the
    // context free of errors.
    for (int kind : {-1, 4, 99}) {
        Canvas canvas(100, 100);
        const auto before = canvas.snapshot();
        EXPECT_TRUE(draw(canvas, {.kind = kind, .points = {{20, 20}, {80, 80}}, .pattern = 1}));
        EXPECT_TRUE(draw(canvas, {.kind = kind, .points = {{20, 20}, {80, 80}}}, {.knobs = 1}));
        EXPECT_EQ(canvas.snapshot(), before) << kind;
        EXPECT_EQ(cairo_status(canvas.cr()), CAIRO_STATUS_SUCCESS);
    }
    // An unknown line type draws nothing, fill included, in plain style.
    for (int line_type : {-1, 3, 99}) {
        Canvas canvas(100, 100);
        const auto before = canvas.snapshot();
        const Figure figure{.kind = KV_FIGURE_KIND_RECTANGLE,
                            .points = {{20, 20}, {80, 80}},
                            .line_type = line_type,
                            .pattern = 1};
        EXPECT_TRUE(draw(canvas, figure));
        EXPECT_EQ(canvas.snapshot(), before) << line_type;
        // Being edited, it shows so that it can be picked.
        EXPECT_TRUE(draw(canvas, figure, {.edit_style = 1}));
        EXPECT_GT(canvas.probe_all(black).matching, 0) << line_type;
    }
}

TEST(GfxFigure, PositionsThatCannotBeDrawnLeaveTheContextUsable)
{
    Canvas canvas(100, 100);
    for (int kind = KV_FIGURE_KIND_LINE; kind <= KV_FIGURE_KIND_POLYGON; kind++) {
        // A NaN or infinite coordinate in either point still returns true for every kind, with an
        // arrow asked for.
        EXPECT_TRUE(draw(canvas, {.kind = kind, .points = {{NAN, 20}, {80, 80}}, .arrow = 1}));
        EXPECT_TRUE(draw(canvas, {.kind = kind, .points = {{20, 20}, {80, INFINITY}}, .arrow = 1}));
    }
    EXPECT_TRUE(draw(canvas, {.kind = KV_FIGURE_KIND_ELLIPSE, .points = {{0, 0}, {1e300, 1e-300}}}));
    EXPECT_EQ(cairo_status(canvas.cr()), CAIRO_STATUS_SUCCESS);
    // The context is still usable: a normal rectangle draws after all of the above.
    ASSERT_TRUE(draw(canvas, {.kind = KV_FIGURE_KIND_RECTANGLE, .points = {{20, 20}, {80, 80}}}));
    EXPECT_EQ(canvas.pixel(20, 50), red);
}

// What drawing the figure changes on a white canvas.
std::string changes_by(const Figure& f, const Options& o)
{
    return kvtest::changes_in_child(100, 100, [&](const Canvas& canvas) {
        // The lambda returns "" when draw returns true, so a failed draw adds "failed, " to the
        // text that is expected to be exactly "none".
        return std::string(draw(canvas, f, o) ? "" : "failed, ");
    });
}

TEST(GfxFigure, PositionsFarOutsideTheViewDrawNothingAtOnce)
{
    // Each figure has at least one point at v. Plain style and edit style with knobs must both
    // leave the canvas untouched.
    for (double v : kvtest::far_away_positions) {
        const Figure figures[] = {
            {.points = {{20, 20}, {v, 80}}},
            {.points = {{20, 20}, {80, 80}, {v, v}}, .line_type = KV_GFX_LINE_TYPE_DASHED, .arrow = 1},
            {.points = {{20, 20}, {v, 50}, {50, 80}}, .closed = 1, .pattern = 2},
            {.kind = KV_FIGURE_KIND_POLYGON, .points = {{v, 20}, {80, 80}, {20, 80}}, .pattern = 5},
            {.kind = KV_FIGURE_KIND_ELLIPSE, .points = {{20, 20}, {v, 80}}},
            {.kind = KV_FIGURE_KIND_ELLIPSE, .points = {{v, -v}, {80, 80}}, .line_type = KV_GFX_LINE_TYPE_DASHED,
             .pattern = 1},
            {.kind = KV_FIGURE_KIND_RECTANGLE, .points = {{20, 20}, {80, v}}, .pattern = 11},
        };
        for (const Figure& figure : figures) {
            for (auto [edit_style, knobs] : {std::pair{0, 0}, {1, 1}}) {
                SCOPED_TRACE(testing::Message() << "kind " << figure.kind << " at " << v << " edit " << edit_style);
                EXPECT_EQ(changes_by(figure, {.edit_style = edit_style, .knobs = knobs}), "none");
            }
        }
    }
}

TEST(GfxFigure, KnobsAtPositionsThatCannotBeDrawnDrawNothing)
{
    // Copies the far-away positions into a vector so that NaN can be added to them.
    std::vector<double> positions(std::begin(kvtest::far_away_positions), std::end(kvtest::far_away_positions));
    positions.push_back(NAN);
    for (double v : positions) {
        SCOPED_TRACE(v);
        for (auto [x, y] : {std::pair{v, 50.0}, {50.0, v}}) {
            EXPECT_EQ(kvtest::changes_in_child(100, 100,
                                               [&](const Canvas& canvas) {
                                                   KvGfxRectangle extents = empty_box;
                                                   kv_gfx_draw_knob(canvas.cr(), x, y, 1, &extents);
                                                   // All four fields must still equal empty_box for the
                                                   // knob to count as adding nothing.
                                                   const bool kept = extents.x == empty_box.x
                                                       && extents.y == empty_box.y
                                                       && extents.width == empty_box.width
                                                       && extents.height == empty_box.height;
                                                   return std::string(kept ? "" : "extents changed, ");
                                               }),
                      "none");
        }
    }
}

TEST(GfxFigure, FiguresReachingOutsideTheViewStillDrawTheirVisiblePart)
{
    for (double v : {150.0, 20000.0, 1e6, 4e6}) {
        SCOPED_TRACE(v);
        Canvas line(100, 100);
        ASSERT_TRUE(draw(line, {.points = {{20, 50}, {v, 50}}}));
        // The line runs from x = 20 off the right edge, so exactly x 20 to 99 are red: 80 pixels.
        EXPECT_EQ(count_in_row(line, 50, 0, 100, red), 80);
        // An ellipse around the canvas, whose arc crosses it at the top.
        Canvas ellipse(100, 100);
        // The ellipse is centred on x = 50 and is 2v wide, so near the canvas its top is nearly
        // flat at y = 40 and fills rows 39 and 40.
        ASSERT_TRUE(draw(ellipse, {.kind = KV_FIGURE_KIND_ELLIPSE, .points = {{50 - v, 40}, {50 + v, 60}}}));
        EXPECT_EQ(ellipse.pixel(50, 39), red);
        EXPECT_EQ(ellipse.pixel(50, 40), red);
        EXPECT_EQ(ellipse.pixel(50, 50), white);
        Canvas rectangle(100, 100);
        ASSERT_TRUE(draw(rectangle, {.kind = KV_FIGURE_KIND_RECTANGLE, .points = {{20, 20}, {v, v}}, .pattern = 1},
                         {.colour = blue}));
        // The left and top edges are blue and the tinted inside is not white, even though the far
        // corner is at (v, v).
        EXPECT_EQ(rectangle.pixel(20, 50), blue);
        EXPECT_EQ(rectangle.pixel(50, 20), blue);
        EXPECT_NE(rectangle.pixel(50, 50), white);
    }
}

TEST(GfxFigure, DashedFiguresReachingFarOutsideTheViewDrawAtOnce)
{
    constexpr gint32 dashed = KV_GFX_LINE_TYPE_DASHED;
    constexpr double v = 4e6;
    const Figure figures[] = {
        {.points = {{20, 50}, {v, 50}}, .line_type = dashed},
        {.points = {{20, 20}, {v, -v}, {-v, v}, {80, 80}, {v, 30}}, .line_type = dashed, .arrow = 1},
        {.points = {{20, 20}, {v, 50}, {50, -v}}, .line_type = dashed, .closed = 1},
        {.kind = KV_FIGURE_KIND_POLYGON, .points = {{20, 20}, {-v, 80}, {80, v}}, .line_type = dashed, .pattern = 2},
        {.kind = KV_FIGURE_KIND_ELLIPSE, .points = {{50 - v, 40}, {50 + v, 60}}, .line_type = dashed},
        {.kind = KV_FIGURE_KIND_ELLIPSE, .points = {{-v, -v}, {v, v}}, .line_type = dashed},
        {.kind = KV_FIGURE_KIND_RECTANGLE, .points = {{20, 30}, {v, v}}, .line_type = dashed},
        {.kind = KV_FIGURE_KIND_RECTANGLE, .points = {{-v, -v}, {v, v}}, .line_type = dashed},
    };
    // Each takes a few milliseconds at most, where walking every dash took
    // cairo a tenth of a second.
    const kvtest::ChildRun run = kvtest::run_in_child(
        [&] {
            Canvas canvas(100, 100);
            int drawn = 0;
            for (int i = 0; i < 10; i++) {
                for (const Figure& figure : figures) {
                    drawn += draw(canvas, figure);
                    drawn += draw(canvas, figure, {.edit_style = 1});
                }
            }
            // 10 rounds of 8 figures, each drawn plainly and in edit style, give 160 successful
            // draws. The status string shows that the context took no error.
            return std::to_string(drawn) + " " + cairo_status_to_string(cairo_status(canvas.cr()));
        },
        kvtest::drawing_time_limit);
    EXPECT_EQ(run.result, "160 no error has occurred");
}

// What cairo itself draws of a dashed figure: the figure's whole path
// stroked at once, every dash walked.
void stroke_whole_path(const Canvas& canvas, const Figure& f, const Options& o)
{
    // Draws with keep_path on a 1×1 scratch canvas only to get the figure's path, then strokes
    // that path on the target in one go, with cairo walking every dash.
    Canvas scratch(1, 1);
    Options kept = o;
    kept.keep_path = 1;
    ASSERT_TRUE(draw(scratch, f, kept));
    kv::CairoPathPtr path(cairo_copy_path(scratch.cr()));
    cairo_t* cr = canvas.cr();
    // save and restore keep the canvas's own state, so kv_gfx_setup_line's width and dash do not
    // leak out.
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_append_path(cr, path.get());
    kv_gfx_setup_line(cr, KV_GFX_LINE_TYPE_DASHED, o.line_scale);
    const double width = cairo_get_line_width(cr);
    // Edit style is built as layers: black at width + 2.4, black again at width + 0.4 with square
    // caps, then white at the plain width with butt caps.
    if (o.edit_style) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_line_width(cr, width + 2.4);
        cairo_stroke_preserve(cr);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
        cairo_set_line_width(cr, width + 0.4);
        cairo_stroke_preserve(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        cairo_set_line_width(cr, width);
    } else {
        // Dimmed drawing uses alpha 0.4, as in the forty-percent test.
        kv_gfx_set_transparent_color_rgb(cr, o.colour, o.dimmed ? 0.4 : 1);
    }
    cairo_stroke(cr);
    cairo_restore(cr);
}

// The largest difference of one colour channel between two canvases.
int largest_difference(const Canvas& a, const Canvas& b)
{
    const std::vector<unsigned char> x = a.snapshot();
    const std::vector<unsigned char> y = b.snapshot();
    // Snapshots of different sizes count as the largest possible difference, 255.
    int largest = x.size() == y.size() ? 0 : 255;
    for (size_t i = 0; i < std::min(x.size(), y.size()); i++)
        largest = std::max(largest, std::abs(x[i] - y[i]));
    return largest;
}

TEST(GfxFigure, DashedFiguresReachingOutsideTheViewShowTheirDashesWhereTheyWere)
{
    constexpr gint32 dashed = KV_GFX_LINE_TYPE_DASHED;
    // Reaching a little past the view, past any view the Editor shows, and
    // as far as drawing goes (at the scale below).
    for (double v : {150.0, 30000.0, 2.9e6}) {
        const Figure figures[] = {
            {.points = {{20, 50}, {v, 50}}, .line_type = dashed},
            {.points = {{v, 20}, {-0.6 * v, 60}}, .line_type = dashed},
            {.points = {{15, 15}, {60, 20}, {v, -v}, {20, 60}, {70, 50}}, .line_type = dashed},
            {.points = {{15, 15}, {60, 20}, {v, v / 2}, {20, 60}}, .line_type = dashed, .closed = 1},
            {.kind = KV_FIGURE_KIND_POLYGON, .points = {{15, 15}, {60, 20}, {v, -v}, {20, 60}}, .line_type = dashed},
            {.kind = KV_FIGURE_KIND_RECTANGLE, .points = {{15, 20}, {v, v}}, .line_type = dashed},
            {.kind = KV_FIGURE_KIND_RECTANGLE, .points = {{-v, -v}, {60, 50}}, .line_type = dashed},
            {.kind = KV_FIGURE_KIND_ELLIPSE, .points = {{40 - v, 30}, {40 + v, 50}}, .line_type = dashed},
            {.kind = KV_FIGURE_KIND_ELLIPSE,
             .points = {{-v, 50 - (v + 60) / 2}, {60, 50 + (v + 60) / 2}},
             .line_type = dashed},
        };
        for (const Figure& figure : figures) {
            // The runs are plain, dimmed, a wider line (scale 300), and edit style.
            for (auto [dimmed, edit_style, line_scale] :
                 {std::tuple{0, 0, 120}, {1, 0, 120}, {0, 0, 300}, {0, 1, 120}}) {
                // Edit style marks a polygon's first point with a knob.
                if (edit_style && figure.kind == KV_FIGURE_KIND_POLYGON)
                    continue;
                SCOPED_TRACE(testing::Message() << "figure " << &figure - figures << " reaching " << v << " dimmed "
                                                << dimmed << " edit " << edit_style << " line scale " << line_scale);
                // A scale of 1.37 puts the dash ends off whole pixels.
                const Options options{.dimmed = dimmed, .scale_x = 1.37, .scale_y = 1.37, .line_scale = line_scale,
                                      .edit_style = edit_style};
                Canvas canvas(120, 100);
                ASSERT_TRUE(draw(canvas, figure, options));
                Canvas whole(120, 100);
                stroke_whole_path(whole, figure, options);
                // The reference must ink more than 40 pixels, so that a comparison between two
                // empty canvases cannot pass.
                ASSERT_GT(whole.probe_all().inked, 40);
                // Dashes end within a small part of a pixel of where they
                // did: antialiasing may differ by a few steps of coverage.
                if (v < 1000)
                    EXPECT_EQ(canvas.snapshot(), whole.snapshot());
                else
                    EXPECT_LE(largest_difference(canvas, whole), 32);
            }
        }
    }
}

TEST(GfxFigure, PatternThatCannotExistDrawsTheFigureWithoutFill)
{
    Canvas plain(100, 100);
    ASSERT_TRUE(draw(plain, {.kind = KV_FIGURE_KIND_RECTANGLE, .points = {{20, 20}, {80, 80}}}));
    // Patterns and levels out of range, including INT32_MIN, draw the same pixels as a figure with
    // no fill, and still return true.
    for (auto [pattern, level] : {std::pair{12, 0}, {99, 1}, {-3, 0}, {3, -1}, {2, INT32_MIN}}) {
        SCOPED_TRACE(testing::Message() << pattern << " " << level);
        Canvas canvas(100, 100);
        EXPECT_TRUE(draw(canvas, {.kind = KV_FIGURE_KIND_RECTANGLE, .points = {{20, 20}, {80, 80}},
                                  .pattern = pattern, .level = level}));
        EXPECT_EQ(canvas.snapshot(), plain.snapshot());
    }
    // A large level only makes the tiles as dense as pixels go.
    Canvas dense(100, 100);
    EXPECT_TRUE(draw(dense, {.kind = KV_FIGURE_KIND_RECTANGLE, .points = {{20, 20}, {80, 80}}, .pattern = 3,
                             .level = 1000}));
    EXPECT_EQ(dense.pixel(50, 50), red);
    // A tint at a level of its own still fills, as densely as it goes.
    Canvas tinted(100, 100);
    EXPECT_TRUE(draw(tinted, {.kind = KV_FIGURE_KIND_RECTANGLE, .points = {{20, 20}, {80, 80}}, .pattern = 1,
                              .level = -1},
                     {.colour = blue}));
    // Level −1 of the tint fills at opacity 0.6, the same as level 2: 255 × 0.4 = 102.
    EXPECT_NEAR(channel(tinted.pixel(50, 50), 16), 255 * (1 - 0.6), 1.5);
}

TEST(GfxFigure, PatternThatCannotBeMadeFailsTheFigure)
{
    Canvas canvas(100, 100);
    // Clears any earlier error, so the message checked below comes from this draw.
    kv_error_clear();
    // Tiles of a line scale far beyond any printer are refused.
    EXPECT_FALSE(draw(canvas, {.kind = KV_FIGURE_KIND_RECTANGLE, .points = {{20, 20}, {80, 80}}, .pattern = 3},
                      {.line_scale = 1000000}));
    EXPECT_STREQ(kv_error_get(), "Error fetching mark pattern.\n\nPattern does not exist.");
    // A failed draw leaves no path and no error status in the context.
    EXPECT_FALSE(cairo_has_current_point(canvas.cr()));
    EXPECT_EQ(cairo_status(canvas.cr()), CAIRO_STATUS_SUCCESS);
}

TEST(GfxFigure, ExtentsHoldWhatIsDrawn)
{
    const Figure figures[] = {
        {.kind = KV_FIGURE_KIND_RECTANGLE, .points = {{20, 30}, {70, 60}}},
        {.kind = KV_FIGURE_KIND_ELLIPSE, .points = {{15, 25}, {85, 45}}},
        {.kind = KV_FIGURE_KIND_POLYGON, .points = {{10, 10}, {90, 30}, {40, 90}}, .pattern = 5},
        {.points = {{10, 80}, {40, 10}, {60, 85}, {92, 30}}, .arrow = 1},
        {.points = {{20, 20}, {80, 20}, {50, 70}}, .line_type = KV_GFX_LINE_TYPE_DASHED, .closed = 1},
    };
    for (const Figure& figure : figures) {
        // Each figure is checked plainly, in edit style and with knobs, at line scale 300 so that
        // the wider strokes test the extents' margins.
        for (auto [edit_style, knobs] : {std::pair{0, 0}, {1, 0}, {0, 1}}) {
            SCOPED_TRACE(testing::Message() << figure.kind << " edit " << edit_style << " knobs " << knobs);
            Canvas canvas(110, 110);
            KvGfxRectangle extents = empty_box;
            ASSERT_TRUE(draw(canvas, figure,
                             {.line_scale = 300, .extents = &extents, .edit_style = edit_style, .knobs = knobs}));
            expect_inside(canvas.probe_all().bounds, extents);
        }
    }
}

TEST(GfxFigure, KeptPathIsTheFiguresOwn)
{
    Canvas canvas(100, 100);
    ASSERT_TRUE(draw(canvas, {.kind = KV_FIGURE_KIND_RECTANGLE, .points = {{20, 20}, {60, 40}}}, {.keep_path = 1}));
    // The kept path has the figure's corners exactly, with no stroke width added.
    EXPECT_EQ(canvas.path_extents(), (std::array<double, 4>{20, 20, 60, 40}));

    // The arrowhead and knobs are not part of it; the line stops at the base.
    cairo_new_path(canvas.cr());
    ASSERT_TRUE(draw(canvas, {.points = {{20, 50}, {80, 50}}, .arrow = 1}, {.keep_path = 1, .knobs = 1}));
    // The line is kept only up to x = 70, the base of the 10-long head before the tip at 80.
    EXPECT_EQ(canvas.path_extents(), (std::array<double, 4>{20, 50, 70, 50}));

    cairo_new_path(canvas.cr());
    ASSERT_TRUE(draw(canvas, {.kind = KV_FIGURE_KIND_RECTANGLE, .points = {{20, 20}, {60, 40}}}));
    // Without keep_path, no path is left behind.
    EXPECT_FALSE(cairo_has_current_point(canvas.cr()));
}

TEST(GfxFigure, KnobsMarkThePointsAndEditStyleThePolygonsStart)
{
    const Figure polygon{.kind = KV_FIGURE_KIND_POLYGON, .points = {{20, 20}, {80, 20}, {50, 70}}};
    Canvas edited(100, 100);
    ASSERT_TRUE(draw(edited, polygon, {.edit_style = 1}));
    // Edit style puts a knob only at the polygon's first point (20, 20), so (16, 20) is black and
    // (84, 20) is not.
    EXPECT_EQ(edited.pixel(16, 20), black);
    EXPECT_EQ(edited.pixel(84, 20), white);
    // Drawn open: no closing edge (its black border would pass here).
    EXPECT_EQ(edited.pixel(36, 44), white);

    Canvas knobbed(100, 100);
    ASSERT_TRUE(draw(knobbed, polygon, {.knobs = 1}));
    for (auto [x, y] : {std::pair{20, 20}, {80, 20}, {50, 70}}) {
        // Knobs reach at least 4 pixels left, right and below each point.
        EXPECT_EQ(knobbed.pixel(x - 4, y), black) << x;
        EXPECT_EQ(knobbed.pixel(x + 4, y), black) << x;
        EXPECT_EQ(knobbed.pixel(x, y + 4), black) << x;
    }
    // The closing edge from (50, 70) back to (20, 20) passes near (36, 44), so drawn normally the
    // polygon inks it.
    EXPECT_NE(knobbed.pixel(36, 44), white);
}

TEST(GfxFigure, CallersStateStays)
{
    Canvas canvas(100, 100);
    cairo_t* cr = canvas.cr();
    // Sets a green source, a line width of 7 and the winding fill rule first, so any change made
    // by the draw would show.
    cairo_set_source_rgb(cr, 0, 1, 0);
    cairo_set_line_width(cr, 7);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    const Figure figure{.kind = KV_FIGURE_KIND_POLYGON, .points = {{20, 20}, {80, 20}, {50, 70}}, .pattern = 2};
    for (int edit_style : {0, 1}) {
        ASSERT_TRUE(draw(canvas, figure, {.edit_style = edit_style}));
        const kvtest::Rgba c = kvtest::source_of(cr);
        EXPECT_EQ(c.g, 1);
        EXPECT_EQ(c.r + c.b, 0);
        EXPECT_EQ(cairo_get_line_width(cr), 7);
        EXPECT_EQ(cairo_get_fill_rule(cr), CAIRO_FILL_RULE_WINDING);
        // A dash count of 0 means no dash pattern from drawing the figure was left set.
        EXPECT_EQ(cairo_get_dash_count(cr), 0);
    }
}

}  // namespace
