// Placement, labels and sizes of the small shared widgets: no display needed.
#include "foundation/date.h"
#include "foundation/guards.h"
#include "foundation/platform_locale.h"
#include "gui/date_button_label.h"
#include "gui/dropdown_placement.h"
#include "gui/icon_button_geometry.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One placement scenario: pointer position, panel size, the monitor area it must stay inside, and
// the expected top-left corner.
struct PlacementCase {
    const char* what;
    int pointer_x, pointer_y, width, height;
    KvDropdownArea area;
    int x, y;
};

TEST(DropdownPlacement, OpensAtThePointerInsideTheMonitor)
{
    const KvDropdownArea screen = {0, 0, 1920, 1080};
    const KvDropdownArea right_monitor = {1920, 0, 1280, 1024};
    // When the panel would overflow, it shifts so the pointer lands on its last pixel. With the
    // pointer at 1910 and width 200, 1910 + 200 passes 1920, so x = 1910 - 199 = 1711. At 1720 it
    // ends exactly at 1920 and stays put, while 1721 moves to 1522 and y 931 to 782. A panel
    // larger than the area snaps to the area's origin, 0 on the first monitor and 1920 on the
    // second.
    const PlacementCase cases[] = {
        {"room on both axes", 100, 200, 200, 150, screen, 100, 200},
        {"10 pixels from the right edge", 1910, 200, 200, 150, screen, 1711, 200},
        {"near the bottom", 100, 1000, 200, 150, screen, 100, 851},
        {"near the corner", 1919, 1079, 200, 150, screen, 1720, 930},
        {"exactly fits", 1720, 930, 200, 150, screen, 1720, 930},
        {"one pixel too far", 1721, 931, 200, 150, screen, 1522, 782},
        {"wider than the screen", 100, 50, 2500, 150, screen, 0, 50},
        {"taller than the screen", 100, 50, 200, 1200, screen, 100, 0},
        {"second monitor, right edge", 3190, 10, 200, 150, right_monitor, 2991, 10},
        {"second monitor, too wide", 1930, 10, 1500, 150, right_monitor, 1920, 10},
    };
    for (const PlacementCase& c : cases) {
        // Starting from -1 makes an output the function never writes fail the comparison.
        int x = -1, y = -1;
        kv_dropdown_panel_compute_position(c.pointer_x, c.pointer_y, c.width, c.height, &c.area, &x, &y);
        EXPECT_EQ(x, c.x) << c.what;
        EXPECT_EQ(y, c.y) << c.what;
    }
}

TEST(DateButtonLabel, ShortLocalDateNotSetOrUnknown)
{
    KvDate empty;
    kv_date_init_to_empty(&empty);
    EXPECT_EQ(kvtest::take(kv_date_button_label_text(&empty)), "Not set");

    // February 30 is not a real date, so it gets "Unknown" rather than a formatted string.
    const KvDate impossible = {2023, 2, 30};
    EXPECT_EQ(kvtest::take(kv_date_button_label_text(&impossible)), "Unknown");

    // Valid dates are compared with the platform's own date string, so the test holds under any
    // locale.
    for (KvDate date : {KvDate{2024, 1, 1}, KvDate{2023, 12, 31}}) {
        kv::GStr expected(kv_platform_get_date_string(&date));
        ASSERT_NE(expected, nullptr);
        EXPECT_EQ(kvtest::take(kv_date_button_label_text(&date)), expected.get());
    }
}

TEST(IconButtonGeometry, ImageArea)
{
    const struct {
        double width, height;
        int has_label;
        int area_width, area_height;
    } cases[] = {
        {16, 16, 1, 20, 24},
        {16, 16, 0, 24, 24},
        {20, 16, 0, 28, 24},
        {14, 14, 1, 14, 14},
        {32, 32, 0, 32, 32},
        {10.5, 7.25, 0, 11, 8},
    };
    for (const auto& c : cases) {
        KvIconButtonSize area = kv_icon_button_image_area(c.width, c.height, c.has_label);
        EXPECT_EQ(area.width, c.area_width) << c.width << "x" << c.height << " label " << c.has_label;
        EXPECT_EQ(area.height, c.area_height) << c.width << "x" << c.height << " label " << c.has_label;
    }
}

TEST(IconButtonGeometry, OneTimeAdjustments)
{
    // A 20x30 size is taller than wide, so a 30x30 square is requested and 1 returned; a square or
    // wider size needs no change and returns 0.
    KvIconButtonSize request = {-1, -1};
    EXPECT_EQ(kv_icon_button_square_request(20, 30, &request), 1);
    EXPECT_EQ(request.width, 30);
    EXPECT_EQ(request.height, 30);
    EXPECT_EQ(kv_icon_button_square_request(30, 30, &request), 0);
    EXPECT_EQ(kv_icon_button_square_request(80, 30, &request), 0);

    const KvIconButtonSize requested = {24, 24};
    // Against the requested 24x24, a width of 24 with a taller height produces a new request,
    // 30x30 without a label. A width of 25, or an unchanged 24x24, returns 0.
    EXPECT_EQ(kv_icon_button_placeholder_request(requested, 24, 30, 0, &request), 1);
    EXPECT_EQ(request.width, 30);
    EXPECT_EQ(request.height, 30);
    EXPECT_EQ(kv_icon_button_placeholder_request(requested, 24, 31, 1, &request), 1);
    EXPECT_EQ(request.width, 27);  // half of 7, the fraction dropped
    EXPECT_EQ(request.height, 31);
    EXPECT_EQ(kv_icon_button_placeholder_request(requested, 25, 30, 0, &request), 0);
    EXPECT_EQ(kv_icon_button_placeholder_request(requested, 24, 24, 0, &request), 0);

    // The offset centres the image: (34 - 16) / 2 = 9, 35 gives 9.5 truncated to 9, (30 - 15.5) /
    // 2 = 7.25 becomes 7, and equal sizes give 0.
    EXPECT_EQ(kv_icon_button_image_offset(34, 16), 9);
    EXPECT_EQ(kv_icon_button_image_offset(35, 16), 9);
    EXPECT_EQ(kv_icon_button_image_offset(30, 15.5), 7);
    EXPECT_EQ(kv_icon_button_image_offset(16, 16), 0);
}

}  // namespace
