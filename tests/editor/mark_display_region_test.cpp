/*
 * Tests the area redrawn around a mark or close-up. A margin comes from the view size, and a
 * mark's extents are grown by it and clamped to the view. A close-up rectangle is clipped to the
 * view. The functions return 0 when no region remains.
 */
#include "editor/mark_display_region.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct MarginCase {
    gint32 width;
    gint32 height;
    gint32 margin;
};

// The margin is the larger side divided by 50 with integer division, but never below 50: 2550
// gives 51, 5049 still gives 100 and 5050 gives 101.
TEST(MarkDisplayRegion, MarginIsFiftyPixelsBelow2500AndAFiftiethFromThere)
{
    const MarginCase cases[] = {
        {2499, 1000, 50}, {1000, 2499, 50}, {10, 10, 50},     {2500, 100, 50},
        {100, 2550, 51},  {5000, 3000, 100}, {3000, 5049, 100}, {5050, 5050, 101},
    };
    for (const MarginCase& c : cases)
        EXPECT_EQ(mark_display_margin(c.width, c.height), c.margin) << c.width << " x " << c.height;
}

struct RegionCase {
    const char* name;
    gint32 view_width;
    gint32 view_height;
    double x, y, width, height;
    KvRectangle expected;
};

TEST(MarkDisplayRegion, GrowsTheExtentsByTheMarginWithinTheView)
{
    const RegionCase cases[] = {
        // Left and top take the whole part, right and bottom round up.
        {"inside a small view", 2000, 1500, 500.7, 400.2, 100.1, 50.5, {450, 350, 201, 151}},
        {"inside a large view", 5000, 4000, 1000.5, 2000.5, 300, 200, {900, 1900, 501, 401}},
        {"clamped at zero", 2000, 1500, 20.5, 30, 100, 100, {0, 0, 171, 180}},
        {"clamped at the view's size", 2000, 1500, 1900, 1400, 90.2, 95, {1850, 1350, 150, 150}},
        {"whole view", 300, 200, 10, 10, 280, 180, {0, 0, 300, 200}},
    };
    // Small view, margin 50: x = 500 - 50 = 450, and the right edge 600.8 rounds up to 601, plus
    // 50 is 651, so the width is 201. In the clamped-at-size case the right edge 1990.2 rounds up
    // to 1991, and adding 50 passes 2000, so it is cut there, giving 150.
    for (const RegionCase& c : cases) {
        KvRectangle region = {-1, -1, -1, -1};
        ASSERT_EQ(mark_display_region(c.view_width, c.view_height, c.x, c.y, c.width, c.height, &region), 1)
            << c.name;
        EXPECT_EQ(region.x, c.expected.x) << c.name;
        EXPECT_EQ(region.y, c.expected.y) << c.name;
        EXPECT_EQ(region.width, c.expected.width) << c.name;
        EXPECT_EQ(region.height, c.expected.height) << c.name;
    }
}

TEST(MarkDisplayRegion, NoRegionForAMarkWithoutExtentOrOutsideTheView)
{
    const RegionCase cases[] = {
        {"no width", 2000, 1500, 100, 100, 0, 20, {}},
        {"no height", 2000, 1500, 100, 100, 20, 0, {}},
        {"negative width", 2000, 1500, 100, 100, -5, 20, {}},
        {"not a number", 2000, 1500, 100, 100, NAN, 20, {}},
        {"right of the view", 2000, 1500, 2100, 100, 20, 20, {}},
        {"below the view", 2000, 1500, 100, 1600, 20, 20, {}},
    };
    for (const RegionCase& c : cases) {
        // The region is filled with 7s so the check can see that it is left untouched when 0 is
        // returned.
        KvRectangle region = {7, 7, 7, 7};
        EXPECT_EQ(mark_display_region(c.view_width, c.view_height, c.x, c.y, c.width, c.height, &region), 0)
            << c.name;
        EXPECT_EQ(region.x, 7) << c.name;
    }
}

TEST(MarkDisplayRegion, CloseupRegionIsItsRectangleWithinTheView)
{
    struct Case {
        KvRectangle closeup;
        int ok;
        KvRectangle expected;
    };
    // The view is 1000 x 800. A rectangle reaching past an edge keeps only its part inside, while
    // a zero width or a start at x = 1000 leaves no region.
    const Case cases[] = {
        {{100, 50, 200, 150}, 1, {100, 50, 200, 150}},
        {{-10, -20, 110, 120}, 1, {0, 0, 100, 100}},
        {{900, 700, 300, 300}, 1, {900, 700, 100, 100}},
        {{100, 50, 0, 150}, 0, {}},
        {{1000, 50, 10, 10}, 0, {}},
    };
    for (const Case& c : cases) {
        KvRectangle region = {};
        ASSERT_EQ(closeup_display_region(1000, 800, &c.closeup, &region), c.ok) << c.closeup.x;
        if (c.ok) {
            EXPECT_EQ(region.x, c.expected.x);
            EXPECT_EQ(region.y, c.expected.y);
            EXPECT_EQ(region.width, c.expected.width);
            EXPECT_EQ(region.height, c.expected.height);
        }
    }
}

}  // namespace
