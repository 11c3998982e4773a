/*
 * Tests the TIFF decoder, which turns a file into width × height words, top row first, each
 * holding a pixel as 0xRRGGBB, and reports the size through two out-parameters. decode wraps that
 * call: it checks the reported size and copies the words into a vector so that cases compare with
 * ==. Well-formed images of a chosen orientation and alpha kind come from write_tiff.
 * tiff_claiming hand-builds a header whose declared size can disagree with its three data bytes,
 * to test the size limits and a layout the reader cannot handle. On failure the tests check the
 * error text and that the size was reset to zero.
 */
#include "image_test_helpers.h"
#include "support/test_support.h"

#include "foundation/error.h"
#include "foundation/tiff.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kvtest::bytes;
using kvtest::near_rgb;
using kvtest::Pixels;
using kvtest::TiffSpec;
using kvtest::write_tiff;

// Returns an empty vector on failure, so later comparisons fail instead of reading a null buffer.
// Casting to size_t before multiplying keeps w * h from being computed in 32 bits.
std::vector<guint32> decode(const std::string& path, gint32 expected_width, gint32 expected_height)
{
    gint32 w = 0;
    gint32 h = 0;
    Pixels pixels(kv_tiff_decompress_from_file(path.c_str(), &w, &h));
    EXPECT_TRUE(pixels) << kv_error_get();
    EXPECT_EQ(w, expected_width);
    EXPECT_EQ(h, expected_height);
    if (!pixels)
        return {};
    return {pixels.get(), pixels.get() + size_t(w) * h};
}

TEST(TiffDecoder, ReadsOpaqueImagesTopLeftFirst)
{
    kvtest::TempDir dir;
    const TiffSpec rgb{2, 2, 3, 0, ORIENTATION_TOPLEFT, {bytes({255, 0, 0, 0, 255, 0}), bytes({0, 0, 255, 1, 2, 3})}};
    write_tiff(dir.file("rgb.tif"), rgb);
    // Red and green make the first row and blue the second. The last pixel, 1,2,3, becomes
    // 0x010203, which shows that red is the high byte.
    EXPECT_EQ(decode(dir.file("rgb.tif"), 2, 2), (std::vector<guint32>{0xFF0000, 0x00FF00, 0x0000FF, 0x010203}));

    // With one sample per pixel the grey level is copied into all three channels: 0x40 becomes
    // 0x404040.
    const TiffSpec grey{3, 1, 1, 0, ORIENTATION_TOPLEFT, {bytes({0, 0x40, 0xFF})}};
    write_tiff(dir.file("grey.tif"), grey);
    EXPECT_EQ(decode(dir.file("grey.tif"), 3, 1), (std::vector<guint32>{0x000000, 0x404040, 0xFFFFFF}));
}

TEST(TiffDecoder, TurnsOtherOrientationsToTopLeft)
{
    kvtest::TempDir dir;
    // The four pixels have distinct grey levels 1 to 4, so each expected word shows where a stored
    // pixel ended up.
    const std::vector<std::string> rows{bytes({1, 1, 1, 2, 2, 2}), bytes({3, 3, 3, 4, 4, 4})};
    struct Case {
        int orientation;
        std::vector<guint32> expected;
    };
    // BOTLEFT stores rows bottom first, so the stored second row (3, 4) comes out first. TOPRIGHT
    // mirrors each row. BOTRIGHT does both, which reverses all four pixels.
    const Case cases[] = {
        {ORIENTATION_TOPLEFT, {0x010101, 0x020202, 0x030303, 0x040404}},
        {ORIENTATION_BOTLEFT, {0x030303, 0x040404, 0x010101, 0x020202}},
        {ORIENTATION_TOPRIGHT, {0x020202, 0x010101, 0x040404, 0x030303}},
        {ORIENTATION_BOTRIGHT, {0x040404, 0x030303, 0x020202, 0x010101}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        // One file name is overwritten in each case, so no case can read an earlier case's file.
        write_tiff(dir.file("o.tif"), {2, 2, 3, 0, c.orientation, rows});
        EXPECT_EQ(decode(dir.file("o.tif"), 2, 2), c.expected);
    }
}

// Half-transparent pure red over white is (255, 128, 128), however the file
// stores its alpha; a transparent pixel is white; an opaque one stays.
TEST(TiffDecoder, CompositesAlphaOverWhite)
{
    kvtest::TempDir dir;
    struct Case {
        const char* name;
        int extra_sample;
        std::string row;
    };
    // The first pixel is half-transparent red, stored as 255,0,0 with straight alpha or as 127,0,0
    // premultiplied. The second and fourth have alpha 0. The third is opaque 10,20,30.
    const Case cases[] = {
        {"unassociated", EXTRASAMPLE_UNASSALPHA, bytes({255, 0, 0, 127, 0, 0, 255, 0, 10, 20, 30, 255, 0, 0, 0, 0})},
        {"associated", EXTRASAMPLE_ASSOCALPHA, bytes({127, 0, 0, 127, 0, 0, 0, 0, 10, 20, 30, 255, 0, 0, 0, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_tiff(dir.file("a.tif"), {4, 1, 4, c.extra_sample, ORIENTATION_TOPLEFT, {c.row}});
        const auto words = decode(dir.file("a.tif"), 4, 1);
        ASSERT_EQ(words.size(), 4u);
        // Tolerance 1 allows for rounding: each zero channel gets white's share, 255 × (255 − 127)
        // / 255 = 128.
        EXPECT_TRUE(near_rgb(words[0], {255, 128, 128}, 1));
        EXPECT_EQ(words[1], 0xFFFFFFu);
        // An opaque pixel passes through unchanged: 10, 20, 30 give 0x0A141E.
        EXPECT_EQ(words[2], 0x0A141Eu);
        EXPECT_EQ(words[3], 0xFFFFFFu);
    }
}

TEST(TiffDecoder, FilesThatAreNoTiffFail)
{
    kvtest::TempDir dir;
    // A PNG signature followed by junk is a readable file that is not a TIFF. The missing file
    // must give the same message.
    kvtest::write_file(dir.file("a.png"), kvtest::png_signature + "more bytes of no image");
    for (const std::string& path : {dir.file("a.png"), dir.file("missing.tif")}) {
        // Starting at −1 shows that both sizes are written as 0 when the decode fails.
        gint32 w = -1;
        gint32 h = -1;
        kv_error_clear();
        EXPECT_EQ(kv_tiff_decompress_from_file(path.c_str(), &w, &h), nullptr);
        EXPECT_STREQ(kv_error_get(), "File could not be opened or is not a TIFF file.");
        EXPECT_EQ(w, 0);
        EXPECT_EQ(h, 0);
    }
}

// A little-endian TIFF of one strip whose directory claims `width` x
// `height` RGB pixels of `samples` samples but holds three bytes.
std::string tiff_claiming(guint32 width, guint32 height, guint16 samples = 3)
{
    // Little-endian header with magic 42 and the first directory at offset 8. The directory has a
    // 2-byte count, nine 12-byte entries and a 4-byte next offset, so the data begins at 8 + 2 +
    // 108 + 4 = 122.
    kvtest::ByteWriter tiff;
    tiff.bytes("II").u16(42).u32(8);
    const int entries = 9;
    const guint32 data_offset = 8 + 2 + entries * 12 + 4;
    tiff.u16(entries);
    // Every entry holds one value. A SHORT (type 3) goes in the first two bytes of the 4-byte
    // value field, followed by two zero bytes.
    auto entry = [&](guint16 tag, guint16 type, guint32 value) {
        tiff.u16(tag).u16(type).u32(1);
        if (type == 3)
            tiff.u16(guint16(value)).u16(0);
        else
            tiff.u32(value);
    };
    entry(256, 4, width);        // ImageWidth, LONG
    entry(257, 4, height);       // ImageLength
    entry(258, 3, 8);            // BitsPerSample (one value for all three)
    entry(259, 3, 1);            // Compression: none
    entry(262, 3, 2);            // Photometric: RGB
    entry(273, 4, data_offset);  // StripOffsets
    entry(277, 3, samples);      // SamplesPerPixel
    entry(278, 4, height);       // RowsPerStrip
    entry(279, 4, 3);            // StripByteCounts
    tiff.u32(0);                 // no next directory
    // The single strip is three bytes, one RGB pixel's worth, whatever size the directory claims.
    tiff.bytes("abc");
    return tiff.data();
}

TEST(TiffDecoder, SizesArePassedThroughTheLimitsBeforeAllocating)
{
    kvtest::TempDir dir;
    // w and h are shared by the two failing calls and are not checked here.
    gint32 w = 0;
    gint32 h = 0;
    kvtest::write_file(dir.file("small.tif"), tiff_claiming(1, 1));
    // The bytes "abc" are 0x61, 0x62 and 0x63, so the one pixel decodes to 0x616263.
    EXPECT_EQ(decode(dir.file("small.tif"), 1, 1), std::vector<guint32>{0x616263});

    // A width one above 0x1000000 with height 1 must be rejected by the dimension check with its
    // own message.
    kvtest::write_file(dir.file("wide.tif"), tiff_claiming(0x1000001, 1));
    EXPECT_EQ(kv_tiff_decompress_from_file(dir.file("wide.tif").c_str(), &w, &h), nullptr);
    EXPECT_STREQ(kv_error_get(), "Pixel buffer dimension out of range.");

    // Each side is 0x1000000, so this fails with the out-of-memory text and sets the out-of-memory
    // flag, not the dimension message.
    kvtest::write_file(dir.file("huge.tif"), tiff_claiming(0x1000000, 0x1000000));
    EXPECT_EQ(kv_tiff_decompress_from_file(dir.file("huge.tif").c_str(), &w, &h), nullptr);
    EXPECT_STREQ(kv_error_get(), kvtest::out_of_memory_text);
    EXPECT_TRUE(kv_error_did_run_out_of_memory());

}

TEST(TiffDecoder, ImagesTheReaderCannotHandleFail)
{
    kvtest::TempDir dir;
    // RGB with one sample per pixel.
    kvtest::write_file(dir.file("odd.tif"), tiff_claiming(1, 1, 1));
    gint32 w = -1;
    gint32 h = -1;
    EXPECT_EQ(kv_tiff_decompress_from_file(dir.file("odd.tif").c_str(), &w, &h), nullptr);
    EXPECT_STREQ(kv_error_get(), "Failed reading TIFF data.");
    EXPECT_EQ(w, 0);
}

}  // namespace
