#pragma once

// PNG decoding into pixel buffers (libpng 1.6): 16-bit samples scaled to 8,
// palettes and grey expanded to RGB, transparency chunks turned into alpha.

#include "foundation/stream.h"

#include <glib.h>
#include <stdio.h>
#include <zip.h>

enum {
    KV_PNG_ALPHA_OVER_WHITE = 0,    // composited over white: every word opaque
    KV_PNG_ALPHA_STRAIGHT = 1,      // A<<24 | R<<16 | G<<8 | B
    KV_PNG_ALPHA_PREMULTIPLIED = 2, // colours multiplied by alpha (cairo's ARGB32)
};

// 1 when the data starts with the 8-byte PNG signature; else "The input
// data is not a PNG image.".
int kv_png_check_signature(const void* data, gsize length);

// A new pixel buffer, or NULL. `opaque` (may be NULL) tells whether no
// pixel has alpha below 255. libpng's failures: its message with "Error
// reading PNG data." in front; "Unexpected PNG row size: %u for width %u.".
guint32* kv_png_decompress(KvInputStream* stream, int alpha_mode, gint32* width, gint32* height,
                           int* opaque);
// From the file's current position; the file stays open.
guint32* kv_png_decompress_from_file(FILE* file, int alpha_mode, gint32* width, gint32* height,
                                     int* opaque);
guint32* kv_png_decompress_from_memory(const void* data, gsize length, int alpha_mode, gint32* width,
                                       gint32* height, int* opaque);
guint32* kv_png_decompress_from_zip_file_path(zip_t* archive, const char* path, int alpha_mode,
                                              gint32* width, gint32* height, int* opaque);
