/*
 * Builds test inputs and reads back drawn pixels. JPEG bytes come from the project's encoder over
 * word buffers filled by make_pixels. PNG bytes come from libpng driven by a PngSpec, or from
 * hand-built chunks when only a header is wanted, and TIFF files come from libtiff driven by a
 * TiffSpec. Pixels are 32-bit words with red, green and blue in bits 16–23, 8–15 and 0–7. rgb_of
 * splits a word into those channels, and near_rgb compares them within a tolerance, giving gtest a
 * message that names both colours. Canvas paints a white cairo surface that drawing tests can read
 * word by word.
 */
#pragma once

// Image inputs built in the tests with the codecs' own writers (libpng,
// libtiff and our JPEG encoder), and probes of drawn pixels.

#include "foundation/error.h"
#include "foundation/gfx_cairo.h"
#include "foundation/guards.h"
#include "foundation/jpeg.h"
#include "support/pixel_cap.h"

#include <cairo.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <png.h>
#include <setjmp.h>
#include <tiffio.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

namespace kvtest {

// Bytes of the given values.
inline std::string bytes(std::initializer_list<int> values)
{
    // Each value is narrowed to char, so 0x89 becomes the byte 0x89 even where char is signed.
    std::string s;
    for (int v : values)
        s.push_back(char(v));
    return s;
}

inline bool starts_with(const std::string& text, const std::string& prefix)
{
    // rfind from position 0 can only match at offset 0, so this is a prefix test that never scans
    // the rest of the text; an empty prefix always matches.
    return text.rfind(prefix, 0) == 0;
}

struct Rgb {
    int r, g, b;
};

inline Rgb rgb_of(guint32 word)
{
    // The alpha byte is dropped: 0xFF804020 gives (0x80, 0x40, 0x20).
    return {int(word >> 16 & 0xFF), int(word >> 8 & 0xFF), int(word & 0xFF)};
}

inline ::testing::AssertionResult near_rgb(guint32 word, Rgb expected, int tolerance)
{
    const Rgb got = rgb_of(word);
    // Each channel is checked on its own and the bound is inclusive: with tolerance 6 and an
    // expected 100, a value of 106 passes and 107 fails.
    if (std::abs(got.r - expected.r) <= tolerance && std::abs(got.g - expected.g) <= tolerance &&
        std::abs(got.b - expected.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << "), expected ("
                                         << expected.r << ", " << expected.g << ", " << expected.b << ") within "
                                         << tolerance;
}

// Pixel buffers that free themselves.
using Pixels = kv::GPtr<guint32>;

// A white ARGB32 image surface with a context on it.
class Canvas {
public:
    // surface_ is declared before cr_, so it is built first; cairo_create needs that surface.
    // Painting opaque white sets every pixel, so at() reads defined words before any drawing.
    Canvas(int width, int height)
        : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)), cr_(cairo_create(surface_.get()))
    {
        cairo_set_source_rgb(cr_.get(), 1, 1, 1);
        cairo_paint(cr_.get());
    }
    cairo_t* cr() const { return cr_.get(); }
    guint32 at(int x, int y) const { return word_at(surface_.get(), x, y); }

    // Flushing first makes pending drawing reach memory. There is no bounds check, so x and y must
    // lie inside the surface.
    static guint32 word_at(cairo_surface_t* surface, int x, int y)
    {
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        // Rows are stride bytes apart, and stride may exceed width * 4, so the row is found by
        // bytes before indexing words.
        return reinterpret_cast<const guint32*>(data + y * stride)[x];
    }

private:
    // The declaration order also sets the destruction order: cr_ is released before the surface it
    // draws on.
    kv::CairoSurfacePtr surface_;
    kv::CairoPtr cr_;
};

// A buffer of `width` x `height` words filled by f(x, y).
template <class F>
std::vector<guint32> make_pixels(int width, int height, F f)
{
    // The size is computed in size_t so that width * height cannot overflow int. f is called
    // exactly once per pixel in row-major order, which matters for generators that keep state
    // between calls.
    std::vector<guint32> pixels(size_t(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            pixels[size_t(y) * width + x] = f(x, y);
    }
    return pixels;
}

inline std::string jpeg_bytes(const std::vector<guint32>& pixels, int width, int height, int quality = 90)
{
    gsize length = 0;
    // The encoder returns a buffer and its length through the last argument.
    guint8* data = kv_jpeg_compress_to_memory(pixels.data(), width, height, quality, &length);
    EXPECT_TRUE(data) << kv_error_get();
    // EXPECT rather than ASSERT records a failed encode with the encoder's message and lets the
    // test go on. The encoder's buffer is freed once it has been copied into the string.
    std::string bytes(reinterpret_cast<const char*>(data), length);
    g_free(data);
    return bytes;
}

// Left half red, right half blue.
inline std::vector<guint32> red_blue_pixels(int width, int height)
{
    // width / 2 rounds down, so with an odd width the middle column is blue; with 16, columns 0–7
    // are red and 8–15 blue.
    return make_pixels(width, height, [&](int x, int) { return x < width / 2 ? 0xFFFF0000u : 0xFF0000FFu; });
}

// A PNG written by libpng: rows of raw samples in the file's own layout.
struct PngSpec {
    png_uint_32 width;
    png_uint_32 height;
    int color_type;
    int bit_depth;
    // One string per image row, in top-to-bottom order. write_png writes every entry once per
    // interlace pass, so this needs height entries in the bit depth and colour type given.
    std::vector<std::string> rows{};
    std::vector<png_color> palette{};
    std::vector<png_byte> palette_alpha{};  // tRNS of a palette image
    bool has_transparent_color = false;   // tRNS of a grey or RGB image
    png_color_16 transparent_color{};
    bool interlaced = false;
};

namespace detail {

inline void append_png(png_structp png, png_bytep data, size_t length)
{
    // This is libpng's write callback: the io pointer is the output string given to
    // png_set_write_fn, and each block is appended to it.
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// Plain: libpng leaves by longjmp.
inline bool write_png(const PngSpec* spec, std::string* out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // setjmp returns nonzero when libpng reports an error by longjmp. Both structs are then
    // destroyed and false is returned, and any bytes already written stay in out.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, append_png, nullptr);
    // The compression and filter types are fixed at libpng's defaults; only the size, depth,
    // colour type and interlacing come from the spec.
    png_set_IHDR(png, info, spec->width, spec->height, spec->bit_depth, spec->color_type,
                 spec->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!spec->palette.empty())
        png_set_PLTE(png, info, spec->palette.data(), int(spec->palette.size()));
    if (!spec->palette_alpha.empty())
        png_set_tRNS(png, info, spec->palette_alpha.data(), int(spec->palette_alpha.size()), nullptr);
    if (spec->has_transparent_color)
        png_set_tRNS(png, info, nullptr, 0, &spec->transparent_color);
    png_write_info(png, info);
    // libpng reports seven passes for Adam7 and one otherwise. In each pass the full rows are
    // handed over again and libpng takes from each the pixels of that pass.
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass) {
        for (const std::string& row : spec->rows)
            png_write_row(png, reinterpret_cast<png_const_bytep>(row.data()));
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

inline guint32 crc32(const std::string& bytes)
{
    // This is the bitwise, reflected CRC-32 that PNG chunks carry: the register starts at all ones
    // and is inverted at the end. The mask 0 - (crc & 1) is all ones when the low bit is set and
    // zero otherwise.
    guint32 crc = 0xFFFFFFFF;
    for (unsigned char c : bytes) {
        crc ^= c;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

inline std::string be32(guint32 v)
{
    // Big-endian: 13 gives the bytes 00 00 00 0D.
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

inline std::string png_chunk(const std::string& type, const std::string& data)
{
    // The length counts only the data, while the CRC covers the type and the data but not the
    // length.
    return be32(guint32(data.size())) + type + data + be32(crc32(type + data));
}

}  // namespace detail

inline std::string png_bytes(const PngSpec& spec)
{
    std::string bytes;
    // A failed write is recorded as a test failure, and the bytes written so far are still
    // returned.
    EXPECT_TRUE(detail::write_png(&spec, &bytes));
    return bytes;
}

inline const std::string png_signature("\x89PNG\r\n\x1a\n", 8);

// A PNG that declares a size but holds no image data: the decoder must stop
// at the size.
inline std::string png_header_only(guint32 width, guint32 height)
{
    // IHDR data is 13 bytes: the two big-endian sizes and five fixed one-byte fields. The IDAT
    // chunk is empty and is followed straight by IEND.
    const std::string ihdr = detail::be32(width) + detail::be32(height) + std::string("\x08\x02\x00\x00\x00", 5);
    return png_signature + detail::png_chunk("IHDR", ihdr) + detail::png_chunk("IDAT", "") +
           detail::png_chunk("IEND", "");
}

// An 8-bit RGB or RGBA strip-organised TIFF written by libtiff.
struct TiffSpec {
    guint32 width;
    guint32 height;
    int samples = 3;       // 3 RGB, 4 RGBA, 1 grey
    int extra_sample = 0;  // EXTRASAMPLE_* of the fourth sample
    int orientation = ORIENTATION_TOPLEFT;
    // height strings of width * samples bytes each, stored exactly as written, so orientation is
    // not applied to them.
    std::vector<std::string> rows{};  // as stored
};

inline void write_tiff(const std::string& path, const TiffSpec& spec)
{
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    // A fatal assertion here returns only from write_tiff; the calling test carries on unless it
    // checks for failures itself.
    ASSERT_TRUE(tiff);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, spec.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, spec.height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, spec.samples);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, spec.samples == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, spec.orientation);
    // One row per strip lets each TIFFWriteScanline call write its own strip without compression.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 1);
    if (spec.samples == 4) {
        const uint16_t extra = uint16_t(spec.extra_sample);
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    // TIFFWriteScanline returns 1 on success. The const_cast is there only because libtiff's
    // parameter is not const.
    for (guint32 y = 0; y < spec.height; ++y)
        EXPECT_EQ(TIFFWriteScanline(tiff, const_cast<char*>(spec.rows[y].data()), y, 0), 1);
    TIFFClose(tiff);
}

}  // namespace kvtest
