#pragma once

// The resource archive held in every program: icons, logos, the splash
// image and the built-in stylesheet, opened once for the whole process.

#include "foundation/formats.h"
#include "foundation/gfx_image.h"

#include <libxml/tree.h>

// Opens the archive read-only from the program's own data; 1 on success.
int kv_resources_open(void);
// A new image of a JPEG, PNG or SVG member, read as
// kv_gfx_image_io_read_from_zip_file_path reads it. Opens the archive first
// when needed. "Could not load image resource."
KvGfxImage* kv_resources_load_image(const char* name, KvFileType type, int keep_compressed);
// Parses an XML member. "Could not open XML resource."
xmlDoc* kv_resources_load_xml_doc(const char* name);
// Closes the archive at shutdown.
void kv_resources_clean_up(void);
