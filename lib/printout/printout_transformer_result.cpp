/*
 * Builds and tears down the records the printout transformer hands to the painter: the result,
 * which owns the layout archive, command document and view renderer, and the renderer's doubly
 * linked list of view image configurations. Configurations are appended in order, so each one's
 * list position is the number the commands use, and get_config and config_get_index map between
 * the two. decode_ahead fills the renderer's decode set, which draw_config then passes to the
 * raster builder. forget_decodes or destroy releases that set. draw_config builds one raster per
 * call, can attach JPEG data to it, and draws it.
 */
#include "printout/printout_transformer_result.h"

#include "foundation/dlist.h"
#include "gfx/gfx_background.h"
#include "gfx/gfx_view_decode.h"
#include "gfx/gfx_view_raster.h"
#include "model/view.h"

#include <memory>

KvPrintoutTransformerResult* kv_printout_transformer_result_new(zip_t* layout_archive, xmlDoc* command_document,
                                                                KvPrintoutViewRenderer* view_renderer,
                                                                KvPrintoutViewImageDrawFunc draw_view_image)
{
    // Zero-filled, then the three pointers are stored as given; from here on the result owns them
    // and destroy_result releases them.
    KvPrintoutTransformerResult* result = g_new0(KvPrintoutTransformerResult, 1);
    result->layout_archive = layout_archive;
    result->command_document = command_document;
    result->view_renderer = view_renderer;
    result->draw_view_image = draw_view_image;
    return result;
}

void kv_printout_transformer_destroy_result(KvPrintoutTransformerResult* result)
{
    if (!result)
        return;
    // The archive is only read, so nothing is lost by discarding it.
    if (result->layout_archive)
        zip_discard(result->layout_archive);
    if (result->command_document)
        xmlFreeDoc(result->command_document);
    // kv_printout_view_renderer_destroy returns on NULL itself, so a result built without a
    // renderer needs no check here.
    kv_printout_view_renderer_destroy(result->view_renderer);
    g_free(result);
}

KvPrintoutViewRenderer* kv_printout_view_renderer_new(KvObjectFile* object_file, KvReportType* report_type,
                                                      KvReport* report, int show_erased_marks,
                                                      int hide_unchanged_marks, int hide_all_marks,
                                                      int background_style)
{
    KvPrintoutViewRenderer* renderer = g_new0(KvPrintoutViewRenderer, 1);
    renderer->object_file = object_file;
    renderer->report_type = report_type;
    renderer->report = report;
    renderer->show_erased_marks = show_erased_marks;
    renderer->hide_unchanged_marks = hide_unchanged_marks;
    renderer->hide_all_marks = hide_all_marks;
    renderer->background_style = background_style;
    // Starts an empty list; add_config appends at the tail, so a configuration's number is the
    // order in which it was added.
    kv::dlist::init(renderer->configs_head, renderer->configs_tail);
    return renderer;
}

void kv_printout_view_renderer_destroy(KvPrintoutViewRenderer* renderer)
{
    if (!renderer)
        return;
    kv::dlist::free_list(renderer->configs_head, renderer->configs_tail,
                         kv_printout_view_renderer_config_destroy);
    kv_gfx_view_decodes_destroy(renderer->decodes);
    g_free(renderer);
}

void kv_printout_view_renderer_decode_ahead(KvPrintoutViewRenderer* renderer, double width, double height,
                                            int resolution)
{
    // Any earlier decode set is freed first, so calling this twice does not leak, and the decodes
    // match the current box and resolution. With the white background style nothing is decoded
    // ahead and decodes stays NULL.
    kv_printout_view_renderer_forget_decodes(renderer);
    if (renderer->background_style == KV_GFX_BACKGROUND_MODE_WHITE)
        return;
    renderer->decodes = kv_gfx_view_decodes_new();
    KV_DLIST_FOR(config, renderer->configs_head) {
        // Configurations without an appearance, or whose view has no image, are skipped; only a
        // positive scale is requested.
        const KvView* view = config->view_appearance ? config->view_appearance->view : nullptr;
        if (!view || !view->image)
            continue;
        const int scale = kv_gfx_view_get_decode_scale(config->view_appearance, config->closeup, width, height,
                                                       resolution);
        if (scale > 0)
            kv_gfx_view_decodes_want(renderer->decodes, view->image, scale);
    }
    kv_gfx_view_decodes_run(renderer->decodes);
}

void kv_printout_view_renderer_forget_decodes(KvPrintoutViewRenderer* renderer)
{
    // Resetting to NULL lets a later decode_ahead or destroy run without freeing the same set
    // twice.
    kv_gfx_view_decodes_destroy(renderer->decodes);
    renderer->decodes = nullptr;
}

void kv_printout_view_renderer_add_config(KvPrintoutViewRenderer* renderer, KvPrintoutViewRendererConfig* config)
{
    kv::dlist::append(renderer->configs_tail, config);
}

KvPrintoutViewRendererConfig* kv_printout_view_renderer_get_config(KvPrintoutViewRenderer* renderer, int n)
{
    return kv::dlist::get(renderer->configs_head, n);
}

KvPrintoutViewRendererConfig* kv_printout_view_renderer_config_new(KvViewAppearance* view_appearance,
                                                                   KvCloseup* closeup, int without_closeups)
{
    KvPrintoutViewRendererConfig* config = g_new0(KvPrintoutViewRendererConfig, 1);
    config->view_appearance = view_appearance;
    config->closeup = closeup;
    config->without_closeups = without_closeups;
    return config;
}

void kv_printout_view_renderer_config_remove(KvPrintoutViewRendererConfig* config)
{
    // The configuration stays allocated and the caller now owns it; every configuration after it
    // moves down one number.
    kv::dlist::unlink(config);
}

void kv_printout_view_renderer_config_destroy(KvPrintoutViewRendererConfig* config)
{
    if (!config)
        return;
    // Unlinking before freeing keeps the neighbours' prev and next from pointing at freed memory.
    kv::dlist::unlink(config);
    g_free(config);
}

int kv_printout_view_renderer_config_get_index(const KvPrintoutViewRendererConfig* config)
{
    return kv::dlist::index_of(config);
}

int kv_printout_view_renderer_draw_config(KvPrintoutViewRenderer* renderer, cairo_t* cr, double x, double y,
                                          double width, double height, int resolution, int jpeg_quality,
                                          KvPrintoutViewRendererConfig* config, double* drawn_width,
                                          double* drawn_height)
{
    // The unique_ptr frees the raster on every return, including both failure returns below.
    std::unique_ptr<KvGfxViewImage, decltype(&kv_gfx_view_free_image)> image(
        kv_gfx_view_create_image_with_decodes(renderer->object_file, renderer->report_type, renderer->report,
                                              config->view_appearance, config->closeup,
                                              renderer->show_erased_marks, renderer->hide_unchanged_marks,
                                              renderer->hide_all_marks, config->without_closeups,
                                              renderer->background_style, width, height, resolution,
                                              renderer->decodes),
        kv_gfx_view_free_image);
    if (!image)
        return 0;
    // A quality of 0 skips JPEG data; a failure to generate it returns 0 before anything is
    // painted.
    if (jpeg_quality != 0 && !kv_gfx_view_generate_jpeg_data(image.get(), jpeg_quality))
        return 0;
    kv_gfx_view_draw_image(cr, x, y, image.get());
    // The sizes come from the image itself, so the caller learns the size actually drawn rather
    // than the box it passed.
    if (drawn_width)
        *drawn_width = kv_gfx_view_get_draw_width(image.get());
    if (drawn_height)
        *drawn_height = kv_gfx_view_get_draw_height(image.get());
    return 1;
}
