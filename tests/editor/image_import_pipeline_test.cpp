/*
 * Checks the import pipeline in pieces and as a whole. The pieces are work buffers sized by the
 * image's diagonal, the target size for a scale, halving by averaging, bilinear resampling, the
 * level tables, and rotation with cropping into a work buffer. The whole is
 * image_import_compute_result, which crops, scales and applies the tables before encoding a JPEG.
 * A result either owns new bytes and pixels or borrows the input's, as it does with no changes or
 * after a failed encoding. image_import_make_image turns bytes into an image backed by a temporary
 * file, and failures are forced with a pixel cap, a file size limit and a width Cairo refuses.
 */
#include "editor/image_import_pipeline.h"

#include "foundation/error.h"
#include "foundation/image.h"
#include "foundation/jpeg.h"
#include "image_import_test_helpers.h"
#include "support/pixel_cap.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <math.h>

#include <string>
#include <vector>

namespace {

using kvtest::Pixels;

// Allocates on construction and clears on destruction; a failed allocation is reported, and the
// test goes on to its own checks.
struct Work : ImageImportWork {
    Work(gint32 width, gint32 height) : ImageImportWork{}
    {
        EXPECT_TRUE(image_import_work_alloc(this, width, height)) << kv_error_get();
    }
    ~Work() { image_import_work_clear(this); }
};

struct Result : ImageImportResult {
    Result() : ImageImportResult{} {}
    ~Result() { image_import_result_clear(this); }
};

// An input of pixels alone, as a TIFF or PNG file gives.
struct PixelInput : ImageImportInput {
    // The vector owns the pixels and the base's pointer only points into it, so nothing here calls
    // image_import_input_clear.
    std::vector<guint32> storage;
    PixelInput(std::vector<guint32> pixels_in, gint32 w, gint32 h) : ImageImportInput{}, storage(std::move(pixels_in))
    {
        pixels = storage.data();
        width = w;
        height = h;
    }
};

std::string text_of(const guint8* bytes, gsize count)
{
    return std::string(reinterpret_cast<const char*>(bytes), count);
}

// Asks for one byte past size, so a file longer than its recorded size yields a longer string and
// fails the comparison.
std::string file_contents(KvImage* image)
{
    rewind(image->file);
    std::string bytes(image->size + 1, '\0');
    bytes.resize(fread(bytes.data(), 1, bytes.size(), image->file));
    return bytes;
}

// side is the diagonal rounded up, enough for a square to hold the image at any turn; 3000 x 4000
// has a diagonal of exactly 5000.
TEST(ImageImportWork, SidesAreTheDiagonalRoundedUp)
{
    Work work(3000, 4000);
    EXPECT_EQ(work.side, 5000);
    Work odd(100, 101);
    EXPECT_EQ(odd.side, 143);  // sqrt(20201) = 142.13
}

TEST(ImageImportWork, ASideBeyondThePixelBufferLimitRunsOutOfMemory)
{
    ImageImportWork work{};
    // 0x1000000 each way gives a side near 0x1000000 * 1.414, far past the limit; the failure sets
    // the out of memory flag and leaves neither buffer allocated.
    EXPECT_FALSE(image_import_work_alloc(&work, 0x1000000, 0x1000000));
    EXPECT_TRUE(kv_error_did_run_out_of_memory());
    EXPECT_FALSE(work.buffers[0]);
    EXPECT_FALSE(work.buffers[1]);
}

struct TargetCase {
    gint32 width, height;
    int scale;
    gint32 target_width, target_height;
};

class ImageImportTargetSize : public ::testing::TestWithParam<TargetCase> {};

// scale is a percentage of each side, rounded, then raised so the shorter side is at least 100 and
// capped at the full size. 1000 x 800 at 0 gives 125 x 100, at 250 it stays 1000 x 800, and 999 at
// 33 gives 329.67, rounded to 330.
TEST_P(ImageImportTargetSize, RoundsAndKeepsAHundredPixels)
{
    const TargetCase& c = GetParam();
    gint32 w = 0, h = 0;
    image_import_target_size(c.width, c.height, c.scale, &w, &h);
    EXPECT_EQ(w, c.target_width);
    EXPECT_EQ(h, c.target_height);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ImageImportTargetSize,
                         ::testing::Values(TargetCase{4000, 3000, 1, 133, 100}, TargetCase{3000, 4000, 1, 100, 133},
                                           TargetCase{1000, 800, 50, 500, 400}, TargetCase{1000, 800, 100, 1000, 800},
                                           TargetCase{1000, 800, 0, 125, 100}, TargetCase{1000, 800, 250, 1000, 800},
                                           TargetCase{101, 100, 33, 101, 100}, TargetCase{999, 999, 33, 330, 330}));

TEST(ImageImportHalve, AveragesFourPixelsExactlyForEvenLevels)
{
    // Levels that are multiples of 4 average without rounding.
    const std::vector<guint32> pixels = {0x000000, 0x040808, 0xFCFCFC, 0x101010,  //
                                         0x080404, 0x0C0C0C, 0x202020, 0x303030,  //
                                         0x999999, 0x999999, 0x123456, 0x123456};  // odd third row is left out
    std::vector<guint32> out(2);
    // A 4 x 3 image halves to 2 x 1, each output being the per-channel mean of a 2 x 2 block; each
    // channel of the first block holds 0, 4, 8 and 12 in some order, whose mean is 6.
    image_import_halve(pixels.data(), 4, 3, out.data());
    EXPECT_EQ(out[0], 0x060606u);
    // 0xFC + 0x10 + 0x20 + 0x30 = 348, a quarter of which is 87 in each channel.
    EXPECT_EQ(out[1], (0xFC + 0x10 + 0x20 + 0x30) / 4 * 0x010101u);
}

TEST(ImageImportResample, SamplesBilinearlyAndRepeatsTheLastColumn)
{
    // Two columns of levels 0 and 200 stretched to four: x = 0, 0.5, 1, 1.5.
    const std::vector<guint32> pixels = {0x000000, 0xC8C8C8, 0x000000, 0xC8C8C8};
    std::vector<guint32> out(4);
    // At x = 1.5 there is no column to the right of column 1, so its value of 200 is repeated
    // rather than blended.
    image_import_resample(pixels.data(), 2, 2, out.data(), 4, 1);
    EXPECT_EQ(out, (std::vector<guint32>{0x000000, 0x646464, 0xC8C8C8, 0xC8C8C8}));
}

TEST(ImageImportTables, NeutralSettingsMapEveryLevelToItself)
{
    guint8 table[256];
    // At 0 both tables are the identity, so neutral settings leave every level unchanged.
    image_import_colour_table(0, table);
    for (int j = 0; j < 256; ++j)
        EXPECT_EQ(table[j], j);
    image_import_exposure_table(0, 0, table);
    for (int j = 0; j < 256; ++j)
        EXPECT_EQ(table[j], j);
}

struct ExposureCase {
    int brightness, contrast;
    int level, mapped;
};

class ImageImportExposure : public ::testing::TestWithParam<ExposureCase> {};

// Each case pins one level of the table; brightness 50 lifts 0 to 127 and keeps 255, -50 halves
// 200 to 100, and 100 and -100 push the far ends across: 0 to 255 and 255 to 0.
TEST_P(ImageImportExposure, MapsLevels)
{
    const ExposureCase& c = GetParam();
    guint8 table[256];
    image_import_exposure_table(c.brightness, c.contrast, table);
    EXPECT_EQ(table[c.level], c.mapped);
}

// Contrast 50 spreads levels from the middle, 64 to 32 and 191 to 222; 100 splits 120 and 135 to 0
// and 255; -100 flattens both ends to 127. The values 200 and -300 lie outside that range and give
// the same ends as 100 and -100.
INSTANTIATE_TEST_SUITE_P(
    Levels, ImageImportExposure,
    ::testing::Values(ExposureCase{0, 50, 64, 32}, ExposureCase{0, 50, 191, 222}, ExposureCase{50, 0, 0, 127},
                      ExposureCase{50, 0, 255, 255}, ExposureCase{-50, 0, 200, 100}, ExposureCase{100, 0, 0, 255},
                      ExposureCase{-100, 0, 255, 0}, ExposureCase{0, 100, 120, 0}, ExposureCase{0, 100, 135, 255},
                      ExposureCase{0, -100, 0, 127}, ExposureCase{0, -100, 255, 127},
                      ExposureCase{0, 200, 135, 255}, ExposureCase{-300, 0, 255, 0}));

TEST(ImageImportTables, ColourBalanceRaisesOrLowersTheMiddleAndStaysMonotonic)
{
    guint8 more[256], less[256];
    image_import_colour_table(100, more);
    image_import_colour_table(-100, less);
    // Plus and minus 100 move the middle level by more than 40, while every step up the table
    // stays non-decreasing.
    EXPECT_GT(more[127], 127 + 40);
    EXPECT_LT(less[127], 127 - 40);
    for (int j = 1; j < 256; ++j) {
        EXPECT_GE(more[j], more[j - 1]) << j;
        EXPECT_GE(less[j], less[j - 1]) << j;
    }
}

TEST(ImageImportRotateAndCrop, NothingToDoForTheWholeImageUnturned)
{
    const auto pixels = kvtest::gradient_pixels(120, 100);
    Work work(120, 100);
    const ImageImportSettings settings = image_import_default_settings(120, 100);
    gint32 w = -1, h = -1;
    // Default settings crop the whole image at angle 0, so 0 is returned and w is left as it was,
    // still -1.
    EXPECT_EQ(image_import_rotate_and_crop(pixels.data(), 120, 100, &settings, work.side, work.buffers[0], &w, &h),
              0);
    EXPECT_EQ(w, -1);
}

TEST(ImageImportRotateAndCrop, AngleZeroCopiesTheCropAndPaintsWhiteOutsideTheImage)
{
    const auto pixels = kvtest::gradient_pixels(120, 100);
    Work work(120, 100);
    ImageImportSettings settings = image_import_default_settings(120, 100);
    // The crop covers columns -10 to 130 and rows 20 to 120, past the image on the left, right and
    // bottom; those pixels come out white.
    settings.crop_x = -10;
    settings.crop_y = 20;
    settings.crop_width = 140;
    settings.crop_height = 100;
    gint32 w = 0, h = 0;
    ASSERT_EQ(image_import_rotate_and_crop(pixels.data(), 120, 100, &settings, work.side, work.buffers[0], &w, &h),
              1);
    ASSERT_EQ(w, 140);
    ASSERT_EQ(h, 100);
    for (gint32 y = 0; y < h; ++y) {
        for (gint32 x = 0; x < w; ++x) {
            const int sx = x - 10, sy = y + 20;
            const bool inside = sx >= 0 && sx < 120 && sy < 100;
            // Output rows are w wide, and white is 0x00FFFFFF with the top byte clear.
            ASSERT_EQ(work.buffers[0][y * w + x], inside ? kvtest::gradient_at(sx, sy) : 0x00FFFFFFu)
                << x << "," << y;
        }
    }
}

TEST(ImageImportRotateAndCrop, AHalfTurnPutsTheRightHalfOnTheLeft)
{
    const auto pixels = kvtest::red_blue_pixels(200, 100);
    Work work(200, 100);
    ImageImportSettings settings = image_import_default_settings(200, 100);
    // Red left half, blue right; a turn of pi swaps them, allowing 2 for interpolation.
    settings.angle = G_PI;
    gint32 w = 0, h = 0;
    ASSERT_EQ(image_import_rotate_and_crop(pixels.data(), 200, 100, &settings, work.side, work.buffers[1], &w, &h),
              1);
    ASSERT_EQ(w, 200);
    ASSERT_EQ(h, 100);
    EXPECT_TRUE(kvtest::near_rgb(work.buffers[1][50 * w + 20], {0, 0, 255}, 2));
    EXPECT_TRUE(kvtest::near_rgb(work.buffers[1][50 * w + 180], {255, 0, 0}, 2));
}

TEST(ImageImportRotateAndCrop, ATurnedCropReachingPastTheImageIsWhiteThere)
{
    const std::vector<guint32> pixels(300 * 400, 0x000000);
    Work work(300, 400);  // side 500: the crop may run from -100 to 400 across
    ImageImportSettings settings = image_import_default_settings(300, 400);
    // A tiny turn keeps crop columns 20 and 480, near source columns -80 and 380, outside the 300
    // wide image, so white, while column 250 maps near source column 150 and is black.
    settings.angle = 0.01;
    settings.crop_x = -100;
    settings.crop_width = 500;
    gint32 w = 0, h = 0;
    ASSERT_EQ(image_import_rotate_and_crop(pixels.data(), 300, 400, &settings, work.side, work.buffers[0], &w, &h),
              1);
    EXPECT_EQ(w, 500);
    EXPECT_TRUE(kvtest::near_rgb(work.buffers[0][200 * w + 20], {255, 255, 255}, 0));
    EXPECT_TRUE(kvtest::near_rgb(work.buffers[0][200 * w + 250], {0, 0, 0}, 0));
    EXPECT_TRUE(kvtest::near_rgb(work.buffers[0][200 * w + 480], {255, 255, 255}, 0));
}

TEST(ImageImportResult, StartValuesGiveAJpegOfTheInputsSize)
{
    PixelInput input(kvtest::gradient_pixels(120, 100), 120, 100);
    Work work(120, 100);
    const ImageImportSettings settings = image_import_default_settings(120, 100);
    Result result;
    // The 0 asks for processing rather than keeping a JPEG's bytes, so even default settings
    // encode a new JPEG of the same size.
    ASSERT_TRUE(image_import_compute_result(&input, &work, &settings, 0, &result)) << kv_error_get();
    EXPECT_FALSE(result.borrowed);
    ASSERT_TRUE(result.bytes);
    EXPECT_EQ(result.width, 120);
    EXPECT_EQ(result.height, 100);
    gint32 w = 0, h = 0;
    Pixels decoded(kv_jpeg_decompress_from_memory(result.bytes, result.byte_count, &w, &h));
    ASSERT_TRUE(decoded) << kv_error_get();
    EXPECT_EQ(w, 120);
    EXPECT_EQ(h, 100);
    // result.pixels come from decoding the encoded bytes back, hence the JPEG tolerance of 6.
    EXPECT_TRUE(kvtest::near_rgb(result.pixels[50 * 120 + 60], kvtest::rgb_of(kvtest::gradient_at(60, 50)), 6));
    // Quality 90: the same bytes as the encoder gives at 90.
    EXPECT_EQ(text_of(result.bytes, result.byte_count), kvtest::jpeg_bytes(input.storage, 120, 100, 90));
}

TEST(ImageImportResult, HalfScaleHalvesByAveragingAlone)
{
    PixelInput input(kvtest::gradient_pixels(1000, 800), 1000, 800);
    Work work(1000, 800);
    ImageImportSettings settings = image_import_default_settings(1000, 800);
    settings.scale = 50;
    // With scale 50 and quality 100, bytes equal to encoding image_import_halve's output show that
    // 50 percent is done by halving alone, with no resampling after.
    settings.quality = 100;
    Result result;
    ASSERT_TRUE(image_import_compute_result(&input, &work, &settings, 0, &result)) << kv_error_get();
    ASSERT_EQ(result.width, 500);
    ASSERT_EQ(result.height, 400);
    std::vector<guint32> halved(500 * 400);
    image_import_halve(input.pixels, 1000, 800, halved.data());
    EXPECT_EQ(text_of(result.bytes, result.byte_count), kvtest::jpeg_bytes(halved, 500, 400, 100));
}

TEST(ImageImportResult, ProcessesInOrderCropScaleThenTables)
{
    PixelInput input(std::vector<guint32>(400 * 300, 0x808080), 400, 300);
    Work work(400, 300);
    ImageImportSettings settings = image_import_default_settings(400, 300);
    settings.crop_x = 100;
    settings.crop_width = 200;
    settings.crop_height = 200;
    // Scale 1 on the 200 x 200 crop would give 2 x 2, which the 100 pixel minimum raises to 100 x
    // 100; from the 400 x 300 input it would give 133 x 100, so the crop came first. Brightness
    // -100 then turns the grey black.
    settings.scale = 1;
    settings.brightness = -100;
    Result result;
    ASSERT_TRUE(image_import_compute_result(&input, &work, &settings, 0, &result)) << kv_error_get();
    EXPECT_EQ(result.width, 100);
    EXPECT_EQ(result.height, 100);
    EXPECT_TRUE(kvtest::near_rgb(result.pixels[50 * 100 + 50], {0, 0, 0}, 2));
}

TEST(ImageImportResult, RecomputingWithTheSameWorkBuffersGivesTheSameResult)
{
    // Work buffers of several huge pages, whose memory is given back
    // between recomputations.
    const auto pixels = kvtest::gradient_pixels(800, 700);
    PixelInput input(pixels, 800, 700);
    Work work(800, 700);
    ImageImportSettings settings = image_import_default_settings(800, 700);
    settings.crop_x = 20;
    settings.crop_width = 700;
    Result first, second;
    ASSERT_TRUE(image_import_compute_result(&input, &work, &settings, 0, &first)) << kv_error_get();
    ASSERT_TRUE(image_import_compute_result(&input, &work, &settings, 0, &second)) << kv_error_get();
    // Equal bytes show that nothing from the first computation carries into the second; pixels are
    // checked against the input shifted 20 columns by the crop.
    EXPECT_EQ(text_of(first.bytes, first.byte_count), text_of(second.bytes, second.byte_count));
    for (auto [x, y] : {std::pair{100, 100}, {300, 400}, {600, 650}})
        EXPECT_TRUE(kvtest::near_rgb(second.pixels[y * 700 + x], kvtest::rgb_of(kvtest::gradient_at(x + 20, y)), 8))
            << x << "," << y;
}

TEST(ImageImportResult, NoChangesKeepsTheJpegFilesBytes)
{
    kvtest::TempDir dir;
    const std::string path = dir.file("photo.jpg");
    kvtest::write_image_file(kvtest::Format::jpeg, path, kvtest::gradient_pixels(120, 100), 120, 100);
    ImageImportInput input{};
    ASSERT_TRUE(image_import_read_file(path.c_str(), &input)) << kv_error_get();
    Work work(input.width, input.height);
    ImageImportSettings settings = image_import_default_settings(input.width, input.height);
    settings.brightness = 50;
    Result result;
    // The 1 keeps the JPEG's bytes, so brightness 50 has no effect and the result borrows the
    // input's pixels instead of owning new ones.
    ASSERT_TRUE(image_import_compute_result(&input, &work, &settings, 1, &result));
    EXPECT_TRUE(result.borrowed);
    EXPECT_EQ(result.pixels, input.pixels);
    // The bytes go into a temporary file behind the image, whose contents must equal the original
    // file.
    kv::ImagePtr image(image_import_make_image(result.bytes, result.byte_count, result.width, result.height));
    ASSERT_TRUE(image) << kv_error_get();
    EXPECT_EQ(image->width, 120);
    EXPECT_EQ(image->height, 100);
    EXPECT_EQ(file_contents(image.get()), kvtest::read_file(path));
    // Cleared by hand because plain structs are used here; the result, which borrows the input's
    // pixels, is cleared before the input.
    image_import_result_clear(&result);
    image_import_input_clear(&input);
}

TEST(ImageImportResult, AFailedEncodingFallsBackToTheUnprocessedInput)
{
    PixelInput input(kvtest::gradient_pixels(120, 100), 120, 100);
    Work work(120, 100);
    ImageImportSettings settings = image_import_default_settings(120, 100);
    settings.scale = 50;
    Result result;
    {
        // A cap of 1 makes decoding the encoded bytes back fail; the scope ends before the checks.
        kvtest::PixelCapScope cap(1);  // the round trip's decoder is refused its buffer
        EXPECT_FALSE(image_import_compute_result(&input, &work, &settings, 0, &result));
    }
    EXPECT_TRUE(kvtest::starts_with(kv_error_get(), "Error when applying image data transformations.\n"))
        << kv_error_get();
    // On failure the result falls back to the input: its pixels, its width of 120 rather than the
    // halved 60, and no bytes.
    EXPECT_TRUE(result.borrowed);
    EXPECT_EQ(result.pixels, input.pixels);
    EXPECT_EQ(result.width, 120);
    EXPECT_FALSE(result.bytes);
}

TEST(ImageImportMakeImage, AFullDiskFailsWithTheWritingText)
{
    const std::string big(64 * 1024, 'j');
    const kvtest::ChildRun run = kvtest::run_in_child([&] {
        kvtest::FileSizeLimit limit(1024);
        // With files limited to 1024 bytes, the 64 KiB cannot be written; the returned string
        // carries the error text back from the child.
        KvImage* image = image_import_make_image(reinterpret_cast<const guint8*>(big.data()), big.size(), 1, 1);
        kv_image_destroy(image);
        return std::string(image ? "made" : kv_error_get());
    });
    EXPECT_TRUE(kvtest::starts_with(run.result, "I/O error writing to temp file for image.\n")) << run.result;
}

TEST(ImageImportResult, ACairoFailureWhileRotatingSkipsRotationAndCropAlone)
{
    // Cairo refuses image surfaces wider than 32767 pixels.
    constexpr gint32 width = 32768;
    // 32768 x 200 is 6,553,600 pixels; with the crop skipped, halving leaves 16384 x 100.
    PixelInput input(std::vector<guint32>(gsize(width) * 200, 0x808080), width, 200);
    // Work buffers that hold the halved image, which is all this needs.
    Work work(1200, 1000);
    ImageImportSettings settings = image_import_default_settings(width, 200);
    // Angle and crop both go through the rotate step, which fails on the width Cairo refuses, so
    // both are dropped while scale, brightness and quality still apply.
    settings.angle = 0.1;
    settings.crop_x = 10;
    settings.crop_width = 100;
    settings.crop_height = 100;
    settings.scale = 50;
    settings.brightness = -100;
    settings.quality = 100;
    kv_error_clear();
    Result result;
    // The computation still succeeds; rotation_skipped and the graphics error text report what was
    // left out.
    ASSERT_TRUE(image_import_compute_result(&input, &work, &settings, 0, &result)) << kv_error_get();
    EXPECT_EQ(result.rotation_skipped, 1);
    EXPECT_STREQ(kv_error_get(), "An internal error in the graphics subsystem occurred.");
    // The whole image, halved and darkened.
    EXPECT_FALSE(result.borrowed);
    ASSERT_TRUE(result.bytes);
    EXPECT_EQ(result.width, width / 2);
    EXPECT_EQ(result.height, 100);
    EXPECT_TRUE(kvtest::near_rgb(result.pixels[50 * (width / 2) + 50], {0, 0, 0}, 2));
    // Cleared so this error text does not carry into later tests.
    kv_error_clear();
}

TEST(ImageImportResult, AResultMadeWithoutFailuresSkipsNothing)
{
    PixelInput input(kvtest::gradient_pixels(120, 100), 120, 100);
    Work work(120, 100);
    ImageImportSettings settings = image_import_default_settings(120, 100);
    settings.angle = 0.1;
    Result result;
    ASSERT_TRUE(image_import_compute_result(&input, &work, &settings, 0, &result)) << kv_error_get();
    // A turn of 0.1 on 120 x 100 stays within Cairo's limits, so nothing is skipped.
    EXPECT_EQ(result.rotation_skipped, 0);
}

}  // namespace
