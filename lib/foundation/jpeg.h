#pragma once

// JPEG decoding into pixel buffers and encoding from them (libjpeg with the
// libjpeg-turbo colour spaces). Failures leave libjpeg's message in the
// chain as "JPEG failure: %s" (or the out-of-memory mark) with the sentence
// of the operation in front: "Failed decompressing JPEG image.", "Failed
// reading JPEG image dimensions.", "Failed compressing image with JPEG.".

#include "foundation/stream.h"

#include <glib.h>
#include <stdio.h>
#include <zip.h>

// 1 when the data starts with FF D8; else "The input data is not a JPEG
// image.".
int kv_jpeg_check_signature(const void* data, gsize length);

// A new pixel buffer of opaque words 0xFFRRGGBB, or NULL. Data that ends
// early decodes with libjpeg's premature-end warning (the rest is grey).
// "Incompatible JPEG data." when the decoder cannot give 4 components.
guint32* kv_jpeg_decompress(KvInputStream* stream, gint32* width, gint32* height);
// From the file's current position; the file stays open.
guint32* kv_jpeg_decompress_from_file(FILE* file, gint32* width, gint32* height);
// The same, reduced in the decoder to 1 / `scale_denominator` (1, 2, 4 or
// 8) of each side, rounded up: the DCT scaling averages what it leaves out.
guint32* kv_jpeg_decompress_scaled_from_file(FILE* file, int scale_denominator, gint32* width, gint32* height);
guint32* kv_jpeg_decompress_from_memory(const void* data, gsize length, gint32* width, gint32* height);
guint32* kv_jpeg_decompress_from_zip_file_path(zip_t* archive, const char* path, gint32* width,
                                               gint32* height);

// Reads only the header: the size the decoder would give.
int kv_jpeg_read_dimensions(KvInputStream* stream, gint32* width, gint32* height);
int kv_jpeg_read_dimensions_from_file(FILE* file, gint32* width, gint32* height);

// Encodes the words (their high byte ignored) at `quality` (0 to 100) with
// baseline forced, the accurate integer DCT and optimised Huffman tables.
int kv_jpeg_compress(KvOutputStream* stream, const guint32* pixels, gint32 width, gint32 height,
                     int quality);
// Replaces the file atomically; a failure leaves the old file as it was.
int kv_jpeg_compress_to_file_path(const char* path, const guint32* pixels, gint32 width, gint32 height,
                                  int quality);
// New memory (g_free) holding the JPEG bytes and their count, or NULL.
guint8* kv_jpeg_compress_to_memory(const guint32* pixels, gint32 width, gint32 height, int quality,
                                   gsize* length);
