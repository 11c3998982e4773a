/*
 * Tests the image picker's slot grid: a column count from the area width, slot positions and
 * content height from that count, hit testing on fractional points, centring a thumbnail in its
 * slot and the scroll adjustment. The expected numbers fit 150-pixel slots 10 pixels apart behind
 * a 10-pixel margin.
 */
#include "editor/image_picker_geometry.h"

#include <gtest/gtest.h>

namespace {

TEST(ImagePickerGeometry, ColumnsFollowTheAreaWidth)
{
    struct Case {
        int width;
        int columns;
    };
    // Three columns ask for 3 x 160 + 10 = 490 pixels; 170 + 319 = 489 must
    // stay below the width for the third.
    for (const Case c : {Case{490, 3}, Case{489, 2}, Case{330, 2}, Case{329, 1}, Case{0, 1}, Case{650, 4}})
        EXPECT_EQ(image_picker_get_column_count(c.width), c.columns) << c.width;
}

// At 490 pixels there are three columns, so slot 2 ends the first row at 10 + 2 x 160 = 330; at
// 489 there are two, so it starts the second row at y = 170. Four slots in three columns take two
// rows, 10 + 2 x 160 = 330.
TEST(ImagePickerGeometry, SlotsFillRowsLeftToRight)
{
    int x = 0, y = 0;
    image_picker_get_slot_position(490, 2, &x, &y);
    EXPECT_EQ(x, 330);
    EXPECT_EQ(y, 10);
    image_picker_get_slot_position(489, 2, &x, &y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 170);
    EXPECT_EQ(image_picker_get_content_height(490, 4), 330);
    EXPECT_EQ(image_picker_get_content_height(490, 3), 170);
    EXPECT_EQ(image_picker_get_content_height(490, 0), 10);
}

TEST(ImagePickerGeometry, HitsCountTheWholeSlotAndNothingBetween)
{
    struct Case {
        double x, y;
        int slot;
    };
    for (const Case c : {Case{10, 10, 0}, Case{159.5, 159.5, 0}, Case{160, 100, -1}, Case{100, 165, -1},
                         Case{5, 50, -1}, Case{170, 10, 1}, Case{400, 100, 2}, Case{10, 170, 3},
                         Case{170, 170, -1}, Case{490, 10, -1}})
        EXPECT_EQ(image_picker_find_slot(490, 4, c.x, c.y), c.slot) << c.x << ", " << c.y;
}

// The 113-pixel thumbnail leaves 37 pixels of height; the expected 28 is 10 + 18, so the half is
// rounded down.
TEST(ImagePickerGeometry, ThumbnailsAreCentredInTheirSlot)
{
    int x = 0, y = 0;
    image_picker_get_thumbnail_position(170, 10, 150, 113, &x, &y);
    EXPECT_EQ(x, 170);
    EXPECT_EQ(y, 28);
}

// A 650 content in a 330 page caps the value at 650 - 330 = 320, while 100 stays as it is.
TEST(ImagePickerGeometry, TheAdjustmentKeepsTheEndInView)
{
    const ImagePickerAdjustment fits = image_picker_get_adjustment(170, 330, 40);
    EXPECT_EQ(fits.value, 0);
    EXPECT_EQ(fits.upper, 10);
    EXPECT_EQ(fits.page_size, 10);
    const ImagePickerAdjustment tall = image_picker_get_adjustment(650, 330, 400);
    EXPECT_EQ(tall.value, 320);
    EXPECT_EQ(tall.upper, 650);
    EXPECT_EQ(tall.step_increment, 10);
    EXPECT_EQ(tall.page_increment, 330);
    EXPECT_EQ(tall.page_size, 330);
    EXPECT_EQ(image_picker_get_adjustment(650, 330, 100).value, 100);
}

}  // namespace
