/*
 * Decodes a raster file for import by trying TIFF on the path, then PNG on the opened file, then
 * JPEG on the file's whole contents read into memory, whatever the file is called. A failure that
 * is not running out of memory passes on to the next decoder. Running out of memory stops at once
 * with the more informative text. On success the input holds the pixels and, after JPEG only, the
 * file's bytes as well.
 */
#include "editor/image_import_decode.h"

#include "foundation/error.h"
#include "foundation/fs_utils.h"
#include "foundation/guards.h"
#include "foundation/jpeg.h"
#include "foundation/png.h"
#include "foundation/tiff.h"

#include <errno.h>
#include <stdio.h>

namespace {

// The whole open file in new memory, or NULL with the text to show.
guint8* read_whole_file(FILE* file, gsize* length)
{
    // The PNG attempt can leave the position anywhere in the file, so the length is taken at the
    // end and reading restarts from offset 0.
    if (fseeko(file, 0, SEEK_END) != 0) {
        kv_error_set("Could not navigate the selected file.");
        return nullptr;
    }
    const off_t end = ftello(file);
    // An empty file (end 0) or a failed ftello (-1) is reported as a navigation failure, not a
    // read failure.
    if (end <= 0 || fseeko(file, 0, SEEK_SET) != 0) {
        kv_error_set("Could not navigate the selected file.");
        return nullptr;
    }
    // A file longer than gsize can count is treated as running out of memory.
    if (guint64(end) > G_MAXSIZE) {
        kv_error_set_informative_out_of_memory();
        return nullptr;
    }
    kv::GPtr<guint8> data(static_cast<guint8*>(g_try_malloc(gsize(end))));
    if (!data) {
        kv_error_set_informative_out_of_memory();
        return nullptr;
    }
    if (fread(data.get(), 1, gsize(end), file) != gsize(end)) {
        kv_error_set("Could not read the selected file.");
        return nullptr;
    }
    *length = gsize(end);
    return data.release();
}

// The decoders after TIFF, on the open file.
int read_png_or_jpeg(FILE* file, ImageImportInput* input)
{
    input->pixels = kv_png_decompress_from_file(file, KV_PNG_ALPHA_OVER_WHITE, &input->width, &input->height,
                                                nullptr);
    if (input->pixels)
        return 1;
    // Running out of memory while decoding PNG ends the attempt instead of going on to JPEG.
    if (kv_error_did_run_out_of_memory()) {
        kv_error_make_more_informative_if_out_of_memory();
        return 0;
    }
    gsize length = 0;
    kv::GPtr<guint8> bytes(read_whole_file(file, &length));
    if (!bytes)
        return 0;
    input->pixels = kv_jpeg_decompress_from_memory(bytes.get(), length, &input->width, &input->height);
    if (!input->pixels) {
        // JPEG is the last decoder, so its failure carries the text that names all three formats.
        if (kv_error_did_run_out_of_memory())
            kv_error_make_more_informative_if_out_of_memory();
        else
            kv_error_set("Could not read the selected file. Perhaps it is not a valid JPEG, PNG, or TIFF file?");
        return 0;
    }
    // Only a JPEG input keeps its bytes, which the import window can then store unchanged.
    input->bytes = bytes.release();
    input->byte_count = length;
    return 1;
}

}  // namespace

int image_import_read_file(const char* path, ImageImportInput* input)
{
    *input = ImageImportInput{};
    input->pixels = kv_tiff_decompress_from_file(path, &input->width, &input->height);
    if (input->pixels)
        return 1;
    if (kv_error_did_run_out_of_memory()) {
        kv_error_make_more_informative_if_out_of_memory();
        return 0;
    }
    kv::FilePtr file(kv_fs_utils_open_file(path, "rb"));
    if (!file) {
        kv_error_append_utf8_printf("Could not open the selected file:\n\n%s", path);
        return 0;
    }
    if (!read_png_or_jpeg(file.get(), input)) {
        image_import_input_clear(input);
        return 0;
    }
    return 1;
}

void image_import_input_clear(ImageImportInput* input)
{
    g_free(input->bytes);
    g_free(input->pixels);
    *input = ImageImportInput{};
}

int image_import_check_size(gint32 width, gint32 height)
{
    // Both sides must pass, so 100 x 99 is refused.
    if (width >= IMAGE_IMPORT_MIN_SIDE && height >= IMAGE_IMPORT_MIN_SIDE)
        return 1;
    kv_error_set_utf8_printf("The image is too small. It needs to be at least %d x %d pixels.",
                             IMAGE_IMPORT_MIN_SIDE, IMAGE_IMPORT_MIN_SIDE);
    return 0;
}
