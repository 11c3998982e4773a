/*
 * Builds and frees the painter parameters of one printout. The constructor zero-allocates the
 * record, copies the folder string and stores the transformer result pointer as given. Destroy
 * frees the folder copy and passes the result to kv_printout_transformer_destroy_result.
 */
#include "printout/printout_painter_params.h"

KvPrintoutPainterParams* kv_printout_painter_params_new(const char* workspace_fonts_folder, int paper,
                                                        int orientation, int fallback_resolution,
                                                        int view_image_resolution,
                                                        KvPrintoutTransformerResult* transformer_result)
{
    KvPrintoutPainterParams* params = g_new0(KvPrintoutPainterParams, 1);
    params->workspace_fonts_folder = g_strdup(workspace_fonts_folder);
    params->paper = paper;
    params->orientation = orientation;
    params->fallback_resolution = fallback_resolution;
    params->view_image_resolution = view_image_resolution;
    // The result is not copied. Once it is given here, only kv_printout_painter_params_destroy may
    // free it, or it is freed twice.
    params->transformer_result = transformer_result;
    return params;
}

void kv_printout_painter_params_destroy(KvPrintoutPainterParams* params)
{
    if (!params)
        return;
    g_free(params->workspace_fonts_folder);
    kv_printout_transformer_destroy_result(params->transformer_result);
    g_free(params);
}
