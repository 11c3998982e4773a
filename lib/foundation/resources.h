#pragma once

// The resource archive held in every program: icons, logos, the splash
// image and the built-in stylesheet, opened once for the whole process.

#include <cairo.h>
#include <libxml/tree.h>

// Opens the archive read-only from the program's own data; 1 on success.
int kv_resources_open(void);
// A new ARGB32 image surface of the PNG member, scaled to width x height
// when both are positive and differ from its own size, else at its own size.
// Opens the archive first when needed. "Could not load image resource."
cairo_surface_t* kv_resources_load_image(const char* name, int width, int height);
// Parses an XML member. "Could not open XML resource."
xmlDoc* kv_resources_load_xml_doc(const char* name);
// Closes the archive at shutdown.
void kv_resources_clean_up(void);
