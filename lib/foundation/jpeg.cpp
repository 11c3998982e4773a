/*
 * Decodes JPEG data from streams, files, memory or zip members into 32-bit pixel buffers, and
 * encodes such buffers back to JPEG, through libjpeg and the project's input and output streams.
 * Each entry point fills a job record and calls run_decode or run_encode. Those install an error
 * manager whose longjmp makes them return 0, and the caller then frees the job's allocations and
 * appends its own message to the error already set. Source and Destination adapt the streams to
 * libjpeg's buffer callbacks. A progress hook and a memory estimate stop decodes that would cost
 * too much.
 */
#include "foundation/jpeg.h"

#include "foundation/error.h"
#include "foundation/pixelbuf.h"
#include "foundation/stream.h"

#include <setjmp.h>
#include <stdio.h>
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

// libjpeg reports errors by longjmp. The functions that call into it and
// hold the jump target (run_decode, run_encode) are kept plain: no object
// with a destructor lives in them, and everything they allocate is kept in
// a job record that their callers free.

namespace {

// The words are 0xAARRGGBB in machine order.
#if G_BYTE_ORDER == G_LITTLE_ENDIAN
constexpr J_COLOR_SPACE decode_color_space = JCS_EXT_BGRA;
// The X byte is ignored on encode, so the alpha bytes of the input words need not be set.
constexpr J_COLOR_SPACE encode_color_space = JCS_EXT_BGRX;
#else
constexpr J_COLOR_SPACE decode_color_space = JCS_EXT_ARGB;
constexpr J_COLOR_SPACE encode_color_space = JCS_EXT_XRGB;
#endif

// Size of the output chunk; each full buffer goes to the stream in one write.
constexpr size_t destination_buffer_size = 4096;

// Supplied when the data ends early.
const JOCTET end_of_image[2] = {0xFF, JPEG_EOI};

// Because base is first, the err pointer libjpeg passes back can be cast to the whole record to
// reach the jump target.
struct ErrorManager {
    jpeg_error_mgr base;  // first: libjpeg hands out a pointer to it
    jmp_buf jump;
};

// Replaces libjpeg's default error_exit, which would end the process. The message becomes the
// project error, and control jumps back into run_decode or run_encode, which destroy the libjpeg
// object.
[[noreturn]] void exit_with_message(j_common_ptr cinfo)
{
    char message[JMSG_LENGTH_MAX];
    cinfo->err->format_message(cinfo, message);
    // libjpeg's out-of-memory messages begin with this text, so they map onto the project's
    // out-of-memory error rather than a formatted one.
    if (g_str_has_prefix(message, "Insufficient memory"))
        kv_error_set_out_of_memory();
    else
        kv_error_set_utf8_printf("JPEG failure: %s", message);
    longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

void init_error_manager(ErrorManager* errors)
{
    jpeg_std_error(&errors->base);
    errors->base.error_exit = exit_with_message;
}

// A libjpeg source that pulls blocks from a KvInputStream whenever libjpeg runs out; base is first
// for the same cast as in ErrorManager.
struct Source {
    jpeg_source_mgr base;  // first
    KvInputStream* stream;
    bool started;  // the stream has given some data
};

// Nothing to set up or release: the stream belongs to the caller.
void init_source(j_decompress_ptr) {}

void term_source(j_decompress_ptr) {}

// Points libjpeg straight at the block the stream returns, without copying it.
boolean fill_input_buffer(j_decompress_ptr cinfo)
{
    auto* source = reinterpret_cast<Source*>(cinfo->src);
    const guint8* data = nullptr;
    gsize count = 0;
    if (!kv_input_stream_get_some(source->stream, &data, &count))
        ERREXIT(cinfo, JERR_FILE_READ);
    // A stream that ends before giving any data is an empty-input error. One that ends mid-image
    // gets a warning and a supplied end-of-image marker instead, so libjpeg stops at that point
    // and the decode carries on.
    if (count == 0) {
        if (!source->started)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        WARNMS(cinfo, JWRN_JPEG_EOF);
        data = end_of_image;
        count = sizeof end_of_image;
    }
    source->started = true;
    source->base.next_input_byte = data;
    source->base.bytes_in_buffer = count;
    return TRUE;
}

// libjpeg calls this to skip data it does not need. With 100 bytes buffered, a skip of 30 only
// advances the pointer, while a skip of 300 empties the buffer and skips the remaining 200 in the
// stream.
void skip_input_data(j_decompress_ptr cinfo, long count)
{
    auto* source = reinterpret_cast<Source*>(cinfo->src);
    if (count <= 0)
        return;
    const auto wanted = static_cast<size_t>(count);
    if (wanted <= source->base.bytes_in_buffer) {
        source->base.next_input_byte += wanted;
        source->base.bytes_in_buffer -= wanted;
        return;
    }
    const size_t rest = wanted - source->base.bytes_in_buffer;
    source->base.next_input_byte += source->base.bytes_in_buffer;
    source->base.bytes_in_buffer = 0;
    if (!kv_input_stream_skip(source->stream, rest))
        ERREXIT(cinfo, JERR_FILE_READ);
}

void init_source_manager(Source* source, KvInputStream* stream)
{
    source->base.init_source = init_source;
    source->base.fill_input_buffer = fill_input_buffer;
    source->base.skip_input_data = skip_input_data;
    // libjpeg's own recovery for restart markers.
    source->base.resync_to_restart = jpeg_resync_to_restart;
    source->base.term_source = term_source;
    source->base.next_input_byte = nullptr;
    source->base.bytes_in_buffer = 0;
    source->stream = stream;
    source->started = false;
}

// Every scan is a pass over the whole image; libjpeg-turbo's own tools stop
// at this many.
constexpr int max_scans = 500;

// Runs as libjpeg's progress monitor. Once a progressive image passes 500 scans, it fails through
// the same jump as libjpeg's own errors, with a message of its own.
void limit_scans(j_common_ptr cinfo)
{
    if (!cinfo->is_decompressor || reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number <= max_scans)
        return;
    kv_error_set_utf8_printf("JPEG failure: Progressive JPEG image has more than %d scans", max_scans);
    longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// An image in several scans is held whole as coefficients while it is read.
guint64 coefficient_bytes(j_decompress_ptr cinfo)
{
    // A single-scan image is decoded row by row and needs no whole-image coefficient buffer.
    if (!jpeg_has_multiple_scans(cinfo))
        return 0;
    // Each component's block counts are padded up to a multiple of its sampling factor, so 101
    // blocks with factor 2 count as 102; each block is one JBLOCK of 64 coefficients.
    auto round_up = [](guint64 blocks, int factor) { return (blocks + factor - 1) / factor * factor; };
    guint64 total = 0;
    for (int i = 0; i < cinfo->num_components; ++i) {
        const jpeg_component_info& component = cinfo->comp_info[i];
        total += round_up(component.width_in_blocks, component.h_samp_factor) *
                 round_up(component.height_in_blocks, component.v_samp_factor) * sizeof(JBLOCK);
    }
    return total;
}

// Inputs and results of one run_decode call. The pixels and rows live here rather than in
// run_decode's locals, so the caller can free them even after a longjmp.
struct DecodeJob {
    KvInputStream* stream;
    bool dimensions_only;
    unsigned scale_denominator;  // 1, 2, 4 or 8; 0 counts as 1
    gint32 width;
    gint32 height;
    guint32* pixels;  // the caller frees these two
    JSAMPROW* rows;
};

// Returns 1 with the size filled in, and the pixels too unless dimensions_only is set; returns 0
// with the error set.
int run_decode(DecodeJob* job)
{
    // Zero-initialised, so jpeg_destroy_decompress does nothing harmful if the jump comes before
    // the object is fully created.
    jpeg_decompress_struct cinfo{};
    ErrorManager errors;
    Source source;
    jpeg_progress_mgr progress{};
    init_error_manager(&errors);
    cinfo.err = &errors.base;
    // setjmp returns non-zero when an error handler jumps back here; then only cinfo is used, to
    // destroy it.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return 0;
    }
    jpeg_create_decompress(&cinfo);
    progress.progress_monitor = limit_scans;
    cinfo.progress = &progress;
    init_source_manager(&source, job->stream);
    cinfo.src = &source.base;
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = decode_color_space;
    // Denominators 0 and 1 keep libjpeg's full-size default. With 4, a 1001-pixel-wide image comes
    // out 251 wide, because libjpeg rounds up.
    if (job->scale_denominator > 1) {
        cinfo.scale_num = 1;
        cinfo.scale_denom = job->scale_denominator;
    }
    jpeg_calc_output_dimensions(&cinfo);
    job->width = static_cast<gint32>(cinfo.output_width);
    job->height = static_cast<gint32>(cinfo.output_height);
    // Stops after the header, so learning the size needs no pixel memory.
    if (job->dimensions_only) {
        jpeg_destroy_decompress(&cinfo);
        return 1;
    }
    // Refuses an image whose pixel buffer plus coefficient buffer would exceed the memory cap,
    // before libjpeg allocates anything large.
    if (kv_pixelbuf_calculate_size(job->width, job->height) + coefficient_bytes(&cinfo) >
        kv_pixelbuf_get_memory_cap()) {
        kv_error_set_out_of_memory();
        jpeg_destroy_decompress(&cinfo);
        return 0;
    }
    // Every scanline is written before a decode succeeds.
    job->pixels = kv_pixelbuf_try_alloc_uncleared(job->width, job->height);
    // The row array is only attempted once the pixels exist; an out-of-memory error is set below
    // only when the row array is what failed.
    job->rows = job->pixels ? g_try_new(JSAMPROW, cinfo.output_height) : nullptr;
    if (!job->rows) {
        if (job->pixels)
            kv_error_set_out_of_memory();
        jpeg_destroy_decompress(&cinfo);
        return 0;
    }
    // Each row points into the single pixel buffer, output_width words apart, so libjpeg writes
    // straight into it. The offset is computed in gsize so that large images do not overflow.
    for (JDIMENSION y = 0; y < cinfo.output_height; ++y)
        job->rows[y] = reinterpret_cast<JSAMPROW>(job->pixels + gsize{y} * cinfo.output_width);
    jpeg_start_decompress(&cinfo);
    // The rows hold four bytes a pixel, so any other component count is refused before a scanline
    // is written.
    if (cinfo.output_components != 4) {
        kv_error_set("Incompatible JPEG data.");
        jpeg_destroy_decompress(&cinfo);
        return 0;
    }
    // jpeg_read_scanlines may deliver fewer rows than asked, so the loop resumes from
    // output_scanline until every row is filled.
    while (cinfo.output_scanline < cinfo.output_height) {
        jpeg_read_scanlines(&cinfo, job->rows + cinfo.output_scanline,
                            cinfo.output_height - cinfo.output_scanline);
    }
    // Reads through to the end-of-image marker and can still fail through the jump.
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return 1;
}

// A libjpeg destination that gathers output in a fixed 4096-byte buffer and writes it to a
// KvOutputStream.
struct Destination {
    jpeg_destination_mgr base;  // first
    KvOutputStream* stream;
    JOCTET buffer[destination_buffer_size];
};

// Marks the whole buffer free; it is also called after each flush.
void init_destination(j_compress_ptr cinfo)
{
    auto* destination = reinterpret_cast<Destination*>(cinfo->dest);
    destination->base.next_output_byte = destination->buffer;
    destination->base.free_in_buffer = destination_buffer_size;
}

// Called when the buffer is full, whatever free_in_buffer says.
boolean empty_output_buffer(j_compress_ptr cinfo)
{
    auto* destination = reinterpret_cast<Destination*>(cinfo->dest);
    if (!kv_output_stream_write(destination->stream, destination->buffer, destination_buffer_size))
        ERREXIT(cinfo, JERR_FILE_WRITE);
    init_destination(cinfo);
    return TRUE;
}

// Writes the last, partly filled buffer when compression finishes. With 1000 bytes still free,
// 3096 are written.
void term_destination(j_compress_ptr cinfo)
{
    auto* destination = reinterpret_cast<Destination*>(cinfo->dest);
    const size_t used = destination_buffer_size - destination->base.free_in_buffer;
    if (!kv_output_stream_write(destination->stream, destination->buffer, used))
        ERREXIT(cinfo, JERR_FILE_WRITE);
}

// Inputs of one run_encode call; the row array lives here so the caller can free it after a
// longjmp.
struct EncodeJob {
    KvOutputStream* stream;
    const guint32* pixels;
    gint32 width;
    gint32 height;
    int quality;
    JSAMPROW* rows;  // the caller frees it
};

// Returns 1 once the whole image has gone to the stream, 0 with the error set.
int run_encode(EncodeJob* job)
{
    jpeg_compress_struct cinfo{};
    ErrorManager errors;
    Destination destination;
    init_error_manager(&errors);
    cinfo.err = &errors.base;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&cinfo);
        return 0;
    }
    jpeg_create_compress(&cinfo);
    destination.base.init_destination = init_destination;
    destination.base.empty_output_buffer = empty_output_buffer;
    destination.base.term_destination = term_destination;
    destination.stream = job->stream;
    cinfo.dest = &destination.base;
    // libjpeg checks the size itself; only what it accepts reaches the rows.
    cinfo.image_width = static_cast<JDIMENSION>(MAX(job->width, 0));
    cinfo.image_height = static_cast<JDIMENSION>(MAX(job->height, 0));
    cinfo.input_components = 4;
    cinfo.in_color_space = encode_color_space;
    jpeg_set_defaults(&cinfo);
    // TRUE limits the quantisation tables to baseline-compatible values.
    jpeg_set_quality(&cinfo, job->quality, TRUE);
    cinfo.dct_method = JDCT_ISLOW;
    // Optimised Huffman tables cost an extra pass over the data but make the output smaller.
    cinfo.optimize_coding = TRUE;
    // TRUE writes a complete datastream with all its tables.
    jpeg_start_compress(&cinfo, TRUE);
    // Allocated after jpeg_start_compress, which has already rejected an empty size.
    job->rows = g_try_new(JSAMPROW, cinfo.image_height);
    if (!job->rows) {
        kv_error_set_out_of_memory();
        jpeg_destroy_compress(&cinfo);
        return 0;
    }
    for (JDIMENSION y = 0; y < cinfo.image_height; ++y) {
        // The rows only read the caller's pixels; the const_cast exists only because libjpeg's row
        // type is not const.
        job->rows[y] = reinterpret_cast<JSAMPROW>(const_cast<guint32*>(job->pixels + gsize{y} * cinfo.image_width));
    }
    // Writes in as many calls as libjpeg needs, each resuming at next_scanline.
    while (cinfo.next_scanline < cinfo.image_height)
        jpeg_write_scanlines(&cinfo, job->rows + cinfo.next_scanline, cinfo.image_height - cinfo.next_scanline);
    // Flushes the rest through term_destination.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return 1;
}

// For streams created here: the guard destroys the stream whether or not decoding succeeds.
guint32* decompress_and_destroy(KvInputStream* stream, gint32* width, gint32* height)
{
    kv::InputStreamPtr guard(stream);
    return kv_jpeg_decompress(stream, width, height);
}

// Frees the row array on every path, but the pixels only on failure; on success they pass to the
// caller.
guint32* decompress_scaled(KvInputStream* stream, unsigned scale_denominator, gint32* width, gint32* height)
{
    DecodeJob job{};
    job.stream = stream;
    job.scale_denominator = scale_denominator;
    const int ok = run_decode(&job);
    g_free(job.rows);
    *width = ok ? job.width : 0;
    *height = ok ? job.height : 0;
    if (!ok) {
        g_free(job.pixels);
        // The failure's own message stays, and this one is appended after it.
        kv_error_append("Failed decompressing JPEG image.");
        return nullptr;
    }
    return job.pixels;
}

}  // namespace

int kv_jpeg_check_signature(const void* data, gsize length)
{
    // Checks only the two-byte start-of-image marker; the rest of the data may still fail to
    // decode.
    const auto* bytes = static_cast<const guint8*>(data);
    if (length >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8)
        return 1;
    kv_error_set("The input data is not a JPEG image.");
    return 0;
}

guint32* kv_jpeg_decompress(KvInputStream* stream, gint32* width, gint32* height)
{
    return decompress_scaled(stream, 1, width, height);
}

guint32* kv_jpeg_decompress_scaled_from_file(FILE* file, int scale_denominator, gint32* width, gint32* height)
{
    kv::InputStreamPtr stream(kv_input_stream_new_for_file(file));
    return decompress_scaled(stream.get(), unsigned(scale_denominator), width, height);
}

guint32* kv_jpeg_decompress_from_file(FILE* file, gint32* width, gint32* height)
{
    return decompress_and_destroy(kv_input_stream_new_for_file(file), width, height);
}

guint32* kv_jpeg_decompress_from_memory(const void* data, gsize length, gint32* width, gint32* height)
{
    return decompress_and_destroy(kv_input_stream_new_for_memory(data, length), width, height);
}

guint32* kv_jpeg_decompress_from_zip_file_path(zip_t* archive, const char* path, gint32* width,
                                               gint32* height)
{
    return decompress_and_destroy(kv_input_stream_new_for_zip_file_path(archive, path), width, height);
}

// Reads only the header through run_decode; on failure both sizes are 0.
int kv_jpeg_read_dimensions(KvInputStream* stream, gint32* width, gint32* height)
{
    DecodeJob job{};
    job.stream = stream;
    job.dimensions_only = true;
    const int ok = run_decode(&job);
    *width = ok ? job.width : 0;
    *height = ok ? job.height : 0;
    if (!ok)
        kv_error_append("Failed reading JPEG image dimensions.");
    return ok;
}

int kv_jpeg_read_dimensions_from_file(FILE* file, gint32* width, gint32* height)
{
    kv::InputStreamPtr stream(kv_input_stream_new_for_file(file));
    return kv_jpeg_read_dimensions(stream.get(), width, height);
}

int kv_jpeg_compress(KvOutputStream* stream, const guint32* pixels, gint32 width, gint32 height,
                     int quality)
{
    EncodeJob job{};
    job.stream = stream;
    job.pixels = pixels;
    job.width = width;
    job.height = height;
    job.quality = quality;
    const int ok = run_encode(&job);
    g_free(job.rows);
    if (!ok)
        kv_error_append("Failed compressing image with JPEG.");
    return ok;
}

int kv_jpeg_compress_to_file_path(const char* path, const guint32* pixels, gint32 width, gint32 height,
                                  int quality)
{
    // A failed compression abandons the stream. Otherwise it is destroyed, and a failure there
    // makes the whole call fail.
    KvOutputStream* stream = kv_output_stream_new_for_file_path(path);
    if (!kv_jpeg_compress(stream, pixels, width, height, quality)) {
        kv_output_stream_abandon(stream);
        return 0;
    }
    if (!kv_output_stream_destroy(stream)) {
        kv_error_append("Failed compressing image with JPEG.");
        return 0;
    }
    return 1;
}

guint8* kv_jpeg_compress_to_memory(const guint32* pixels, gint32 width, gint32 height, int quality,
                                   gsize* length)
{
    *length = 0;
    // The bytes are taken from the stream before it is destroyed; on failure data stays NULL and
    // the length stays 0.
    KvOutputStream* stream = kv_output_stream_new_for_memory();
    guint8* data = nullptr;
    if (kv_jpeg_compress(stream, pixels, width, height, quality))
        data = kv_output_stream_get_memory_data(stream, length);
    kv_output_stream_destroy(stream);
    return data;
}
