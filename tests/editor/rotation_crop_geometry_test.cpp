/*
 * Checks the pure geometry behind the rotation-and-cropping display, using a 3000 x 4000 image
 * shown in a square allocation. Each test feeds plain numbers to one helper and compares the
 * result with values worked out by hand. The helpers cover the diagonal and on-screen size, the
 * halved preview size, the crop's screen rectangle and its eight handles, hit testing and grab
 * offsets, the pointer's direction, clamped edge drags and the angle label. The handle, hit and
 * grab helpers all take the rectangle that rotation_crop_screen_rect returns.
 */
#include "editor/rotation_crop_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// A 3000 x 4000 image (diagonal 5000) in a 520 x 520 allocation: s = 500,
// 0.1 screen pixels per image pixel, the whole image on screen at
// (110, 60) 300 x 400.
const RotationCropView portrait = {3000, 4000, 5000, 520, 520};
const CropRect whole = {0, 0, 3000, 4000};

TEST(RotationCropGeometryTest, DiagonalAndDisplaySize)
{
    // The diagonal is sqrt(w * w + h * h): 3000 and 4000 give 5000, and a unit square gives sqrt
    // 2.
    EXPECT_DOUBLE_EQ(rotation_crop_diagonal(3000, 4000), 5000);
    EXPECT_DOUBLE_EQ(rotation_crop_diagonal(1, 1), std::sqrt(2.0));
    // The display size is the smaller allocation side less 20: 520 gives 500, and min(900, 470) =
    // 470 gives 450.
    EXPECT_DOUBLE_EQ(rotation_crop_display_size(portrait), 500);
    EXPECT_DOUBLE_EQ(rotation_crop_display_size({3000, 4000, 5000, 900, 470}), 450);
}

TEST(RotationCropGeometryTest, PreviewIsHalvedWhileBothSidesExceedTheLimit)
{
    struct Case {
        int width, height, scale, expected_width, expected_height;
    };
    // The limit is 500 times the scale factor, and both sides are halved with integer division
    // only while both exceed it. At scale 1, 3000 x 4000 halves three times; at scale 2 (limit
    // 1000) it halves twice; 1001 x 1003 halves once to 500 x 501.
    const Case cases[] = {
        {500, 4000, 1, 500, 4000},   // one side at the limit
        {501, 4000, 1, 250, 2000},   // both over once
        {3000, 4000, 1, 375, 500},   // 1500x2000, 750x1000, 375x500
        {3000, 4000, 2, 750, 1000},  // a scale factor of 2 doubles the limit
        {1001, 1003, 1, 500, 501},   // integer halves
        {100, 100, 1, 100, 100},
    };
    for (const auto& c : cases) {
        int w = 0, h = 0;
        rotation_crop_preview_size(c.width, c.height, c.scale, &w, &h);
        EXPECT_EQ(w, c.expected_width) << c.width << "x" << c.height << "@" << c.scale;
        EXPECT_EQ(h, c.expected_height) << c.width << "x" << c.height << "@" << c.scale;
    }
}

TEST(RotationCropGeometryTest, ScreenRectangleIsCentredAndScaled)
{
    // With k = s / diagonal = 0.1, x is the allocation's centre plus (crop.x - image width / 2) *
    // k, so 260 + (0 - 1500) * 0.1 = 110. Likewise y is 260 + (0 - 2000) * 0.1 = 60.
    const CropScreenRect r = rotation_crop_screen_rect(portrait, whole);
    EXPECT_DOUBLE_EQ(r.x, 110);
    EXPECT_DOUBLE_EQ(r.y, 60);
    EXPECT_DOUBLE_EQ(r.width, 300);
    EXPECT_DOUBLE_EQ(r.height, 400);
    // The square of the diagonal fills s x s about the allocation's centre.
    const CropScreenRect square =
        rotation_crop_screen_rect({3000, 4000, 5000, 620, 520}, {-1000, -500, 5000, 5000});
    // A 620-wide allocation moves the centre to 310, so 310 + (-1000 - 1500) * 0.1 = 60 and 260 +
    // (-500 - 2000) * 0.1 = 10.
    EXPECT_DOUBLE_EQ(square.x, 60);
    EXPECT_DOUBLE_EQ(square.y, 10);
    EXPECT_DOUBLE_EQ(square.width, 500);
    EXPECT_DOUBLE_EQ(square.height, 500);
}

TEST(RotationCropGeometryTest, HandlesSitAtCornersAndEdgeMiddles)
{
    const CropScreenRect r = rotation_crop_screen_rect(portrait, whole);
    const double expected[crop_handle_count][2] = {{110, 60},  {260, 60},  {410, 60},  {110, 260},
                                                   {410, 260}, {110, 460}, {260, 460}, {410, 460}};
    // The modes read as bit sets, with 1 for the top edge, 2 left, 4 right and 8 bottom, so a
    // corner is the sum of its two edges. The handles run row by row from top-left to
    // bottom-right.
    const int modes[crop_handle_count] = {3, 1, 5, 2, 4, 10, 8, 12};
    for (int i = 0; i < crop_handle_count; i++) {
        EXPECT_EQ(crop_handle_modes[i], modes[i]) << i;
        double x = 0, y = 0;
        rotation_crop_handle_position(r, crop_handle_modes[i], &x, &y);
        EXPECT_DOUBLE_EQ(x, expected[i][0]) << i;
        EXPECT_DOUBLE_EQ(y, expected[i][1]) << i;
        EXPECT_EQ(rotation_crop_hit_handle(r, expected[i][0], expected[i][1]), modes[i]) << i;
    }
}

TEST(RotationCropGeometryTest, HandleIsHitWithinFourPixelsOfItsRoundedDownPosition)
{
    // 525 wide: the crop's left edge at 112.5, tested against 112.
    const CropScreenRect r = rotation_crop_screen_rect({3000, 4000, 5000, 525, 520}, whole);
    struct Case {
        double x, y;
        int expected;
    };
    // A handle is hit when the pointer lies within 4 pixels on each axis of the handle's floored
    // position, a square rather than a circle, so (116, 64) hits. x values of 116.5 and 107 are
    // 4.5 and 5 away and miss, as do y values of 65 and 55. The top-middle handle floors 262.5 to
    // 262.
    const Case cases[] = {
        {112, 60, 3},   {116, 60, 3}, {108, 60, 3},   {116, 64, 3},  {108, 56, 3},
        {116.5, 60, 0}, {117, 60, 0}, {107, 60, 0},   {112, 65, 0},  {112, 55, 0},
        {262, 64, 1},   {262, 65, 0}, {412, 460, 12}, {417, 460, 0}, {262, 260, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rotation_crop_hit_handle(r, c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST(RotationCropGeometryTest, OverlappingHandlesGoToTheFirstInOrder)
{
    // A 100 x 100 crop is 10 pixels on screen: top-left and top-middle are 5
    // apart.
    const CropScreenRect r = rotation_crop_screen_rect(portrait, {1500, 2000, 100, 100});
    // On screen the crop spans 260..270 on both axes. At r.x + 3, top-left (3 away) and top-middle
    // (2 away) are both within 4, and top-left wins because it comes first in crop_handle_modes.
    EXPECT_EQ(rotation_crop_hit_handle(r, r.x + 3, r.y), 3);
    EXPECT_EQ(rotation_crop_hit_handle(r, r.x + 7, r.y), 1);
    EXPECT_EQ(rotation_crop_hit_handle(r, r.x - 2, r.y + 5), 2);
    EXPECT_EQ(rotation_crop_hit_handle(r, r.x + 5, r.y + 5), 0);
}

TEST(RotationCropGeometryTest, GrabOffsetsAreMeasuredFromTheMovedEdges)
{
    const CropScreenRect r = rotation_crop_screen_rect(portrait, whole);
    struct Case {
        int mode;
        double expected_x, expected_y;
    };
    // Each offset is the pointer minus the edge that the mode moves, and 0 on an axis where no
    // edge moves. For mode 5 the right edge is at 410, giving 112 - 410 = -298, and the top is at
    // 60, giving 57 - 60 = -3; bottom modes use 460, giving -403. The 99 start values show the
    // helper writes 0 rather than leaving them.
    const Case cases[] = {{3, 2, -3},   {1, 0, -3},    {5, -298, -3},   {2, 2, 0},
                          {4, -298, 0}, {10, 2, -403}, {12, -298, -403}};
    for (const auto& c : cases) {
        double ox = 99, oy = 99;
        rotation_crop_grab_offsets(r, c.mode, 112, 57, &ox, &oy);
        EXPECT_DOUBLE_EQ(ox, c.expected_x) << c.mode;
        EXPECT_DOUBLE_EQ(oy, c.expected_y) << c.mode;
    }
}

TEST(RotationCropGeometryTest, PointerDirectionIsMeasuredFromDownwardAboutTheIntegerCentre)
{
    const RotationCropView odd = {3000, 4000, 5000, 521, 521};  // centre (260, 260)
    // The direction is measured about (260, 260), which is the 521 allocation halved in integers.
    // It is 0 straight down, pi/2 to the right, -pi/2 to the left and pi straight up.
    EXPECT_DOUBLE_EQ(rotation_crop_pointer_direction(odd, 260, 400), 0);
    EXPECT_DOUBLE_EQ(rotation_crop_pointer_direction(odd, 400, 260), M_PI / 2);
    EXPECT_DOUBLE_EQ(rotation_crop_pointer_direction(odd, 100, 260), -M_PI / 2);
    EXPECT_DOUBLE_EQ(rotation_crop_pointer_direction(odd, 260, 100), M_PI);
    // Just left and just right of straight up lie almost a full turn apart.
    EXPECT_NEAR(rotation_crop_pointer_direction(odd, 261, 100) - rotation_crop_pointer_direction(odd, 259, 100),
                2 * M_PI, 0.02);
}

TEST(RotationCropGeometryTest, DraggingKeepsTheRectangleInsideTheDiagonalSquare)
{
    struct Case {
        const char* what;
        int mode;
        double x, y, offset_x, offset_y;
        CropRect expected;
    };
    // With k = 0.1, the pointer maps to image x = (x - offset_x - 260) * 10 + 1500 and to y = (y -
    // offset_y - 260) * 10 + 2000. The moved edge keeps the whole part toward zero and stays
    // inside the square x -1000..4000, y -500..4500, at least 100 from the opposite edge. For
    // example, y = 449.95 gives 3899.5, kept as 3899, while 450.15 gives 3901.5, held at 3900; x =
    // 109.95 gives -0.5, kept as 0.
    const Case cases[] = {
        {"top beyond the square", 1, 260, 0, 0, 0, {0, -500, 3000, 4500}},
        {"left beyond the square", 2, 0, 260, 0, 0, {-1000, 0, 4000, 4000}},
        {"right beyond the square", 4, 520, 260, 0, 0, {0, 0, 4000, 4000}},
        {"bottom beyond the square", 8, 260, 520, 0, 0, {0, 0, 3000, 4500}},
        {"top-left corner everywhere", 3, 0, 0, 0, 0, {-1000, -500, 4000, 4500}},
        {"bottom-right corner everywhere", 12, 520, 520, 0, 0, {0, 0, 4000, 4500}},
        {"top below the bottom", 1, 260, 500, 0, 0, {0, 3900, 3000, 100}},
        {"left beyond the right", 2, 500, 260, 0, 0, {2900, 0, 100, 4000}},
        {"right beyond the left", 4, 0, 260, 0, 0, {0, 0, 100, 4000}},
        {"bottom above the top", 8, 260, 0, 0, 0, {0, 0, 3000, 100}},
        {"top to 99 above the bottom", 1, 260, 450.15, 0, 0, {0, 3900, 3000, 100}},
        {"top to exactly 100 above the bottom", 1, 260, 450, 0, 0, {0, 3900, 3000, 100}},
        {"top to 101 above the bottom", 1, 260, 449.95, 0, 0, {0, 3899, 3000, 101}},
        {"grab offsets are subtracted", 3, 150, 100, 10, 10, {300, 300, 2700, 3700}},
        {"whole part toward zero", 2, 109.95, 260, 0, 0, {0, 0, 3000, 4000}},
        {"middle handle moves one edge", 1, 100, 110, 0, 0, {0, 500, 3000, 3500}},
    };
    for (const auto& c : cases) {
        CropRect crop = whole;
        // Each case starts from the whole image. A middle handle such as mode 1 changes only its
        // own edge, so its pointer x of 100 is ignored. The grab case maps (150 - 10, 100 - 10) to
        // image (300, 300).
        rotation_crop_drag(portrait, c.mode, c.x, c.y, c.offset_x, c.offset_y, &crop);
        EXPECT_EQ(crop.x, c.expected.x) << c.what;
        EXPECT_EQ(crop.y, c.expected.y) << c.what;
        EXPECT_EQ(crop.width, c.expected.width) << c.what;
        EXPECT_EQ(crop.height, c.expected.height) << c.what;
    }
}

TEST(RotationCropGeometryTest, AngleTextIsRaisedOnlyWhileNegative)
{
    struct Case {
        double degrees;
        const char* expected;
    };
    // Negative angles are raised by 360 until they are no longer negative (-370 becomes 350),
    // while 370 stays as it is. Values print with one decimal: 12.34 and 12.36 give 12.3 and 12.4,
    // 359.96 prints as 360.0 without wrapping, and -0.04 prints as 0.0 rather than 360.0.
    const Case cases[] = {
        {0, "0.0 degrees"},      {370, "370.0 degrees"},  {-0.5, "359.5 degrees"},   {12.34, "12.3 degrees"},
        {12.36, "12.4 degrees"}, {-370, "350.0 degrees"}, {359.96, "360.0 degrees"}, {-0.04, "0.0 degrees"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rotation_crop_angle_text(c.degrees * M_PI / 180), c.expected) << c.degrees;
}

}  // namespace
