#include "printout/printout_painter.h"

#include "foundation/dlist.h"
#include "foundation/error.h"
#include "foundation/fs_utils.h"
#include "foundation/gfx_image.h"
#include "foundation/guards.h"
#include "foundation/platform.h"
#include "foundation/printout_paper.h"
#include "foundation/resources.h"
#include "foundation/util.h"
#include "printout/printer.h"
#include "printout/printout_bundled_fonts.h"
#include "printout/printout_painter_run.h"

#include <cairo-pdf.h>
#include <errno.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include <string.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace {

constexpr char pdf_creator[] = "Kavelstrom 3.2.3";
// The least room a view image needs, in points.
constexpr double min_view_image_height = 72.0;
// Lines of Pango text are laid out at one point per unit.
constexpr double pango_resolution = 72.0;

char* bundled_fonts_folder_override = nullptr;

// ---- Rectangles ----

bool rectangle_is_empty(const KvGfxRectangle& r)
{
    return !(r.width > 0.0) && !(r.height > 0.0);
}

bool rectangles_equal(const KvGfxRectangle& a, const KvGfxRectangle& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// ---- Cairo ----

cairo_t* create_cr(KvPrintoutPainterContext* context, cairo_surface_t* surface)
{
    cairo_t* cr = cairo_create(surface);
    cairo_set_font_options(cr, context->font_options);
    return cr;
}

// "Could not create a solid colour pattern."
cairo_pattern_t* create_solid_pattern(double red, double green, double blue, double alpha)
{
    cairo_pattern_t* pattern = kv_gfx_create_pattern_for_rgba(red, green, blue, alpha);
    if (!pattern)
        kv_error_set("Could not create a solid colour pattern.");
    return pattern;
}

// Why the first write of the PDF being painted failed; 0 when none did.
int pdf_write_errno = 0;

cairo_status_t write_to_file(void* closure, const unsigned char* data, unsigned int length)
{
    FILE* file = static_cast<FILE*>(closure);
    errno = 0;
    if (fwrite(data, 1, length, file) == length)
        return CAIRO_STATUS_SUCCESS;
    if (!pdf_write_errno)
        pdf_write_errno = errno;
    return CAIRO_STATUS_WRITE_ERROR;
}

// Cairo's text for a failed PDF, with the system's reason below it when a
// write failed.
void set_pdf_error(cairo_status_t status)
{
    kv_error_set_from_cairo_status(status);
    if (status != CAIRO_STATUS_WRITE_ERROR || !pdf_write_errno)
        return;
    std::string text = kv_error_get();
    errno = pdf_write_errno;
    kv_error_set_from_errno();
    kv_error_append(text.c_str());
}

// ---- Sheets ----

void reset_sheet_area(KvPrintoutSheet* sheet, const KvGfxRectangle& area, bool trim_top_margin)
{
    sheet->free_area = area;
    if (trim_top_margin) {
        sheet->top_snapshot = area;
    } else {
        double nan = std::numeric_limits<double>::quiet_NaN();
        sheet->top_snapshot = {nan, nan, nan, nan};
    }
    sheet->float_region_x = 0.0;
    sheet->float_band_bottom = 0.0;
    sheet->float_region_width = 0.0;
    sheet->float_band_offset = 0.0;
    sheet->has_logical_bounds = 0;
    sheet->logical_bounds = {};
}

// A temporary sheet on top of the stack with the current sheet's x and
// width and an unbounded height.
KvPrintoutSheet* push_new_temp_sheet(KvPrintoutPainterContext* context, bool trim_top_margin, bool logical)
{
    KvPrintoutSheet* below = context->current_sheet;
    KvPrintoutSheet* sheet = g_new0(KvPrintoutSheet, 1);
    cairo_rectangle_t extents = {0.0, 0.0, context->page_width, context->page_height};
    sheet->surface = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
    sheet->cr = create_cr(context, sheet->surface);
    if (logical) {
        sheet->logical_surface = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
        sheet->logical_cr = create_cr(context, sheet->logical_surface);
    }
    KvGfxRectangle area = {below->free_area.x, 0.0, below->free_area.width, std::numeric_limits<double>::max() / 2.0};
    reset_sheet_area(sheet, area, trim_top_margin);
    sheet->below = below;
    context->current_sheet = sheet;
    return sheet;
}

KvPrintoutSheet* pop_sheet(KvPrintoutPainterContext* context)
{
    KvPrintoutSheet* sheet = context->current_sheet;
    context->current_sheet = sheet->below;
    sheet->below = nullptr;
    return sheet;
}

void destroy_temp_sheet(KvPrintoutSheet* sheet)
{
    if (!sheet)
        return;
    cairo_destroy(sheet->cr);
    cairo_surface_destroy(sheet->surface);
    if (sheet->logical_cr)
        cairo_destroy(sheet->logical_cr);
    if (sheet->logical_surface)
        cairo_surface_destroy(sheet->logical_surface);
    g_free(sheet);
}

void paint_recording(cairo_t* cr, cairo_surface_t* recording, double dx, double dy)
{
    cairo_save(cr);
    cairo_set_source_surface(cr, recording, dx, dy);
    cairo_paint(cr);
    cairo_restore(cr);
}

void merge_bounds(KvPrintoutSheet* sheet, const KvGfxRectangle& rectangle)
{
    if (!sheet->has_logical_bounds) {
        sheet->logical_bounds = rectangle;
        sheet->has_logical_bounds = 1;
        return;
    }
    kv_gfx_rectangle_union(&sheet->logical_bounds, &rectangle, &sheet->logical_bounds);
}

// Paints a temporary sheet onto `target` moved by (dx, dy).
void do_draw_sheet(KvPrintoutSheet* sheet, KvPrintoutSheet* target, double dx, double dy)
{
    paint_recording(target->cr, sheet->surface, dx, dy);
    if (target->logical_cr) {
        // What the sheet drew without logical extents; a sheet that kept no
        // such recording gives its whole drawing.
        paint_recording(target->logical_cr, sheet->logical_surface ? sheet->logical_surface : sheet->surface, dx,
                        dy);
    }
    if (sheet->has_logical_bounds) {
        KvGfxRectangle moved = sheet->logical_bounds;
        moved.x += dx;
        moved.y += dy;
        merge_bounds(target, moved);
    }
}

// The rectangle of what a trimmed sheet drew: its ink without logical
// extents joined with its logical bounds.
int get_content_rectangle(const KvPrintoutSheet* sheet, KvGfxRectangle* rectangle)
{
    if (!sheet->logical_surface) {
        kv_error_set("Sheet is not set up for providing logical extents.");
        return 0;
    }
    KvGfxRectangle ink = {};
    cairo_recording_surface_ink_extents(sheet->logical_surface, &ink.x, &ink.y, &ink.width, &ink.height);
    bool has_ink = !rectangle_is_empty(ink);
    if (has_ink && sheet->has_logical_bounds)
        kv_gfx_rectangle_union(&ink, &sheet->logical_bounds, rectangle);
    else if (has_ink)
        *rectangle = ink;
    else if (sheet->has_logical_bounds)
        *rectangle = sheet->logical_bounds;
    else
        *rectangle = {sheet->free_area.x, 0.0, 0.0, 0.0};
    return 1;
}

// ---- Pages ----

void start_page(KvPrintoutPainterContext* context)
{
    ++context->page_number;
    KvPrintoutSheet* page = &context->page_sheet;
    if (context->output == KV_PRINTOUT_PAINTER_OUTPUT_PREVIEW) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(context->page_width),
                                                              static_cast<int>(context->page_height));
        kv_printout_preview_image_list_add_image(context->preview_images, kv_printout_preview_image_new(surface));
        page->surface = surface;
        page->cr = create_cr(context, surface);
        cairo_set_source_rgb(page->cr, 1.0, 1.0, 1.0);
        cairo_paint(page->cr);
        cairo_set_source_rgb(page->cr, 0.0, 0.0, 0.0);
    } else {
        page->surface = context->document_surface;
        page->cr = context->document_cr;
    }
    reset_sheet_area(page, {0.0, 0.0, context->page_width, context->page_height}, true);
    context->current_sheet = page;
}

void draw_pending_block_where_reserved(KvPrintoutPainterContext* context, KvPrintoutPainterPendingBlock* block)
{
    do_draw_sheet(block->sheet, &context->page_sheet, 0.0, block->top);
}

void finish_page(KvPrintoutPainterContext* context)
{
    // Blocks chained at the bottom of the page move on with what follows
    // them; the others are drawn where they were reserved.
    GPtrArray* pending = context->pending_keep_with_nexts;
    guint keep_from = pending->len;
    double edge = context->page_sheet.free_area.y;
    while (keep_from > 0) {
        auto* block = static_cast<KvPrintoutPainterPendingBlock*>(g_ptr_array_index(pending, keep_from - 1));
        if (block->bottom != edge)
            break;
        edge = block->top;
        --keep_from;
    }
    for (guint i = 0; i < keep_from; ++i)
        draw_pending_block_where_reserved(
            context, static_cast<KvPrintoutPainterPendingBlock*>(g_ptr_array_index(pending, i)));
    g_ptr_array_remove_range(pending, 0, keep_from);

    KvPrintoutSheet* page = &context->page_sheet;
    if (context->output == KV_PRINTOUT_PAINTER_OUTPUT_PREVIEW && page->cr) {
        cairo_destroy(page->cr);
        cairo_surface_flush(page->surface);
    }
    page->cr = nullptr;
    page->surface = nullptr;
}

void run_page_furniture(KvPrintoutPainterContext* context, const KvPrintoutPainterCommand* group)
{
    ++context->running_page_furniture;
    kv_printout_painter_run_commands(context, &group->on_every_page.children);
    --context->running_page_furniture;
}

void free_pending_block(gpointer data)
{
    auto* block = static_cast<KvPrintoutPainterPendingBlock*>(data);
    destroy_temp_sheet(block->sheet);
    g_free(block);
}

// ---- Tables of definitions ----

void free_font(gpointer data)
{
    auto* font = static_cast<KvPrintoutPainterFont*>(data);
    g_free(font->family);
    g_free(font);
}

void free_image(gpointer data)
{
    kv_gfx_image_destroy(static_cast<KvGfxImage*>(data));
}

// ---- Context ----

KvPrintoutPainterContext* create_painter_context(KvPrintoutPainterParams* params, int output)
{
    KvPrintoutPainterContext* context = g_new0(KvPrintoutPainterContext, 1);
    context->params = params;
    context->output = output;
    context->page_width = kv_printout_paper_get_width(params->paper, params->orientation);
    context->page_height = kv_printout_paper_get_height(params->paper, params->orientation);
    context->font_options = cairo_font_options_create();
    cairo_font_options_set_hint_style(context->font_options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(context->font_options, CAIRO_HINT_METRICS_OFF);
    context->font_config = FcConfigCreate();
    context->font_map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(context->font_map), context->font_config);
    context->pango_context = pango_font_map_create_context(context->font_map);
    pango_cairo_context_set_font_options(context->pango_context, context->font_options);
    pango_cairo_context_set_resolution(context->pango_context, pango_resolution);
    // PDF data of a printer job carries JPEG data like a PDF file.
    context->jpeg_quality = output == KV_PRINTOUT_PAINTER_OUTPUT_PREVIEW ? 0 : 95;
    if (output == KV_PRINTOUT_PAINTER_OUTPUT_PREVIEW)
        context->preview_images = kv_printout_preview_image_list_new();
    context->colors = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
    context->fonts = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, free_font);
    context->images = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, free_image);
    context->pending_keep_with_nexts = g_ptr_array_new_with_free_func(free_pending_block);
    context->on_every_page_groups = g_ptr_array_new();
    context->current_sheet = &context->page_sheet;
    return context;
}

void destroy_painter_context(KvPrintoutPainterContext* context)
{
    if (!context)
        return;
    while (context->current_sheet && context->current_sheet != &context->page_sheet)
        destroy_temp_sheet(pop_sheet(context));
    g_ptr_array_free(context->pending_keep_with_nexts, TRUE);
    g_ptr_array_free(context->on_every_page_groups, TRUE);
    g_hash_table_destroy(context->colors);
    g_hash_table_destroy(context->fonts);
    g_hash_table_destroy(context->images);
    kv_printout_preview_image_list_destroy(context->preview_images);
    g_object_unref(context->pango_context);
    g_object_unref(context->font_map);
    FcConfigDestroy(context->font_config);
    cairo_font_options_destroy(context->font_options);
    g_free(context->first_error);
    g_free(context);
}

using ContextPtr = std::unique_ptr<KvPrintoutPainterContext, decltype(&destroy_painter_context)>;

ContextPtr make_context(KvPrintoutPainterParams* params, int output)
{
    return ContextPtr(create_painter_context(params, output), destroy_painter_context);
}

// Runs the command document: the first page, the commands, the pending
// blocks and the last page.
void render_markup(KvPrintoutPainterContext* context)
{
    start_page(context);
    xmlDoc* document = context->params->transformer_result ? context->params->transformer_result->command_document
                                                           : nullptr;
    KvPrintoutPainterCommandList* commands =
        document ? kv_printout_painter_command_document_parse_commands(document) : nullptr;
    if (commands) {
        kv_printout_painter_run_commands(context, commands);
    } else {
        kv_error_set("Layout error: Can not read commands.");
        kv_printout_painter_record_error(context);
    }
    kv_printout_painter_clear_keep_with_nexts(context);
    finish_page(context);
    // The groups point into the commands.
    g_ptr_array_set_size(context->on_every_page_groups, 0);
    kv_printout_painter_command_list_destroy(commands);
}

// The first cairo error of the document's context and surface.
cairo_status_t document_status(KvPrintoutPainterContext* context)
{
    cairo_status_t status = cairo_status(context->document_cr);
    if (status == CAIRO_STATUS_SUCCESS)
        status = cairo_surface_status(context->document_surface);
    return status;
}

// Paints the document as PDF into `file`, one page of `page_width` x
// `page_height` points each, with `matrix` from painter coordinates.
// Returns the cairo status of the finished surface.
cairo_status_t paint_pdf(KvPrintoutPainterContext* context, FILE* file, double page_width, double page_height,
                         const cairo_matrix_t* matrix, bool with_title)
{
    pdf_write_errno = 0;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(write_to_file, file, page_width, page_height);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, pdf_creator);
    if (with_title) {
        xmlDoc* document = context->params->transformer_result
                               ? context->params->transformer_result->command_document
                               : nullptr;
        kv::GStr title(document ? kv_printout_painter_command_document_get_title(document) : nullptr);
        if (title) {
            cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, title.get());
        } else {
            kv_error_set("Layout error: Can not read metadata.");
            kv_printout_painter_record_error(context);
        }
    }
    double resolution = context->params->fallback_resolution;
    cairo_surface_set_fallback_resolution(surface, resolution, resolution);
    context->document_surface = surface;
    context->document_cr = create_cr(context, surface);
    if (matrix)
        cairo_transform(context->document_cr, matrix);
    render_markup(context);
    cairo_status_t status = document_status(context);
    cairo_destroy(context->document_cr);
    context->document_cr = nullptr;
    cairo_surface_flush(surface);
    cairo_surface_finish(surface);
    if (status == CAIRO_STATUS_SUCCESS)
        status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    context->document_surface = nullptr;
    return status;
}

// Sets the chain to the first error; 0 when there was one.
int check_first_error(const KvPrintoutPainterContext* context)
{
    if (!context->first_error)
        return 1;
    kv_error_set(context->first_error);
    return 0;
}

std::string bundled_fonts_folder()
{
    if (bundled_fonts_folder_override)
        return bundled_fonts_folder_override;
    kv::GStr install_folder(kv_platform_get_install_folder_path());
    if (!install_folder)
        return {};
    kv::GStr folder(kv_fs_utils_create_path_in_folder(install_folder.get(), "fonts"));
    return folder.get();
}

const KvPrintoutBundledFont* find_bundled_font(const char* file_name)
{
    for (const KvPrintoutBundledFont& font : kv_printout_bundled_fonts) {
        if (strcmp(font.file_name, file_name) == 0)
            return &font;
    }
    return nullptr;
}

// The path of a font file of either source, checked; "" after an error.
std::string find_font_file(KvPrintoutPainterContext* context, KvPrintoutFontSource source, const char* file_name)
{
    const KvPrintoutBundledFont* bundled = nullptr;
    std::string folder;
    if (source == KvPrintoutFontSource::bundled) {
        bundled = find_bundled_font(file_name);
        if (!bundled) {
            kv_error_set_utf8_printf("No such bundled font file:\n\n%s", file_name);
            return {};
        }
        folder = bundled_fonts_folder();
        if (folder.empty()) {
            kv_error_append("Couldn't find bundled fonts.");
            return {};
        }
    } else {
        // Only a file of the workspace's fonts folder itself.
        if (!kv_fs_utils_is_bare_file_name(file_name) || !context->params->workspace_fonts_folder) {
            kv_error_set_utf8_printf("Missing font file:\n\n%s", file_name);
            return {};
        }
        folder = context->params->workspace_fonts_folder;
    }
    kv::GStr path(kv_fs_utils_create_path_in_folder(folder.c_str(), file_name));
    if (!g_file_test(path.get(), G_FILE_TEST_IS_REGULAR)) {
        kv_error_set_utf8_printf("Missing font file:\n\n%s", path.get());
        return {};
    }
    if (bundled) {
        gchar* contents = nullptr;
        gsize length = 0;
        GError* gerror = nullptr;
        if (!g_file_get_contents(path.get(), &contents, &length, &gerror)) {
            kv_error_set_from_gerror_and_free(gerror);
            kv_error_append_utf8_printf("Error when verifying integrity of font file:\n\n%s", path.get());
            return {};
        }
        kv::GStr digest(g_compute_checksum_for_data(G_CHECKSUM_MD5, reinterpret_cast<const guchar*>(contents),
                                                    length));
        g_free(contents);
        if (!digest || strcmp(digest.get(), bundled->md5) != 0) {
            kv_error_set_utf8_printf("Font file is corrupt:\n\n%s", path.get());
            return {};
        }
    }
    return path.get();
}

}  // namespace

// ---- Params ----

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

// ---- Outputs ----

int kv_printout_painter_create_pdf_file(const char* path, KvPrintoutPainterParams* params)
{
    ContextPtr context = make_context(params, KV_PRINTOUT_PAINTER_OUTPUT_PDF);
    KvAtomicFile* file = kv_fs_utils_atomic_file_open(path, 0666);
    if (!file)
        return 0;
    cairo_status_t status = paint_pdf(context.get(), file->file, context->page_width, context->page_height,
                                      nullptr, true);
    if (status != CAIRO_STATUS_SUCCESS) {
        kv_fs_utils_atomic_file_discard(file);
        set_pdf_error(status);
        return 0;
    }
    // The pages are written also after a failing command.
    if (!kv_fs_utils_atomic_file_commit(file))
        return 0;
    return check_first_error(context.get());
}

KvPrintoutPreviewImageList* kv_printout_painter_create_preview_images(KvPrintoutPainterParams* params)
{
    ContextPtr context = make_context(params, KV_PRINTOUT_PAINTER_OUTPUT_PREVIEW);
    render_markup(context.get());
    KV_DLIST_FOR(image, context->preview_images->images_head)
    {
        if (!kv_gfx_assert_surface_is_good(image->surface))
            return nullptr;
    }
    if (!check_first_error(context.get()))
        return nullptr;
    KvPrintoutPreviewImageList* images = context->preview_images;
    context->preview_images = nullptr;
    return images;
}

int kv_printout_painter_send_to_printer(const KvPrinter* printer, KvPrintoutPainterParams* params)
{
    KvPrinterJob* job = kv_printer_job_open(printer ? printer->name : nullptr, params->paper, params->orientation);
    if (!job)
        return 0;
    std::unique_ptr<KvPrinterJob, decltype(&kv_printer_job_close)> job_guard(job, kv_printer_job_close);
    KvPrinterPageSetup setup;
    kv_printer_job_get_page_setup(job, &setup);
    kv::FilePtr file(kv_platform_create_temp_file());
    if (!file)
        return 0;
    ContextPtr context = make_context(params, KV_PRINTOUT_PAINTER_OUTPUT_PRINTER);
    // The page fills the printable area; the two scales differ in general.
    cairo_matrix_t matrix;
    cairo_matrix_init_translate(&matrix, setup.printable_x, setup.printable_y);
    cairo_matrix_scale(&matrix, setup.printable_width / context->page_width,
                       setup.printable_height / context->page_height);
    cairo_status_t status =
        paint_pdf(context.get(), file.get(), setup.page_width, setup.page_height, &matrix, false);
    if (status == CAIRO_STATUS_SUCCESS && fflush(file.get()) != 0) {
        status = CAIRO_STATUS_WRITE_ERROR;
        pdf_write_errno = errno;
    }
    if (status != CAIRO_STATUS_SUCCESS) {
        set_pdf_error(status);
        return 0;
    }
    if (!kv_printer_job_print_pdf_file(job, file.get()))
        return 0;
    return check_first_error(context.get());
}

int kv_printout_painter_get_current_page_number(const KvPrintoutPainterContext* context)
{
    return context->page_number;
}

// ---- Lookups ----

cairo_pattern_t* kv_printout_painter_get_pattern_from_color_id(KvPrintoutPainterContext* context, const char* id)
{
    auto* color = static_cast<KvPrintoutPainterColor*>(g_hash_table_lookup(context->colors, id ? id : ""));
    if (!color) {
        kv_error_set_utf8_printf("No color defined with id: %s", id ? id : "");
        return nullptr;
    }
    return create_solid_pattern(color->red, color->green, color->blue, color->alpha);
}

cairo_pattern_t* kv_printout_painter_get_pattern_from_color_id_with_fallback(KvPrintoutPainterContext* context,
                                                                             const char* id)
{
    if (id)
        return kv_printout_painter_get_pattern_from_color_id(context, id);
    return create_solid_pattern(0.0, 0.0, 0.0, 1.0);
}

PangoFontDescription* kv_printout_painter_get_font_description_from_font_id(KvPrintoutPainterContext* context,
                                                                            const char* id)
{
    auto* font = static_cast<KvPrintoutPainterFont*>(g_hash_table_lookup(context->fonts, id ? id : ""));
    if (!font) {
        kv_error_set_utf8_printf("No font defined with id: %s", id ? id : "");
        return nullptr;
    }
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, font->family);
    pango_font_description_set_absolute_size(description, font->size * PANGO_SCALE);
    pango_font_description_set_stretch(description, font->stretch);
    pango_font_description_set_style(description, font->style);
    pango_font_description_set_variant(description, font->variant);
    pango_font_description_set_weight(description, static_cast<PangoWeight>(font->weight));
    return description;
}

KvGfxImage* kv_printout_painter_get_image_from_id(KvPrintoutPainterContext* context, const char* id)
{
    auto* image = static_cast<KvGfxImage*>(g_hash_table_lookup(context->images, id ? id : ""));
    if (!image)
        kv_error_set_utf8_printf("No image loaded with id: %s", id ? id : "");
    return image;
}

// ---- Definitions ----

int kv_printout_painter_define_color(KvPrintoutPainterContext* context, const char* id, double red, double green,
                                     double blue, double alpha)
{
    KvPrintoutPainterColor* color = g_new0(KvPrintoutPainterColor, 1);
    *color = {red, green, blue, alpha};
    g_hash_table_replace(context->colors, g_strdup(id), color);
    return 1;
}

int kv_printout_painter_define_font(KvPrintoutPainterContext* context, const char* id, const char* family,
                                    double size, PangoStretch stretch, PangoStyle style, PangoVariant variant,
                                    int weight)
{
    KvPrintoutPainterFont* font = g_new0(KvPrintoutPainterFont, 1);
    font->family = g_strdup(family);
    font->size = size;
    font->stretch = stretch;
    font->style = style;
    font->variant = variant;
    font->weight = weight;
    g_hash_table_replace(context->fonts, g_strdup(id), font);
    return 1;
}

int kv_printout_painter_load_font_file(KvPrintoutPainterContext* context, KvPrintoutFontSource source,
                                       const char* file_name)
{
    std::string path = find_font_file(context, source, file_name);
    if (path.empty())
        return 0;
    kv::GStr system_path(kv_fs_utils_convert_utf8_to_osfsenc(path.c_str()));
    if (!system_path ||
        !FcConfigAppFontAddFile(context->font_config, reinterpret_cast<const FcChar8*>(system_path.get()))) {
        kv_error_set_utf8_printf("Error when loading font file:\n\n%s", path.c_str());
        return 0;
    }
    pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(context->font_map));
    return 1;
}

int kv_printout_painter_load_image_file(KvPrintoutPainterContext* context, const char* id,
                                        KvPrintoutImageSource source, const char* file_name, KvFileType type)
{
    KvGfxImage* image = nullptr;
    if (source == KvPrintoutImageSource::layout) {
        KvPrintoutTransformerResult* result = context->params->transformer_result;
        if (!result || !result->layout_archive) {
            kv_error_set("Cannot load image from non-existing layout.");
            return 0;
        }
        image = kv_gfx_image_io_read_from_zip_file_path(result->layout_archive, file_name, type, 1);
    } else {
        image = kv_resources_load_image(file_name, type, 1);
    }
    if (!image)
        return 0;
    g_hash_table_replace(context->images, g_strdup(id), image);
    return 1;
}

// ---- Page flow ----

int kv_printout_painter_sheet_is_at_top(const KvPrintoutSheet* sheet)
{
    return rectangles_equal(sheet->free_area, sheet->top_snapshot);
}

int kv_printout_painter_page_break(KvPrintoutPainterContext* context)
{
    KvPrintoutSheet* sheet = context->current_sheet;
    // Temporary sheets have no pages; page furniture never breaks one.
    if (sheet != &context->page_sheet || context->running_page_furniture ||
        kv_printout_painter_sheet_is_at_top(sheet))
        return 0;
    // The drawing state carries on to the next page.
    KvGfxState* state = kv_gfx_state_save(sheet->cr);
    finish_page(context);
    if (context->output != KV_PRINTOUT_PAINTER_OUTPUT_PREVIEW)
        cairo_surface_show_page(context->document_surface);
    start_page(context);
    guint groups = context->on_every_page_groups->len;
    for (guint i = 0; i < groups; ++i)
        run_page_furniture(context, static_cast<const KvPrintoutPainterCommand*>(
                                        g_ptr_array_index(context->on_every_page_groups, i)));
    KvPrintoutSheet* page = &context->page_sheet;
    page->top_snapshot = page->free_area;
    // Blocks kept with what follows them open the new page.
    GPtrArray* pending = context->pending_keep_with_nexts;
    for (guint i = 0; i < pending->len; ++i) {
        auto* block = static_cast<KvPrintoutPainterPendingBlock*>(g_ptr_array_index(pending, i));
        do_draw_sheet(block->sheet, page, 0.0, page->free_area.y);
        kv_gfx_shrink_rectangle_from_the_top(&page->free_area, block->height);
    }
    g_ptr_array_set_size(pending, 0);
    kv_gfx_state_restore(state, page->cr);
    kv_gfx_state_destroy(state);
    return 1;
}

void kv_printout_painter_add_on_every_page(KvPrintoutPainterContext* context,
                                           const KvPrintoutPainterCommand* on_every_page)
{
    g_ptr_array_add(context->on_every_page_groups, const_cast<KvPrintoutPainterCommand*>(on_every_page));
    KvPrintoutSheet* sheet = context->current_sheet;
    if (!kv_printout_painter_sheet_is_at_top(sheet))
        return;
    run_page_furniture(context, on_every_page);
    context->current_sheet->top_snapshot = context->current_sheet->free_area;
}

void kv_printout_painter_apply_alignment(KvPrintoutPainterContext* context, int alignment, double width,
                                         double height, double float_margin, double bottom_margin, double* x,
                                         double* y)
{
    KvPrintoutSheet* sheet = context->current_sheet;
    KvGfxRectangle* area = &sheet->free_area;
    double band_height = -sheet->float_band_offset;
    bool beside_float = sheet->float_band_offset < 0.0 && area->y == sheet->float_band_bottom &&
                        width <= sheet->float_region_width && height <= area->height + band_height;
    double top, region_x, region_width;
    if (beside_float) {
        top = sheet->float_band_bottom + sheet->float_band_offset;
        region_x = sheet->float_region_x;
        region_width = sheet->float_region_width;
    } else {
        if (height > area->height) {
            kv_printout_painter_page_break(context);
            sheet = context->current_sheet;
            area = &sheet->free_area;
        }
        top = area->y;
        region_x = area->x;
        region_width = area->width;
    }

    switch (alignment) {
    case KV_PRINTOUT_ALIGNMENT_ALIGN_RIGHT:
    case KV_PRINTOUT_ALIGNMENT_FLOAT_RIGHT:
        *x = region_x + region_width - width;
        break;
    case KV_PRINTOUT_ALIGNMENT_CENTERED:
        *x = region_x + (region_width - width) / 2.0;
        break;
    default:
        *x = region_x;
        break;
    }

    if (alignment == KV_PRINTOUT_ALIGNMENT_BOTTOM_LEFT) {
        // Page furniture at the foot of the area; the top stays.
        area->height -= height;
        *y = area->y + area->height;
        return;
    }

    *y = top;
    if (!beside_float) {
        kv_gfx_shrink_rectangle_from_the_top(area, height + bottom_margin);
    } else {
        double below_band = top + height + bottom_margin - sheet->float_band_bottom;
        if (below_band > 0.0)
            kv_gfx_shrink_rectangle_from_the_top(area, below_band);
    }

    if (alignment == KV_PRINTOUT_ALIGNMENT_FLOAT_LEFT || alignment == KV_PRINTOUT_ALIGNMENT_FLOAT_RIGHT) {
        sheet->float_band_bottom = area->y;
        sheet->float_band_offset = *y - sheet->float_band_bottom;
        sheet->float_region_width = region_width - width - float_margin;
        sheet->float_region_x =
            region_x + (alignment == KV_PRINTOUT_ALIGNMENT_FLOAT_LEFT ? width + float_margin : 0.0);
    } else {
        sheet->float_band_offset = 0.0;
    }
}

void kv_printout_painter_clear_floats(KvPrintoutPainterContext* context)
{
    context->current_sheet->float_band_offset = 0.0;
}

void kv_printout_painter_clear_keep_with_nexts(KvPrintoutPainterContext* context)
{
    GPtrArray* pending = context->pending_keep_with_nexts;
    for (guint i = 0; i < pending->len; ++i)
        draw_pending_block_where_reserved(
            context, static_cast<KvPrintoutPainterPendingBlock*>(g_ptr_array_index(pending, i)));
    g_ptr_array_set_size(pending, 0);
}

void kv_printout_painter_merge_logical_bounds(KvPrintoutPainterContext* context, const KvGfxRectangle* rectangle)
{
    merge_bounds(context->current_sheet, *rectangle);
}

void kv_printout_painter_set_source(KvPrintoutPainterContext* context, cairo_pattern_t* pattern)
{
    KvPrintoutSheet* sheet = context->current_sheet;
    cairo_set_source(sheet->cr, pattern);
    if (sheet->logical_cr)
        cairo_set_source(sheet->logical_cr, pattern);
}

PangoLayout* kv_printout_painter_create_layout(KvPrintoutPainterContext* context)
{
    return pango_layout_new(context->pango_context);
}

void kv_printout_painter_record_error(KvPrintoutPainterContext* context)
{
    if (!context->first_error)
        context->first_error = g_strdup(kv_error_get());
    kv_error_clear();
}

void kv_printout_painter_set_bundled_fonts_folder(const char* folder)
{
    g_free(bundled_fonts_folder_override);
    bundled_fonts_folder_override = g_strdup(folder);
}

// ---- Drawing operations ----

int kv_printout_painter_draw_page_margins(KvPrintoutPainterContext* context, double top, double left, double right,
                                          double bottom)
{
    KvGfxRectangle* area = &context->current_sheet->free_area;
    kv_gfx_shrink_rectangle_from_the_top(area, top);
    area->x += left;
    area->width -= left + right;
    area->height -= bottom;
    return 1;
}

int kv_printout_painter_draw_vertical_margin(KvPrintoutPainterContext* context, double size)
{
    KvPrintoutSheet* sheet = context->current_sheet;
    // Margins are trimmed at the top of a page and of a trimmed sheet.
    if (kv_printout_painter_sheet_is_at_top(sheet))
        return 1;
    if (sheet->float_band_offset < 0.0 && sheet->free_area.y == sheet->float_band_bottom) {
        // Taken from the band beside the float first.
        sheet->float_band_offset += size;
        if (sheet->float_band_offset <= 0.0)
            return 1;
        size = sheet->float_band_offset;
        sheet->float_band_offset = 0.0;
    }
    kv_gfx_shrink_rectangle_from_the_top(&sheet->free_area, size);
    return 1;
}

int kv_printout_painter_draw_blank_line_margin(KvPrintoutPainterContext* context, const PangoFontDescription* font)
{
    kv::GObjectPtr<PangoLayout> layout(kv_printout_painter_create_layout(context));
    pango_layout_set_font_description(layout.get(), font);
    pango_layout_set_text(layout.get(), "", 0);
    KvGfxRectangle logical;
    kv_gfx_get_logical_layout_extents(&logical, layout.get());
    return kv_printout_painter_draw_vertical_margin(context, logical.height);
}

int kv_printout_painter_draw_box(KvPrintoutPainterContext* context, int trim_top_margin, int horizontal_trim,
                                 int alignment, double float_margin, double bottom_margin,
                                 const KvPrintoutPainterCommandList* children)
{
    if (kv::dlist::is_empty(children->head))
        return 1;
    bool trimmed = horizontal_trim != KV_PRINTOUT_HORIZONTAL_TRIM_NONE;
    push_new_temp_sheet(context, trim_top_margin, trimmed);
    kv_printout_painter_run_commands(context, children);
    std::unique_ptr<KvPrintoutSheet, decltype(&destroy_temp_sheet)> sheet(pop_sheet(context), destroy_temp_sheet);
    double height = sheet->free_area.y;
    const KvGfxRectangle& area = context->current_sheet->free_area;
    double content_left = area.x;
    double width = area.width;
    if (trimmed) {
        KvGfxRectangle content;
        if (!get_content_rectangle(sheet.get(), &content))
            return 0;
        switch (horizontal_trim) {
        case KV_PRINTOUT_HORIZONTAL_TRIM_BOTH:
            content_left = content.x;
            width = content.width;
            break;
        case KV_PRINTOUT_HORIZONTAL_TRIM_LEFT:
            content_left = content.x;
            width = area.x + area.width - content.x;
            break;
        default:
            width = content.x + content.width - area.x;
            break;
        }
    }
    double x, y;
    kv_printout_painter_apply_alignment(context, alignment, width, height, float_margin, bottom_margin, &x, &y);
    do_draw_sheet(sheet.get(), context->current_sheet, x - content_left, y);
    return 1;
}

int kv_printout_painter_draw_image(KvPrintoutPainterContext* context, KvGfxImage* image, double width,
                                   double height, int alignment, double float_margin, double bottom_margin)
{
    double image_width = image->width;
    double image_height = image->height;
    if (width < 0.0 && height < 0.0) {
        width = image_width;
        height = image_height;
    } else if (width < 0.0) {
        width = image_height > 0.0 ? height * image_width / image_height : 0.0;
    } else if (height < 0.0) {
        height = image_width > 0.0 ? width * image_height / image_width : 0.0;
    }
    double x, y;
    kv_printout_painter_apply_alignment(context, alignment, width, height, float_margin, bottom_margin, &x, &y);
    KvPrintoutSheet* sheet = context->current_sheet;
    if (!kv_gfx_image_draw_resized(image, sheet->cr, x, y, width, height))
        return 0;
    merge_bounds(sheet, {x, y, width, height});
    return 1;
}

int kv_printout_painter_draw_view_image(KvPrintoutPainterContext* context, const char* id)
{
    guint number = 0;
    if (!kv_util_parse_uint(&number, id)) {
        kv_error_set_utf8_printf("Invalid view image ID: %s", id);
        return 0;
    }
    KvPrintoutTransformerResult* result = context->params->transformer_result;
    KvPrintoutViewRenderer* renderer = result ? result->view_renderer : nullptr;
    KvPrintoutViewRendererConfig* config =
        renderer && number <= G_MAXINT ? kv_printout_view_renderer_get_config(renderer, static_cast<int>(number))
                                       : nullptr;
    if (!config) {
        kv_error_set_utf8_printf("No view image with ID: %s", id);
        return 0;
    }
    if (context->current_sheet->free_area.height < min_view_image_height)
        kv_printout_painter_page_break(context);
    KvPrintoutSheet* sheet = context->current_sheet;
    if (sheet->free_area.height < min_view_image_height) {
        kv_error_set_utf8_printf("Not enough room for view image with ID: %s", id);
        return 0;
    }
    if (!result->draw_view_image) {
        kv_error_set_unknown();
        return 0;
    }
    const KvGfxRectangle area = sheet->free_area;
    double width = 0.0;
    double height = 0.0;
    if (!result->draw_view_image(renderer, sheet->cr, area.x, area.y, area.width, area.height,
                                 context->params->view_image_resolution, context->jpeg_quality, config, &width,
                                 &height))
        return 0;
    merge_bounds(sheet, {area.x, area.y, width, height});
    kv_gfx_shrink_rectangle_from_the_top(&sheet->free_area, height);
    return 1;
}

int kv_printout_painter_keep_with_next(KvPrintoutPainterContext* context, int trim_top_margin,
                                       const KvPrintoutPainterCommandList* children)
{
    kv_printout_painter_clear_floats(context);
    if (kv::dlist::is_empty(children->head))
        return 1;
    push_new_temp_sheet(context, trim_top_margin, false);
    kv_printout_painter_run_commands(context, children);
    KvPrintoutSheet* sheet = pop_sheet(context);
    double height = sheet->free_area.y;
    if (height > context->current_sheet->free_area.height)
        kv_printout_painter_page_break(context);
    KvPrintoutSheet* current = context->current_sheet;
    // A block higher than a fresh page is drawn at its top all the same.
    // Page furniture never breaks a page, so its blocks are drawn in place.
    if (kv_printout_painter_sheet_is_at_top(current) || current != &context->page_sheet ||
        context->running_page_furniture) {
        do_draw_sheet(sheet, current, 0.0, current->free_area.y);
        kv_gfx_shrink_rectangle_from_the_top(&current->free_area, height);
        destroy_temp_sheet(sheet);
        return 1;
    }
    KvPrintoutPainterPendingBlock* block = g_new0(KvPrintoutPainterPendingBlock, 1);
    block->sheet = sheet;
    block->height = height;
    block->top = current->free_area.y;
    kv_gfx_shrink_rectangle_from_the_top(&current->free_area, height);
    block->bottom = current->free_area.y;
    g_ptr_array_add(context->pending_keep_with_nexts, block);
    return 1;
}

int kv_printout_painter_squeeze(KvPrintoutPainterContext* context, int trim_top_margin,
                                const KvPrintoutPainterCommandList* draw,
                                const KvPrintoutPainterCommandList* reserve_room_for)
{
    double reserve = 0.0;
    if (!kv::dlist::is_empty(reserve_room_for->head)) {
        // Measured only; nothing of it is drawn.
        push_new_temp_sheet(context, trim_top_margin, false);
        kv_printout_painter_run_commands(context, reserve_room_for);
        KvPrintoutSheet* sheet = pop_sheet(context);
        reserve = sheet->free_area.y + 0.1;
        destroy_temp_sheet(sheet);
    }
    int page = context->page_number;
    context->current_sheet->free_area.height -= reserve;
    kv_printout_painter_run_commands(context, draw);
    if (context->page_number == page)
        context->current_sheet->free_area.height += reserve;
    return 1;
}
