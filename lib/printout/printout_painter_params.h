#pragma once

// One printout's painting choices: the paper, the resolutions and the
// transformer's result that holds the command document to paint.

#include "printout/printout_transformer_result.h"

#include <glib.h>

// Freeing it frees the transformer result it owns.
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
