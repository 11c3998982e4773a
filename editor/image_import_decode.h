#pragma once

// Reading a raster file for import: TIFF, then PNG, then JPEG, tried in that
// order whatever the file is called.

#include <glib.h>

// The smallest width and height an imported image may have.
inline constexpr gint32 IMAGE_IMPORT_MIN_SIDE = 100;

struct ImageImportInput {
    guint8* bytes;     // the file's bytes when it was a JPEG file, else NULL
    gsize byte_count;
    guint32* pixels;   // width x height words 0x00RRGGBB (high byte ignored)
    gint32 width;
    gint32 height;
};

// 1 with `input` filled (free it with image_import_input_clear), else 0
// with the text to show in the error chain: "Could not open the selected
// file:\n\n%s", "Could not navigate the selected file.", "Could not read the
// selected file.", "Could not read the selected file. Perhaps it is not a
// valid JPEG, PNG, or TIFF file?" or the out-of-memory texts.
int image_import_read_file(const char* path, ImageImportInput* input);
void image_import_input_clear(ImageImportInput* input);

// 1 when both sides are at least IMAGE_IMPORT_MIN_SIDE; else "The image is
// too small. It needs to be at least 100 x 100 pixels.".
int image_import_check_size(gint32 width, gint32 height);
