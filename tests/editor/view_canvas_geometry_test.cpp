/*
 * Tests the pure geometry behind the view canvas: fitting and scaling a view into an allocation,
 * and scrolling around a stored centre. It also covers stepping the zoom between powers of two and
 * the fit scale, the corner squares of the sides band, the spans and clip rectangles that leave
 * those corners out, the preferred and inner sizes of the cropped view display, and the cache key
 * that decides when a picture is stale. No widget is needed: each test fills a
 * ViewCanvasGeometryInput or passes plain numbers. Many cases use sizes up to G_MAXINT32 to check
 * that results stay within range.
 */
#include "editor/view_canvas_geometry.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <tuple>
#include <vector>

namespace {

// A 1000 x 500 view in a 402 x 402 allocation: 400 x 400 available, fit
// scale 0.4 (content 400 x 200).
ViewCanvasGeometryInput view_input(int power)
{
    // Value-initialised, so fields not set here, such as page_height, start at zero.
    ViewCanvasGeometryInput in{};
    in.allocation_width = 402;
    in.allocation_height = 402;
    in.has_view = 1;
    in.view_width = 1000;
    in.view_height = 500;
    in.zoom_power = power;
    // centre2 is twice the centre at centre_scale: (1000, 500) at scale 1 puts the centre at (500,
    // 250), the middle of the view.
    in.centre2_x = 1000;
    in.centre2_y = 500;
    in.centre_scale = 1;
    return in;
}

TEST(ViewCanvasGeometry, FitTakesTheWidthOrTheHeightLessTheBorder)
{
    struct Case {
        int allocation_width, allocation_height;
        double scale;
        int content_width, content_height;
    };
    // 402 x 102 leaves 400 x 100, and 100 / 500 = 0.2 is below 400 / 1000 = 0.4, so the height
    // decides. 1002 x 502 leaves exactly the view's size, giving scale 1. Fitted content is all
    // visible, so there is nothing to scroll.
    for (const Case& c : {Case{402, 402, 0.4, 400, 200}, Case{402, 102, 0.2, 200, 100},
                          Case{1002, 502, 1.0, 1000, 500}}) {
        ViewCanvasGeometryInput in = view_input(VIEW_CANVAS_ZOOM_FIT);
        in.allocation_width = c.allocation_width;
        in.allocation_height = c.allocation_height;
        ViewCanvasGeometry g = view_canvas_geometry_compute(in);
        EXPECT_DOUBLE_EQ(g.scale, c.scale) << c.allocation_width << "x" << c.allocation_height;
        EXPECT_EQ(g.content_width, c.content_width);
        EXPECT_EQ(g.content_height, c.content_height);
        EXPECT_EQ(g.visible_width, c.content_width);
        EXPECT_EQ(g.visible_height, c.content_height);
        EXPECT_EQ(g.scroll_x, 0);
        EXPECT_EQ(g.scroll_y, 0);
    }
}

TEST(ViewCanvasGeometry, PowerScalesAndScrollKeepsTheCentre)
{
    // Centre (500, 250) at scale 1; at scale 2 the visible 400 x 400 part
    // is centred on (1000, 500) of the 2000 x 1000 content.
    ViewCanvasGeometry g = view_canvas_geometry_compute(view_input(1));
    EXPECT_DOUBLE_EQ(g.scale, 2.0);
    EXPECT_EQ(g.content_width, 2000);
    EXPECT_EQ(g.content_height, 1000);
    EXPECT_EQ(g.visible_width, 400);
    EXPECT_EQ(g.visible_height, 400);
    // The scroll is the centre less half the visible part: 1000 - 200 = 800 and 500 - 200 = 300.
    EXPECT_EQ(g.scroll_x, 800);
    EXPECT_EQ(g.scroll_y, 300);
}

TEST(ViewCanvasGeometry, ScrollIsClampedToTheContent)
{
    struct Case {
        int centre2_x, centre2_y;
        int scroll_x, scroll_y;
    };
    // At power 0, the 1000 x 500 content lies under a 400 x 400 window, so scroll x is clamped to
    // 0..600 and y to 0..100. centre2 (600, 500) puts the centre at (300, 250), giving 300 - 200 =
    // 100 and 250 - 200 = 50.
    for (const Case& c : {Case{-500, -500, 0, 0}, Case{99999, 99999, 600, 100}, Case{600, 500, 100, 50}}) {
        ViewCanvasGeometryInput in = view_input(0);
        in.centre2_x = c.centre2_x;
        in.centre2_y = c.centre2_y;
        ViewCanvasGeometry g = view_canvas_geometry_compute(in);
        EXPECT_EQ(g.scroll_x, c.scroll_x) << c.centre2_x;
        EXPECT_EQ(g.scroll_y, c.scroll_y) << c.centre2_y;
    }
}

TEST(ViewCanvasGeometry, PagesHaveNoBorderAndScaleOne)
{
    // Both with no view and with the summary zoom, the result uses the whole 402-pixel width with
    // no border, and the content height is page_height.
    for (bool summary : {true, false}) {
        ViewCanvasGeometryInput in = view_input(summary ? VIEW_CANVAS_ZOOM_SUMMARY : 0);
        in.has_view = summary;
        in.page_height = 900;
        in.centre2_y = 0;
        ViewCanvasGeometry g = view_canvas_geometry_compute(in);
        EXPECT_DOUBLE_EQ(g.scale, 1.0);
        EXPECT_EQ(g.content_width, 402);
        EXPECT_EQ(g.content_height, 900);
        EXPECT_EQ(g.visible_width, 402);
        EXPECT_EQ(g.visible_height, 402);
        EXPECT_EQ(g.scroll_y, 0);
    }
}

TEST(ViewCanvasZoom, StepsFromFitSnapToTheNeighbouringPowers)
{
    // Fit scale 0.4: log2 is about -1.32, so in goes to -1 (0.5), out to
    // -2 (0.25) ... which would show the whole content: refused.
    int power = 12345;
    ASSERT_TRUE(view_canvas_zoom_step(view_input(VIEW_CANVAS_ZOOM_FIT), VIEW_CANVAS_ZOOM_IN, &power));
    EXPECT_EQ(power, -1);
    EXPECT_FALSE(view_canvas_zoom_step(view_input(VIEW_CANVAS_ZOOM_FIT), VIEW_CANVAS_ZOOM_OUT, &power));

    // A small view in a large window: fit scale 4.5 (log2 2.17).
    ViewCanvasGeometryInput small = view_input(VIEW_CANVAS_ZOOM_FIT);
    small.view_width = 80;
    small.view_height = 40;
    small.allocation_width = 362;
    // 362 x 402 leaves 360 x 400. Since 360 / 80 = 4.5 is below 400 / 40 = 10, zooming in goes to
    // 2^3 and zooming out to 2^2.
    ASSERT_TRUE(view_canvas_zoom_step(small, VIEW_CANVAS_ZOOM_IN, &power));
    EXPECT_EQ(power, 3);
    ASSERT_TRUE(view_canvas_zoom_step(small, VIEW_CANVAS_ZOOM_OUT, &power));
    EXPECT_EQ(power, 2);
}

TEST(ViewCanvasZoom, StepsBetweenPowersPassThroughFit)
{
    struct Case {
        int power;
        int kind;
        bool allowed;
        int result;
    };
    // Fit scale 0.4 lies between 2^-2 and 2^-1.
    for (const Case& c : {Case{-2, VIEW_CANVAS_ZOOM_IN, true, VIEW_CANVAS_ZOOM_FIT},
                          Case{-1, VIEW_CANVAS_ZOOM_OUT, true, VIEW_CANVAS_ZOOM_FIT},
                          Case{-1, VIEW_CANVAS_ZOOM_IN, true, 0}, Case{0, VIEW_CANVAS_ZOOM_OUT, true, -1},
                          Case{-3, VIEW_CANVAS_ZOOM_OUT, false, 0},
                          Case{VIEW_CANVAS_ZOOM_FIT, VIEW_CANVAS_ZOOM_TO_FIT, false, 0},
                          Case{3, VIEW_CANVAS_ZOOM_TO_FIT, true, VIEW_CANVAS_ZOOM_FIT},
                          Case{0, VIEW_CANVAS_ZOOM_ONE_TO_ONE, false, 0},
                          Case{VIEW_CANVAS_ZOOM_FIT, VIEW_CANVAS_ZOOM_ONE_TO_ONE, true, 0},
                          Case{VIEW_CANVAS_ZOOM_SUMMARY, VIEW_CANVAS_ZOOM_IN, false, 0},
                          Case{VIEW_CANVAS_ZOOM_SUMMARY, VIEW_CANVAS_ZOOM_TO_FIT, false, 0}}) {
        // From -2 (0.25), the next scale in is the fit, 0.4, before any power. From 0 (scale 1),
        // zooming out goes straight to -1 (0.5), since no fit lies between. To-fit from the fit,
        // one-to-one from power 0, and any step from the summary zoom are refused.
        int power = 12345;
        bool allowed = view_canvas_zoom_step(view_input(c.power), c.kind, &power);
        EXPECT_EQ(allowed, c.allowed) << c.power << " kind " << c.kind;
        // A refused step gives no power to compare.
        if (allowed && c.allowed) {
            EXPECT_EQ(power, c.result) << c.power << " kind " << c.kind;
        }
    }
}

TEST(ViewCanvasZoom, ZoomInStopsBeforeTwentyThousandPixels)
{
    // 1000 pixels wide: 2^4 gives 16000, 2^5 would give 32000.
    int power = 0;
    EXPECT_TRUE(view_canvas_zoom_step(view_input(3), VIEW_CANVAS_ZOOM_IN, &power));
    EXPECT_EQ(power, 4);
    // From power 4, zooming in would give 2^5, and 1000 x 32 = 32000 is over 20000.
    EXPECT_FALSE(view_canvas_zoom_step(view_input(4), VIEW_CANVAS_ZOOM_IN, &power));
    // Exactly 20000 is still allowed.
    ViewCanvasGeometryInput exact = view_input(3);
    exact.view_width = 1250;
    EXPECT_TRUE(view_canvas_zoom_step(exact, VIEW_CANVAS_ZOOM_IN, &power));
    // The height counts too.
    ViewCanvasGeometryInput tall = view_input(3);
    tall.view_width = 500;
    tall.view_height = 1300;
    // 1300 x 16 = 20800 pixels high, although the width gives only 8000.
    EXPECT_FALSE(view_canvas_zoom_step(tall, VIEW_CANVAS_ZOOM_IN, &power));
}

TEST(ViewCanvasZoom, NothingWithoutAView)
{
    ViewCanvasGeometryInput in = view_input(0);
    in.has_view = 0;
    int power = 0;
    // Kinds 0 to 3 are all refused when there is no view.
    for (int kind = 0; kind < 4; ++kind)
        EXPECT_FALSE(view_canvas_zoom_step(in, kind, &power)) << kind;
}

TEST(ViewCanvasCorner, OnlyTheFourSquaresOfTheSidesBand)
{
    struct Case {
        double x, y;
        int sides;
        bool in_corner;
    };
    // With sides 20 on a 1000 x 500 view, a corner needs x below 20 or from 980 and, at the same
    // time, y below 20 or from 480. So 19.9 is in while 20 and 979.9 are out, and sides 0 gives no
    // corner even at (0, 0).
    for (const Case& c : {Case{0, 0, 20, true}, Case{19.9, 19.9, 20, true}, Case{20, 0, 20, false},
                          Case{0, 20, 20, false}, Case{980, 0, 20, true}, Case{979.9, 0, 20, false},
                          Case{999, 499, 20, true}, Case{5, 480, 20, true}, Case{5, 479, 20, false},
                          Case{500, 250, 20, false}, Case{0, 0, 0, false}}) {
        EXPECT_EQ(view_canvas_is_in_corner(1000, 500, c.sides, c.x, c.y), c.in_corner)
            << c.x << "," << c.y << " sides " << c.sides;
    }
}

TEST(ViewCanvasGeometry, FitInRectangleKeepsTheAspectWithTheBorder)
{
    struct Case {
        int view_width, view_height, max_width, max_height;
        int width, height;
    };
    // The 2-pixel border comes off first. 502 leaves 500, so 1000 x 500 becomes 500 x 250 and then
    // 502 x 252. 600 x 400 in 498 gives 498 x 332, then 500 x 334. 100 x 100 held by the 198
    // height gives 200 x 200.
    for (const Case& c : {Case{1000, 500, 502, 502, 502, 252}, Case{500, 1000, 502, 502, 252, 502},
                          Case{600, 400, 500, 500, 500, 334}, Case{100, 100, 300, 200, 200, 200}}) {
        int width = 0, height = 0;
        view_canvas_geometry_fit_in_rectangle(c.view_width, c.view_height, c.max_width, c.max_height, &width,
                                              &height);
        EXPECT_EQ(width, c.width) << c.view_width << "x" << c.view_height;
        EXPECT_EQ(height, c.height) << c.view_width << "x" << c.view_height;
    }
}

// Sizes from damaged files: the largest a view can report, and extreme
// aspects.
constexpr int kMax = G_MAXINT32;

TEST(ViewCanvasGeometry, ExtremeViewSizesGiveSizesAndScrollsWithinRange)
{
    struct Case {
        int view_width, view_height, power;
        long long centre2_x;
        double centre_scale;
    };
    // centre2_y is set equal to centre2_x below. The cases cover fit, power 0 at each end of the
    // content, large positive and negative powers, one-pixel sides, a vanishing centre_scale, and
    // a centre far before the start.
    const Case cases[] = {
        {kMax, kMax, VIEW_CANVAS_ZOOM_FIT, kMax, 1},
        {kMax, kMax, 0, kMax, 1},
        {kMax, kMax, 0, 400, 400.0 / kMax},  // from fit to one to one
        {kMax, kMax, 0, 2LL * (kMax - 400) + 400, 1},
        {kMax, kMax, 1, kMax, 1},
        {kMax, kMax, 30, kMax, 1},
        {kMax, kMax, -1, 4LL * kMax, 2},
        {kMax, kMax, -40, kMax, 1},
        {1, kMax, 0, 1, 1},
        {kMax, 1, 0, kMax, 1},
        {kMax, 1, 5, kMax, 1e-300},
        {kMax, 100, VIEW_CANVAS_ZOOM_FIT, -4LL * kMax, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.view_width << "x" << c.view_height << " power " << c.power
                                        << " centre " << c.centre2_x << " at " << c.centre_scale);
        ViewCanvasGeometryInput in = view_input(c.power);
        in.view_width = c.view_width;
        in.view_height = c.view_height;
        in.centre2_x = c.centre2_x;
        in.centre2_y = c.centre2_x;
        in.centre_scale = c.centre_scale;
        const ViewCanvasGeometry g = view_canvas_geometry_compute(in);
        EXPECT_TRUE(std::isfinite(g.scale) && g.scale > 0) << g.scale;
        // Fit picks its own scale, so the content formula, the floor of size times scale capped at
        // G_MAXINT32, is checked only for set powers.
        if (c.power != VIEW_CANVAS_ZOOM_FIT) {
            EXPECT_EQ(g.content_width, std::min<double>(std::floor(c.view_width * g.scale), kMax));
            EXPECT_EQ(g.content_height, std::min<double>(std::floor(c.view_height * g.scale), kMax));
        }
        for (auto [content, visible, scroll] : {std::tuple{g.content_width, g.visible_width, g.scroll_x},
                                                std::tuple{g.content_height, g.visible_height, g.scroll_y}}) {
            // On each axis, visible stays within 0..min(400, content) and scroll within 0..content
            // - visible.
            EXPECT_GE(visible, 0);
            EXPECT_LE(visible, 400);
            EXPECT_LE(visible, content);
            EXPECT_GE(scroll, 0);
            EXPECT_LE(scroll, content - visible);
        }
    }
}

TEST(ViewCanvasGeometry, TheFarEndOfTheLargestViewKeepsItsScroll)
{
    // Twice the centre of the last 400 pixels lies beyond 32 bits.
    ViewCanvasGeometryInput in = view_input(0);
    in.view_width = kMax;
    in.view_height = kMax;
    in.centre2_x = 2LL * (kMax - 400) + 400;
    in.centre2_y = in.centre2_x;
    const ViewCanvasGeometry g = view_canvas_geometry_compute(in);
    // centre2 = 2 x (kMax - 400) + 400 is 2 x kMax - 400. Halved, the centre is kMax - 200, and
    // taking half of the 400 visible pixels gives kMax - 400, the largest scroll, without
    // wrapping.
    EXPECT_EQ(g.scroll_x, kMax - 400);
    EXPECT_EQ(g.scroll_y, kMax - 400);
}

TEST(ViewCanvasZoom, ExtremeViewSizesStopAtTheCap)
{
    struct Case {
        int view_width, view_height, power, kind;
        bool allowed;
        int result;
    };
    // Power 0 of a view G_MAXINT32 wide is already over the cap, so zooming in is refused, yet the
    // step from -1 to 0 is allowed. The fit scale, 400 / kMax, has a log2 of about -22.4, so
    // zooming in goes to -22. A width of 20000 refuses zooming in (that would be 40000), while
    // 10000 doubles to exactly 20000.
    const Case cases[] = {
        {kMax, kMax, 0, VIEW_CANVAS_ZOOM_IN, false, 0},
        {kMax, kMax, -1, VIEW_CANVAS_ZOOM_IN, true, 0},
        {kMax, kMax, 0, VIEW_CANVAS_ZOOM_OUT, true, -1},
        {kMax, kMax, VIEW_CANVAS_ZOOM_FIT, VIEW_CANVAS_ZOOM_ONE_TO_ONE, true, 0},
        {kMax, kMax, VIEW_CANVAS_ZOOM_FIT, VIEW_CANVAS_ZOOM_IN, true, -22},  // fit 400 / 2^31
        {1, kMax, 0, VIEW_CANVAS_ZOOM_IN, false, 0},
        {kMax, 1, 0, VIEW_CANVAS_ZOOM_IN, false, 0},
        {20000, 1, 0, VIEW_CANVAS_ZOOM_IN, false, 0},
        {10000, 1, 0, VIEW_CANVAS_ZOOM_IN, true, 1},
    };
    for (const Case& c : cases) {
        ViewCanvasGeometryInput in = view_input(c.power);
        in.view_width = c.view_width;
        in.view_height = c.view_height;
        int power = 12345;
        const bool allowed = view_canvas_zoom_step(in, c.kind, &power);
        EXPECT_EQ(allowed, c.allowed) << c.view_width << "x" << c.view_height << " power " << c.power << " kind "
                                      << c.kind;
        if (allowed && c.allowed) {
            EXPECT_EQ(power, c.result) << c.view_width << "x" << c.view_height << " power " << c.power;
        }
    }
}

TEST(ViewCanvasGeometry, EdgeSpansStayWithinTheirLimit)
{
    struct Case {
        int sides, scroll, content, limit;
        int from, to;
    };
    const Case cases[] = {
        {20, 0, 200, 302, 20, 182},  // the whole edge between the corners
        {20, 0, 800, 102, 20, 102},
        {20, 700, 800, 102, 0, 82},
        {0, 0, 200, 302, 0, 202},
        {0, kMax - 100, kMax, 102, 0, 102},  // the far end of the largest view
        {kMax, 0, kMax, 102, 102, 102},      // all corner: nothing
        {kMax, kMax - 100, kMax, 102, 100, 100},
        {300, 0, 400, 102, 102, 102},  // the corners overlap
        {10, 5, 50, 102, 5, 37},
    };
    for (const Case& c : cases) {
        int from = -1, to = -1;
        // The expected pairs follow from = sides - scroll and to = content - scroll - sides + 2,
        // with from kept in 0..limit and to between from and limit. For example, 10, 5, 50 gives 5
        // and 50 - 5 - 10 + 2 = 37. The all-corner cases collapse to an empty span.
        view_canvas_edge_span(c.sides, c.scroll, c.content, c.limit, &from, &to);
        EXPECT_EQ(from, c.from) << c.sides << " " << c.scroll << " " << c.content << " " << c.limit;
        EXPECT_EQ(to, c.to) << c.sides << " " << c.scroll << " " << c.content << " " << c.limit;
    }
}

std::vector<std::array<int, 4>> rectangles_of(int count, const KvRectangle* rectangles)
{
    std::vector<std::array<int, 4>> out;
    for (int i = 0; i < count; i++)
        out.push_back({rectangles[i].x, rectangles[i].y, rectangles[i].width, rectangles[i].height});
    return out;
}

TEST(ViewCanvasGeometry, TheViewClipLeavesOutTheCornersWithinTheBounds)
{
    using Rects = std::vector<std::array<int, 4>>;
    struct Case {
        int sides, scroll_x, scroll_y, content_width, content_height;
        Rects rectangles;
    };
    // Bounds: the 202 x 102 allocation, one pixel up and left of the view.
    const KvRectangle bounds{-1, -1, 202, 102};
    // With sides 20, a 200 x 100 view splits into a top band between the corners, the full-width
    // middle and a bottom band. Scrolled by 50 on 800, the corners are off screen, so each band
    // spans the whole bounds from -1. At the far end of the largest view, the view ends at 200,
    // one pixel short of the bounds' right edge at 201. Sides over half of G_MAXINT32 leave no
    // rectangle.
    const Case cases[] = {
        {0, 0, 0, 200, 100, {{0, 0, 200, 100}}},
        {20, 0, 0, 200, 100, {{20, 0, 160, 20}, {0, 20, 200, 60}, {20, 80, 160, 20}}},
        {20, 50, 0, 800, 100, {{-1, 0, 202, 20}, {-1, 20, 202, 60}, {-1, 80, 202, 20}}},
        {0, 0, 0, kMax, kMax, {{0, 0, 201, 101}}},
        {0, kMax - 200, kMax - 100, kMax, kMax, {{-1, -1, 201, 101}}},
        {20, kMax - 200, 0, kMax, kMax, {{-1, 0, 181, 20}, {-1, 20, 201, 81}}},
        {kMax, 0, 0, kMax, kMax, {}},
        {kMax / 2 + 1, 0, 0, kMax, kMax, {}},
    };
    for (const Case& c : cases) {
        ViewCanvasGeometry g{};
        g.scale = 1;
        g.scroll_x = c.scroll_x;
        g.scroll_y = c.scroll_y;
        g.content_width = c.content_width;
        g.content_height = c.content_height;
        KvRectangle rectangles[3];
        // The array has room for three rectangles, the most any case expects.
        const int count = view_canvas_view_clip_rectangles(g, c.sides, bounds, rectangles);
        EXPECT_EQ(rectangles_of(count, rectangles), c.rectangles)
            << c.sides << " " << c.scroll_x << "," << c.scroll_y << " " << c.content_width << "x"
            << c.content_height;
    }
}

TEST(ViewCanvasGeometry, FitInRectangleOfExtremeAspects)
{
    struct Case {
        int view_width, view_height, max_width, max_height;
        int width, height;
    };
    // When one side is 1 against G_MAXINT32, the scaled side rounds to 0 and only the 2-pixel
    // border remains. For 100 x 100 with an unlimited width, the 302 height decides.
    for (const Case& c : {Case{1, kMax, 502, 502, 2, 502}, Case{kMax, 1, 502, 502, 502, 2},
                          Case{kMax, kMax, 502, 502, 502, 502}, Case{100, 100, kMax, 302, 302, 302}}) {
        int width = 0, height = 0;
        view_canvas_geometry_fit_in_rectangle(c.view_width, c.view_height, c.max_width, c.max_height, &width,
                                              &height);
        EXPECT_EQ(width, c.width) << c.view_width << "x" << c.view_height;
        EXPECT_EQ(height, c.height) << c.view_width << "x" << c.view_height;
    }
}

TEST(ViewCanvasCacheKey, ComparesStateAndGeometryByteForByte)
{
    ViewPainterState state;
    // memset rather than value-initialisation zeroes every byte, padding included, because the key
    // is compared byte for byte; the copies below use memcpy for the same reason.
    std::memset(&state, 0, sizeof state);
    ViewCanvasGeometry geometry{1.0, 800, 600, 400, 300, 10, 20};
    ViewCanvasCacheKey drawn, now;
    view_canvas_cache_key_set(&drawn, &state, geometry);
    view_canvas_cache_key_set(&now, &state, geometry);
    EXPECT_TRUE(view_canvas_cache_key_equal(&drawn, &now));

    // Each change of the state or of the geometry makes the picture stale.
    auto differs = [&](auto change) {
        ViewPainterState s;
        std::memcpy(&s, &state, sizeof s);
        ViewCanvasGeometry g = geometry;
        change(s, g);
        ViewCanvasCacheKey key;
        view_canvas_cache_key_set(&key, &s, g);
        return !view_canvas_cache_key_equal(&drawn, &key);
    };
    EXPECT_TRUE(differs([](ViewPainterState& s, ViewCanvasGeometry&) { s.selected_mark_id = 7; }));
    EXPECT_TRUE(differs([](ViewPainterState& s, ViewCanvasGeometry&) { s.background_style = 1; }));
    EXPECT_TRUE(differs([](ViewPainterState& s, ViewCanvasGeometry&) { s.view_name_rect.height = 1; }));
    EXPECT_TRUE(differs([](ViewPainterState&, ViewCanvasGeometry& g) { g.scroll_x = 11; }));
    EXPECT_TRUE(differs([](ViewPainterState&, ViewCanvasGeometry& g) { g.content_height = 601; }));
    EXPECT_TRUE(differs([](ViewPainterState&, ViewCanvasGeometry& g) { g.visible_width = 401; }));
    // scale is not part of the key: changing it alone leaves the picture current.
    EXPECT_FALSE(differs([](ViewPainterState&, ViewCanvasGeometry& g) { g.scale = 2.0; }));
}

}  // namespace

namespace {

TEST(CroppedViewDisplayGeometry, PreferredSizeFillsOneMaximum)
{
    struct Case {
        int rectangle_width, rectangle_height, max_width, max_height;
        int width, height;
    };
    // Tall rectangles take the full height, wide ones the full width.
    for (const Case& c : {Case{100, 200, 300, 300, 151, 300}, Case{100, 50, 300, 300, 300, 151},
                          Case{100, 100, 300, 300, 300, 300}}) {
        // Each maximum of 300 loses the 2-pixel border, leaving 298. A 1 : 2 rectangle gets height
        // 300 and width 149 + 2 = 151, and a square fills both maxima.
        int width = 0, height = 0;
        cropped_view_display_preferred_size(c.rectangle_width, c.rectangle_height, c.max_width, c.max_height,
                                            &width, &height);
        EXPECT_EQ(width, c.width) << c.rectangle_width << "x" << c.rectangle_height;
        EXPECT_EQ(height, c.height) << c.rectangle_width << "x" << c.rectangle_height;
    }
}

TEST(CroppedViewDisplayGeometry, ExtremeRectanglesKeepTheSizesWithinTheMaxima)
{
    struct Case {
        int rectangle_width, rectangle_height;
        int preferred_width, preferred_height;
        int inner_width, inner_height;
    };
    // Maxima 300 x 300; an allocation of 302 x 152.
    for (const Case& c : {Case{1, kMax, 2, 300, 0, 150}, Case{kMax, 1, 300, 2, 300, 0},
                          Case{kMax, kMax, 300, 300, 150, 150}}) {
        // Preferred sizes keep the border even when the thin side rounds to 0, giving 2. Inner
        // sizes are taken within the 300 x 150 left inside a 302 x 152 allocation and carry no
        // border.
        int width = -1, height = -1;
        cropped_view_display_preferred_size(c.rectangle_width, c.rectangle_height, 300, 300, &width, &height);
        EXPECT_EQ(width, c.preferred_width) << c.rectangle_width << "x" << c.rectangle_height;
        EXPECT_EQ(height, c.preferred_height) << c.rectangle_width << "x" << c.rectangle_height;
        cropped_view_display_inner_size(c.rectangle_width, c.rectangle_height, 302, 152, &width, &height);
        EXPECT_EQ(width, c.inner_width) << c.rectangle_width << "x" << c.rectangle_height;
        EXPECT_EQ(height, c.inner_height) << c.rectangle_width << "x" << c.rectangle_height;
    }
}

TEST(CroppedViewDisplayGeometry, InnerSizeKeepsTheAspectInsideTheFrame)
{
    struct Case {
        int allocation_width, allocation_height;
        int width, height;
    };
    // A 100 x 50 rectangle.
    for (const Case& c : {Case{302, 152, 300, 150}, Case{302, 102, 200, 100}, Case{402, 152, 300, 150},
                          Case{1, 1, 0, 0}}) {
        // 302 x 102 leaves 300 x 100, and 100 / 50 = 2 is below 300 / 100 = 3, giving 200 x 100.
        // 402 x 152 is limited by its height at scale 3. A 1 x 1 allocation leaves nothing and
        // yields 0 x 0, not a negative size.
        int width = -1, height = -1;
        cropped_view_display_inner_size(100, 50, c.allocation_width, c.allocation_height, &width, &height);
        EXPECT_EQ(width, c.width) << c.allocation_width << "x" << c.allocation_height;
        EXPECT_EQ(height, c.height) << c.allocation_width << "x" << c.allocation_height;
    }
}

}  // namespace
