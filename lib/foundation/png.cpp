/*
 * Decodes PNG streams into one 32-bit word per pixel: alpha, red, green and blue from the high
 * byte down. kv_png_decompress reads and checks the 8-byte signature itself. run_decode then tells
 * libpng those bytes are gone, sets transformations that leave 8-bit RGB or RGBA, and packs each
 * decoded row through pack_row. libpng errors arrive in fail, which records them in the error
 * chain and jumps back to run_decode's setjmp point. The file, memory and zip entry points build a
 * new stream and hand it to a guard object for the length of the decode.
 */
#include "foundation/png.h"

#include "foundation/error.h"
#include "foundation/pixelbuf.h"
#include "foundation/stream.h"

#include <png.h>
#include <string.h>

// libpng reports errors by longjmp. run_decode holds the jump target and
// is kept plain: no object with a destructor lives in it, and what it
// allocates is kept in the job record that its caller frees.

namespace {

// kv_png_decompress reads this many bytes before libpng sees the stream, so png_set_sig_bytes in
// run_decode must use the same count.
constexpr gsize signature_length = 8;

// Text and other metadata chunks, skipped unread: libpng allocates and
// clears a buffer of a metadata chunk's declared length (up to 2 GiB)
// before reading it, and only warns when that length is over its limit.
// None of them changes the pixels. Five bytes per name, NUL included.
constexpr png_byte ignored_chunks[] = "tEXt\0zTXt\0iTXt\0sPLT\0pCAL\0sCAL\0eXIf";
// The array is 35 bytes: six names with the NUL written after each, and the literal's own
// terminator ending the last. So 35 / 5 gives the 7 names.
constexpr int ignored_chunk_count = sizeof ignored_chunks / 5;

// Error callback given to png_create_read_struct. Messages starting with "out of memory" in any
// case become the out-of-memory error; others are stored as text. png_longjmp then returns to
// run_decode's setjmp, which appends "Error reading PNG data.". This function must never return.
[[noreturn]] void fail(png_structp png, png_const_charp message)
{
    if (g_ascii_strncasecmp(message, "out of memory", strlen("out of memory")) == 0)
        kv_error_set_out_of_memory();
    else
        kv_error_set(message);
    png_longjmp(png, 1);
}

// Read callback. It loops because one stream read may deliver fewer bytes than asked. A failed
// read passes the stream's error text to png_error, and a read of 0 bytes before `length` is
// reached counts as a premature end. Both leave through fail.
void read_data(png_structp png, png_bytep out, size_t length)
{
    auto* stream = static_cast<KvInputStream*>(png_get_io_ptr(png));
    gsize total = 0;
    while (total < length) {
        gsize count = 0;
        if (!kv_input_stream_read(stream, out + total, length - total, &count))
            png_error(png, kv_error_get());
        if (count == 0)
            png_error(png, "EOF too soon.");
        total += count;
    }
}

// Up to the signature's length; fewer bytes only at the end of the stream.
int read_signature(KvInputStream* stream, guint8* signature, gsize* got)
{
    *got = 0;
    // Like read_data, but a short stream is not an error here: `got` stays below 8 and
    // kv_png_check_signature rejects it. Only a failed read returns 0.
    while (*got < signature_length) {
        gsize count = 0;
        if (!kv_input_stream_read(stream, signature + *got, signature_length - *got, &count))
            return 0;
        if (count == 0)
            break;
        *got += count;
    }
    return 1;
}

// v x a / 255 rounded to the nearest integer.
inline guint32 premultiply(guint32 value, guint32 alpha)
{
    // Adding t / 256 before the final division by 256 stands in for division by 255 with rounding.
    // Value 255 at alpha 128: t = 32768, then 32896 / 256 = 128. Value 1 at alpha 128: t = 256,
    // then 257 / 256 = 1, where 128 / 255 ≈ 0.5 rounds to 1.
    const guint32 t = value * alpha + 128;
    return (t + t / 256) / 256;
}

// One row of 3 (RGB) or 4 (RGBA) bytes per pixel into words.
void pack_row(const png_byte* row, guint32* out, png_uint_32 width, bool has_alpha, int alpha_mode,
              int* opaque)
{
    // has_alpha comes from the transformed colour type, so the step matches the layout libpng
    // writes into each row.
    const int step = has_alpha ? 4 : 3;
    for (png_uint_32 x = 0; x < width; ++x, row += step) {
        guint32 r = row[0];
        guint32 g = row[1];
        guint32 b = row[2];
        const guint32 a = has_alpha ? row[3] : 255;
        // Any pixel below full alpha clears the flag; run_decode sets it to 1 before the first
        // row.
        if (a < 255)
            *opaque = 0;
        // Fully opaque pixels skip this, since multiplying by 255 / 255 would leave them
        // unchanged.
        if (a < 255 && alpha_mode == KV_PNG_ALPHA_PREMULTIPLIED) {
            r = premultiply(r, a);
            g = premultiply(g, a);
            b = premultiply(b, a);
        }
        out[x] = a << 24 | r << 16 | g << 8 | b;
    }
}

// State shared by kv_png_decompress and run_decode. Because it lives outside run_decode's frame,
// the allocations survive a longjmp, and kv_png_decompress frees them whichever way run_decode
// returns.
struct DecodeJob {
    KvInputStream* stream;
    int alpha_mode;
    png_uint_32 width;
    png_uint_32 height;
    int opaque;
    // The caller frees these.
    guint32* pixels;
    png_bytep buffer;  // one row, or the whole interlaced image
    png_bytepp rows;
};

// The transformations that leave 8-bit RGB or RGBA.
void set_transformations(png_structp png, png_infop info, int alpha_mode)
{
    // Read before any transformation, so these are the file's own depth and colour type.
    const int bit_depth = png_get_bit_depth(png, info);
    const int color_type = png_get_color_type(png, info);
    if (bit_depth == 16)
        png_set_scale_16(png);
    if (color_type == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (color_type == PNG_COLOR_TYPE_GRAY && bit_depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    // A transparency chunk becomes a full alpha channel, so a palette or RGB image with tRNS comes
    // out as RGBA.
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (color_type == PNG_COLOR_TYPE_GRAY || color_type == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // The white background is set only in this mode; the other modes keep the alpha channel for
    // pack_row.
    if (alpha_mode == KV_PNG_ALPHA_OVER_WHITE) {
        png_color_16 white{};
        white.red = white.green = white.blue = white.gray = 255;
        png_set_background(png, &white, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
    }
}

int run_decode(DecodeJob* job)
{
    // fail is the error callback; no warning callback is given.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, fail, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // One check covers both a failed read struct (info is then NULL too) and a failed info struct.
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        kv_error_set_out_of_memory();
        return 0;
    }
    // Nonzero after a longjmp from fail. Any pixels, buffer or rows already allocated stay in job
    // for the caller to free.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        kv_error_append("Error reading PNG data.");
        return 0;
    }
    png_set_read_fn(png, job->stream, read_data);
    // read_signature has already consumed the eight signature bytes, so libpng is told not to
    // expect them.
    png_set_sig_bytes(png, signature_length);
    // A width or height above KV_PIXELBUF_MAX_SIDE makes png_read_info fail through fail.
    png_set_user_limits(png, KV_PIXELBUF_MAX_SIDE, KV_PIXELBUF_MAX_SIDE);
    // PNG_HANDLE_CHUNK_NEVER drops the listed chunks without reading them, for the reason given at
    // ignored_chunks.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, ignored_chunks, ignored_chunk_count);
    png_read_info(png, info);
    job->width = png_get_image_width(png, info);
    job->height = png_get_image_height(png, info);
    set_transformations(png, info, job->alpha_mode);
    // Gives 1 for a non-interlaced image and more for an interlaced one; the branch further down
    // depends on it.
    const int passes = png_set_interlace_handling(png);
    // Must come after every transformation, so that the colour type and row size read below
    // describe the transformed rows.
    png_read_update_info(png, info);

    const bool has_alpha = (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) != 0;
    const size_t row_size = png_get_rowbytes(png, info);
    // pack_row reads 3 or 4 bytes per pixel, so each row must hold at least that much. The product
    // is taken in 64 bits so that a large width cannot wrap.
    if (row_size < guint64{job->width} * (has_alpha ? 4 : 3)) {
        kv_error_set_utf8_printf("Unexpected PNG row size: %u for width %u.", static_cast<unsigned>(row_size),
                                 static_cast<unsigned>(job->width));
        png_destroy_read_struct(&png, &info, nullptr);
        return 0;
    }
    // No error is set here when this returns NULL; the check below only frees libpng's structures.
    job->pixels = kv_pixelbuf_try_alloc(static_cast<gint32>(job->width), static_cast<gint32>(job->height));
    if (job->pixels) {
        // An interlaced image needs all of it at once; the row size is at
        // most that of the pixel buffer, which passed the memory cap.
        const gsize rows_held = passes > 1 ? job->height : 1;
        // An interlaced RGBA image 10 pixels wide and 100 rows high needs a row size of 40 and
        // 4000 bytes; a non-interlaced one needs just 40.
        job->buffer = static_cast<png_bytep>(g_try_malloc(row_size * rows_held));
        // Row pointers are needed only by png_read_image, so they are allocated only for
        // interlaced images.
        job->rows = job->buffer && passes > 1 ? g_try_new(png_bytep, job->height) : nullptr;
        if (!job->buffer || (passes > 1 && !job->rows))
            kv_error_set_out_of_memory();
    }
    if (!job->pixels || !job->buffer || (passes > 1 && !job->rows)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return 0;
    }
    job->opaque = 1;
    if (passes > 1) {
        // Every row pointer points into the single buffer, row_size bytes after the previous one.
        for (png_uint_32 y = 0; y < job->height; ++y)
            job->rows[y] = job->buffer + gsize{y} * row_size;
        png_read_image(png, job->rows);
        for (png_uint_32 y = 0; y < job->height; ++y) {
            pack_row(job->rows[y], job->pixels + gsize{y} * job->width, job->width, has_alpha, job->alpha_mode,
                     &job->opaque);
        }
    } else {
        for (png_uint_32 y = 0; y < job->height; ++y) {
            // Rows are read and packed one at a time, reusing the one-row buffer.
            png_read_row(png, job->buffer, nullptr);
            pack_row(job->buffer, job->pixels + gsize{y} * job->width, job->width, has_alpha, job->alpha_mode,
                     &job->opaque);
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return 1;
}

// The guard holds the new stream until the decode returns, on success or failure.
guint32* decompress_and_destroy(KvInputStream* stream, int alpha_mode, gint32* width, gint32* height,
                                int* opaque)
{
    kv::InputStreamPtr guard(stream);
    return kv_png_decompress(stream, alpha_mode, width, height, opaque);
}

}  // namespace

int kv_png_check_signature(const void* data, gsize length)
{
    // Fewer than 8 bytes fail without comparing; png_sig_cmp then checks the first 8.
    if (length >= signature_length && png_sig_cmp(static_cast<png_const_bytep>(data), 0, signature_length) == 0)
        return 1;
    kv_error_set("The input data is not a PNG image.");
    return 0;
}

guint32* kv_png_decompress(KvInputStream* stream, int alpha_mode, gint32* width, gint32* height,
                           int* opaque)
{
    *width = 0;
    *height = 0;
    // The outputs are cleared first, so a failure leaves width, height and opaque at 0.
    if (opaque)
        *opaque = 0;
    guint8 signature[signature_length];
    gsize got = 0;
    if (!read_signature(stream, signature, &got) || !kv_png_check_signature(signature, got))
        return nullptr;
    DecodeJob job{};
    job.stream = stream;
    job.alpha_mode = alpha_mode;
    const int ok = run_decode(&job);
    // buffer and rows are freed on both paths, but pixels only on failure, because on success they
    // go to the caller.
    g_free(job.buffer);
    g_free(job.rows);
    if (!ok) {
        g_free(job.pixels);
        return nullptr;
    }
    *width = static_cast<gint32>(job.width);
    *height = static_cast<gint32>(job.height);
    if (opaque)
        *opaque = job.opaque;
    return job.pixels;
}

guint32* kv_png_decompress_from_file(FILE* file, int alpha_mode, gint32* width, gint32* height,
                                     int* opaque)
{
    return decompress_and_destroy(kv_input_stream_new_for_file(file), alpha_mode, width, height, opaque);
}

guint32* kv_png_decompress_from_memory(const void* data, gsize length, int alpha_mode, gint32* width,
                                       gint32* height, int* opaque)
{
    return decompress_and_destroy(kv_input_stream_new_for_memory(data, length), alpha_mode, width, height,
                                  opaque);
}

guint32* kv_png_decompress_from_zip_file_path(zip_t* archive, const char* path, int alpha_mode,
                                              gint32* width, gint32* height, int* opaque)
{
    return decompress_and_destroy(kv_input_stream_new_for_zip_file_path(archive, path), alpha_mode, width,
                                  height, opaque);
}
