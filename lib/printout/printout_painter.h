#pragma once

// The painter: runs a command document on a painter context and lays its
// blocks out on pages from the top down, breaking pages, repeating page
// furniture, keeping blocks with what follows them and floating blocks
// beside text. The same run serves three outputs: a PDF file, preview
// images and a printer.
//
// Coordinates are points (1/72 inch) from the page's top-left corner, y
// growing downwards. A command that fails does not stop the run: the first
// failure is kept ("Layout error for command: %s" in front of its cause),
// the rest is painted and the output fails at the end with that text.

#include "gfx/gfx.h"
#include "printout/printout_painter_commands.h"
#include "printout/printout_preview_image.h"
#include "printout/printout_transformer_result.h"

#include <cairo.h>
#include <glib.h>
#include <pango/pango.h>

struct KvGfxImage;
struct KvPrinter;
typedef struct _FcConfig FcConfig;

// One printout's painting choices. Freeing it frees the transformer result
// it owns.
struct KvPrintoutPainterParams {
    char* workspace_fonts_folder;  // owned; NULL without a workspace
    gint32 paper;                  // index into the paper table
    gint32 orientation;            // 0 portrait, 1 landscape
    gint32 fallback_resolution;    // dots per inch of cairo's fallback images
    gint32 view_image_resolution;  // dots per inch of the view rasters
    KvPrintoutTransformerResult* transformer_result;  // owned
};

// Copies the folder path and takes the result.
KvPrintoutPainterParams* kv_printout_painter_params_new(const char* workspace_fonts_folder, int paper,
                                                        int orientation, int fallback_resolution,
                                                        int view_image_resolution,
                                                        KvPrintoutTransformerResult* transformer_result);
// NULL is allowed.
void kv_printout_painter_params_destroy(KvPrintoutPainterParams* params);

// A page, or a temporary sheet that records what a box, a keep-with-next
// block or a measurement draws.
struct KvPrintoutSheet {
    cairo_surface_t* surface;  // the output's for the page; a recording for a temporary sheet
    cairo_t* cr;
    // Temporary sheets of trimmed boxes: a second recording of what is drawn
    // without logical extents, measured for its ink.
    cairo_surface_t* logical_surface;
    cairo_t* logical_cr;
    // Everything drawn with logical extents: images, text, view images and
    // drawn sub-sheets.
    KvGfxRectangle logical_bounds;
    gint32 has_logical_bounds;
    // Content goes at the top of the free area, which then moves down.
    KvGfxRectangle free_area;
    // The free area as it was at the top of the sheet (NaN: never at its top).
    KvGfxRectangle top_snapshot;
    // Float band: a block floats beside the region (region x and width)
    // down to the band bottom; the band offset is minus the band's height
    // while a float is active, else 0.
    double float_region_x;
    double float_band_bottom;
    double float_region_width;
    double float_band_offset;
    KvPrintoutSheet* below;
};

enum {
    KV_PRINTOUT_PAINTER_OUTPUT_PDF = 0,
    KV_PRINTOUT_PAINTER_OUTPUT_PREVIEW = 1,
    KV_PRINTOUT_PAINTER_OUTPUT_PRINTER = 2,
};

// One output run.
struct KvPrintoutPainterContext {
    KvPrintoutPainterParams* params;  // borrowed
    gint32 output;                    // KV_PRINTOUT_PAINTER_OUTPUT_*
    double page_width;
    double page_height;
    // Hint style none, hint metrics off; set on every cairo context made here.
    cairo_font_options_t* font_options;
    // A private font set: only fonts loaded by "load-font-file" exist in it.
    FcConfig* font_config;
    PangoFontMap* font_map;
    PangoContext* pango_context;
    gint32 jpeg_quality;  // view images: 95 for PDF data, 0 otherwise
    gint32 page_number;   // 0 before the first page
    KvPrintoutPreviewImageList* preview_images;  // preview output, owned until handed out
    // PDF and printer output: the one surface and context of every page.
    cairo_surface_t* document_surface;
    cairo_t* document_cr;
    KvPrintoutSheet page_sheet;
    KvPrintoutSheet* current_sheet;  // top of the sheet stack
    char* first_error;
    GHashTable* colors;  // id -> KvPrintoutPainterColor
    GHashTable* fonts;   // id -> KvPrintoutPainterFont
    GHashTable* images;  // id -> KvGfxImage, owned
    GPtrArray* pending_keep_with_nexts;  // of KvPrintoutPainterPendingBlock, owned
    GPtrArray* on_every_page_groups;     // of KvPrintoutPainterCommand, borrowed
    gint32 running_page_furniture;       // page breaks are not taken meanwhile
};

struct KvPrintoutPainterColor {
    double red;
    double green;
    double blue;
    double alpha;
};

struct KvPrintoutPainterFont {
    char* family;
    double size;  // points
    PangoStretch stretch;
    PangoStyle style;
    PangoVariant variant;
    int weight;
};

// A keep-with-next block waiting for what follows it.
struct KvPrintoutPainterPendingBlock {
    KvPrintoutSheet* sheet;  // owned
    double height;
    double top;
    double bottom;
};

// Outputs. The file is replaced only when the PDF could be written whole;
// it is written also when a command failed.
int kv_printout_painter_create_pdf_file(const char* path, KvPrintoutPainterParams* params);
KvPrintoutPreviewImageList* kv_printout_painter_create_preview_images(KvPrintoutPainterParams* params);
int kv_printout_painter_send_to_printer(const KvPrinter* printer, KvPrintoutPainterParams* params);

int kv_printout_painter_get_current_page_number(const KvPrintoutPainterContext* context);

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

// Page flow operations of the commands.
int kv_printout_painter_draw_page_margins(KvPrintoutPainterContext* context, double top, double left, double right,
                                          double bottom);
int kv_printout_painter_draw_vertical_margin(KvPrintoutPainterContext* context, double size);
int kv_printout_painter_draw_blank_line_margin(KvPrintoutPainterContext* context,
                                               const PangoFontDescription* font);
int kv_printout_painter_draw_box(KvPrintoutPainterContext* context, int trim_top_margin, int horizontal_trim,
                                 int alignment, double float_margin, double bottom_margin,
                                 const KvPrintoutPainterCommandList* children);
// A width or height of -1 comes from the image, keeping its aspect ratio.
int kv_printout_painter_draw_image(KvPrintoutPainterContext* context, KvGfxImage* image, double width,
                                   double height, int alignment, double float_margin, double bottom_margin);
// `id` is the view-image number as text. "Invalid view image ID: %s", "No
// view image with ID: %s", "Not enough room for view image with ID: %s".
int kv_printout_painter_draw_view_image(KvPrintoutPainterContext* context, const char* id);
int kv_printout_painter_keep_with_next(KvPrintoutPainterContext* context, int trim_top_margin,
                                       const KvPrintoutPainterCommandList* children);
int kv_printout_painter_squeeze(KvPrintoutPainterContext* context, int trim_top_margin,
                                const KvPrintoutPainterCommandList* draw,
                                const KvPrintoutPainterCommandList* reserve_room_for);
void kv_printout_painter_clear_floats(KvPrintoutPainterContext* context);
// Draws the pending keep-with-next blocks where they were reserved.
void kv_printout_painter_clear_keep_with_nexts(KvPrintoutPainterContext* context);
// Page furniture: the command's children run at the top of every page.
void kv_printout_painter_add_on_every_page(KvPrintoutPainterContext* context,
                                           const KvPrintoutPainterCommand* on_every_page);

// Page flow shared with the text and table layout.

// Breaks the page unless the current sheet is at its top, is a temporary
// sheet, or page furniture is being drawn. 1 when a new page was started.
int kv_printout_painter_page_break(KvPrintoutPainterContext* context);
// 1 when the sheet's free area equals its top snapshot.
int kv_printout_painter_sheet_is_at_top(const KvPrintoutSheet* sheet);
// Places a block of the given size by the alignment (KV_PRINTOUT_ALIGNMENT_*)
// beside an active float or at the top of the free area, breaking the page
// when it does not fit, and takes its room from the free area.
void kv_printout_painter_apply_alignment(KvPrintoutPainterContext* context, int alignment, double width,
                                         double height, double float_margin, double bottom_margin, double* x,
                                         double* y);
// Merges a rectangle into the current sheet's logical bounds.
void kv_printout_painter_merge_logical_bounds(KvPrintoutPainterContext* context, const KvGfxRectangle* rectangle);
// Sets the source on the current sheet's contexts.
void kv_printout_painter_set_source(KvPrintoutPainterContext* context, cairo_pattern_t* pattern);
// A Pango layout on the private font map.
PangoLayout* kv_printout_painter_create_layout(KvPrintoutPainterContext* context);
// Records the error chain as the first error unless there is one; clears
// the chain.
void kv_printout_painter_record_error(KvPrintoutPainterContext* context);

// Points the bundled fonts at another folder than the install folder's
// "fonts" (tests); NULL restores it.
void kv_printout_painter_set_bundled_fonts_folder(const char* folder);
