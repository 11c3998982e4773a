/*
 * Lists CUPS destinations and sends PDF files to one of them. kv_printer_job_open resolves a
 * "name" or "name/instance" string to a destination, copies its info and adds the supported
 * colour, orientation and quality options. It then picks a medium whose size and margins,
 * converted to points, give the page setup that kv_printer_job_get_page_setup returns.
 * kv_printer_job_print_pdf_file creates a job with those options and streams the file to it, and
 * kv_printer_job_close frees what the open call obtained.
 */
#include "printout/printer.h"

#include "foundation/error.h"
#include "foundation/printout_paper.h"

#include <cups/cups.h>
#include <cups/pwg.h>
#include <string.h>

#include <cstdlib>
#include <string>

namespace {

// Sizes that differ by no more than a millimetre are the same paper.
constexpr int same_size_tolerance = 100;

// CUPS sizes are hundredths of millimetres.
double hundredths_of_mm_to_points(int value)
{
    // Example: 21000 (210 mm) gives 595.3 points.
    return value * 72.0 / 2540.0;
}

// "name" or "name/instance".
std::string destination_name(const cups_dest_t* dest)
{
    std::string name = dest->name ? dest->name : "";
    // An empty instance counts as none.
    if (dest->instance && *dest->instance)
        name += std::string("/") + dest->instance;
    return name;
}

// Sets the chain to CUPS's last error text with `message` in front.
void set_cups_error(const char* message)
{
    const char* cause = cupsLastErrorString();
    // Falls back to a fixed text when CUPS gives no error text or an empty one.
    kv_error_set(cause && *cause ? cause : "Unknown CUPS error.");
    kv_error_append(message);
}

}  // namespace

KvPrinter* kv_printer_new(const char* name, int is_default)
{
    // name and info are owned copies that kv_printer_destroy frees, and a NULL name becomes empty.
    KvPrinter* printer = g_new0(KvPrinter, 1);
    printer->name = g_strdup(name ? name : "");
    printer->info = g_strdup("");
    printer->is_default = is_default ? 1 : 0;
    return printer;
}

void kv_printer_destroy(KvPrinter* printer)
{
    if (!printer)
        return;
    g_free(printer->name);
    g_free(printer->info);
    g_free(printer);
}

GList* kv_printer_get_available_printers(void)
{
    cups_dest_t* dests = nullptr;
    // The default is looked up in the same array, so comparing addresses marks it below.
    int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    const cups_dest_t* default_dest = cupsGetDest(nullptr, nullptr, count, dests);
    GList* printers = nullptr;
    for (int i = 0; i < count; ++i) {
        std::string name = destination_name(&dests[i]);
        // Names reach the interface as UTF-8 only.
        if (name.empty() || !g_utf8_validate(name.c_str(), -1, nullptr))
            continue;
        printers = g_list_prepend(printers, kv_printer_new(name.c_str(), &dests[i] == default_dest));
    }
    cupsFreeDests(count, dests);
    // Prepending and then reversing keeps CUPS's order.
    return g_list_reverse(printers);
}

void kv_printer_destroy_list(GList* printers)
{
    g_list_free_full(printers, [](gpointer printer) { kv_printer_destroy(static_cast<KvPrinter*>(printer)); });
}

// For orientation 1 (landscape) width and length swap and the margins rotate: the media's left
// becomes the top, bottom the left, right the bottom and top the right. Example: media 595 × 842
// with left margin 10 gives an 842 × 595 page with top margin 10. The printable rectangle is the
// page less the margins.
void kv_printer_media_get_page_setup(const KvPrinterMedia* media, int orientation, KvPrinterPageSetup* setup)
{
    double left = media->left;
    double right = media->right;
    double top = media->top;
    double bottom = media->bottom;
    setup->page_width = media->width;
    setup->page_height = media->length;
    if (orientation == 1) {
        setup->page_width = media->length;
        setup->page_height = media->width;
        top = media->left;
        left = media->bottom;
        bottom = media->right;
        right = media->top;
    }
    setup->printable_x = left;
    setup->printable_y = top;
    setup->printable_width = setup->page_width - left - right;
    setup->printable_height = setup->page_height - top - bottom;
}

// Owns the destination, its info and the option array, which kv_printer_job_close frees; setup is
// computed once, when the job is opened.
struct KvPrinterJob {
    cups_dest_t* dest;
    cups_dinfo_t* info;
    int num_options;
    cups_option_t* options;
    KvPrinterPageSetup setup;
};

namespace {

// Adds the option when the destination supports the value.
void add_supported_option(KvPrinterJob* job, const char* option, const char* value)
{
    // Values the destination does not support are left out of the options without an error.
    if (cupsCheckDestSupported(CUPS_HTTP_DEFAULT, job->dest, job->info, option, value))
        job->num_options = cupsAddOption(option, value, job->num_options, &job->options);
}

// The paper when the printer takes it, else the printer's own medium, else
// the paper without margins.
void choose_medium(KvPrinterJob* job, int paper, int orientation)
{
    KvPrinterMedia media = {};
    cups_size_t size = {};
    const char* pwg_name = kv_printout_paper_get_pwg_media_name(paper);
    // The closest size the printer takes, when it is the paper's own.
    pwg_media_t* wanted = pwgMediaForPWG(pwg_name);
    // The printer's match for the paper's PWG name is accepted only when both sides are within a
    // millimetre of the named size. Otherwise the printer's default medium supplies the setup, and
    // no media option is added.
    bool found = wanted &&
                 cupsGetDestMediaByName(CUPS_HTTP_DEFAULT, job->dest, job->info, pwg_name,
                                        CUPS_MEDIA_FLAGS_DEFAULT, &size) &&
                 std::abs(size.width - wanted->width) <= same_size_tolerance &&
                 std::abs(size.length - wanted->length) <= same_size_tolerance;
    if (found)
        job->num_options = cupsAddOption(CUPS_MEDIA, size.media, job->num_options, &job->options);
    else
        found = cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, job->dest, job->info, CUPS_MEDIA_FLAGS_DEFAULT,
                                        &size) != 0;
    // A zero or negative size counts as not found, and the paper's own size is used without
    // margins.
    if (found && size.width > 0 && size.length > 0) {
        media.width = hundredths_of_mm_to_points(size.width);
        media.length = hundredths_of_mm_to_points(size.length);
        media.left = hundredths_of_mm_to_points(size.left);
        media.right = hundredths_of_mm_to_points(size.right);
        media.top = hundredths_of_mm_to_points(size.top);
        media.bottom = hundredths_of_mm_to_points(size.bottom);
    } else {
        // Portrait sizes; the setup turns them.
        media.width = kv_printout_paper_get_width(paper, 0);
        media.length = kv_printout_paper_get_height(paper, 0);
    }
    kv_printer_media_get_page_setup(&media, orientation, &job->setup);
}

}  // namespace

KvPrinterJob* kv_printer_job_open(const char* printer_name, int paper, int orientation)
{
    std::string name = printer_name ? printer_name : "";
    std::string instance;
    if (size_t slash = name.find('/'); slash != std::string::npos) {
        instance = name.substr(slash + 1);
        name.resize(slash);
    }
    // An empty name never reaches CUPS and fails like an unknown printer.
    cups_dest_t* dest = name.empty() ? nullptr
                                     : cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.c_str(),
                                                        instance.empty() ? nullptr : instance.c_str());
    if (!dest) {
        kv_error_set_utf8_printf("Could not open printer %s.", printer_name ? printer_name : "");
        return nullptr;
    }
    KvPrinterJob* job = g_new0(KvPrinterJob, 1);
    job->dest = dest;
    job->info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
    if (!job->info) {
        set_cups_error("Could not get document properties for printer.");
        // Closing frees the half-built job, including the destination.
        kv_printer_job_close(job);
        return nullptr;
    }
    add_supported_option(job, CUPS_PRINT_COLOR_MODE, CUPS_PRINT_COLOR_MODE_COLOR);
    add_supported_option(job, CUPS_ORIENTATION,
                         orientation == 1 ? CUPS_ORIENTATION_LANDSCAPE : CUPS_ORIENTATION_PORTRAIT);
    add_supported_option(job, CUPS_PRINT_QUALITY, CUPS_PRINT_QUALITY_HIGH);
    choose_medium(job, paper, orientation);
    return job;
}

void kv_printer_job_get_page_setup(const KvPrinterJob* job, KvPrinterPageSetup* setup)
{
    *setup = job->setup;
}

int kv_printer_job_print_pdf_file(KvPrinterJob* job, FILE* file)
{
    int job_id = 0;
    // Statuses above IPP_STATUS_OK_CONFLICTING are errors, so ignored or conflicting options still
    // count as success.
    if (cupsCreateDestJob(CUPS_HTTP_DEFAULT, job->dest, job->info, &job_id, nullptr, job->num_options,
                          job->options) > IPP_STATUS_OK_CONFLICTING) {
        set_cups_error("Could not start document for printer.");
        return 0;
    }
    // The final 1 marks this as the last document of the job.
    if (cupsStartDestDocument(CUPS_HTTP_DEFAULT, job->dest, job->info, job_id, nullptr, CUPS_FORMAT_PDF,
                              job->num_options, job->options, 1) != HTTP_STATUS_CONTINUE) {
        set_cups_error("Could not start document for printer.");
        cupsCancelDestJob(CUPS_HTTP_DEFAULT, job->dest, job_id);
        return 0;
    }
    // The file is read from its start whatever its position, in 64 KiB chunks until a short read;
    // a read error or a failed write ends the loop as a failure.
    bool written = fseek(file, 0, SEEK_SET) == 0;
    char buffer[65536];
    while (written) {
        size_t count = fread(buffer, 1, sizeof(buffer), file);
        if (count > 0 && cupsWriteRequestData(CUPS_HTTP_DEFAULT, buffer, count) != HTTP_STATUS_CONTINUE)
            written = false;
        if (count < sizeof(buffer)) {
            written = written && !ferror(file);
            break;
        }
    }
    // The document is finished in every case so that the connection is left
    // in order; a short document is then cancelled.
    ipp_status_t status = cupsFinishDestDocument(CUPS_HTTP_DEFAULT, job->dest, job->info);
    if (!written || status > IPP_STATUS_OK_CONFLICTING) {
        set_cups_error("Could not end printer document.");
        cupsCancelDestJob(CUPS_HTTP_DEFAULT, job->dest, job_id);
        return 0;
    }
    return 1;
}

void kv_printer_job_close(KvPrinterJob* job)
{
    if (!job)
        return;
    cupsFreeDestInfo(job->info);
    // The destination came from cupsGetNamedDest as a single entry, so it is freed as an array of
    // one.
    cupsFreeDests(1, job->dest);
    cupsFreeOptions(job->num_options, job->options);
    g_free(job);
}
