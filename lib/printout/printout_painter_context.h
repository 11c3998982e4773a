#pragma once

// Inside the painter: the context of one output run and its page flow. The
// context keeps a stack of sheets, the page at the bottom, and lays blocks
// out on the top one from the top down, breaking pages, repeating page
// furniture, keeping blocks with what follows them and floating blocks
// beside text. Only the painter's own files include this.
//
// Coordinates are points (1/72 inch) from the page's top-left corner, y
// growing downwards.

#include "gfx/gfx.h"
#include "printout/printout_painter_commands.h"
#include "printout/printout_painter_params.h"
#include "printout/printout_preview_image.h"

#include <cairo.h>
#include <glib.h>
#include <pango/pango.h>

struct KvGfxImage;
typedef struct _FcConfig FcConfig;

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

struct KvPrintoutPainterContext;

// Runs the commands of a block or of the page furniture on the context.
typedef void (*KvPrintoutPainterRunCommands)(KvPrintoutPainterContext* context,
                                             const KvPrintoutPainterCommandList* list);

// One output run.
struct KvPrintoutPainterContext {
    KvPrintoutPainterParams* params;  // borrowed
    gint32 output;                    // KV_PRINTOUT_PAINTER_OUTPUT_*
    // Set by whoever runs the document, so that the page flow can run the
    // commands nested in blocks and the page furniture.
    KvPrintoutPainterRunCommands run_commands;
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

// A context for one output (KV_PRINTOUT_PAINTER_OUTPUT_*) with empty tables
// and no page yet.
KvPrintoutPainterContext* kv_printout_painter_context_new(KvPrintoutPainterParams* params, int output,
                                                          KvPrintoutPainterRunCommands run_commands);
// NULL is allowed.
void kv_printout_painter_context_destroy(KvPrintoutPainterContext* context);

// A cairo context on the surface with the context's font options.
cairo_t* kv_printout_painter_create_cr(KvPrintoutPainterContext* context, cairo_surface_t* surface);

// The first page of the output and the end of the last one. A preview page
// is a new image on white; the others draw on the document's surface.
void kv_printout_painter_start_page(KvPrintoutPainterContext* context);
void kv_printout_painter_finish_page(KvPrintoutPainterContext* context);

int kv_printout_painter_get_current_page_number(const KvPrintoutPainterContext* context);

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
