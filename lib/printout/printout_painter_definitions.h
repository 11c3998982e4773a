#pragma once

// The painter's tables of colours, fonts and images: what the "define-*"
// and "load-*" commands put in them and the lookups of the commands that
// use them by id. Only the painter's own files include this.

#include "foundation/formats.h"
#include "printout/printout_painter_commands.h"
#include "printout/printout_painter_context.h"

#include <cairo.h>
#include <pango/pango.h>

struct KvGfxImage;

// Lookups; the caller frees what they return. "No color defined with id:
// %s", "Could not create a solid colour pattern.", "No font defined with id:
// %s", "No image loaded with id: %s".
cairo_pattern_t* kv_printout_painter_get_pattern_from_color_id(KvPrintoutPainterContext* context, const char* id);
// NULL gives opaque black.
cairo_pattern_t* kv_printout_painter_get_pattern_from_color_id_with_fallback(KvPrintoutPainterContext* context,
                                                                             const char* id);
PangoFontDescription* kv_printout_painter_get_font_description_from_font_id(KvPrintoutPainterContext* context,
                                                                            const char* id);
// Borrowed from the image table.
KvGfxImage* kv_printout_painter_get_image_from_id(KvPrintoutPainterContext* context, const char* id);

// Definitions; an id that exists is replaced.
int kv_printout_painter_define_color(KvPrintoutPainterContext* context, const char* id, double red, double green,
                                     double blue, double alpha);
int kv_printout_painter_define_font(KvPrintoutPainterContext* context, const char* id, const char* family,
                                    double size, PangoStretch stretch, PangoStyle style, PangoVariant variant,
                                    int weight);
int kv_printout_painter_load_font_file(KvPrintoutPainterContext* context, KvPrintoutFontSource source,
                                       const char* file_name);
int kv_printout_painter_load_image_file(KvPrintoutPainterContext* context, const char* id,
                                        KvPrintoutImageSource source, const char* file_name, KvFileType type);
