/*
 * Exercises the cairo wrappers in gfx_cairo. It checks that creators return null and set one
 * shared error message when cairo reports failure, and how pixel and MIME buffers pass to
 * surfaces. It also covers PNG output through an open stdio file and kv_gfx_draw_image's scaling,
 * alpha and empty-input handling. Most checks call kv_error_clear just before the call under test,
 * so kv_error_get then reflects only that call. Drawing tests paint onto a white Target and read
 * pixels back through pixel_at, which ignores the alpha byte, so any pixel the draw did not touch
 * reads 0xFFFFFF.
 */
#include "foundation/gfx_cairo.h"

#include "foundation/error.h"
#include "foundation/guards.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The exact text each failing creator in the first test is expected to leave in kv_error_get.
constexpr char internal_error[] = "An internal error in the graphics subsystem occurred.";

// An image surface in an error state, as cairo gives it for a bad size.
kv::CairoSurfacePtr broken_surface()
{
    // The returned pointer is not null; only cairo_surface_status shows the error, so the
    // functions under test receive a real surface that is already in error.
    return kv::CairoSurfacePtr(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, -1, 10));
}

guint32 pixel_at(cairo_surface_t* surface, int x, int y)
{
    // Flushing makes pending drawing visible in the image data before it is read directly.
    cairo_surface_flush(surface);
    // Rows are stride bytes apart, and the stride can exceed 4 * width, so the row start comes
    // from the stride and not from the width.
    const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    guint32 value;
    // memcpy reads the 32-bit pixel without an unaligned or type-punned access.
    std::memcpy(&value, row + 4 * x, sizeof value);
    // Masking drops the top byte (alpha, or the unused byte of RGB24) and leaves 0xRRGGBB as cairo
    // stores it in a native-endian word.
    return value & 0xFFFFFF;
}

// A white RGB24 surface and a context on it.
struct Target {
    // Declared before cr, so it is built first and outlives the context created on it.
    kv::CairoSurfacePtr surface;
    kv::CairoPtr cr;
    Target(int width, int height)
        : surface(kv_gfx_create_image_surface(CAIRO_FORMAT_RGB24, width, height)),
          cr(kv_gfx_create_drawing_context(surface.get()))
    {
        // Painting white gives every untouched pixel the value 0xFFFFFF that the tests compare
        // against.
        cairo_set_source_rgb(cr.get(), 1, 1, 1);
        cairo_paint(cr.get());
    }
    guint32 at(int x, int y) const { return pixel_at(surface.get(), x, y); }
};

int channel(guint32 rgb, int shift)
{
    // Shift 16 gives red, 8 gives green and 0 gives blue; for 0x402040, channel(rgb, 16) is 0x40 =
    // 64.
    return int(rgb >> shift & 0xFF);
}

TEST(GfxCairo, CreatorsRecordCairosFailureAndReturnNothing)
{
    kv_error_clear();
    EXPECT_EQ(kv_gfx_create_image_surface(CAIRO_FORMAT_ARGB32, -1, 10), nullptr);
    EXPECT_STREQ(kv_error_get(), internal_error);

    kv_error_clear();
    unsigned char pixels[64] = {};
    // Stride 3 is less than the 16 bytes that a row of four ARGB32 pixels needs, so cairo refuses
    // the buffer.
    EXPECT_EQ(kv_gfx_create_image_surface_for_data(CAIRO_FORMAT_ARGB32, 4, 4, pixels, 3), nullptr);
    EXPECT_STREQ(kv_error_get(), internal_error);

    // The broken surface comes straight from cairo, so each kv_ call below meets an error already
    // stored in the surface and must turn it into the message.
    kv::CairoSurfacePtr broken = broken_surface();
    kv_error_clear();
    EXPECT_EQ(kv_gfx_create_drawing_context(broken.get()), nullptr);
    EXPECT_STREQ(kv_error_get(), internal_error);
    kv_error_clear();
    EXPECT_EQ(kv_gfx_create_pattern_for_surface(broken.get()), nullptr);
    EXPECT_STREQ(kv_error_get(), internal_error);
    kv_error_clear();
    EXPECT_FALSE(kv_gfx_assert_surface_is_good(broken.get()));
    EXPECT_STREQ(kv_error_get(), internal_error);

    kv::CairoSurfacePtr good(kv_gfx_create_image_surface(CAIRO_FORMAT_ARGB32, 8, 8));
    ASSERT_NE(good, nullptr);
    kv_error_clear();
    // A negative width makes the similar surface fail even though the source surface is good.
    EXPECT_EQ(kv_gfx_create_similar_surface(good.get(), CAIRO_CONTENT_COLOR, -5, 5), nullptr);
    EXPECT_STREQ(kv_error_get(), internal_error);

    kv_error_clear();
    EXPECT_TRUE(kv_gfx_assert_surface_is_good(good.get()));
    kv::CairoSurfacePtr similar(kv_gfx_create_similar_surface(good.get(), CAIRO_CONTENT_COLOR, 5, 6));
    ASSERT_NE(similar, nullptr);
    // The test expects an image surface here, since cairo_image_surface_get_width must read back
    // 5.
    EXPECT_EQ(cairo_image_surface_get_width(similar.get()), 5);
    kv::CairoPatternPtr pattern(kv_gfx_create_pattern_for_rgba(0.2, 0.4, 0.6, 0.8));
    ASSERT_NE(pattern, nullptr);
    EXPECT_TRUE(kv_gfx_assert_pattern_is_good(pattern.get()));
    double r, g, b, a;
    cairo_pattern_get_rgba(pattern.get(), &r, &g, &b, &a);
    EXPECT_DOUBLE_EQ(a, 0.8);
    // None of the successful calls above left a message, so the error stays empty on the success
    // paths.
    EXPECT_STREQ(kv_error_get(), "");

    // The destroyers accept nothing.
    kv_gfx_destroy_drawing_context(nullptr);
    kv_gfx_destroy_surface(nullptr);
    kv_gfx_destroy_pattern(nullptr);
    kv_gfx_destroy_font_options(nullptr);
    kv_gfx_free_font_face(nullptr);
}

TEST(GfxCairo, SurfaceTakesThePixelBufferOnlyOnSuccess)
{
    // The sanitizer's leak check tells whether the surface freed it.
    auto* pixels = static_cast<unsigned char*>(g_malloc0(4 * 4 * 4));
    // Stride 16 is exactly four ARGB32 pixels of four bytes each, so rows have no padding.
    cairo_surface_t* surface =
        kv_gfx_create_image_surface_for_data_and_take_ownership(CAIRO_FORMAT_ARGB32, 4, 4, pixels, 16);
    ASSERT_NE(surface, nullptr);
    // The surface reports the same data pointer, so it uses the buffer in place rather than a
    // copy.
    EXPECT_EQ(cairo_image_surface_get_data(surface), pixels);
    kv_gfx_destroy_surface(surface);

    // A failed creation leaves the buffer with the caller (freed here once).
    kv::GPtr<unsigned char> kept(static_cast<unsigned char*>(g_malloc0(64)));
    kv_error_clear();
    // Stride 5 is not a valid stride for four ARGB32 pixels, so creation fails and kept still
    // frees the buffer at the end.
    EXPECT_EQ(kv_gfx_create_image_surface_for_data_and_take_ownership(CAIRO_FORMAT_ARGB32, 4, 4, kept.get(), 5),
              nullptr);
    EXPECT_STREQ(kv_error_get(), internal_error);

    kv::CairoSurfacePtr broken = broken_surface();
    kv_error_clear();
    // Handing pixels to a surface already in error fails with its own message, and the buffer
    // again stays with kept.
    EXPECT_FALSE(kv_gfx_surface_take_pixels(broken.get(), kept.get()));
    EXPECT_STREQ(kv_error_get(), "Error transferring pixel buffer ownership to image surface.");
}

TEST(GfxCairo, MimeDataIsAttachedAndOwnedBySurface)
{
    kv::CairoSurfacePtr surface(kv_gfx_create_image_surface(CAIRO_FORMAT_RGB24, 2, 2));
    // The surface is to own these four bytes, so nothing in this test frees them.
    auto* bytes = static_cast<guint8*>(g_memdup2("\xFF\xD8\xFF\xE0", 4));
    ASSERT_TRUE(kv_gfx_set_surface_mime_data_and_take_ownership(surface.get(), CAIRO_MIME_TYPE_JPEG, bytes, 4));
    const unsigned char* data = nullptr;
    unsigned long length = 0;
    cairo_surface_get_mime_data(surface.get(), CAIRO_MIME_TYPE_JPEG, &data, &length);
    // The attached data is the very buffer passed in, not a copy, and its length is kept.
    EXPECT_EQ(data, bytes);
    EXPECT_EQ(length, 4u);

    kv::CairoSurfacePtr broken = broken_surface();
    kv::GPtr<guint8> kept(static_cast<guint8*>(g_memdup2("\x89PNG", 4)));
    kv_error_clear();
    // A surface in error refuses MIME data, so kept still owns the buffer and frees it.
    EXPECT_FALSE(kv_gfx_set_surface_mime_data_and_take_ownership(broken.get(), CAIRO_MIME_TYPE_PNG, kept.get(), 4));
    EXPECT_STREQ(kv_error_get(), "Error using compressed data with surface.");
}

TEST(GfxCairo, WritesPngIntoAnOpenFileAndReportsShortWrites)
{
    Target target(3, 2);
    // A single red pixel at (1, 0) on white lets the read-back tell one position from another.
    cairo_set_source_rgb(target.cr.get(), 1, 0, 0);
    cairo_rectangle(target.cr.get(), 1, 0, 1, 1);
    cairo_fill(target.cr.get());

    kvtest::TempDir dir;
    const std::string path = dir.file("view.png");
    kv::FilePtr file(fopen(path.c_str(), "wb"));
    ASSERT_TRUE(kv_gfx_write_image_to_png_file(file.get(), target.surface.get()));
    // Closing the file flushes the PNG bytes before cairo reads the path back.
    file.reset();
    kv::CairoSurfacePtr back(cairo_image_surface_create_from_png(path.c_str()));
    ASSERT_EQ(cairo_surface_status(back.get()), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(back.get()), 3);
    EXPECT_EQ(cairo_image_surface_get_height(back.get()), 2);
    EXPECT_EQ(pixel_at(back.get(), 1, 0), 0xFF0000u);
    EXPECT_EQ(pixel_at(back.get(), 0, 0), 0xFFFFFFu);

    // A file open for reading takes no bytes.
    kv::FilePtr readonly(fopen(path.c_str(), "rb"));
    // Calling the write callback directly shows that a failed fwrite on a read-only stream becomes
    // CAIRO_STATUS_WRITE_ERROR.
    EXPECT_EQ(kv_gfx_cairo_file_write_func(readonly.get(), reinterpret_cast<const unsigned char*>("x"), 1),
              CAIRO_STATUS_WRITE_ERROR);
    kv_error_clear();
    // Through the full PNG writer, that status ends up as the error message checked below.
    EXPECT_FALSE(kv_gfx_write_image_to_png_file(readonly.get(), target.surface.get()));
    EXPECT_STREQ(kv_error_get(), "Error writing data.");
}

// A 4 x 4 buffer of distinct colours, stride 5 pixels (one spare a row).
std::vector<guint32> colour_grid()
{
    // Every entry starts as 0xFF00FF, so the spare fifth column holds a colour that differs from
    // all grid pixels.
    std::vector<guint32> pixels(5 * 4, 0xFF00FF);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++)
            pixels[y * 5 + x] = guint32(0x400000 * x + 0x40 * y + 0x002000);
    return pixels;
}

TEST(GfxCairo, DrawImagePaintsTheSubRectangleScaledIntoTheTarget)
{
    const std::vector<guint32> pixels = colour_grid();
    Target target(40, 40);
    // Source pixels (1, 1) to (2, 2) into (10, 10, 20, 20): four blocks of
    // 10 x 10.
    ASSERT_TRUE(kv_gfx_draw_image(target.cr.get(), 10, 10, 20, 20, pixels.data(), 1, 1, 2, 2, 5, 1));
    // After pixels come source x, y, width and height, the stride in pixels and the alpha; target
    // (27, 12) maps to source x 1 + (27 - 10) / 10 = 2.7, which is column 2.
    EXPECT_EQ(target.at(12, 12), pixels[1 * 5 + 1]);
    EXPECT_EQ(target.at(27, 12), pixels[1 * 5 + 2]);
    EXPECT_EQ(target.at(12, 27), pixels[2 * 5 + 1]);
    EXPECT_EQ(target.at(27, 27), pixels[2 * 5 + 2]);
    // Nothing outside the rectangle.
    EXPECT_EQ(target.at(9, 20), 0xFFFFFFu);
    EXPECT_EQ(target.at(30, 20), 0xFFFFFFu);
    // The source is black afterwards.
    double r, g, b, a;
    // cairo_pattern_get_rgba succeeds only on a solid pattern, so this also shows that the image
    // pattern is no longer the source.
    ASSERT_EQ(cairo_pattern_get_rgba(cairo_get_source(target.cr.get()), &r, &g, &b, &a), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(r + g + b, 0);
    EXPECT_EQ(a, 1);
}

TEST(GfxCairo, DrawImageWithAlphaBlendsOnlyInsideTheRectangle)
{
    const std::vector<guint32> pixels(4, 0x000000);
    Target target(20, 20);
    // Stride 2 matches the width: four black pixels are drawn over 10 x 10 at half opacity.
    ASSERT_TRUE(kv_gfx_draw_image(target.cr.get(), 5, 5, 10, 10, pixels.data(), 0, 0, 2, 2, 2, 0.5));
    // Black at alpha 0.5 over white leaves about 255 * 0.5 = 128 in each channel; green is the one
    // sampled.
    EXPECT_NEAR(channel(target.at(10, 10), 8), 128, 2);
    // Columns 4 and 15 lie just outside the target span from 5 to 15.
    EXPECT_EQ(target.at(4, 10), 0xFFFFFFu);
    EXPECT_EQ(target.at(15, 10), 0xFFFFFFu);
}

TEST(GfxCairo, DrawImageFollowsAFractionalSourceCorner)
{
    // Columns 1.5 to 2.5: the boundary between columns 1 and 2 lands in the
    // middle of the target.
    const std::vector<guint32> pixels = colour_grid();
    Target target(40, 4);
    // The scale is 40 target pixels per source column, so target x 20 maps to source x 1.5 + 20 /
    // 40 = 2.0, the column boundary, and target x 1 maps to about 1.52, the middle of column 1.
    ASSERT_TRUE(kv_gfx_draw_image(target.cr.get(), 0, 0, 40, 4, pixels.data(), 1.5, 0, 1, 1, 5, 1));
    const int red1 = channel(pixels[1], 16);
    const int red2 = channel(pixels[2], 16);
    EXPECT_NEAR(channel(target.at(1, 1), 16), red1, 8);
    EXPECT_NEAR(channel(target.at(38, 1), 16), red2, 8);
    // Red is 64 in column 1 and 128 in column 2; the expected mid value of 96, within 8, needs
    // interpolation between the two columns.
    EXPECT_NEAR(channel(target.at(20, 1), 16), (red1 + red2) / 2.0, 8);
}

TEST(GfxCairo, DrawImageOfNothingPaintsNothing)
{
    const std::vector<guint32> pixels(4, 0);
    Target target(8, 8);
    // Zero width, zero source width, NaN width and negative height each count as nothing to draw,
    // and each still returns success.
    for (auto [w, h, sw, sh] : {std::tuple{0.0, 4.0, 1.0, 1.0}, {4.0, 4.0, 0.0, 1.0}, {NAN, 4.0, 1.0, 1.0},
                                {4.0, -1.0, 1.0, 1.0}}) {
        EXPECT_TRUE(kv_gfx_draw_image(target.cr.get(), 0, 0, w, h, pixels.data(), 0, 0, sw, sh, 2, 1));
    }
    // The context's status is still success, so later drawing on it is unaffected.
    EXPECT_EQ(cairo_status(target.cr.get()), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(target.at(2, 2), 0xFFFFFFu);
}

TEST(GfxCairo, DrawImageIntoARecordingKeepsThePixelsAfterTheBufferIsGone)
{
    const cairo_rectangle_t bounds{0, 0, 4, 4};
    // A recording surface with 4 x 4 bounds, replayed afterwards onto a Target.
    kv::CairoSurfacePtr recording(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &bounds));
    {
        kv::CairoPtr cr(kv_gfx_create_drawing_context(recording.get()));
        std::vector<guint32> pixels(4, 0x00FF00);
        ASSERT_TRUE(kv_gfx_draw_image(cr.get(), 0, 0, 4, 4, pixels.data(), 0, 0, 2, 2, 2, 1));
        // Overwriting the buffer with red after the draw, then dropping the vector at the end of
        // the scope, tests whether the recording kept its own pixels.
        std::fill(pixels.begin(), pixels.end(), 0xFF0000);
    }
    Target target(4, 4);
    cairo_set_source_surface(target.cr.get(), recording.get(), 0, 0);
    cairo_paint(target.cr.get());
    // Green rather than red shows that the pixels were copied when they were drawn.
    EXPECT_EQ(target.at(2, 2), 0x00FF00u);
}

}  // namespace
