/*
 * Checks the PNG decoder against images that the helpers build in memory. Each case is decoded in
 * the three alpha modes and compared word by word; further tests cover error text, zip and file
 * sources, size limits and skipped metadata chunks. The decode helper wraps
 * kv_png_decompress_from_memory and copies w times h words out of the returned buffer, so every
 * comparison is on a plain vector. Words hold alpha in the top byte, then red, green and blue, as
 * the RGB case shows: bytes 255, 0, 0 come out as 0xFFFF0000. After each failing call the error
 * text is read back through kv_error_get.
 */
#include "image_test_helpers.h"
#include "foundation/guards.h"
#include "foundation/zip.h"
#include "support/test_support.h"
#include "zip_test_helpers.h"

#include "foundation/error.h"
#include "foundation/png.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kvtest::bytes;
using kvtest::PngSpec;
using kvtest::Pixels;

// Result of one decode: the pixel words, empty if decoding failed, and the opaque flag, which
// stays -1 until the decoder writes it.
struct Decoded {
    std::vector<guint32> words;
    int opaque = -1;
};

// Decodes in the given mode: 0 over white, 1 straight, 2 premultiplied, the order in which
// AlphaCase lists them. A failure is recorded with the error text, but the test goes on and no
// words are returned. The count is widened to size_t before multiplying, so a large w times h does
// not overflow int.
Decoded decode(const std::string& png, int mode)
{
    gint32 w = 0;
    gint32 h = 0;
    Decoded decoded;
    Pixels pixels(kv_png_decompress_from_memory(png.data(), png.size(), mode, &w, &h, &decoded.opaque));
    EXPECT_TRUE(pixels) << kv_error_get();
    if (pixels)
        decoded.words.assign(pixels.get(), pixels.get() + size_t(w) * h);
    return decoded;
}

// One source image and the words expected from it in each of the three modes.
struct AlphaCase {
    const char* name;
    PngSpec spec;
    // Words in the modes over white, straight and premultiplied.
    std::vector<guint32> over_white;
    std::vector<guint32> straight;
    std::vector<guint32> premultiplied;
};

// The RGBA, 16-bit RGBA and palette-with-transparency cases describe the same three pixels, so
// they share one set of expected words.
std::vector<AlphaCase> alpha_cases()
{
    // A pixel with alpha 128 and red 255; a transparent green one; an opaque one.
    const std::vector<guint32> half_red_over_white{0xFFFF7F7F, 0xFFFFFFFF, 0xFF0A141E};
    const std::vector<guint32> half_red_straight{0x80FF0000, 0x0000FF00, 0xFF0A141E};
    // Worked example: red 255 at alpha 128 over white keeps red 255, and green and blue become 255
    // x 127 / 255 = 127 (0x7F); premultiplied, red becomes 255 x 128 / 255 = 128 (0x80). Grey 200
    // at alpha 128 gives 0xE3 (227) over white and 0x64 (100) premultiplied.
    const std::vector<guint32> half_red_premultiplied{0x80800000, 0x00000000, 0xFF0A141E};
    // In the 16-bit cases each sample is two equal bytes, so 0xFFFF, 0x8080 and 0x0000 come out as
    // 0xFF, 0x80 and 0x00. The 2-bit grey byte 0x1B packs the values 0 to 3, which are spread to
    // 0x00, 0x55, 0xAA and 0xFF. Palette indices 1, 0 pick blue and then red. The transparency
    // list gives entries 0 and 1 alpha 128 and 0, while entry 2 stays opaque. In the last case the
    // pixel 4, 5, 6 is the one made transparent.
    return {
        {"RGB",
         {2, 1, PNG_COLOR_TYPE_RGB, 8, {bytes({255, 0, 0, 0, 0, 255})}},
         {0xFFFF0000, 0xFF0000FF},
         {0xFFFF0000, 0xFF0000FF},
         {0xFFFF0000, 0xFF0000FF}},
        {"RGBA",
         {3, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {bytes({255, 0, 0, 128, 0, 255, 0, 0, 10, 20, 30, 255})}},
         half_red_over_white,
         half_red_straight,
         half_red_premultiplied},
        {"RGBA 16-bit",
         {3,
          1,
          PNG_COLOR_TYPE_RGB_ALPHA,
          16,
          {bytes({255, 255, 0, 0, 0, 0, 128, 128, 0, 0, 255, 255, 0, 0, 0, 0, 10, 10, 20, 20, 30, 30, 255, 255})}},
         half_red_over_white,
         half_red_straight,
         half_red_premultiplied},
        {"RGB 16-bit",
         {1, 1, PNG_COLOR_TYPE_RGB, 16, {bytes({255, 255, 128, 128, 0, 0})}},
         {0xFFFF8000},
         {0xFFFF8000},
         {0xFFFF8000}},
        {"grey",
         {2, 1, PNG_COLOR_TYPE_GRAY, 8, {bytes({0, 200})}},
         {0xFF000000, 0xFFC8C8C8},
         {0xFF000000, 0xFFC8C8C8},
         {0xFF000000, 0xFFC8C8C8}},
        {"grey 2-bit",
         {4, 1, PNG_COLOR_TYPE_GRAY, 2, {bytes({0x1B})}},  // 0, 1, 2, 3
         {0xFF000000, 0xFF555555, 0xFFAAAAAA, 0xFFFFFFFF},
         {0xFF000000, 0xFF555555, 0xFFAAAAAA, 0xFFFFFFFF},
         {0xFF000000, 0xFF555555, 0xFFAAAAAA, 0xFFFFFFFF}},
        {"grey and alpha",
         {2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {bytes({200, 128, 50, 255})}},
         {0xFFE3E3E3, 0xFF323232},
         {0x80C8C8C8, 0xFF323232},
         {0x80646464, 0xFF323232}},
        {"palette",
         {2, 1, PNG_COLOR_TYPE_PALETTE, 8, {bytes({1, 0})}, {{255, 0, 0}, {0, 0, 255}}},
         {0xFF0000FF, 0xFFFF0000},
         {0xFF0000FF, 0xFFFF0000},
         {0xFF0000FF, 0xFFFF0000}},
        {"palette with transparency",
         {3, 1, PNG_COLOR_TYPE_PALETTE, 8, {bytes({0, 1, 2})}, {{255, 0, 0}, {0, 255, 0}, {10, 20, 30}}, {128, 0}},
         half_red_over_white,
         half_red_straight,
         half_red_premultiplied},
        {"RGB with a transparent colour",
         {2, 1, PNG_COLOR_TYPE_RGB, 8, {bytes({1, 2, 3, 4, 5, 6})}, {}, {}, true, {0, 4, 5, 6, 0}},
         {0xFF010203, 0xFFFFFFFF},
         {0xFF010203, 0x00040506},
         {0xFF010203, 0x00000000}},
    };
}

// The opaque flag must be 1 exactly when every expected word has alpha 0xFF. Compositing over
// white always yields alpha 0xFF, so mode 0 expects 1 even for images with transparency.
TEST(PngDecoder, AlphaModes)
{
    for (const AlphaCase& c : alpha_cases()) {
        SCOPED_TRACE(c.name);
        const std::string png = kvtest::png_bytes(c.spec);
        // Indexed by mode, so this order fixes which expectation belongs to modes 0, 1 and 2.
        const std::vector<guint32>* expected[] = {&c.over_white, &c.straight, &c.premultiplied};
        for (int mode = 0; mode <= 2; ++mode) {
            SCOPED_TRACE(mode);
            const Decoded decoded = decode(png, mode);
            EXPECT_EQ(decoded.words, *expected[mode]);
            bool opaque = true;
            for (guint32 word : *expected[mode])
                opaque = opaque && (word >> 24) == 0xFF;
            EXPECT_EQ(decoded.opaque, opaque ? 1 : 0);
        }
    }
}

TEST(PngDecoder, PremultipliesWithRounding)
{
    // v x a / 255 to the nearest integer for every colour and alpha.
    std::string row;
    for (int a = 0; a < 256; ++a) {
        for (int v : {1, 127, 128, 254, 255})
            row += bytes({v, v, v, a});
    }
    // All 256 alphas times five colour values make one row of 1280 pixels, which is read back in
    // the same order.
    const PngSpec spec{5 * 256, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {row}};
    const Decoded decoded = decode(kvtest::png_bytes(spec), KV_PNG_ALPHA_PREMULTIPLIED);
    ASSERT_EQ(decoded.words.size(), 5u * 256);
    size_t i = 0;
    for (int a = 0; a < 256; ++a) {
        for (int v : {1, 127, 128, 254, 255}) {
            // Adding 127 before the division rounds to the nearest integer: v 127 at alpha 128
            // gives (16256 + 127) / 255 = 64.
            const guint32 c = guint32((v * a + 127) / 255);
            EXPECT_EQ(decoded.words[i++], guint32(a) << 24 | c << 16 | c << 8 | c) << v << " at alpha " << a;
        }
    }
}

// A 9 by 9 image with a distinct colour and alpha at every pixel is encoded both plain and
// interlaced, and every mode must give the same words for both.
TEST(PngDecoder, InterlacedImagesDecodeLikePlainOnes)
{
    PngSpec spec{9, 9, PNG_COLOR_TYPE_RGB_ALPHA, 8, {}};
    for (int y = 0; y < 9; ++y) {
        std::string row;
        for (int x = 0; x < 9; ++x)
            row += bytes({x * 20, y * 20, 100, 55 + x * y * 2});
        spec.rows.push_back(row);
    }
    const std::string plain = kvtest::png_bytes(spec);
    spec.interlaced = true;
    const std::string interlaced = kvtest::png_bytes(spec);
    // Makes sure the two encodings really differ; otherwise the comparison below would prove
    // nothing.
    ASSERT_NE(plain, interlaced);
    for (int mode = 0; mode <= 2; ++mode)
        EXPECT_EQ(decode(interlaced, mode).words, decode(plain, mode).words);
    // Pins one absolute value so the two decodes cannot agree on a wrong result. Pixel 10 is at x
    // 1, y 1, so red and green are 20 (0x14), blue is 100 (0x64) and alpha is 55 + 2 = 57 (0x39),
    // shown straight in mode 1.
    EXPECT_EQ(decode(interlaced, 1).words[10], 0x39141464u);
}

TEST(PngSignature, NeedsAllEightBytes)
{
    EXPECT_TRUE(kv_png_check_signature(kvtest::png_signature.data(), 8));
    // Cleared first, so the message read below can only come from the seven-byte check.
    kv_error_clear();
    EXPECT_FALSE(kv_png_check_signature(kvtest::png_signature.data(), 7));
    EXPECT_STREQ(kv_error_get(), "The input data is not a PNG image.");
    EXPECT_FALSE(kv_png_check_signature("GIF89a..", 8));
}

// Each broken input must return null, set the exact error chain, and leave the width and the
// opaque flag at 0 rather than the -1 they start as. libpng's own text follows the generic message
// after a blank line.
TEST(PngDecoder, Failures)
{
    const std::string good =
        kvtest::png_bytes({2, 2, PNG_COLOR_TYPE_RGB, 8, {std::string(6, 'a'), std::string(6, 'b')}});
    struct Case {
        const char* name;
        std::string data;
        const char* chain;
    };
    // The header cut at 20 bytes ends inside the IHDR data, after the 8-byte signature and 8 bytes
    // of chunk length and type. The IDAT cut keeps the chunk type plus two bytes, so the decoder
    // runs out inside the compressed data.
    const Case cases[] = {
        {"not a PNG", "GIF89a plus some more", "The input data is not a PNG image."},
        {"shorter than the signature", kvtest::png_signature.substr(0, 5), "The input data is not a PNG image."},
        {"ends in the header", good.substr(0, 20), "Error reading PNG data.\n\nEOF too soon."},
        {"ends in the data", good.substr(0, good.find("IDAT") + 6), "Error reading PNG data.\n\nEOF too soon."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gint32 w = -1;
        gint32 h = -1;
        int opaque = -1;
        EXPECT_EQ(kv_png_decompress_from_memory(c.data.data(), c.data.size(), 1, &w, &h, &opaque), nullptr);
        EXPECT_STREQ(kv_error_get(), c.chain);
        EXPECT_EQ(w, 0);
        EXPECT_EQ(opaque, 0);
    }
}

// A PNG read from a zip archive by path decodes like one read from memory: the grey byte 'x' (120,
// 0x78) gives 0xFF787878. A missing entry fails with the archive's message at the start of the
// error text. A null opaque pointer is accepted.
TEST(PngDecoder, StreamFailuresKeepTheStreamsText)
{
    const std::string png = kvtest::png_bytes({1, 1, PNG_COLOR_TYPE_GRAY, 8, {"x"}});
    const std::string archive_bytes = kvtest::make_zip({{"a.png", png}});
    kv::ZipPtr archive(kv_zip_open_archive_for_reading_from_buffer(archive_bytes.data(), archive_bytes.size()));
    ASSERT_TRUE(archive);
    gint32 w = 0;
    gint32 h = 0;
    Pixels pixels(kv_png_decompress_from_zip_file_path(archive.get(), "a.png", 0, &w, &h, nullptr));
    EXPECT_TRUE(pixels) << kv_error_get();
    EXPECT_EQ(pixels.get()[0], 0xFF787878u);
    EXPECT_EQ(kv_png_decompress_from_zip_file_path(archive.get(), "b.png", 0, &w, &h, nullptr), nullptr);
    EXPECT_EQ(std::string(kv_error_get()).rfind("Opening compressed input file failed.", 0), 0u) << kv_error_get();
}

// The decoder starts at the file's current offset rather than rewinding: the fseek moves past the
// four junk bytes before the signature, and decoding then succeeds.
TEST(PngDecoder, ReadsFromAFilesCurrentPosition)
{
    kvtest::TempDir dir;
    kvtest::write_file(dir.file("a.png"), "junk" + kvtest::png_bytes({1, 1, PNG_COLOR_TYPE_GRAY, 8, {"x"}}));
    kv::FilePtr file(fopen(dir.file("a.png").c_str(), "rb"));
    ASSERT_EQ(fseek(file.get(), 4, SEEK_SET), 0);
    gint32 w = 0;
    gint32 h = 0;
    Pixels pixels(kv_png_decompress_from_file(file.get(), 2, &w, &h, nullptr));
    ASSERT_TRUE(pixels) << kv_error_get();
    EXPECT_EQ(w, 1);
    EXPECT_EQ(pixels.get()[0], 0xFF787878u);
}

TEST(PngDecoder, SizesArePassedThroughTheLimitsBeforeAllocating)
{
    gint32 w = 0;
    gint32 h = 0;
    // Beyond the side limit: libpng's own check stops it.
    const std::string wide = kvtest::png_header_only(0x1000001, 1);
    EXPECT_EQ(kv_png_decompress_from_memory(wide.data(), wide.size(), 0, &w, &h, nullptr), nullptr);
    EXPECT_EQ(std::string(kv_error_get()).rfind("Error reading PNG data.\n\n", 0), 0u) << kv_error_get();
    // A rejection from libpng's own check is not counted as running out of memory.
    EXPECT_FALSE(kv_error_did_run_out_of_memory());

    // Within it but more than the machine can hold.
    const std::string huge = kvtest::png_header_only(0x1000000, 0x1000000);
    EXPECT_EQ(kv_png_decompress_from_memory(huge.data(), huge.size(), 0, &w, &h, nullptr), nullptr);
    EXPECT_STREQ(kv_error_get(), kvtest::out_of_memory_text);
    EXPECT_TRUE(kv_error_did_run_out_of_memory());

    // Lowers the pixel cap for the rest of this scope. Even a 5 by 5 header, with no pixel data
    // behind it, is then refused and reported as running out of memory rather than as a short
    // file.
    kvtest::PixelCapScope cap(99);
    const std::string small = kvtest::png_header_only(5, 5);
    EXPECT_EQ(kv_png_decompress_from_memory(small.data(), small.size(), 0, &w, &h, nullptr), nullptr);
    EXPECT_TRUE(kv_error_did_run_out_of_memory());
}

}  // namespace

// Metadata chunks are skipped unread, so a chunk's declared length (up to
// 2 GiB) is never allocated before its bytes are there. A 62-byte file whose
// zTXt chunk declared 1.7 GB once made the decoder clear that much memory.
TEST(PngDecoder, MetadataChunksAreNotSizedFromTheirLength)
{
    // Skipped where no allocation hook exists, because the check is on the largest single
    // allocation.
    if (!kvtest::AllocationWatch::available())
        GTEST_SKIP() << "needs AddressSanitizer's allocation hook";
    using kvtest::detail::be32;
    const std::string header =
        kvtest::png_signature + kvtest::detail::png_chunk("IHDR", be32(12) + be32(7) + bytes({8, 6, 0, 0, 0}));
    // Over libpng's chunk limit (it only warns), and under it.
    for (guint32 length : {0x69657742u, 7000000u}) {
        for (const char* type : {"tEXt", "zTXt", "iTXt", "sPLT", "pCAL", "sCAL", "eXIf"}) {
            SCOPED_TRACE(std::string(type) + " " + std::to_string(length));
            // After the IHDR for a 12 by 7 RGBA image, only three bytes follow the declared length
            // and type. The file therefore ends long before the chunk does, and decoding must stop
            // with end-of-file.
            const std::string png = header + be32(length) + type + bytes({0xfb, 0x32, 0});
            gint32 w = -1;
            gint32 h = -1;
            kvtest::AllocationWatch watch;
            EXPECT_EQ(kv_png_decompress_from_memory(png.data(), png.size(), 0, &w, &h, nullptr), nullptr);
            EXPECT_STREQ(kv_error_get(), "Error reading PNG data.\n\nEOF too soon.");
            // The largest allocation during the decode must stay below 1 MiB, whatever length the
            // chunk declared.
            EXPECT_LT(watch.largest(), 1u << 20);
        }
    }
}

// The text of an image that is all there does not change its pixels.
TEST(PngDecoder, SkipsTextChunks)
{
    const std::string plain = kvtest::png_bytes({1, 1, PNG_COLOR_TYPE_GRAY, 8, {"x"}});
    // Backs up four bytes from the IDAT type to its length field, so the text chunks go in before
    // the whole IDAT chunk.
    const size_t idat = plain.find("IDAT") - 4;
    const std::string with_text = plain.substr(0, idat) + kvtest::detail::png_chunk("tEXt", std::string("Title\0Vase", 10)) +
                                  kvtest::detail::png_chunk("zTXt", std::string("Note\0\0\x78\x9c\x03\0\0\0\0\x01", 14)) +
                                  plain.substr(idat);
    gint32 w = 0;
    gint32 h = 0;
    Pixels pixels(kv_png_decompress_from_memory(with_text.data(), with_text.size(), 0, &w, &h, nullptr));
    ASSERT_TRUE(pixels) << kv_error_get();
    // Same grey word as the plain image gives, so the inserted chunks changed nothing.
    EXPECT_EQ(pixels.get()[0], 0xFF787878u);
}
