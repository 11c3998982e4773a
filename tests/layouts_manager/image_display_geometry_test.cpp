/*
 * Checks image_display_compute_placement, which fits an image inside a widget area with a margin
 * on each side, centres it, and scales it by one factor in both directions.
 */
#include "layouts_manager/image_display_geometry.h"

#include <gtest/gtest.h>

namespace {

TEST(ImageDisplayGeometry, FitsInsideTheBorderCentred)
{
    struct Case {
        int width;
        int height;
        double image_width;
        double image_height;
        ImageDisplayPlacement expected;
    };
    // The margin is 10 on each side. In the first case the room is 180 by 100 and the scale is
    // min(180/100, 100/50) = 1.8, so the image becomes 180 by 90 at y = 10 + (100 - 90) / 2 = 15.
    const Case cases[] = {
        // Wide: the width decides.
        {200, 120, 100, 50, {10, 15, 180, 90, 1.8}},
        // Tall: the height decides.
        {200, 120, 50, 100, {75, 10, 50, 100, 1}},
        // Exactly the room.
        {120, 70, 100, 50, {10, 10, 100, 50, 1}},
        // Enlarged as much as reduced.
        {100, 100, 8, 4, {10, 30, 80, 40, 10}},
    };
    for (const Case& c : cases) {
        const ImageDisplayPlacement p = image_display_compute_placement(c.width, c.height, c.image_width,
                                                                         c.image_height);
        EXPECT_DOUBLE_EQ(p.x, c.expected.x) << c.width << "x" << c.height;
        EXPECT_DOUBLE_EQ(p.y, c.expected.y) << c.width << "x" << c.height;
        EXPECT_DOUBLE_EQ(p.width, c.expected.width) << c.width << "x" << c.height;
        EXPECT_DOUBLE_EQ(p.height, c.expected.height) << c.width << "x" << c.height;
        EXPECT_DOUBLE_EQ(p.scale, c.expected.scale) << c.width << "x" << c.height;
    }
}

TEST(ImageDisplayGeometry, NothingToDrawWithoutAreaOrRoom)
{
    struct Case {
        int width;
        int height;
        double image_width;
        double image_height;
    };
    // A scale of 0 means nothing is drawn: a zero or negative image side, or an area no wider or
    // higher than both margins, as with 20 wide or 15 high.
    const Case cases[] = {{100, 100, 0, 10}, {100, 100, 10, 0}, {20, 100, 10, 10}, {100, 15, 10, 10},
                          {100, 100, -5, 10}};
    for (const Case& c : cases)
        EXPECT_EQ(image_display_compute_placement(c.width, c.height, c.image_width, c.image_height).scale, 0)
            << c.width << "x" << c.height << " " << c.image_width << "x" << c.image_height;
}

}  // namespace
