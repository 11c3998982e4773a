#pragma once

// SVG parsing (librsvg 2). Documents are parsed from bytes with no base
// file or URI, so nothing they refer to outside themselves is ever loaded.

#include "foundation/stream.h"

#include <glib.h>
#include <zip.h>

typedef struct _RsvgHandle RsvgHandle;

// A new handle (g_object_unref), or NULL. `keep_image_data` keeps embedded
// image data for PDF output. Failures: the library's message with "Could
// not read SVG data.", "Could not parse SVG data." or "Could not finish
// parsing SVG data." in front.
RsvgHandle* kv_svg_parse(KvInputStream* stream, int keep_image_data);
RsvgHandle* kv_svg_parse_from_memory(const void* data, gsize length, int keep_image_data);
// The caller's open member, left open.
RsvgHandle* kv_svg_parse_from_zip_file(zip_file_t* file, int keep_image_data);
