/*
 * Tests the choice of reduced JPEG decode scales, the scaled decoder, and sets of decodes made
 * ahead of rastering views. A Scene builds an object file with one report type, view, report and
 * appearance around a photograph, and rasters it either alone or with a decode set. A set is
 * filled with want calls, started with run, queried with find and then passed to the raster call.
 * Rasters made from a set are compared pixel for pixel with rasters made alone, and further cases
 * check the error string, the pixel buffer memory cap and photographs that fail to decode.
 */
#include "gfx/gfx_view_decode.h"

#include "foundation/error.h"
#include "foundation/image.h"
#include "foundation/pixelbuf.h"
#include "gfx/gfx_background.h"
#include "gfx/gfx_test_helpers.h"
#include "gfx/gfx_view_raster.h"
#include "model/object_file_test_helpers.h"
#include "model/view.h"
#include "support/image_fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using kvtest::channel;

using DecodesPtr = kvtest::Owner<KvGfxViewDecodes, kv_gfx_view_decodes_destroy>;
using ViewImagePtr = kvtest::Owner<KvGfxViewImage, kv_gfx_view_free_image>;
using ImagePtr = kvtest::Owner<KvImage, kv_image_destroy>;

// A photograph of smooth colour: red across, green down.
KvImage* gradient_photograph(gint32 width, gint32 height)
{
    // Pixels are packed as 0xRRGGBB words: red rises with x, green with y, and blue stays at 0x80.
    // At x = width / 2, for example, red is 127.
    std::vector<guint32> pixels(size_t(width) * height);
    for (gint32 y = 0; y < height; y++)
        for (gint32 x = 0; x < width; x++)
            pixels[size_t(y) * width + x] = guint32(x * 255 / width) << 16 | guint32(y * 255 / height) << 8 | 0x80;
    // The caller owns the returned image until it is handed to a Scene, as the ImagePtr and
    // release pair further down shows.
    return kvtest::jpeg_image(pixels, width, height);
}

TEST(GfxViewDecodeScale, IsTheSmallestPowerOfTwoReductionThatIsLargeEnough)
{
    // Each case gives the photograph's size in image pixels, the size the raster needs in image
    // pixels, and the scale expected back.
    struct Case {
        gint32 image_width, image_height;
        double needed_width, needed_height;
        int scale;
    };
    // At scale 2 a 6000 x 4000 photograph gives 3000 x 2000, so a need of exactly 3000 fits while
    // 3001 forces scale 1. With rounded-up sides, 1001 at scale 4 gives 251, so a need of 251 fits
    // while 252 falls back to scale 2.
    const Case cases[] = {
        {6000, 4000, 6000, 4000, 1},
        {6000, 4000, 3001, 100, 1},   // more than half
        {6000, 4000, 3000, 2000, 2},  // exactly half
        {6000, 4000, 1400, 1000, 4},
        {6000, 4000, 700, 10, 8},
        {6000, 4000, 1, 1, 8},  // the decoder reduces no further
        {6000, 4000, 100, 2001, 1},
        // Reduced sides are rounded up: 1001 / 2 gives 501.
        {1001, 1001, 501, 501, 2},
        {1001, 1001, 251, 10, 4},
        {1001, 1001, 252, 10, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kv_gfx_view_decode_scale(c.image_width, c.image_height, c.needed_width, c.needed_height), c.scale)
            << c.needed_width << " x " << c.needed_height;
    }
}

TEST(ImageDecode, ReducedDecodesRoundTheSidesUpAndAverage)
{
    // Columns alternate black and white: reduced, they average to grey.
    std::vector<guint32> stripes(101 * 37);
    for (size_t i = 0; i < stripes.size(); i++)
        stripes[i] = (i % 101) % 2 ? 0xFFFFFF : 0;
    ImagePtr image(kvtest::jpeg_image(stripes, 101, 37));
    // Each row is {scale, width, height}, with sides rounded up. For example 101 / 4 gives 26 and
    // 37 / 8 gives 5.
    const int sizes[][3] = {{1, 101, 37}, {2, 51, 19}, {4, 26, 10}, {8, 13, 5}};
    for (auto [scale, width, height] : sizes) {
        gint32 w = 0, h = 0;
        kv::GPtr<guint32> pixels(kv_image_decompress_to_pixels_scaled(image.get(), scale, &w, &h));
        ASSERT_TRUE(pixels) << kv_error_get();
        EXPECT_EQ(w, width);
        EXPECT_EQ(h, height);
        const guint32 middle = pixels.get()[size_t(h / 2) * w + w / 2];
        // Decoded pixels carry 0xFF in the top byte.
        EXPECT_EQ(middle >> 24, 0xFFu);
        if (scale > 1) {
            // At scale 1 the middle pixel is a pure black or white column, so only reduced decodes
            // are checked for grey. The tolerance of 24 allows for JPEG ringing.
            EXPECT_NEAR(channel(middle, 16), 128, 24) << scale;
        }
    }
}

// An object file with one view of a photograph, rastered at several sizes.
struct Scene {
    // The Scene frees only the object file through its owner. The other objects are linked into it
    // by the constructor and are never freed here.
    kvtest::ObjectFilePtr file{kv_object_file_new()};
    KvReportType* type = kv_report_type_new(nullptr);
    KvView* view = kv_view_new();
    KvReport* report = kv_report_new();
    KvViewAppearance* appearance = nullptr;

    explicit Scene(KvImage* image)
    {
        kv_object_file_add_report_type(file.get(), type);
        kv_object_file_add_image(file.get(), image);
        view->image = image;
        // Sides of 20 and frame of 10 view pixels border the photograph. The reference background
        // further down is built with the same two sizes.
        view->sides_size = 20;
        view->frame_size = 10;
        kv_report_type_add_view(type, view);
        kv_report_type_add_report(type, report);
        appearance = kv_view_appearance_new(view);
        kv_report_add_view_appearance(report, appearance);
    }

    // The width is used as both box sides, at 72 dpi, in normal mode and without a close-up. With
    // decodes null, the raster decodes the photograph itself.
    ViewImagePtr raster(double width, const KvGfxViewDecodes* decodes = nullptr) const
    {
        return ViewImagePtr(kv_gfx_view_create_image_with_decodes(file.get(), type, report, appearance, nullptr, 0,
                                                                  0, 0, 1, KV_GFX_BACKGROUND_MODE_NORMAL, width,
                                                                  width, 72, decodes));
    }
};

std::vector<guint32> pixels_of(const KvGfxViewImage* image)
{
    // Copies width × height words so that two rasters can be compared with one EXPECT_EQ.
    return {image->pixels, image->pixels + size_t(image->width) * image->height};
}

TEST(GfxViewRasterDecode, SmallRastersDecodeReducedAndLookTheSame)
{
    Scene scene(gradient_photograph(1200, 800));
    // 1260 view pixels across in 300: a quarter of the photograph suffices.
    EXPECT_EQ(kv_gfx_view_get_decode_scale(scene.appearance, nullptr, 300, 300, 72), 4);
    EXPECT_EQ(kv_gfx_view_get_decode_scale(scene.appearance, nullptr, 1300, 1300, 72), 1);
    ViewImagePtr small = scene.raster(300);
    ASSERT_TRUE(small) << kv_error_get();
    // The same raster from the full decode: the photograph drawn at the same
    // place, only filtered differently.
    gint32 w = 0, h = 0;
    kv::GPtr<guint32> full(kv_image_decompress_to_pixels(scene.view->image, &w, &h));
    ASSERT_TRUE(full);
    // The background is drawn e pixels in from each edge, leaving room for the raster's frame
    // lines, so the inner area is the raster less 2e on each side.
    const int e = 1;
    const int inner_width = small->width - 2 * e, inner_height = small->height - 2 * e;
    kvtest::Owner<KvGfxBackground, kv_gfx_background_free> background(
        kv_gfx_background_init(e, e, inner_width, inner_height, 0, 0, inner_width, inner_height,
                               kv_view_get_width(scene.view), kv_view_get_height(scene.view), full.get(), 20, 10, 0,
                               KV_GFX_BACKGROUND_MODE_NORMAL, e));
    // The reference is painted white first, then filled with the background over the whole raster
    // rectangle, as the raster itself is.
    kv::CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, small->width, small->height));
    kv::CairoPtr cr(cairo_create(surface.get()));
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_paint(cr.get());
    cairo_rectangle(cr.get(), 0, 0, small->width, small->height);
    kv_gfx_background_fill(cr.get(), background.get(), 0);
    // The surface must be flushed before its data is read directly.
    cairo_surface_flush(surface.get());
    const auto* expected = reinterpret_cast<const guint32*>(cairo_image_surface_get_data(surface.get()));
    // Counts colour channels that differ by more than 6. The total is compared against one percent
    // of the pixel count.
    int far = 0;
    for (int y = 0; y < small->height; y++) {
        for (int x = 0; x < small->width; x++) {
            const guint32 got = small->pixels[size_t(y) * small->width + x];
            const guint32 want = expected[size_t(y) * small->width + x];
            for (int shift : {16, 8, 0})
                far += std::abs(channel(got, shift) - channel(want, shift)) > 6;
        }
    }
    EXPECT_LE(far, small->width * small->height / 100);
}

TEST(GfxViewRasterDecode, DecodesAheadGiveTheRastersTheyWouldHaveMade)
{
    ImagePtr second(gradient_photograph(640, 480));
    Scene scene(gradient_photograph(1200, 800));
    Scene other(second.release());
    DecodesPtr decodes(kv_gfx_view_decodes_new());
    // The widths give scales 4, 1 and 1, since 700 points needs about 667 photograph pixels and
    // scale 2 gives only 600. Scale 1 is therefore wanted twice.
    for (double width : {300.0, 700.0, 1300.0}) {
        kv_gfx_view_decodes_want(decodes.get(), scene.view->image,
                                 kv_gfx_view_get_decode_scale(scene.appearance, nullptr, width, width, 72));
    }
    kv_gfx_view_decodes_want(decodes.get(), other.view->image, 2);
    // Wanting the same image and scale twice still yields one decode, found below at 640 / 2 = 320
    // wide.
    kv_gfx_view_decodes_want(decodes.get(), other.view->image, 2);
    // Setting a known error before the run checks that running the decodes leaves the error string
    // untouched.
    kv_error_set("kept");
    kv_gfx_view_decodes_run(decodes.get());
    EXPECT_STREQ(kv_error_get(), "kept");

    gint32 w = 0, h = 0;
    EXPECT_TRUE(kv_gfx_view_decodes_find(decodes.get(), scene.view->image, 4, &w, &h));
    // 1200 / 4 and 800 / 4.
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 200);
    EXPECT_TRUE(kv_gfx_view_decodes_find(decodes.get(), scene.view->image, 1, &w, &h));
    EXPECT_TRUE(kv_gfx_view_decodes_find(decodes.get(), other.view->image, 2, &w, &h));
    EXPECT_EQ(w, 320);
    // Only wanted scales are found: scale 4 was never asked for this image.
    EXPECT_FALSE(kv_gfx_view_decodes_find(decodes.get(), other.view->image, 4, &w, &h));
    // A shared full decode is not made twice.
    kv::ImageDecompressedRef shared(kv_image_get_decompressed(other.view->image));
    ASSERT_TRUE(shared);
    // With a full decompressed image already held through the shared reference, wanting scale 1
    // and running leaves find reporting nothing for it.
    kv_gfx_view_decodes_want(decodes.get(), other.view->image, 1);
    kv_gfx_view_decodes_run(decodes.get());
    EXPECT_FALSE(kv_gfx_view_decodes_find(decodes.get(), other.view->image, 1, &w, &h));
    for (double width : {300.0, 700.0, 1300.0}) {
        ViewImagePtr ahead = scene.raster(width, decodes.get());
        ViewImagePtr alone = scene.raster(width);
        ASSERT_TRUE(ahead && alone) << kv_error_get();
        // A raster made from the set must match the one made alone exactly, at every width.
        EXPECT_EQ(pixels_of(ahead.get()), pixels_of(alone.get())) << width;
    }
}

// Decodes run while the first rasters are painted: a raster waits for its
// own photograph only, in whatever order they are asked for, and a set
// dropped with decodes under way waits for them.
TEST(GfxViewRasterDecode, DecodesUnderWayAreWaitedFor)
{
    std::vector<std::unique_ptr<Scene>> scenes;
    for (int n = 0; n < 6; n++)
        scenes.push_back(std::make_unique<Scene>(gradient_photograph(640 + 32 * n, 480)));
    for (int pass = 0; pass < 2; pass++) {
        DecodesPtr decodes(kv_gfx_view_decodes_new());
        for (const auto& scene : scenes) {
            kv_gfx_view_decodes_want(decodes.get(), scene->view->image,
                                     kv_gfx_view_get_decode_scale(scene->appearance, nullptr, 200, 200, 72));
        }
        kv_gfx_view_decodes_run(decodes.get());
        // Pass 0 destroys the set straight after run, while decodes may still be under way.
        if (pass == 0)
            continue;  // dropped at once
        // Pass 1 asks in reverse order, so the first raster waits for the last photograph wanted.
        for (auto scene = scenes.rbegin(); scene != scenes.rend(); ++scene) {
            gint32 w = 0, h = 0;
            const int scale = kv_gfx_view_get_decode_scale((*scene)->appearance, nullptr, 200, 200, 72);
            // At 200 points every photograph of 640 or more across reduces.
            EXPECT_GT(scale, 1);
            EXPECT_TRUE(kv_gfx_view_decodes_find(decodes.get(), (*scene)->view->image, scale, &w, &h));
            ViewImagePtr ahead = (*scene)->raster(200, decodes.get());
            ViewImagePtr alone = (*scene)->raster(200);
            ASSERT_TRUE(ahead && alone) << kv_error_get();
            EXPECT_EQ(pixels_of(ahead.get()), pixels_of(alone.get()));
        }
    }
}

TEST(GfxViewRasterDecode, DecodesAheadStayWithinTheMemoryCap)
{
    Scene first(gradient_photograph(400, 400));
    Scene second(gradient_photograph(400, 400));
    DecodesPtr decodes(kv_gfx_view_decodes_new());
    kv_gfx_view_decodes_want(decodes.get(), first.view->image, 2);
    kv_gfx_view_decodes_want(decodes.get(), second.view->image, 2);
    // Room for one 200 x 200 decode.
    kv_pixelbuf_set_memory_cap(200 * 200 * 4 + 1000);
    kv_gfx_view_decodes_run(decodes.get());
    // With the cap back at 0, the decode left out is made by the next run, as the last check
    // shows.
    kv_pixelbuf_set_memory_cap(0);
    gint32 w = 0, h = 0;
    // The first image wanted is the one that fits under the cap.
    EXPECT_TRUE(kv_gfx_view_decodes_find(decodes.get(), first.view->image, 2, &w, &h));
    EXPECT_FALSE(kv_gfx_view_decodes_find(decodes.get(), second.view->image, 2, &w, &h));
    // What was left out is decoded by a later run.
    kv_gfx_view_decodes_run(decodes.get());
    EXPECT_TRUE(kv_gfx_view_decodes_find(decodes.get(), second.view->image, 2, &w, &h));
}

TEST(GfxViewRasterDecode, FailedDecodesAheadLeaveTheFailureToTheRaster)
{
    std::string broken = "\xFF\xD8\xFF\xE0 not really a JPEG";
    // The stated size of 1200 x 800 makes a raster of 300 points choose scale 4, the scale wanted
    // below.
    Scene scene(kvtest::image_of_bytes(broken, 1200, 800));
    ViewImagePtr alone = scene.raster(300);
    ASSERT_FALSE(alone);
    const std::string message = kv_error_get();
    EXPECT_NE(message.find("Failed decompressing JPEG image."), std::string::npos);

    DecodesPtr decodes(kv_gfx_view_decodes_new());
    kv_gfx_view_decodes_want(decodes.get(), scene.view->image, 4);
    // Clearing first lets the next check show that a failing run sets no error.
    kv_error_clear();
    kv_gfx_view_decodes_run(decodes.get());
    EXPECT_STREQ(kv_error_get(), "");
    gint32 w = 0, h = 0;
    EXPECT_FALSE(kv_gfx_view_decodes_find(decodes.get(), scene.view->image, 4, &w, &h));
    // The set holds nothing for this photograph, so the raster decodes it itself and reports the
    // same error as the raster made alone.
    EXPECT_FALSE(scene.raster(300, decodes.get()));
    EXPECT_EQ(kv_error_get(), message);
}

}  // namespace
