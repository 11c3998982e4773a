/*
 * Paints a transformer result's command document through a painter context to a PDF file, to
 * preview images or to a printer job. Each output makes a context for its output kind and runs the
 * commands with render_markup. A failing command only records the first error in the context;
 * check_first_error turns it into the call's failure once the output is complete. The PDF outputs
 * go through paint_pdf, which attaches a cairo PDF stream surface writing to a FILE. The first
 * write errno is kept in a thread-local, so set_pdf_error can put the system's reason below
 * cairo's text.
 */
#include "printout/printout_painter.h"

#include "foundation/dlist.h"
#include "foundation/error.h"
#include "foundation/fs_utils.h"
#include "foundation/gfx_cairo.h"
#include "foundation/guards.h"
#include "foundation/platform.h"
#include "printout/printer.h"
#include "printout/printout_painter_context.h"
#include "printout/printout_painter_run.h"

#include <cairo-pdf.h>
#include <errno.h>

#include <memory>

namespace {

constexpr char pdf_creator[] = "Kavelstrom 3.2.3";

// Why the first write of the PDF being painted failed; 0 when none did.
thread_local int pdf_write_errno = 0;

// Cairo's write callback. errno is cleared first, so a short write that sets no errno leaves 0.
// Only the first failure's errno is kept, so later failures do not replace it.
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
    // Cairo's text is saved before the errno text replaces the chain, then appended, which puts it
    // in front of the system's reason.
    std::string text = kv_error_get();
    errno = pdf_write_errno;
    kv_error_set_from_errno();
    kv_error_append(text.c_str());
}

using ContextPtr = std::unique_ptr<KvPrintoutPainterContext, decltype(&kv_printout_painter_context_destroy)>;

// The context is destroyed by its guard on every return path, the early failures of the outputs
// included.
ContextPtr make_context(KvPrintoutPainterParams* params, int output)
{
    return ContextPtr(kv_printout_painter_context_new(params, output, kv_printout_painter_run_commands),
                      kv_printout_painter_context_destroy);
}

// Runs the command document: the first page, the commands, the pending
// blocks and the last page.
void render_markup(KvPrintoutPainterContext* context)
{
    // View rasters are decoded up front for the page size and resolution, and forgotten again
    // after the run.
    KvPrintoutViewRenderer* renderer =
        context->params->transformer_result ? context->params->transformer_result->view_renderer : nullptr;
    // No raster is larger than the page.
    if (renderer)
        kv_printout_view_renderer_decode_ahead(renderer, context->page_width, context->page_height,
                                               context->params->view_image_resolution);
    // Started before the commands are parsed, so the page is opened and closed the same way
    // whether or not the commands can be read.
    kv_printout_painter_start_page(context);
    xmlDoc* document = context->params->transformer_result ? context->params->transformer_result->command_document
                                                           : nullptr;
    KvPrintoutPainterCommandList* commands =
        document ? kv_printout_painter_command_document_parse_commands(document) : nullptr;
    if (commands) {
        kv_printout_painter_run_commands(context, commands);
    } else {
        // An unreadable command list is recorded like a failing command: painting goes on and the
        // output fails at the end.
        kv_error_set("Layout error: Can not read commands.");
        kv_printout_painter_record_error(context);
    }
    // Keep-with-next blocks still pending are placed before the last page is finished.
    kv_printout_painter_clear_keep_with_nexts(context);
    kv_printout_painter_finish_page(context);
    // The groups point into the commands.
    g_ptr_array_set_size(context->on_every_page_groups, 0);
    // Destroyed only after the groups are emptied; the destroy accepts NULL, which covers the
    // unreadable case.
    kv_printout_painter_command_list_destroy(commands);
    if (renderer)
        kv_printout_view_renderer_forget_decodes(renderer);
}

// The first cairo error of the document's context and surface.
cairo_status_t document_status(KvPrintoutPainterContext* context)
{
    // The context's status is checked before the surface's, so a drawing error is reported ahead
    // of a surface one.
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
    // Cleared for each document, so an errno left by an earlier paint on this thread is not
    // reported.
    pdf_write_errno = 0;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(write_to_file, file, page_width, page_height);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, pdf_creator);
    // Only the PDF file gets a title; the printer job paints without one.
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
    // Cairo rasterizes what PDF cannot express at this resolution, the same in both axes.
    cairo_surface_set_fallback_resolution(surface, resolution, resolution);
    context->document_surface = surface;
    context->document_cr = kv_printout_painter_create_cr(context, surface);
    // For the printer this maps painter coordinates onto the printable area; with NULL the painter
    // draws in page points.
    if (matrix)
        cairo_transform(context->document_cr, matrix);
    render_markup(context);
    // Read before the cairo context is destroyed, since its error state goes with it.
    cairo_status_t status = document_status(context);
    cairo_destroy(context->document_cr);
    context->document_cr = nullptr;
    // Finishing writes the rest of the PDF through write_to_file, so a write failure may first
    // show here; that is why the surface status is read again after finishing.
    cairo_surface_flush(surface);
    cairo_surface_finish(surface);
    if (status == CAIRO_STATUS_SUCCESS)
        status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    // Cleared so the context never refers to the destroyed surface.
    context->document_surface = nullptr;
    return status;
}

// Sets the chain to the first error; 0 when there was one.
int check_first_error(const KvPrintoutPainterContext* context)
{
    // 1 when no command failed.
    if (!context->first_error)
        return 1;
    kv_error_set(context->first_error);
    return 0;
}

}  // namespace

// ---- Outputs ----

int kv_printout_painter_create_pdf_file(const char* path, KvPrintoutPainterParams* params)
{
    ContextPtr context = make_context(params, KV_PRINTOUT_PAINTER_OUTPUT_PDF);
    // The PDF is written aside and replaces the file at path only on commit; discard drops it and
    // leaves path untouched.
    KvAtomicFile* file = kv_fs_utils_atomic_file_open(path, 0666);
    if (!file)
        return 0;
    // No matrix: painter points are PDF points and the page size comes from the context.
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
    // No PDF surface here: the context collects the preview images itself.
    render_markup(context.get());
    KV_DLIST_FOR(image, context->preview_images->images_head)
    {
        // One surface in error fails the whole list; the images stay with the context and go with
        // it.
        if (!kv_gfx_assert_surface_is_good(image->surface))
            return nullptr;
    }
    if (!check_first_error(context.get()))
        return nullptr;
    // Ownership passes to the caller only on success: the context's pointer is cleared so its
    // destruction leaves the list alone.
    KvPrintoutPreviewImageList* images = context->preview_images;
    context->preview_images = nullptr;
    return images;
}

int kv_printout_painter_send_to_printer(const KvPrinter* printer, KvPrintoutPainterParams* params)
{
    // A NULL printer passes a NULL name to the job.
    KvPrinterJob* job = kv_printer_job_open(printer ? printer->name : nullptr, params->paper, params->orientation);
    if (!job)
        return 0;
    std::unique_ptr<KvPrinterJob, decltype(&kv_printer_job_close)> job_guard(job, kv_printer_job_close);
    KvPrinterPageSetup setup;
    kv_printer_job_get_page_setup(job, &setup);
    // The PDF goes to a temporary file first and is sent to the job whole.
    kv::FilePtr file(kv_platform_create_temp_file());
    if (!file)
        return 0;
    ContextPtr context = make_context(params, KV_PRINTOUT_PAINTER_OUTPUT_PRINTER);
    // The page fills the printable area; the two scales differ in general.
    cairo_matrix_t matrix;
    // Scaling applies before the translation. For a 595 x 842 painter page and a printable area of
    // 575 x 822 at (10, 10): the scales are about 0.966 and 0.976, so painter (0, 0) lands at (10,
    // 10) and (595, 842) at (585, 832).
    cairo_matrix_init_translate(&matrix, setup.printable_x, setup.printable_y);
    cairo_matrix_scale(&matrix, setup.printable_width / context->page_width,
                       setup.printable_height / context->page_height);
    cairo_status_t status =
        paint_pdf(context.get(), file.get(), setup.page_width, setup.page_height, &matrix, false);
    // fflush pushes the stdio buffer out, so a write error shows before the file is sent. Its
    // errno goes through pdf_write_errno to give the system's reason.
    if (status == CAIRO_STATUS_SUCCESS && fflush(file.get()) != 0) {
        status = CAIRO_STATUS_WRITE_ERROR;
        pdf_write_errno = errno;
    }
    if (status != CAIRO_STATUS_SUCCESS) {
        set_pdf_error(status);
        return 0;
    }
    // The job reads the file from its start, so no rewind is needed here.
    if (!kv_printer_job_print_pdf_file(job, file.get()))
        return 0;
    // The job was sent even when a command failed; the first failure still makes the call fail.
    return check_first_error(context.get());
}
