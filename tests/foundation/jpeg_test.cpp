/*
 * Tests the JPEG codec's signature check, its encoder and its decoders. Input comes from memory,
 * from FILE streams (including a fopencookie stream that fails on purpose) and from zip entries.
 * header_segments parses encoded output so that tests can inspect the tables and frame type the
 * encoder chose. Failure tests compare kv_error_get text, which joins an operation line, a blank
 * line and libjpeg's message. Other cases cover the pixel-buffer cap set through PixelCapScope,
 * the limit on scans in progressive images built by hand in grey_jpeg_of_scans, and replacement of
 * a file only after a successful encode.
 */
#include "image_test_helpers.h"
#include "support/test_support.h"
#include "zip_test_helpers.h"

#include "foundation/error.h"
#include "foundation/guards.h"
#include "foundation/jpeg.h"
#include "foundation/stream.h"
#include "foundation/zip.h"

#include <glib/gstdio.h>
#include <gtest/gtest.h>
// clang-format off
#include <stdio.h>
#include <jpeglib.h>
// clang-format on

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

namespace {

using kvtest::starts_with;
using kvtest::jpeg_bytes;
using kvtest::make_pixels;
using kvtest::near_rgb;
using kvtest::Pixels;

// Busy content, so that the scan data is long.
std::vector<guint32> noise_pixels(int width, int height)
{
    // The state is captured by reference and make_pixels calls the generator in row order, so the
    // same seed gives the same image on every run.
    guint32 state = 12345;
    return make_pixels(width, height, [&](int, int) {
        state = state * 1103515245 + 12345;
        // The shift keeps 24 bits, so the high byte of every word is zero.
        return state >> 8;
    });
}

// One JPEG marker segment as found by header_segments. data excludes the marker and the two-byte
// length field, and end is where the next segment begins.
struct Segment {
    guint8 marker;
    std::string data;  // without the length field
    size_t end;        // offset after the segment
};

// The marker segments from SOI up to and including SOS.
std::vector<Segment> header_segments(const std::string& jpeg)
{
    std::vector<Segment> segments;
    // Parsing starts at 2 to step over SOI. It stops at the first byte that is not 0xFF or when
    // fewer than four bytes remain.
    size_t at = 2;
    while (at + 4 <= jpeg.size() && guint8(jpeg[at]) == 0xFF) {
        const guint8 marker = guint8(jpeg[at + 1]);
        // The big-endian length counts its own two bytes but not the marker: FF DB 00 43 yields 65
        // data bytes, and the next segment starts at at + 2 + 0x43.
        const size_t length = size_t(guint8(jpeg[at + 2])) << 8 | guint8(jpeg[at + 3]);
        segments.push_back({marker, jpeg.substr(at + 4, length - 2), at + 2 + length});
        at += 2 + length;
        // Entropy-coded data follows SOS rather than further segments, so parsing ends there and
        // the last entry's end is where the scan data starts.
        if (marker == 0xDA)
            break;
    }
    return segments;
}

// Returns the first segment with the marker, as a pointer into segments that stays valid only
// while that vector is unchanged.
const Segment* find_segment(const std::vector<Segment>& segments, guint8 marker)
{
    for (const Segment& s : segments) {
        if (s.marker == marker)
            return &s;
    }
    return nullptr;
}

TEST(JpegSignature, NeedsFFD8)
{
    struct Case {
        std::string data;
        int ok;
    };
    // Two bytes FF D8 in that order are enough; a shorter input or reversed bytes fail.
    const Case cases[] = {
        {std::string("\xFF\xD8", 2), 1},
        {std::string("\xFF\xD8\xFF\xE0", 4), 1},
        {std::string("\xFF", 1), 0},
        {"", 0},
        {std::string("\xD8\xFF", 2), 0},
        {"\x89PNG", 0},
    };
    for (const Case& c : cases) {
        // Clearing first makes the expected text depend only on this call, so an accepted input
        // must leave the error empty.
        kv_error_clear();
        EXPECT_EQ(kv_jpeg_check_signature(c.data.data(), c.data.size()), c.ok);
        EXPECT_STREQ(kv_error_get(), c.ok ? "" : "The input data is not a JPEG image.");
    }
}

TEST(JpegRoundTrip, DecodesWhatWasEncodedAsOpaqueWords)
{
    const int width = 48;
    const int height = 32;
    // The high byte is ignored by the encoder.
    const auto source = make_pixels(width, height, [](int x, int y) {
        // All channels stay in 0..255 at 48 × 32: red up to 235, green up to 217, blue down to
        // 122. Odd columns get a nonzero high byte that the decoded words must not keep.
        return guint32(x * 5) << 16 | guint32(y * 7) << 8 | guint32(200 - x - y) | (x % 2 ? 0x12000000u : 0u);
    });
    const std::string bytes = jpeg_bytes(source, width, height, 100);
    gint32 w = 0;
    gint32 h = 0;
    Pixels pixels(kv_jpeg_decompress_from_memory(bytes.data(), bytes.size(), &w, &h));
    ASSERT_TRUE(pixels) << kv_error_get();
    ASSERT_EQ(w, width);
    ASSERT_EQ(h, height);
    for (int i = 0; i < width * height; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pixels.get()[i] >> 24, 0xFFu);
        const kvtest::Rgb expected = kvtest::rgb_of(source[i]);
        // Tolerance 6 allows for JPEG's rounding loss even at quality 100. Stopping at the first
        // bad pixel keeps the output short.
        ASSERT_TRUE(near_rgb(pixels.get()[i], expected, 6));
    }
}

TEST(JpegEncoder, UsesTheQualityGivenInBaselineTablesWithOptimisedHuffmanCoding)
{
    const auto grey = make_pixels(16, 16, [](int, int) { return 0x808080u; });
    struct Case {
        int quality;
        int first_luminance_quantizer;
    };
    // The standard luminance table starts with 16; quality scales it, and
    // baseline keeps every entry within 8 bits.
    const Case cases[] = {{50, 16}, {95, 2}, {100, 1}, {1, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quality);
        const std::string bytes = jpeg_bytes(grey, 16, 16, c.quality);
        const auto segments = header_segments(bytes);
        const Segment* dqt = find_segment(segments, 0xDB);
        ASSERT_TRUE(dqt);
        // The high nibble of the first DQT byte is the precision (0 for 8-bit entries), and
        // data[1] is the table's first entry.
        EXPECT_EQ(guint8(dqt->data[0]) >> 4, 0) << "8-bit table";
        EXPECT_EQ(guint8(dqt->data[1]), c.first_luminance_quantizer);
        EXPECT_TRUE(find_segment(segments, 0xC0)) << "baseline frame";
        EXPECT_FALSE(find_segment(segments, 0xC2)) << "progressive frame";
        // A flat image needs one DC code; the standard table has twelve.
        const Segment* dht = find_segment(segments, 0xC4);
        ASSERT_TRUE(dht);
        int codes = 0;
        // DHT bytes 1–16 count the codes of each length from 1 to 16, so their sum is the number
        // of symbols in the segment's first table.
        for (int i = 1; i <= 16; ++i)
            codes += guint8(dht->data[i]);
        EXPECT_LT(codes, 12);
    }
}

TEST(JpegDecoder, TruncatedDataStillDecodes)
{
    // Smooth enough to decode close to the source, busy enough for a long scan.
    const auto noise = noise_pixels(64, 64);
    const auto source = make_pixels(64, 64, [&](int x, int y) {
        // XOR with the low three bits of noise moves each channel by at most 7 from a smooth
        // gradient, inside the tolerance of 12 used below.
        return (guint32(x * 4) << 16 | guint32(y * 4) << 8 | guint32(x + y)) ^ (noise[size_t(y) * 64 + x] & 0x070707);
    });
    const std::string whole = jpeg_bytes(source, 64, 64, 90);
    // header_end is the offset just past SOS, where scan data begins. The three cuts keep no scan
    // data, about half of it, and all but the last two bytes.
    const size_t header_end = header_segments(whole).back().end;
    for (size_t cut : {header_end, (header_end + whole.size()) / 2, whole.size() - 2}) {
        SCOPED_TRACE(cut);
        const std::string bytes = whole.substr(0, cut);
        gint32 w = 0;
        gint32 h = 0;
        Pixels pixels(kv_jpeg_decompress_from_memory(bytes.data(), bytes.size(), &w, &h));
        ASSERT_TRUE(pixels) << kv_error_get();
        EXPECT_EQ(w, 64);
        EXPECT_EQ(h, 64);
        // The part that was there decodes as before.
        if (cut > header_end + 100) {
            // Pixel 0 is compared only when more than 100 bytes of scan survive; at the first cut
            // no scan data exists, so only the size is checked.
            EXPECT_TRUE(near_rgb(pixels.get()[0], kvtest::rgb_of(source[0]), 12));
        }
    }
}

// A JPEG of one (grey) or three (RGB) components made by libjpeg directly
// (its default error handling ends the process, which suits a test);
// progressive in libjpeg's standard progression when asked.
std::string libjpeg_bytes(const std::vector<guint8>& samples, int width, int height, int components,
                          bool progressive = false)
{
    // Zeroing cinfo and installing libjpeg's standard error manager before creating the compressor
    // makes any libjpeg error end the process.
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long length = 0;
    // jpeg_mem_dest allocates the output buffer and reports its size through length once
    // compression finishes; it is released with free below.
    jpeg_mem_dest(&cinfo, &out, &length);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    if (progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // samples is row-major with width * components bytes per row and must hold height such
        // rows. libjpeg only reads through the non-const row pointer.
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + size_t(cinfo.next_scanline) * width * components);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::string bytes(reinterpret_cast<const char*>(out), length);
    // jpeg_mem_dest allocates with malloc, so the buffer is released with free rather than g_free.
    free(out);
    return bytes;
}

TEST(JpegDecoder, GreyImagesBecomeOpaqueGreyWords)
{
    // A 2 × 2 single-component image at quality 100, so each level should come back within 2.
    const std::string bytes = libjpeg_bytes({0, 128, 255, 60}, 2, 2, 1);
    gint32 w = 0;
    gint32 h = 0;
    Pixels pixels(kv_jpeg_decompress_from_memory(bytes.data(), bytes.size(), &w, &h));
    ASSERT_TRUE(pixels) << kv_error_get();
    ASSERT_EQ(w * h, 4);
    const int levels[] = {0, 128, 255, 60};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pixels.get()[i] >> 24, 0xFFu);
        EXPECT_TRUE(near_rgb(pixels.get()[i], {levels[i], levels[i], levels[i]}, 2)) << i;
    }
}

// libjpeg skips segments it does not use; one longer than a stream's chunk
// is skipped in the stream itself.
TEST(JpegDecoder, SkipsLongSegmentsInEveryKindOfStream)
{
    const std::string plain = jpeg_bytes(kvtest::red_blue_pixels(16, 16), 16, 16, 95);
    const std::string comment(10000, 'c');
    // The APP5 segment's length field is the payload plus its own two bytes, 10002, written
    // big-endian.
    const std::string app = std::string("\xFF\xE5", 2) + char((comment.size() + 2) >> 8) +
                            char((comment.size() + 2) & 0xFF) + comment;
    // The segment is placed straight after SOI, ahead of the encoder's own segments.
    const std::string bytes = plain.substr(0, 2) + app + plain.substr(2);

    kvtest::TempDir dir;
    kvtest::write_file(dir.file("a.jpg"), bytes);
    // The same bytes are stored as a file and as a zip entry so that all three decoding paths see
    // identical input.
    const std::string archive_bytes = kvtest::make_zip({{"a.jpg", bytes}});
    kv::ZipPtr archive(kv_zip_open_archive_for_reading_from_buffer(archive_bytes.data(), archive_bytes.size()));
    ASSERT_TRUE(archive);
    kv::FilePtr file(fopen(dir.file("a.jpg").c_str(), "rb"));
    ASSERT_TRUE(file);

    gint32 w = 0;
    gint32 h = 0;
    Pixels from_memory(kv_jpeg_decompress_from_memory(bytes.data(), bytes.size(), &w, &h));
    Pixels from_file(kv_jpeg_decompress_from_file(file.get(), &w, &h));
    Pixels from_zip(kv_jpeg_decompress_from_zip_file_path(archive.get(), "a.jpg", &w, &h));
    // w and h are shared by the three calls, so the checks after the loop see the values left by
    // the zip decode.
    for (const Pixels* pixels : {&from_memory, &from_file, &from_zip}) {
        ASSERT_TRUE(*pixels) << kv_error_get();
        EXPECT_TRUE(near_rgb(pixels->get()[0], {255, 0, 0}, 4));
        // Index 15 is the last column of the first row, in the blue half.
        EXPECT_TRUE(near_rgb(pixels->get()[15], {0, 0, 255}, 4));
    }
    EXPECT_EQ(w, 16);

    // A segment that runs past the end of memory data is a read error.
    const std::string cut = bytes.substr(0, 3000);
    EXPECT_EQ(kv_jpeg_decompress_from_memory(cut.data(), cut.size(), &w, &h), nullptr);
    EXPECT_STREQ(kv_error_get(), "Failed decompressing JPEG image.\n\nJPEG failure: Input file read error");
}

TEST(JpegDecoder, FailuresCarryLibjpegsMessage)
{
    struct Case {
        std::string data;
        const char* chain_start;
    };
    const std::string whole = jpeg_bytes(noise_pixels(8, 8), 8, 8);
    // Only the start of the chained message is compared where libjpeg's wording depends on where
    // the data ends.
    const Case cases[] = {
        {"", "Failed decompressing JPEG image.\n\nJPEG failure: Empty input file"},
        {"GIF89a", "Failed decompressing JPEG image.\n\nJPEG failure: Not a JPEG file"},
        // Cut inside the header.
        {whole.substr(0, 30), "Failed decompressing JPEG image.\n\nJPEG failure: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chain_start);
        // Starting at -1 shows that a failed decode resets both outputs to 0.
        gint32 w = -1;
        gint32 h = -1;
        EXPECT_EQ(kv_jpeg_decompress_from_memory(c.data.data(), c.data.size(), &w, &h), nullptr);
        EXPECT_PRED2(starts_with, kv_error_get(), c.chain_start);
        EXPECT_EQ(w, 0);
        EXPECT_EQ(h, 0);
    }
}

TEST(JpegDecoder, StreamFailureIsAReadError)
{
    const std::string archive_bytes = kvtest::make_zip({{"a.jpg", jpeg_bytes(noise_pixels(8, 8), 8, 8)}});
    kv::ZipPtr archive(kv_zip_open_archive_for_reading_from_buffer(archive_bytes.data(), archive_bytes.size()));
    ASSERT_TRUE(archive) << kv_error_get();
    gint32 w = 0;
    gint32 h = 0;
    Pixels good(kv_jpeg_decompress_from_zip_file_path(archive.get(), "a.jpg", &w, &h));
    EXPECT_TRUE(good) << kv_error_get();
    EXPECT_EQ(w, 8);
    // A missing entry fails the same way as a stream that cannot be read.
    EXPECT_EQ(kv_jpeg_decompress_from_zip_file_path(archive.get(), "missing.jpg", &w, &h), nullptr);
    EXPECT_STREQ(kv_error_get(), "Failed decompressing JPEG image.\n\nJPEG failure: Input file read error");
}

// A file that gives the first `limit` bytes of `data`, then fails to read.
struct FailingRead {
    std::string data;
    size_t limit;
    size_t position = 0;
};

ssize_t failing_read(void* cookie, char* buffer, size_t size)
{
    auto* source = static_cast<FailingRead*>(cookie);
    // Once position reaches limit, every further read fails with EIO; before that, a read returns
    // at most the bytes left under limit.
    if (source->position >= source->limit) {
        errno = EIO;
        return -1;
    }
    const size_t count = std::min(size, source->limit - source->position);
    source->data.copy(buffer, count, source->position);
    source->position += count;
    return ssize_t(count);
}

// The error leaves libjpeg by longjmp while the pixel buffer is already
// made: it is freed all the same (LeakSanitizer checks).
TEST(JpegDecoder, AReadErrorInTheScanFreesWhatWasMade)
{
    const int side = 128;
    // With the limit at two chunks, the first two chunk reads succeed and the third fails.
    FailingRead source{jpeg_bytes(noise_pixels(side, side), side, side, 95), 2 * KV_INPUT_STREAM_CHUNK_SIZE};
    // The header must fit in the first chunk and the data must run past three chunks, so the
    // failure lands in the scan after the size is known.
    ASSERT_LT(header_segments(source.data).back().end, KV_INPUT_STREAM_CHUNK_SIZE);
    ASSERT_GT(source.data.size(), 3 * KV_INPUT_STREAM_CHUNK_SIZE);
    // Only read is set; the stream reads through failing_read with source as its cookie.
    cookie_io_functions_t functions{};
    functions.read = failing_read;
    kv::FilePtr file(fopencookie(&source, "rb", functions));
    ASSERT_TRUE(file);

    gint32 w = -1;
    gint32 h = -1;
    kvtest::AllocationWatch watch;
    EXPECT_EQ(kv_jpeg_decompress_from_file(file.get(), &w, &h), nullptr);
    EXPECT_STREQ(kv_error_get(), "Failed decompressing JPEG image.\n\nJPEG failure: Input file read error");
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    if (kvtest::AllocationWatch::available()) {
        // For a 128 × 128 image the largest allocation must reach 65536 bytes, proving the pixel
        // buffer existed when the read failed.
        EXPECT_GE(watch.largest(), size_t(side) * side * 4) << "the failure came before the pixel buffer";
    }
}

TEST(JpegDecoder, ImagesBeyondThePixelBufferCapFailAsOutOfMemory)
{
    const std::string bytes = jpeg_bytes(noise_pixels(64, 64), 64, 64);
    // 64 · 64 · 4 = 16384 bytes are needed for the pixels, so a cap one byte lower refuses them.
    kvtest::PixelCapScope cap(64 * 64 * 4 - 1);
    gint32 w = 0;
    gint32 h = 0;
    EXPECT_EQ(kv_jpeg_decompress_from_memory(bytes.data(), bytes.size(), &w, &h), nullptr);
    EXPECT_TRUE(kv_error_did_run_out_of_memory());
    EXPECT_STREQ(kv_error_get(), "Failed decompressing JPEG image.\n\nThe program has run out of memory.");
}

// Images in several scans are read whole as coefficients before the pixels
// are made: both count against the cap.
TEST(JpegDecoder, ProgressiveImagesCountTheirCoefficientsAgainstTheCap)
{
    // Standard progression halves the chroma both ways: 64x64 pixels of 4
    // bytes; 8x8 luminance and twice 4x4 chrominance blocks of 128 bytes.
    const std::string bytes = libjpeg_bytes(std::vector<guint8>(64 * 64 * 3, 0x80), 64, 64, 3, true);
    // 16384 bytes of pixels plus 96 blocks of 64 two-byte coefficients (12288 bytes) makes 28672.
    // The exact value must pass and one byte less must fail, so the cap is inclusive.
    const guint64 needed = 64 * 64 * 4 + (8 * 8 + 2 * 4 * 4) * 128;
    for (guint64 cap : {needed, needed - 1}) {
        SCOPED_TRACE(cap);
        kvtest::PixelCapScope scope(cap);
        gint32 w = 0;
        gint32 h = 0;
        Pixels pixels(kv_jpeg_decompress_from_memory(bytes.data(), bytes.size(), &w, &h));
        if (cap == needed) {
            ASSERT_TRUE(pixels) << kv_error_get();
            // Row 32, column 32: the centre of the uniform grey image.
            EXPECT_TRUE(near_rgb(pixels.get()[64 * 32 + 32], {0x80, 0x80, 0x80}, 3));
            continue;
        }
        EXPECT_FALSE(pixels);
        EXPECT_TRUE(kv_error_did_run_out_of_memory());
        EXPECT_STREQ(kv_error_get(), "Failed decompressing JPEG image.\n\nThe program has run out of memory.");
    }
}

// An 8x8 grey progressive JPEG of `scans` DC scans, all but the first
// without data.
std::string grey_jpeg_of_scans(int scans)
{
    auto segment = [](guint8 marker, const std::string& payload) {
        const size_t length = payload.size() + 2;
        // The length field counts the payload plus its own two bytes.
        return std::string{'\xFF', char(marker), char(length >> 8), char(length & 0xFF)} + payload;
    };
    std::string bytes("\xFF\xD8", 2);
    bytes += segment(0xDB, std::string(1, '\0') + std::string(64, '\x01'));
    bytes += segment(0xC2, std::string("\x08\x00\x08\x00\x08\x01\x01\x11\x00", 9));
    bytes += segment(0xC4, std::string(1, '\0') + '\x01' + std::string(15, '\0') + '\0');
    const std::string scan = segment(0xDA, std::string("\x01\x01\x00\x00\x00\x00", 6));
    // Only the first scan carries data, 16 zero bytes; each repeat is the bare SOS segment.
    bytes += scan + std::string(16, '\0');
    for (int i = 1; i < scans; ++i)
        bytes += scan;
    // The file ends with the EOI marker after the last scan.
    return bytes + "\xFF\xD9";
}

// Each scan is a pass over the whole image: a small file of many scans
// would take minutes.
TEST(JpegDecoder, ProgressiveImagesOfMoreThan500ScansFail)
{
    // 500 scans must decode and 501 must fail, so the limit is inclusive; 20000 goes far past it.
    for (int scans : {500, 501, 20000}) {
        SCOPED_TRACE(scans);
        const std::string bytes = grey_jpeg_of_scans(scans);
        gint32 w = 0;
        gint32 h = 0;
        Pixels pixels(kv_jpeg_decompress_from_memory(bytes.data(), bytes.size(), &w, &h));
        if (scans == 500) {
            ASSERT_TRUE(pixels) << kv_error_get();
            EXPECT_EQ(w, 8);
            continue;
        }
        EXPECT_FALSE(pixels);
        EXPECT_STREQ(kv_error_get(),
                     "Failed decompressing JPEG image.\n\nJPEG failure: Progressive JPEG image has more than 500 scans");
    }
}

TEST(JpegDecoder, ReadsFromAFilesCurrentPosition)
{
    kvtest::TempDir dir;
    const std::string bytes = jpeg_bytes(noise_pixels(20, 10), 20, 10);
    kvtest::write_file(dir.file("a.jpg"), "prefix" + bytes);
    kv::FilePtr file(fopen(dir.file("a.jpg").c_str(), "rb"));
    ASSERT_TRUE(file);
    // The file starts with the six bytes of "prefix", so this puts the position on the JPEG's
    // first byte.
    ASSERT_EQ(fseek(file.get(), 6, SEEK_SET), 0);
    gint32 w = 0;
    gint32 h = 0;
    EXPECT_TRUE(kv_jpeg_read_dimensions_from_file(file.get(), &w, &h)) << kv_error_get();
    EXPECT_EQ(w, 20);
    EXPECT_EQ(h, 10);
    // Reading the dimensions may have moved the position, so the seek is repeated before decoding.
    ASSERT_EQ(fseek(file.get(), 6, SEEK_SET), 0);
    Pixels pixels(kv_jpeg_decompress_from_file(file.get(), &w, &h));
    EXPECT_TRUE(pixels) << kv_error_get();
    EXPECT_EQ(w, 20);
}

TEST(JpegDimensions, FailureNamesTheOperation)
{
    // A memory stream over the ten bytes of the text, with no JPEG signature.
    kv::InputStreamPtr stream(kv_input_stream_new_for_memory("not a jpeg", 10));
    gint32 w = -1;
    gint32 h = -1;
    EXPECT_FALSE(kv_jpeg_read_dimensions(stream.get(), &w, &h));
    EXPECT_PRED2(starts_with, kv_error_get(), "Failed reading JPEG image dimensions.\n\nJPEG failure: Not a JPEG file");
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

TEST(JpegEncoder, FailuresNameTheOperation)
{
    const auto pixels = noise_pixels(4, 4);
    gsize length = 99;
    // Width 0 fails, and length is reset from 99 to 0.
    EXPECT_EQ(kv_jpeg_compress_to_memory(pixels.data(), 0, 4, 90, &length), nullptr);
    EXPECT_PRED2(starts_with, kv_error_get(), "Failed compressing image with JPEG.\n\nJPEG failure: ");
    EXPECT_EQ(length, 0u);

    // A write that fails.
    kv::FilePtr full(fopen("/dev/full", "wb"));
    ASSERT_TRUE(full);
    // On Linux every write to /dev/full fails with ENOSPC. With no buffering the failure reaches
    // the encoder's own write rather than a later flush.
    setvbuf(full.get(), nullptr, _IONBF, 0);
    KvOutputStream* stream = kv_output_stream_new_for_file(full.get());
    EXPECT_FALSE(kv_jpeg_compress(stream, pixels.data(), 4, 4, 90));
    EXPECT_STREQ(kv_error_get(),
                 "Failed compressing image with JPEG.\n\nJPEG failure: Output file write error --- out of disk space?");
    kv_output_stream_destroy(stream);
}

TEST(JpegEncoder, FileIsReplacedOnlyOnSuccess)
{
    kvtest::TempDir dir;
    const std::string path = dir.file("view.jpg");
    kvtest::write_file(path, "old");
    const auto pixels = noise_pixels(30, 20);
    // Height 0 fails before the target is touched, so the old contents remain.
    EXPECT_FALSE(kv_jpeg_compress_to_file_path(path.c_str(), pixels.data(), 30, 0, 90));
    EXPECT_EQ(kvtest::read_file(path), "old");

    ASSERT_TRUE(kv_jpeg_compress_to_file_path(path.c_str(), pixels.data(), 30, 20, 90)) << kv_error_get();
    const std::string bytes = kvtest::read_file(path);
    EXPECT_TRUE(kv_jpeg_check_signature(bytes.data(), bytes.size()));
    gint32 w = 0;
    gint32 h = 0;
    Pixels decoded(kv_jpeg_decompress_from_memory(bytes.data(), bytes.size(), &w, &h));
    EXPECT_TRUE(decoded);
    EXPECT_EQ(w, 30);
    EXPECT_EQ(h, 20);

    // No temporary file was left beside it.
    GDir* listing = g_dir_open(dir.path().c_str(), 0, nullptr);
    ASSERT_TRUE(listing);
    std::vector<std::string> names;
    while (const char* name = g_dir_read_name(listing))
        names.push_back(name);
    g_dir_close(listing);
    // Exactly one entry shows that no temporary file was left behind after the successful write.
    EXPECT_EQ(names, std::vector<std::string>{"view.jpg"});

    // A path inside a missing directory cannot be written and fails with the encoder's operation
    // line.
    EXPECT_FALSE(kv_jpeg_compress_to_file_path(dir.file("missing/view.jpg").c_str(), pixels.data(), 30, 20, 90));
    EXPECT_PRED2(starts_with, kv_error_get(), "Failed compressing image with JPEG.");
}

}  // namespace
