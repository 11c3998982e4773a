#pragma once

// TIFF decoding (libtiff's RGBA reader, oriented top-left) into opaque
// words 0x00RRGGBB composited over white.

#include <glib.h>

// A new pixel buffer, or NULL. "File could not be opened or is not a TIFF
// file.", the pixel-buffer limits, "Failed reading TIFF data.".
guint32* kv_tiff_decompress_from_file(const char* path, gint32* width, gint32* height);
