#pragma once

// Import inputs written in the test: TIFF, PNG and JPEG files of one
// pattern, and the pixels they hold.

#include "foundation/image_test_helpers.h"
#include "support/test_support.h"

#include <glib.h>

#include <string>
#include <vector>

namespace kvtest {

// Red rising with x, green with y, blue constant: every pixel tells where it is.
inline guint32 gradient_at(int x, int y)
{
    return guint32((x & 0xFF) << 16 | (y & 0xFF) << 8 | 0x40);
}

inline std::vector<guint32> gradient_pixels(int width, int height)
{
    return make_pixels(width, height, gradient_at);
}

// The 8-bit RGB samples of rows of words.
inline std::vector<std::string> rgb_rows(const std::vector<guint32>& pixels, int width, int height)
{
    std::vector<std::string> rows;
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            const Rgb c = rgb_of(pixels[size_t(y) * width + x]);
            row += {char(c.r), char(c.g), char(c.b)};
        }
        rows.push_back(row);
    }
    return rows;
}

enum class Format { tiff, png, jpeg };

// Writes the pixels in the format at `path`.
inline void write_image_file(Format format, const std::string& path, const std::vector<guint32>& pixels, int width,
                             int height)
{
    switch (format) {
    case Format::tiff:
        write_tiff(path, TiffSpec{guint32(width), guint32(height), 3, 0, ORIENTATION_TOPLEFT,
                                  rgb_rows(pixels, width, height)});
        break;
    case Format::png: {
        PngSpec spec{png_uint_32(width), png_uint_32(height), PNG_COLOR_TYPE_RGB, 8};
        spec.rows = rgb_rows(pixels, width, height);
        write_file(path, png_bytes(spec));
        break;
    }
    case Format::jpeg:
        write_file(path, jpeg_bytes(pixels, width, height, 100));
        break;
    }
}

}  // namespace kvtest
