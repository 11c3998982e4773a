/*
 * Checks image_import_read_file and image_import_check_size. Files of each format are written
 * under another format's extension and must still decode by their contents to the right size and
 * colours. Broken, empty, missing and named-pipe paths must fail with fixed error texts. A TIFF
 * past a pixel cap must report running out of memory. The size check must keep a minimum of 100
 * pixels each way, and only a JPEG input keeps the file's own bytes beside its decoded pixels.
 */
#include "editor/image_import_decode.h"

#include "foundation/error.h"
#include "image_import_test_helpers.h"
#include "support/pixel_cap.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

namespace {

using kvtest::Format;

// Clears the input on destruction, so every exit from a test, a failed ASSERT included, releases
// what the read allocated.
struct Input : ImageImportInput {
    Input() : ImageImportInput{} {}
    ~Input() { image_import_input_clear(this); }
};

struct FormatCase {
    Format format;
    const char* name;  // misleading on purpose: the contents decide
    // Largest channel difference allowed at the sampled points; only the lossy JPEG case needs
    // more than zero.
    int tolerance;
};

class ImageImportDecode : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ImageImportDecode, ReadsEachFormatWhateverItsName)
{
    const FormatCase& c = GetParam();
    kvtest::TempDir dir;
    const std::string path = dir.file(c.name);
    const auto pixels = kvtest::gradient_pixels(120, 100);
    kvtest::write_image_file(c.format, path, pixels, 120, 100);

    Input input;
    ASSERT_TRUE(image_import_read_file(path.c_str(), &input)) << kv_error_get();
    EXPECT_EQ(input.width, 120);
    EXPECT_EQ(input.height, 100);
    // Samples the four corners and the centre; pixels are stored row by row, so (x, y) sits at y *
    // 120 + x.
    for (auto [x, y] : {std::pair{0, 0}, {119, 0}, {60, 50}, {0, 99}, {119, 99}})
        EXPECT_TRUE(kvtest::near_rgb(input.pixels[y * 120 + x], kvtest::rgb_of(kvtest::gradient_at(x, y)),
                                     c.tolerance))
            << x << "," << y;
    // Only a JPEG input carries the file's bytes, byte for byte; PNG and TIFF inputs have pixels
    // alone, so bytes stays null and byte_count zero.
    if (c.format == Format::jpeg) {
        ASSERT_TRUE(input.bytes);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(input.bytes), input.byte_count),
                  kvtest::read_file(path));
    } else {
        EXPECT_FALSE(input.bytes);
        EXPECT_EQ(input.byte_count, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, ImageImportDecode,
                         ::testing::Values(FormatCase{Format::tiff, "photo.png", 0},
                                           FormatCase{Format::png, "photo.jpg", 0},
                                           FormatCase{Format::jpeg, "photo.tif", 6}));

struct BrokenCase {
    const char* contents;  // NULL: no file at all
    const char* message;
};

class ImageImportBrokenFile : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(ImageImportBrokenFile, FailsWithItsMessage)
{
    const BrokenCase& c = GetParam();
    kvtest::TempDir dir;
    const std::string path = dir.file("broken.jpg");
    if (c.contents)
        kvtest::write_file(path, c.contents);
    Input input;
    kv_error_clear();
    EXPECT_FALSE(image_import_read_file(path.c_str(), &input));
    EXPECT_FALSE(input.pixels);
    EXPECT_FALSE(input.bytes);
    const std::string error = kv_error_get();
    // A missing file's message runs on past the path with system text, so only its start is
    // checked: the fixed text, the path and a newline.
    if (c.contents)
        EXPECT_EQ(error, c.message);
    else
        EXPECT_TRUE(kvtest::starts_with(error, std::string(c.message) + path + "\n")) << error;
}

// An empty file gets its own text, while plain text and a file that begins like a JPEG but stops
// short both get the same read failure text.
INSTANTIATE_TEST_SUITE_P(
    Files, ImageImportBrokenFile,
    ::testing::Values(
        BrokenCase{"This is a text file, not a photograph.\n",
                   "Could not read the selected file. Perhaps it is not a valid JPEG, PNG, or TIFF file?"},
        BrokenCase{"", "Could not navigate the selected file."},
        BrokenCase{"\xFF\xD8\xFF\xE0 truncated JPEG",
                   "Could not read the selected file. Perhaps it is not a valid JPEG, PNG, or TIFF file?"},
        BrokenCase{nullptr, "Could not open the selected file:\n\n"}));

// Without a writer, reading a named pipe would wait for ever.
TEST(ImageImportNamedPipe, IsRefusedAtOnce)
{
    kvtest::TempDir dir;
    const std::string path = dir.file("pipe.jpg");
    // A FIFO with no writer at the .jpg path; the read runs through run_in_child, whose result is
    // the string the lambda returns.
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    const kvtest::ChildRun run = kvtest::run_in_child([&] {
        Input input;
        kv_error_clear();
        const int read = image_import_read_file(path.c_str(), &input);
        // Return value and error text are joined into one string, so the single comparison below
        // checks both.
        return std::to_string(read) + "|" + kv_error_get();
    }, 5);
    // Expected refusal: zero returned, then the open failure text naming the path, followed by the
    // message for EINVAL.
    EXPECT_EQ(run.result, "0|Could not open the selected file:\n\n" + path + "\n\n" +
                              kvtest::errno_message("Cannot open file.", EINVAL));
}

TEST(ImageImportDecodeMemory, ATiffBeyondTheMemoryCapStopsWithTheOutOfMemoryText)
{
    kvtest::TempDir dir;
    const std::string path = dir.file("big.tif");
    kvtest::write_image_file(Format::tiff, path, kvtest::gradient_pixels(200, 200), 200, 200);
    // The cap equals what a 200 x 100 image of four-byte pixels takes, half of the 200 x 200 image
    // written, so the decode cannot fit.
    kvtest::PixelCapScope cap(200 * 100 * 4);
    Input input;
    EXPECT_FALSE(image_import_read_file(path.c_str(), &input));
    EXPECT_TRUE(kv_error_did_run_out_of_memory());
    EXPECT_NE(std::string(kv_error_get()).find(kvtest::out_of_memory_text), std::string::npos) << kv_error_get();
}

struct SizeCase {
    gint32 width;
    gint32 height;
    int accepted;
};

class ImageImportSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ImageImportSize, NeedsAHundredPixelsEachWay)
{
    const SizeCase& c = GetParam();
    kv_error_clear();
    // The error is cleared first, so an accepted size is seen to leave the text empty rather than
    // merely unchanged.
    EXPECT_EQ(image_import_check_size(c.width, c.height), c.accepted);
    EXPECT_STREQ(kv_error_get(),
                 c.accepted ? "" : "The image is too small. It needs to be at least 100 x 100 pixels.");
}

// 99 on either side is refused while 100 x 100 is accepted, so the minimum of 100 applies to each
// side on its own.
INSTANTIATE_TEST_SUITE_P(Sizes, ImageImportSize,
                         ::testing::Values(SizeCase{99, 500, 0}, SizeCase{500, 99, 0}, SizeCase{100, 100, 1},
                                           SizeCase{0, 0, 0}, SizeCase{6000, 4000, 1}));

}  // namespace
