#pragma once

// What the printout transformer hands to the painter: the command document,
// the layout archive its images come from, and the view renderer, the
// numbered list of view images that the commands refer to. The transformer
// fills these records; the painter only reads them.

#include <cairo.h>
#include <glib.h>
#include <libxml/tree.h>
#include <zip.h>

struct KvObjectFile;
struct KvReportType;
struct KvReport;
struct KvViewAppearance;
struct KvCloseup;
struct KvGfxViewDecodes;

// One view image: a view appearance, or one of its close-ups.
struct KvPrintoutViewRendererConfig {
    KvViewAppearance* view_appearance;  // borrowed
    KvCloseup* closeup;                 // borrowed; NULL for the whole view
    gint32 without_closeups;
    KvPrintoutViewRendererConfig* prev;
    KvPrintoutViewRendererConfig* next;
};

// A view image's number is its 0-based position in the list.
struct KvPrintoutViewRenderer {
    KvObjectFile* object_file;  // borrowed
    KvReportType* report_type;  // borrowed
    KvReport* report;           // borrowed
    gint32 show_erased_marks;
    gint32 hide_unchanged_marks;
    gint32 hide_all_marks;
    gint32 background_style;
    KvGfxViewDecodes* decodes;  // photographs decoded ahead, owned; NULL for none
    KvPrintoutViewRendererConfig* configs_head;
    KvPrintoutViewRendererConfig* configs_tail;
};

// Draws a configuration's view raster with its top-left corner at (x, y),
// fitted into width x height points, at `resolution` dots per inch; a
// `jpeg_quality` other than 0 attaches JPEG data of that quality for PDF
// output. Stores the drawn size in points where pointers are given.
// Returns 1, or 0 with the error chain set.
typedef int (*KvPrintoutViewImageDrawFunc)(KvPrintoutViewRenderer* renderer, cairo_t* cr, double x, double y,
                                           double width, double height, int resolution, int jpeg_quality,
                                           KvPrintoutViewRendererConfig* config, double* drawn_width,
                                           double* drawn_height);

// The view renderer's KvPrintoutViewImageDrawFunc: the raster of the
// configuration's view appearance (or close-up) with the renderer's mark
// choices and background style, close-ups hidden for a configuration
// without them.
int kv_printout_view_renderer_draw_config(KvPrintoutViewRenderer* renderer, cairo_t* cr, double x, double y,
                                          double width, double height, int resolution, int jpeg_quality,
                                          KvPrintoutViewRendererConfig* config, double* drawn_width,
                                          double* drawn_height);

struct KvPrintoutTransformerResult {
    zip_t* layout_archive;                  // owned; NULL without a layout
    xmlDoc* command_document;               // owned
    KvPrintoutViewRenderer* view_renderer;  // owned
    KvPrintoutViewImageDrawFunc draw_view_image;
};

// Takes the archive, the document and the renderer (each may be NULL).
KvPrintoutTransformerResult* kv_printout_transformer_result_new(zip_t* layout_archive, xmlDoc* command_document,
                                                                KvPrintoutViewRenderer* view_renderer,
                                                                KvPrintoutViewImageDrawFunc draw_view_image);
// Closes the archive, frees the document and the renderer; NULL is allowed.
void kv_printout_transformer_destroy_result(KvPrintoutTransformerResult* result);

KvPrintoutViewRenderer* kv_printout_view_renderer_new(KvObjectFile* object_file, KvReportType* report_type,
                                                      KvReport* report, int show_erased_marks,
                                                      int hide_unchanged_marks, int hide_all_marks,
                                                      int background_style);
// Frees every configuration; NULL is allowed.
void kv_printout_view_renderer_destroy(KvPrintoutViewRenderer* renderer);
// Decodes the photographs of every configuration ahead, in parallel, at
// the size its raster needs in a box of `width` x `height` points (the
// page, which no raster exceeds) at `resolution`. The error chain is left
// alone: a failed decode fails the raster that needs it, as without this.
void kv_printout_view_renderer_decode_ahead(KvPrintoutViewRenderer* renderer, double width, double height,
                                            int resolution);
// Frees what was decoded ahead.
void kv_printout_view_renderer_forget_decodes(KvPrintoutViewRenderer* renderer);
void kv_printout_view_renderer_add_config(KvPrintoutViewRenderer* renderer, KvPrintoutViewRendererConfig* config);
// The n-th configuration, or NULL past the end.
KvPrintoutViewRendererConfig* kv_printout_view_renderer_get_config(KvPrintoutViewRenderer* renderer, int n);

KvPrintoutViewRendererConfig* kv_printout_view_renderer_config_new(KvViewAppearance* view_appearance,
                                                                   KvCloseup* closeup, int without_closeups);
// Unlinks only.
void kv_printout_view_renderer_config_remove(KvPrintoutViewRendererConfig* config);
// Unlinks and frees; NULL is allowed.
void kv_printout_view_renderer_config_destroy(KvPrintoutViewRendererConfig* config);
int kv_printout_view_renderer_config_get_index(const KvPrintoutViewRendererConfig* config);
