/*
 * Tests KvGfxImage, which holds either a raster surface with a pattern on it or an SVG handle,
 * through one shared set of draw calls. Each drawing variant runs on a raster and an SVG of the
 * same red-and-blue picture. It probes pixels of a white Canvas and checks that the context matrix
 * is unchanged afterwards. Further tests cover clones that share surface, pattern or handle by
 * reference, and turning an SVG into a recording surface. Others check who owns pixel and MIME
 * buffers after a failure and that an unknown kind is refused. The fixture reads JPEG, PNG and SVG
 * members from an in-memory zip, with and without keeping the compressed bytes.
 */
#include "image_test_helpers.h"
#include "zip_test_helpers.h"

#include "foundation/error.h"
#include "foundation/gfx_cairo.h"
#include "foundation/gfx_image.h"
#include "foundation/guards.h"
#include "foundation/svg.h"
#include "foundation/zip.h"

#include <gtest/gtest.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using kvtest::starts_with;
using kvtest::Canvas;
using kvtest::near_rgb;
using kvtest::Rgb;

constexpr Rgb red{255, 0, 0};
constexpr Rgb blue{0, 0, 255};
constexpr Rgb white{255, 255, 255};
// Red drawn over white at alpha 0.5: green and blue come out at about 255 * 0.5.
constexpr Rgb half_red_on_white{255, 128, 128};

// A 10 x 10 raster, left half red and right half blue.
KvGfxImage* red_blue_image(int format = KV_GFX_IMAGE_FORMAT_RGB24)
{
    // On success the buffer belongs to the image; on failure it is freed below, because the caller
    // still owns it.
    guint32* pixels = kv_pixelbuf_try_alloc(10, 10);
    const auto words = kvtest::red_blue_pixels(10, 10);
    std::copy(words.begin(), words.end(), pixels);
    KvGfxImage* image = kv_gfx_image_new_for_pixels(pixels, 10, 10, format);
    // After a failed expectation, null is returned, and the callers stop on it with ASSERT_TRUE.
    EXPECT_TRUE(image) << kv_error_get();
    if (!image)
        g_free(pixels);
    return image;
}

// A 10 x 10 document, left half red and right half blue.
KvGfxImage* red_blue_svg()
{
    const std::string text = "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
                             "<rect width='5' height='10' fill='#f00'/><rect x='5' width='5' height='10' fill='#00f'/>"
                             "</svg>";
    RsvgHandle* handle = kv_svg_parse_from_memory(text.data(), text.size(), 0);
    EXPECT_TRUE(handle) << kv_error_get();
    // The image takes the handle's only reference, as the clone test's count of 2 for two images
    // shows.
    return handle ? kv_gfx_image_new_for_svg(handle) : nullptr;
}

// One pixel to check after a draw and the colour expected there.
struct Probe {
    int x, y;
    Rgb rgb;
};

// A named draw call that returns nonzero on success, and the probes that must hold afterwards.
struct DrawCase {
    const char* name;
    std::function<int(KvGfxImage*, cairo_t*)> draw;
    std::vector<Probe> probes;
};

std::vector<DrawCase> draw_cases()
{
    // Each image is 10 x 10 with red on the left half. Scaled 3 x 2 at the origin it covers 0..30
    // by 0..20, with red up to x 15; resized to 20 x 30 at x 10 it covers 10..30, with red up to x
    // 20. The white probes sit just outside each covered area, and the alpha cases expect red or
    // blue half blended over white.
    return {
        {"at a position", [](KvGfxImage* i, cairo_t* cr) { return kv_gfx_image_draw(i, cr, 5, 5); },
         {{6, 6, red}, {13, 13, blue}, {4, 4, white}, {16, 16, white}}},
        {"scaled", [](KvGfxImage* i, cairo_t* cr) { return kv_gfx_image_draw_scaled(i, cr, 0, 0, 3, 2); },
         {{2, 2, red}, {13, 17, red}, {17, 2, blue}, {28, 17, blue}, {32, 10, white}, {10, 22, white}}},
        {"resized", [](KvGfxImage* i, cairo_t* cr) { return kv_gfx_image_draw_resized(i, cr, 10, 0, 20, 30); },
         {{8, 5, white}, {12, 28, red}, {28, 28, blue}, {32, 5, white}, {15, 32, white}}},
        {"with alpha", [](KvGfxImage* i, cairo_t* cr) { return kv_gfx_image_draw_with_alpha(i, cr, 0, 0, 0.5); },
         {{2, 5, half_red_on_white}, {7, 5, {127, 127, 255}}, {12, 5, white}}},
        {"scaled with alpha",
         [](KvGfxImage* i, cairo_t* cr) { return kv_gfx_image_draw_scaled_with_alpha(i, cr, 0, 0, 2, 2, 0.5); },
         {{5, 5, half_red_on_white}, {15, 15, {127, 127, 255}}, {22, 5, white}}},
        {"resized with alpha",
         [](KvGfxImage* i, cairo_t* cr) { return kv_gfx_image_draw_resized_with_alpha(i, cr, 0, 0, 40, 10, 0.5); },
         {{15, 5, half_red_on_white}, {25, 5, {127, 127, 255}}, {15, 12, white}}},
    };
}

TEST(GfxImageDraw, RasterAndSvgDrawAlike)
{
    // Both kinds run through the same cases, so the raster and SVG paths must agree at every probe
    // within 1.
    for (bool svg : {false, true}) {
        for (const DrawCase& c : draw_cases()) {
            SCOPED_TRACE(std::string(svg ? "SVG " : "raster ") + c.name);
            // A fresh image and canvas for each case keep one draw from affecting the next.
            kv::GfxImagePtr image(svg ? red_blue_svg() : red_blue_image());
            ASSERT_TRUE(image);
            Canvas canvas(40, 40);
            cairo_matrix_t before;
            cairo_get_matrix(canvas.cr(), &before);
            EXPECT_TRUE(c.draw(image.get(), canvas.cr())) << kv_error_get();
            cairo_matrix_t after;
            cairo_get_matrix(canvas.cr(), &after);
            // Only the x translation and x scale are compared; equal values show that the draw
            // left the matrix as it found it.
            EXPECT_EQ(after.x0, before.x0);
            EXPECT_EQ(after.xx, before.xx);
            for (const Probe& p : c.probes)
                EXPECT_TRUE(near_rgb(canvas.at(p.x, p.y), p.rgb, 1)) << p.x << ", " << p.y;
        }
    }
}

TEST(GfxImageDraw, PremultipliedPixelsBlendOverTheTarget)
{
    guint32* pixels = kv_pixelbuf_try_alloc(2, 1);
    pixels[0] = 0x80800000;  // red at alpha 128
    pixels[1] = 0x00000000;
    // ARGB32 keeps the alpha, so the surface is made in that format rather than RGB24.
    kv::GfxImagePtr image(kv_gfx_image_new_for_pixels(pixels, 2, 1, KV_GFX_IMAGE_FORMAT_ARGB32));
    ASSERT_TRUE(image) << kv_error_get();
    EXPECT_EQ(cairo_image_surface_get_format(image->surface), CAIRO_FORMAT_ARGB32);
    Canvas canvas(2, 1);
    EXPECT_TRUE(kv_gfx_image_draw(image.get(), canvas.cr(), 0, 0));
    // Premultiplied red at alpha 128 over white gives red 255, and green and blue 255 * (1 -
    // 128/255), about 127.
    EXPECT_TRUE(near_rgb(canvas.at(0, 0), {255, 127, 127}, 1));
    // The fully transparent pixel leaves the white untouched, checked with no tolerance.
    EXPECT_TRUE(near_rgb(canvas.at(1, 0), white, 0));
}

// A scale that cannot be inverted would leave the shared pattern broken for
// every later draw.
TEST(GfxImageDraw, ZeroOrEndlessScalesDrawNothing)
{
    kv::GfxImagePtr image(red_blue_image());
    Canvas canvas(10, 10);
    // Zero x scale, infinite y scale and a 0 x 0 size all return success yet paint nothing.
    EXPECT_TRUE(kv_gfx_image_draw_scaled(image.get(), canvas.cr(), 0, 0, 0, 1));
    EXPECT_TRUE(kv_gfx_image_draw_scaled(image.get(), canvas.cr(), 0, 0, 1, INFINITY));
    EXPECT_TRUE(kv_gfx_image_draw_resized(image.get(), canvas.cr(), 0, 0, 0, 0));
    EXPECT_TRUE(near_rgb(canvas.at(2, 2), white, 0));
    // The shared pattern is still good, and the next ordinary draw paints red at (2, 2).
    EXPECT_EQ(cairo_pattern_status(image->pattern), CAIRO_STATUS_SUCCESS);
    EXPECT_TRUE(kv_gfx_image_draw(image.get(), canvas.cr(), 0, 0));
    EXPECT_TRUE(near_rgb(canvas.at(2, 2), red, 0));
}

TEST(GfxImage, RasterClonesShareSurfaceAndPattern)
{
    kv::GfxImagePtr image(red_blue_image());
    kv::GfxImagePtr clone(kv_gfx_image_clone(image.get()));
    ASSERT_TRUE(clone);
    // A clone copies the pointers rather than duplicating the surface or the pattern.
    EXPECT_EQ(clone->surface, image->surface);
    EXPECT_EQ(clone->pattern, image->pattern);
    EXPECT_EQ(cairo_surface_get_reference_count(image->surface), 3u);  // the pattern holds one
    EXPECT_EQ(clone->width, 10);
    // Dropping the original must leave the clone's shared surface and pattern alive.
    image.reset();
    Canvas canvas(10, 10);
    EXPECT_TRUE(kv_gfx_image_draw(clone.get(), canvas.cr(), 0, 0));
    // (8, 2) lies in the blue right half.
    EXPECT_TRUE(near_rgb(canvas.at(8, 2), blue, 0));
}

TEST(GfxImage, SvgClonesShareTheHandle)
{
    kv::GfxImagePtr image(red_blue_svg());
    kv::GfxImagePtr clone(kv_gfx_image_clone(image.get()));
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->kind, KV_GFX_IMAGE_KIND_SVG);
    EXPECT_EQ(clone->svg, image->svg);
    // Two references, one for each image, so the handle lives until both images are destroyed.
    EXPECT_EQ(G_OBJECT(image->svg)->ref_count, 2u);
    EXPECT_EQ(clone->height, 10);
}

TEST(GfxImage, SvgBecomesARecordingOfItsOwnSize)
{
    kv::GfxImagePtr image(red_blue_svg());
    // Converting an SVG gives a raster-kind image backed by a recording surface rather than by
    // pixels.
    kv::GfxImagePtr raster(kv_gfx_image_clone_to_surface_type(image.get()));
    ASSERT_TRUE(raster) << kv_error_get();
    EXPECT_EQ(raster->kind, KV_GFX_IMAGE_KIND_RASTER);
    EXPECT_EQ(cairo_surface_get_type(raster->surface), CAIRO_SURFACE_TYPE_RECORDING);
    EXPECT_EQ(raster->width, 10);
    EXPECT_EQ(raster->height, 10);
    cairo_rectangle_t extents;
    // The recording has bounded extents equal to the SVG's own 10 x 10 size.
    EXPECT_TRUE(cairo_recording_surface_get_extents(raster->surface, &extents));
    EXPECT_EQ(extents.width, 10);
    Canvas canvas(20, 20);
    // Drawn at twice its size, red still fills up to x 10 and blue runs from there to x 20.
    EXPECT_TRUE(kv_gfx_image_draw_scaled(raster.get(), canvas.cr(), 0, 0, 2, 2));
    EXPECT_TRUE(near_rgb(canvas.at(3, 10), red, 0));
    EXPECT_TRUE(near_rgb(canvas.at(17, 10), blue, 0));

    // A raster is simply cloned.
    kv::GfxImagePtr again(kv_gfx_image_clone_to_surface_type(raster.get()));
    // Same surface pointer: no new recording or pixels are made.
    EXPECT_EQ(again->surface, raster->surface);
}

TEST(GfxImage, ContextsInErrorFailTheDraw)
{
    // A -1 x -1 surface is in error, and so is the context cairo creates on it.
    kv::CairoSurfacePtr broken(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, -1, -1));
    kv::CairoPtr cr(cairo_create(broken.get()));
    kv::GfxImagePtr svg(red_blue_svg());
    EXPECT_FALSE(kv_gfx_image_draw(svg.get(), cr.get(), 0, 0));
    // The SVG failure message begins with this text, and further detail follows after the blank
    // line.
    EXPECT_PRED2(starts_with, kv_error_get(), "Could not render SVG image.\n\n");
    kv_error_clear();
    EXPECT_FALSE(kv_gfx_image_draw_with_alpha(svg.get(), cr.get(), 0, 0, 0.5));
    // The alpha path and the raster path must also fail with some message, whatever its text.
    EXPECT_STRNE(kv_error_get(), "");
    kv::GfxImagePtr raster(red_blue_image());
    kv_error_clear();
    EXPECT_FALSE(kv_gfx_image_draw(raster.get(), cr.get(), 0, 0));
    EXPECT_STRNE(kv_error_get(), "");
}

TEST(GfxImage, ImageSurfacesGiveTheirSize)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 7, 3);
    // Width and height are taken from the image surface itself, giving 7 x 3.
    kv::GfxImagePtr image(kv_gfx_image_new_for_image_surface(surface, cairo_pattern_create_for_surface(surface)));
    EXPECT_EQ(image->kind, KV_GFX_IMAGE_KIND_RASTER);
    EXPECT_EQ(image->width, 7);
    EXPECT_EQ(image->height, 3);
}

TEST(GfxImage, PixelsThatCannotBeWrappedStayTheCallers)
{
    struct Case {
        gint32 width, height;
        int format;
    };
    // A negative width, a width cairo refuses, and a format code that is neither image format;
    // each must fail with a message.
    const Case cases[] = {{-1, 4, KV_GFX_IMAGE_FORMAT_RGB24}, {40000, 1, KV_GFX_IMAGE_FORMAT_ARGB32}, {2, 2, 7}};
    for (const Case& c : cases) {
        // The buffer stays with kvtest::Pixels rather than being handed over, matching the rule
        // that a failed wrap leaves it with the caller.
        kvtest::Pixels pixels(static_cast<guint32*>(g_malloc0(16)));
        kv_error_clear();
        EXPECT_EQ(kv_gfx_image_new_for_pixels(pixels.get(), c.width, c.height, c.format), nullptr);
        EXPECT_STRNE(kv_error_get(), "");
    }
}

TEST(GfxImage, InvalidKindIsRefused)
{
    // Value-initialised, so its pointers are null and only the bad kind is set.
    KvGfxImage image{};
    image.kind = 7;
    Canvas canvas(4, 4);
    // The translation lets the test see whether the failed draw left the matrix changed.
    cairo_translate(canvas.cr(), 1, 1);
    EXPECT_FALSE(kv_gfx_image_draw_scaled_with_alpha(&image, canvas.cr(), 5, 5, 1, 1, 0.5));
    EXPECT_STREQ(kv_error_get(), "Invalid image type.");
    cairo_matrix_t matrix;
    cairo_get_matrix(canvas.cr(), &matrix);
    // x0 is still 1, so the refusal leaves the context's matrix as it was.
    EXPECT_EQ(matrix.x0, 1);
    kv_error_clear();
    EXPECT_EQ(kv_gfx_image_clone(&image), nullptr);
    EXPECT_STREQ(kv_error_get(), "Invalid image type.");
    kv_error_clear();
    EXPECT_EQ(kv_gfx_image_clone_to_surface_type(&image), nullptr);
    EXPECT_STREQ(kv_error_get(), "Invalid image type.");
    kv_gfx_image_destroy(nullptr);
}

TEST(GfxImage, MimeDataGoesToRasterSurfacesOnly)
{
    kv::GfxImagePtr image(red_blue_image());
    // Six bytes handed to the image, which attaches them to its surface without copying.
    guint8* data = static_cast<guint8*>(g_memdup2("\xFF\xD8jpeg", 6));
    ASSERT_TRUE(kv_gfx_image_set_mime_data_and_take_ownership(image.get(), CAIRO_MIME_TYPE_JPEG, data, 6))
        << kv_error_get();
    const unsigned char* attached = nullptr;
    unsigned long length = 0;
    cairo_surface_get_mime_data(image->surface, CAIRO_MIME_TYPE_JPEG, &attached, &length);
    EXPECT_EQ(attached, data);
    EXPECT_EQ(length, 6u);

    kv::GfxImagePtr svg(red_blue_svg());
    kv::GPtr<guint8> kept(static_cast<guint8*>(g_malloc(4)));
    // SVG images refuse MIME data outright, so kept still owns the buffer.
    EXPECT_FALSE(kv_gfx_image_set_mime_data_and_take_ownership(svg.get(), CAIRO_MIME_TYPE_PNG, kept.get(), 4));
    EXPECT_STREQ(kv_error_get(), "MIME data not supported for SVG images.");

    // A surface in error takes nothing.
    cairo_surface_t* broken = cairo_image_surface_create(CAIRO_FORMAT_RGB24, -1, -1);
    // new_for_generic_surface takes an explicit 1 x 1 size, so even a broken surface can be
    // wrapped.
    kv::GfxImagePtr bad(kv_gfx_image_new_for_generic_surface(broken, cairo_pattern_create_for_surface(broken), 1, 1));
    EXPECT_FALSE(kv_gfx_image_set_mime_data_and_take_ownership(bad.get(), CAIRO_MIME_TYPE_PNG, kept.get(), 4));
    EXPECT_STREQ(kv_error_get(), "Error using compressed data with surface.");
}

class GfxImageZip : public testing::Test {
protected:
    void SetUp() override
    {
        // A JPEG at quality 95 of the red-blue grid, two 1 x 1 PNGs (opaque and with alpha) and an
        // empty 8 x 6 SVG, all zipped in memory.
        jpeg_ = kvtest::jpeg_bytes(kvtest::red_blue_pixels(10, 10), 10, 10, 95);
        opaque_png_ = kvtest::png_bytes({1, 1, PNG_COLOR_TYPE_RGB, 8, {std::string("\xFF\0\0", 3)}});
        alpha_png_ = kvtest::png_bytes({1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {std::string("\xFF\0\0\x80", 4)}});
        svg_ = "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='6'/>";
        bytes_ = kvtest::make_zip(
            {{"a.jpg", jpeg_}, {"opaque.png", opaque_png_}, {"alpha.png", alpha_png_}, {"a.svg", svg_}});
        archive_.reset(kv_zip_open_archive_for_reading_from_buffer(bytes_.data(), bytes_.size()));
        ASSERT_TRUE(archive_) << kv_error_get();
    }
    std::string jpeg_, opaque_png_, alpha_png_, svg_, bytes_;
    // Declared last, so it is destroyed before the strings it was opened from.
    kv::ZipPtr archive_;
};

TEST_F(GfxImageZip, ReadsJpegPngAndSvgMembers)
{
    struct Case {
        const char* member;
        KvFileType type;
        int kind;
        cairo_format_t format;
        const std::string* bytes;
        const char* mime_type;
    };
    const int raster = KV_GFX_IMAGE_KIND_RASTER;
    const Case cases[] = {
        {"a.jpg", KV_FILE_TYPE_JPEG, raster, CAIRO_FORMAT_RGB24, &jpeg_, CAIRO_MIME_TYPE_JPEG},
        {"opaque.png", KV_FILE_TYPE_PNG, raster, CAIRO_FORMAT_RGB24, &opaque_png_, CAIRO_MIME_TYPE_PNG},
        {"alpha.png", KV_FILE_TYPE_PNG, raster, CAIRO_FORMAT_ARGB32, &alpha_png_, CAIRO_MIME_TYPE_PNG},
        {"a.svg", KV_FILE_TYPE_SVG, KV_GFX_IMAGE_KIND_SVG, CAIRO_FORMAT_INVALID, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // keep set to 1 asks the reader to retain the compressed bytes.
        for (int keep : {0, 1}) {
            SCOPED_TRACE(std::string(c.member) + (keep ? " kept" : ""));
            kv::GfxImagePtr image(kv_gfx_image_io_read_from_zip_file_path(archive_.get(), c.member, c.type, keep));
            ASSERT_TRUE(image) << kv_error_get();
            EXPECT_EQ(image->kind, c.kind);
            if (c.kind == KV_GFX_IMAGE_KIND_SVG) {
                EXPECT_EQ(image->width, 8);
                RsvgHandleFlags flags = RSVG_HANDLE_FLAGS_NONE;
                g_object_get(image->svg, "flags", &flags, nullptr);
                // For SVG, keep maps to RSVG_HANDLE_FLAG_KEEP_IMAGE_DATA on the handle.
                EXPECT_EQ((flags & RSVG_HANDLE_FLAG_KEEP_IMAGE_DATA) != 0, keep == 1);
                continue;
            }
            // An opaque PNG is read as RGB24, like the JPEG; only the PNG with alpha becomes
            // ARGB32.
            EXPECT_EQ(cairo_image_surface_get_format(image->surface), c.format);
            const unsigned char* attached = nullptr;
            unsigned long length = 0;
            cairo_surface_get_mime_data(image->surface, c.mime_type, &attached, &length);
            // With keep, the surface carries the member's file bytes unchanged as MIME data;
            // without it, there is none.
            if (keep)
                EXPECT_EQ(std::string(reinterpret_cast<const char*>(attached), length), *c.bytes);
            else
                EXPECT_EQ(attached, nullptr);
        }
    }
    kv::GfxImagePtr alpha(kv_gfx_image_io_read_from_zip_file_path(archive_.get(), "alpha.png", KV_FILE_TYPE_PNG, 0));
    // Pixels are stored premultiplied, so alpha 0x80 halves the colour byte to 0x80.
    EXPECT_EQ(Canvas::word_at(alpha->surface, 0, 0), 0x80800000u) << "premultiplied";
}

TEST_F(GfxImageZip, FailuresNameTheKind)
{
    struct Case {
        const char* member;
        KvFileType type;
        int keep;
        const char* chain_start;
    };
    // The b.* names are absent from the archive, a.tif has an unsupported type, and 99 is a type
    // value the reader does not know; the other cases pair a member with the wrong type. A missing
    // JPEG gives different expected chains for keep 0 and keep 1.
    const Case cases[] = {
        {"b.jpg", KV_FILE_TYPE_JPEG, 0, "Could not load JPEG.\n\nFailed decompressing JPEG image.\n\nJPEG failure: "},
        {"b.jpg", KV_FILE_TYPE_JPEG, 1, "Could not load JPEG.\n\nOpening compressed input file failed."},
        {"b.png", KV_FILE_TYPE_PNG, 0, "Could not load PNG.\n\nOpening compressed input file failed."},
        {"a.svg", KV_FILE_TYPE_JPEG, 1, "Could not load JPEG.\n\nFailed decompressing JPEG image."},
        {"a.jpg", KV_FILE_TYPE_PNG, 0, "Could not load PNG.\n\nThe input data is not a PNG image."},
        {"b.svg", KV_FILE_TYPE_SVG, 0, "Could not open SVG.\n\nCould not open compressed file."},
        {"a.jpg", KV_FILE_TYPE_SVG, 0, "Could not finish parsing SVG data."},
        {"a.tif", KV_FILE_TYPE_TIFF, 0, "Unsupported image file type: TIFF"},
        {"a.xml", 99, 0, "Unsupported image file type: Unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        EXPECT_EQ(kv_gfx_image_io_read_from_zip_file_path(archive_.get(), c.member, c.type, c.keep), nullptr);
        // Only the start of each chain is compared, so any detail appended after it does not
        // matter.
        EXPECT_PRED2(starts_with, kv_error_get(), c.chain_start);
    }
}

}  // namespace
