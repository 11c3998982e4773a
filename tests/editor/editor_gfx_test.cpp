/*
 * Checks the knob hit test against worked positions, and that the surface helpers show a message
 * and return null when cairo cannot make a surface, while successful calls add no message.
 */
#include "editor/editor_gfx.h"

#include "support/dialog_seams.h"
#include "support/gtk_test_support.h"

#include <gtest/gtest.h>

namespace {

TEST(EditorGfx, KnobTestFloorsTheKnobAndAllowsFourPixels)
{
    struct Case {
        double knob_x, knob_y, x, y;
        bool hit;
    };
    // Each knob position is floored first: 10.9 becomes 10, so (14, 6) is four pixels off on each
    // axis and hits, while (15, 10) and (10, 5) are five off and miss; -0.5 becomes -1, so -5 hits
    // and -6 misses.
    for (const Case& c : {Case{10.9, 10.9, 14, 6, true}, Case{10.9, 10.9, 15, 10, false},
                          Case{10.9, 10.9, 10, 5, false}, Case{-0.5, 0, -5, 0, true}, Case{-0.5, 0, -6, 0, false}}) {
        EXPECT_EQ(gfx_test_position_for_knob(c.knob_x, c.knob_y, c.x, c.y), c.hit)
            << c.knob_x << "," << c.knob_y << " " << c.x << "," << c.y;
    }
}

class EditorGfxErrors : public kvtest::GtkTest {};

TEST_F(EditorGfxErrors, AFailureIsShownAndReturned)
{
    // Collects every message shown while this test runs, so failures are counted instead of shown.
    kvtest::MessageSeam messages;
    // A negative width makes the surface fail.
    EXPECT_EQ(gfx_create_image_surface(nullptr, CAIRO_FORMAT_RGB24, -1, 10), nullptr);
    unsigned char pixels[16] = {};
    // A stride of 3 bytes is too small for a two-pixel RGB24 row, so cairo refuses the data.
    EXPECT_EQ(gfx_create_image_surface_for_data(nullptr, CAIRO_FORMAT_RGB24, 2, 2, pixels, 3), nullptr);
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_FALSE(messages.messages[0].text.empty());

    cairo_surface_t* surface = gfx_create_image_surface(nullptr, CAIRO_FORMAT_RGB24, 4, 4);
    ASSERT_TRUE(surface);
    cairo_t* cr = gfx_create_drawing_context(nullptr, surface);
    ASSERT_TRUE(cr);
    const guint32 image[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    EXPECT_TRUE(gfx_draw_image(nullptr, cr, 0, 0, 4, 4, image, 0, 0, 2, 2, 2, 1));
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    // The successful calls add nothing to the two messages from the failures.
    EXPECT_EQ(messages.messages.size(), 2u);
}

}  // namespace
