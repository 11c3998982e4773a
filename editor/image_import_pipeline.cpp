/*
 * Turns decoded input pixels into the import result: optional rotation and cropping, repeated
 * halving and a bilinear resample to the target size, colour and exposure tables, then JPEG
 * compression and decoding of that JPEG. Each step reads the current pixels and writes whichever
 * of the two square work buffers does not hold them, so the input itself is only read. A result
 * either borrows the input (borrowed 1) or owns new bytes and pixels, and
 * image_import_result_clear frees only the owned kind.
 */
#include "editor/image_import_pipeline.h"

#include "foundation/platform_memory.h"

#include "foundation/error.h"
#include "foundation/gfx_cairo.h"
#include "foundation/guards.h"
#include "foundation/image.h"
#include "foundation/jpeg.h"
#include "foundation/pixelbuf.h"
#include "foundation/platform.h"

#include <cairo.h>
#include <math.h>
#include <string.h>

#include <algorithm>
#include <vector>

namespace {

// The fill for any output pixel outside the source image; the high byte stays 0.
constexpr guint32 white = 0x00FFFFFF;

// The image a step reads and the work buffer it may write.
struct Current {
    const guint32* pixels;
    gint32 width;
    gint32 height;
};

gsize work_buffer_bytes(const ImageImportWork* work)
{
    return gsize(work->side) * gsize(work->side) * 4;
}

// Input pixels lie in neither buffer, so the first step writes buffers[0].
guint32* other_buffer(ImageImportWork* work, const guint32* pixels)
{
    return pixels == work->buffers[0] ? work->buffers[1] : work->buffers[0];
}

// Truncates toward zero, then clamps: 300.7 gives 255 and -3.2 gives 0.
int cut_to_level(double x)
{
    return std::clamp(int(x), 0, 255);
}

// Each output pixel p samples the source at centre + rotation(angle) of (p + crop offset -
// centre), so the crop rectangle lies in the rotated frame around the image's centre. Areas the
// image does not cover keep the white of the first paint. Returns -1 when any cairo object cannot
// be created.
int rotate_with_cairo(const guint32* pixels, gint32 width, gint32 height, const ImageImportSettings* settings,
                      guint32* out, gint32 out_width, gint32 out_height)
{
    kv::CairoSurfacePtr source(kv_gfx_create_image_surface_for_data(
        CAIRO_FORMAT_RGB24, width, height, reinterpret_cast<unsigned char*>(const_cast<guint32*>(pixels)),
        width * 4));
    if (!source)
        return -1;
    kv::CairoSurfacePtr target(kv_gfx_create_image_surface_for_data(
        CAIRO_FORMAT_RGB24, out_width, out_height, reinterpret_cast<unsigned char*>(out), out_width * 4));
    if (!target)
        return -1;
    kv::CairoPatternPtr pattern(kv_gfx_create_pattern_for_surface(source.get()));
    if (!pattern)
        return -1;
    kv::CairoPtr cr(kv_gfx_create_drawing_context(target.get()));
    if (!cr)
        return -1;
    cairo_matrix_t matrix;
    cairo_matrix_init_translate(&matrix, width / 2.0, height / 2.0);
    cairo_matrix_rotate(&matrix, settings->angle);
    cairo_matrix_translate(&matrix, settings->crop_x - width / 2.0, settings->crop_y - height / 2.0);
    cairo_pattern_set_matrix(pattern.get(), &matrix);
    cairo_pattern_set_filter(pattern.get(), CAIRO_FILTER_BEST);
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_paint(cr.get());
    cairo_set_source(cr.get(), pattern.get());
    cairo_paint(cr.get());
    // Flushes so that cairo's drawing is in `out` before the surfaces are destroyed.
    cairo_surface_flush(target.get());
    return 1;
}

void crop(const guint32* pixels, gint32 width, gint32 height, const ImageImportSettings* settings, guint32* out,
          gint32 out_width, gint32 out_height)
{
    // The columns of each output row that fall inside the image.
    const gint64 first = std::clamp<gint64>(-gint64(settings->crop_x), 0, out_width);
    // Example: crop_x -10, width 1000 and out_width 1200 give first 10 and last 1010, so columns 0
    // to 9 and 1010 to 1199 are white.
    const gint64 last = std::clamp<gint64>(gint64(width) - settings->crop_x, first, out_width);
    for (gint32 row = 0; row < out_height; ++row) {
        guint32* line = out + gsize(row) * out_width;
        const gint64 y = gint64(settings->crop_y) + row;
        // Rows above or below the image, or a crop lying wholly beside it, come out all white.
        if (y < 0 || y >= height || first == last) {
            std::fill(line, line + out_width, white);
            continue;
        }
        std::fill(line, line + first, white);
        memcpy(line + first, pixels + gsize(y) * width + (settings->crop_x + first), gsize(last - first) * 4);
        std::fill(line + last, line + out_width, white);
    }
}

// Colour balance composed with exposure, one pass over the image.
void apply_tables(const guint32* pixels, gsize count, guint32* out, const ImageImportSettings* settings)
{
    // The three colour tables are composed with the exposure table and shifted into place once, so
    // each pixel costs three lookups; colour values are clamped to plus or minus 100, and the
    // output's high byte is 0.
    guint8 channel[3][256];
    guint8 exposure[256];
    image_import_colour_table(std::clamp(settings->red, -100, 100), channel[0]);
    image_import_colour_table(std::clamp(settings->green, -100, 100), channel[1]);
    image_import_colour_table(std::clamp(settings->blue, -100, 100), channel[2]);
    image_import_exposure_table(settings->brightness, settings->contrast, exposure);
    guint32 shifted[3][256];
    for (int i = 0; i < 256; ++i) {
        shifted[0][i] = guint32(exposure[channel[0][i]]) << 16;
        shifted[1][i] = guint32(exposure[channel[1][i]]) << 8;
        shifted[2][i] = exposure[channel[2][i]];
    }
    for (gsize i = 0; i < count; ++i) {
        const guint32 p = pixels[i];
        out[i] = shifted[0][p >> 16 & 0xFF] | shifted[1][p >> 8 & 0xFF] | shifted[2][p & 0xFF];
    }
}

}  // namespace

// Defaults: the whole image uncropped, angle 0, scale 100, quality 90, and no colour or exposure
// change.
ImageImportSettings image_import_default_settings(gint32 width, gint32 height)
{
    ImageImportSettings settings{};
    settings.crop_width = width;
    settings.crop_height = height;
    settings.scale = 100;
    settings.quality = 90;
    return settings;
}

int image_import_work_alloc(ImageImportWork* work, gint32 width, gint32 height)
{
    *work = ImageImportWork{};
    // The side is the rounded-up diagonal, so any rotation fits: 3000 x 2000 gives 3606. A side
    // above KV_PIXELBUF_MAX_SIDE counts as running out of memory.
    const double diagonal = ceil(sqrt(double(width) * width + double(height) * height));
    if (diagonal > double(KV_PIXELBUF_MAX_SIDE)) {
        kv_error_set_informative_out_of_memory();
        return 0;
    }
    work->side = gint32(diagonal);
    for (guint32*& buffer : work->buffers) {
        buffer = kv_pixelbuf_try_alloc(work->side, work->side);
        // Either both buffers are allocated or, after clearing, neither is.
        if (!buffer) {
            image_import_work_clear(work);
            kv_error_set_informative_out_of_memory();
            return 0;
        }
        kv_platform_prefer_huge_pages(buffer, work_buffer_bytes(work));
    }
    return 1;
}

void image_import_work_clear(ImageImportWork* work)
{
    g_free(work->buffers[0]);
    g_free(work->buffers[1]);
    *work = ImageImportWork{};
}

int image_import_rotate_and_crop(const guint32* pixels, gint32 width, gint32 height,
                                 const ImageImportSettings* settings, gint32 side, guint32* out,
                                 gint32* out_width, gint32* out_height)
{
    const bool whole = settings->crop_x == 0 && settings->crop_y == 0 && settings->crop_width == width &&
                       settings->crop_height == height;
    // Returns 0 when there is nothing to do or the crop is empty, so the caller keeps the input;
    // -1 only when cairo fails.
    if (settings->angle == 0 && whole)
        return 0;
    // The crop sizes are clamped to the work buffer's side.
    const gint32 w = std::clamp(settings->crop_width, 0, side);
    const gint32 h = std::clamp(settings->crop_height, 0, side);
    if (w == 0 || h == 0)
        return 0;
    // Without rotation a plain copy is enough, and cairo is not used.
    if (settings->angle != 0) {
        if (rotate_with_cairo(pixels, width, height, settings, out, w, h) < 0)
            return -1;
    } else {
        crop(pixels, width, height, settings, out, w, h);
    }
    *out_width = w;
    *out_height = h;
    return 1;
}

void image_import_target_size(gint32 width, gint32 height, int scale, gint32* target_width, gint32* target_height)
{
    // Example: 3000 x 2000 at 3% is 90 x 60. The width is raised to 100 with height 67 by aspect,
    // then the height to 100 with width 150, so the shorter side ends at 100.
    const gint64 s = std::clamp(scale, 1, 100);
    gint64 tw = (width * s + 50) / 100;
    gint64 th = (height * s + 50) / 100;
    if (tw < IMAGE_IMPORT_MIN_SIDE) {
        tw = IMAGE_IMPORT_MIN_SIDE;
        th = (width / 2 + gint64(IMAGE_IMPORT_MIN_SIDE) * height) / width;
    }
    if (th < IMAGE_IMPORT_MIN_SIDE) {
        th = IMAGE_IMPORT_MIN_SIDE;
        tw = std::max<gint64>(IMAGE_IMPORT_MIN_SIDE, (height / 2 + gint64(IMAGE_IMPORT_MIN_SIDE) * width) / height);
    }
    *target_width = gint32(tw);
    *target_height = gint32(th);
}

void image_import_halve(const guint32* pixels, gint32 width, gint32 height, guint32* out)
{
    const gint32 w = width / 2;
    const gint32 h = height / 2;
    for (gint32 y = 0; y < h; ++y) {
        const guint32* row0 = pixels + gsize(2 * y) * width;
        const guint32* row1 = row0 + width;
        guint32* line = out + gsize(y) * w;
        for (gint32 x = 0; x < w; ++x) {
            // Clearing each channel's lowest bit before adding keeps the sum from carrying into
            // the neighbouring channel. A channel sum reaches at most 508, and its ninth bit lands
            // in the next channel's cleared low bit and comes back with the shift. An odd last row
            // or column is dropped.
            const guint32 a = ((row0[2 * x] & 0xFEFEFE) + (row0[2 * x + 1] & 0xFEFEFE)) >> 1 & 0xFEFEFE;
            const guint32 b = ((row1[2 * x] & 0xFEFEFE) + (row1[2 * x + 1] & 0xFEFEFE)) >> 1 & 0xFEFEFE;
            line[x] = (a + b) >> 1;
        }
    }
}

void image_import_resample(const guint32* pixels, gint32 width, gint32 height, guint32* out, gint32 target_width,
                           gint32 target_height)
{
    // Per column: the left source column, its right neighbour and the weight.
    const gsize columns = gsize(target_width);
    std::vector<gint32> left(columns), right(columns);
    std::vector<float> fraction(columns);
    for (gint32 k = 0; k < target_width; ++k) {
        // Source coordinates are k times width over target, aligned at the top-left; neighbours
        // past the last column or row repeat it.
        const double x = double(k) * width / target_width;
        const gint32 i = std::min(gint32(x), width - 1);
        left[k] = i;
        right[k] = std::min(i + 1, width - 1);
        fraction[k] = float(x - i);
    }
    for (gint32 j = 0; j < target_height; ++j) {
        const double y = double(j) * height / target_height;
        const gint32 r = std::min(gint32(y), height - 1);
        const float fy = float(y - r);
        const guint32* row0 = pixels + gsize(r) * width;
        const guint32* row1 = pixels + gsize(std::min(r + 1, height - 1)) * width;
        guint32* line = out + gsize(j) * target_width;
        for (gint32 k = 0; k < target_width; ++k) {
            const float fx = fraction[k];
            const guint32 p00 = row0[left[k]], p10 = row0[right[k]];
            const guint32 p01 = row1[left[k]], p11 = row1[right[k]];
            guint32 word = 0;
            for (int shift = 0; shift <= 16; shift += 8) {
                const float top = float(p00 >> shift & 0xFF) * (1 - fx) + float(p10 >> shift & 0xFF) * fx;
                const float bottom = float(p01 >> shift & 0xFF) * (1 - fx) + float(p11 >> shift & 0xFF) * fx;
                // Each channel is interpolated across, then down, and truncated; the high byte
                // stays 0.
                word |= guint32(std::clamp(int(top * (1 - fy) + bottom * fy), 0, 255)) << shift;
            }
            line[k] = word;
        }
    }
}

void image_import_colour_table(int value, guint8 table[256])
{
    // a is a bump peaking at 0.667 at level 127 and falling to 0 at 0 and 254, so it moves
    // midtones most; b rises from 0.075 at 0 to about 1.02 at 255.
    double a[256], b[256];
    for (int i = 0; i < 256; ++i) {
        const double d = (i - 127) / 127.0;
        a[i] = (1 - d * d) * 0.667;
        b[i] = 1.075 - 1 / (i * 0.0625 + 1);
    }
    const double v = value;
    for (int j = 0; j < 256; ++j) {
        int x;
        // A positive value pushes the midtones twice, then weights by b. A negative one starts
        // with b mirrored, so dark levels change most. Value 0 maps each level to itself.
        if (value > 0) {
            x = cut_to_level(j + v * a[j]);
            x = cut_to_level(x + v * a[x]);
            x = cut_to_level(x + v * b[x]);
        } else {
            x = cut_to_level(j + v * b[255 - j]);
            x = cut_to_level(x + v * a[x]);
            x = cut_to_level(x + v * a[x]);
        }
        table[j] = guint8(x);
    }
}

void image_import_exposure_table(int brightness, int contrast, guint8 table[256])
{
    const double u = std::clamp(brightness / 100.0, -1.0, 1.0);
    double t = std::clamp(contrast / 100.0, -1.0, 1.0);
    // Contrast 100 would divide by zero in 1/(1-t), hence 0.999.
    if (t == 1)
        t = 0.999;
    // A k below 1 flattens the curve around mid-grey and above 1 steepens it: contrast 50 gives k
    // 2, mapping 0.25 to 0.125 and 0.75 to 0.875.
    const double k = t < 0 ? t + 1 : 1 / (1 - t);
    for (int j = 0; j < 256; ++j) {
        double l = j / 255.0;
        // Negative brightness scales toward black; positive moves toward white by the same
        // fraction of the remaining range.
        if (u < 0)
            l = l + u * l;
        else if (u > 0)
            l = l + (1 - l) * u;
        if (t != 0) {
            const double d = l > 0.5 ? 1 - l : l;
            const double e = 0.5 * pow(std::max(2 * d, 0.0), k);
            l = l > 0.5 ? 1 - e : e;
        }
        table[j] = guint8(cut_to_level(l * 255));
    }
}

ImageImportResult image_import_unprocessed_result(const ImageImportInput* input)
{
    // Borrowed, so clearing it never frees the input's buffers.
    return ImageImportResult{input->bytes, input->byte_count, input->pixels, input->width, input->height, 1, 0};
}

int image_import_compute_result(const ImageImportInput* input, ImageImportWork* work,
                                const ImageImportSettings* settings, int no_changes, ImageImportResult* result)
{
    *result = image_import_unprocessed_result(input);
    if (no_changes)
        return 1;
    Current current{input->pixels, input->width, input->height};

    guint32* out = other_buffer(work, current.pixels);
    gint32 w = 0, h = 0;
    // When cairo fails, the whole image goes on to the other steps.
    const int rotated = image_import_rotate_and_crop(current.pixels, current.width, current.height, settings,
                                                     work->side, out, &w, &h);
    if (rotated > 0)
        current = {out, w, h};

    gint32 target_width = 0, target_height = 0;
    image_import_target_size(current.width, current.height, settings->scale, &target_width, &target_height);
    // Halving while the target is at most half of both sides keeps the bilinear step, which reads
    // only four neighbours, from skipping source pixels: 4000 x 3000 to 900 x 675 halves twice to
    // 1000 x 750, then resamples.
    while (target_width <= current.width / 2 && target_height <= current.height / 2) {
        out = other_buffer(work, current.pixels);
        image_import_halve(current.pixels, current.width, current.height, out);
        current = {out, current.width / 2, current.height / 2};
    }
    if (target_width != current.width || target_height != current.height) {
        out = other_buffer(work, current.pixels);
        image_import_resample(current.pixels, current.width, current.height, out, target_width, target_height);
        current = {out, target_width, target_height};
    }

    // Skipped when all five adjustments are zero.
    if (settings->red || settings->green || settings->blue || settings->brightness || settings->contrast) {
        out = other_buffer(work, current.pixels);
        apply_tables(current.pixels, gsize(current.width) * current.height, out, settings);
        current = {out, current.width, current.height};
    }

    gsize length = 0;
    // The JPEG is made even when no step ran, and then from the input pixels. Compression is the
    // last reader of the work buffers, so they are released right after it.
    kv::GPtr<guint8> bytes(kv_jpeg_compress_to_memory(current.pixels, current.width, current.height,
                                                      std::clamp(settings->quality, 0, 100), &length));
    // The work buffers are scratch until the next recomputation.
    for (guint32* buffer : work->buffers)
        kv_platform_release_memory(buffer, work_buffer_bytes(work));
    gint32 width = 0, height = 0;
    // The stored JPEG is decoded back, so the preview, size and labels show what OK would store.
    guint32* pixels = bytes ? kv_jpeg_decompress_from_memory(bytes.get(), length, &width, &height) : nullptr;
    // On failure *result is still the borrowed, unprocessed input.
    if (!pixels) {
        kv_error_make_more_informative_if_out_of_memory();
        kv_error_append("Error when applying image data transformations.");
        return 0;
    }
    *result = ImageImportResult{bytes.release(), length, pixels, width, height, 0, rotated < 0};
    return 1;
}

void image_import_result_clear(ImageImportResult* result)
{
    // The result is zeroed afterwards, so a second call frees nothing.
    if (!result->borrowed) {
        g_free(result->bytes);
        g_free(result->pixels);
    }
    *result = ImageImportResult{};
}

// Writes the JPEG bytes to a temporary file, then hands the open file, the byte count and the size
// to kv_image_new.
KvImage* image_import_make_image(const guint8* bytes, gsize byte_count, gint32 width, gint32 height)
{
    kv::FilePtr file(kv_platform_create_temp_file());
    if (!file) {
        kv_error_append("I/O error creating temp file for image.");
        return nullptr;
    }
    // kv_image_new takes the count as 32 bits, so larger data is refused.
    if (byte_count > G_MAXUINT32) {
        kv_error_set("I/O error writing to temp file for image.");
        return nullptr;
    }
    // Flushed so the bytes are in the file before it is handed on.
    if (fwrite(bytes, 1, byte_count, file.get()) != byte_count || fflush(file.get()) != 0) {
        kv_error_set_from_errno();
        kv_error_append("I/O error writing to temp file for image.");
        return nullptr;
    }
    return kv_image_new(file.release(), guint32(byte_count), width, height);
}
