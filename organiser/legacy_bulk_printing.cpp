/*
 * Prints or exports many object files in turn through one printing backend session.
 * legacy_bulk_printing reads the selected files of the current printing source to collect their
 * paths and the merged report type names. It then lets the user choose the parameters and opens
 * one temporary printout path and one backend session for the whole run.
 * legacy_bulk_print_one_file loads each file, picks its report and fills the shared generator
 * parameters. It writes the printout to the temp path, then sends it to the printer and to each
 * chosen output folder. The abort button stops the run between files and between outputs.
 */
#include "organiser/legacy_bulk_printing.h"

#include "foundation/convert.h"
#include "foundation/dlist.h"
#include "foundation/error.h"
#include "foundation/fs_utils.h"
#include "foundation/guards.h"
#include "foundation/langstr.h"
#include "foundation/platform.h"
#include "foundation/settings.h"
#include "gui/legacy_printout_output.h"
#include "gui/legacy_printout_rules.h"
#include "gui/message.h"
#include "gui/printing_gui.h"
#include "gui/window_stack.h"
#include "model/closeup.h"
#include "model/object_file.h"
#include "model/object_file_io.h"
#include "model/report.h"
#include "model/report_type.h"
#include "model/view.h"
#include "organiser/bulk_printing.h"
#include "organiser/bulk_printing_rules.h"

#include <glib/gstdio.h>

#include <vector>

namespace {

KvWindowStack* stack()
{
    return organiser_window_stack();
}

void show_error_chain()
{
    kv_error_make_more_informative_if_out_of_memory();
    kv_message_show_error(stack(), kv_error_get());
}

// A null input becomes an empty string, and so does a failed conversion.
std::string utf8(const char* latin1)
{
    kv::GStr text(kv_convert_latin1_to_utf8(latin1 ? latin1 : ""));
    return text ? text.get() : "";
}

// The paths of the selected files that the source still holds, and the
// report type names they have.
void read_selected_files(OrganiserMainWindow* window, GPtrArray* paths, GPtrArray* names)
{
    // printing_source is also the page index for the selection: 0 is the workspace, and any other
    // value reads as the archive.
    const char* where = window->printing_source == 0 ? "your workspace" : "the archive";
    GPtrArray* rows = organiser_get_selected_rows(window, window->printing_source);
    for (guint i = 0; i < rows->len; i++) {
        auto* row = static_cast<OrganiserSelectedRow*>(rows->pdata[i]);
        if (!printing_source_holds(window, row->id_latin1)) {
            kv_message_show_error_utf8_printf(
                stack(), "The object file for %s is no longer in %s. Perhaps someone has removed it?", row->id, where);
            continue;
        }
        kv::GStr path(printing_source_object_file_path(window, row->id_latin1));
        // A null path skips the read and is reported the same way as an unreadable file.
        KvObjectFile* object_file = path ? kv_object_file_io_read(path.get()) : nullptr;
        if (!object_file) {
            kv_error_append_utf8_printf("Couldn't read the object file for %s.", row->id);
            show_error_chain();
            continue;
        }
        // Names are merged over every readable file, so the chooser can offer each report type
        // found in any of them.
        KV_DLIST_FOR(type, object_file->report_types_head)
            bulk_printing_utils_merge_report_type_name(names, type->name);
        kv_object_file_destroy(object_file);
        // Ownership of the path moves into paths, which frees it with g_free.
        g_ptr_array_add(paths, path.release());
    }
    organiser_selected_rows_free(rows);
}

}  // namespace

void legacy_bulk_printing(OrganiserMainWindow* window)
{
    // Returns before reading anything when the disk space check fails.
    if (!kv_util_assert_enough_disk_space_for_printing(stack()))
        return;
    GPtrArray* paths = g_ptr_array_new_with_free_func(g_free);
    // names holds language strings, and kv_langstr_free frees each one.
    GPtrArray* names = g_ptr_array_new_with_free_func(reinterpret_cast<GDestroyNotify>(kv_langstr_free));
    kv_window_stack_busy_begin(stack(), 1);
    kv_window_stack_set_busy_window_message(stack(), "Reading object files");
    read_selected_files(window, paths, names);
    // The busy window ends before the parameters window runs.
    kv_window_stack_busy_end(stack());
    LegacyBulkPrintingParameters* parameters = run_legacy_bulk_printing_window(names);
    g_ptr_array_unref(names);
    // A null result means the user chose not to print. Only paths needs freeing, since nothing
    // else has been set up yet.
    if (!parameters) {
        g_ptr_array_unref(paths);
        return;
    }
    kv_window_stack_busy_begin(stack(), 1);
    kv_window_stack_set_busy_window_message(stack(), "Initialising the printing backend");
    // The temp path and the session are kept on window so that legacy_bulk_print_one_file and the
    // output functions can reach them. Both are reset before this function returns.
    window->legacy_printout_path = kv_platform_get_temp_legacy_printout_file_path();
    if (!window->legacy_printout_path) {
        kv_window_stack_busy_end(stack());
        kv_message_show_error(stack(), "Couldn't get path for temp file.");
    } else if (!(window->legacy_session = kv_legacy_printout_openoffice_session_start())) {
        kv_window_stack_busy_end(stack());
        kv_message_show_error(stack(), "An error occured when initialising the printing backend.");
    } else {
        kv_window_stack_show_abort_button(stack());
        // The abort check runs before each file. An abort ends the loop, but the session is still
        // ended and the temp file removed.
        for (guint i = 0; i < paths->len && !kv_window_stack_is_abort_requested(stack()); i++)
            legacy_bulk_print_one_file(window, static_cast<const char*>(paths->pdata[i]), parameters);
        kv_window_stack_hide_abort_button(stack());
        kv_window_stack_set_busy_window_message(stack(), "Shutting down the printing backend");
        kv_legacy_printout_openoffice_session_end(window->legacy_session);
        window->legacy_session = nullptr;
        g_remove(window->legacy_printout_path);
        kv_window_stack_busy_end(stack());
    }
    // Reached on every path after the parameters window, including when getting the temp path
    // failed; g_free on null does nothing.
    g_free(window->legacy_printout_path);
    window->legacy_printout_path = nullptr;
    destroy_legacy_bulk_printing_parameters(parameters);
    g_ptr_array_unref(paths);
}

void legacy_bulk_print_one_file(OrganiserMainWindow* window, const char* path,
                                LegacyBulkPrintingParameters* parameters)
{
    kv_window_stack_set_busy_window_message(stack(), "Loading object file");
    KvObjectFile* object_file = kv_object_file_io_read(path);
    if (!object_file) {
        kv_error_append_utf8_printf("Couldn't read the object file:\n\n%s", path);
        show_error_chain();
        return;
    }
    const std::string id = utf8(object_file->id);
    kv_window_stack_set_busy_window_message_utf8_printf(stack(), "Generating printout for %s", id.c_str());
    KvLegacyPrintoutGeneratorParams& p = parameters->generator;
    KvReportType* type = nullptr;
    KvReport* report = nullptr;
    // A file without a report of the chosen type is skipped with a notice rather than an error.
    if (!bulk_printing_choose_report(object_file, parameters->report_type_name, &type, &report)) {
        const std::string name = utf8(kv_util_get_langstr_string(p.settings, parameters->report_type_name));
        kv_message_show_utf8_printf(
            stack(), "Skipping the printout for %s because it does not have a report of type \"%s\".", id.c_str(),
            name.c_str());
        kv_object_file_destroy(object_file);
        return;
    }
    // text_sheet_mode 1 always includes the text sheet, 2 includes it only when it has contents,
    // and any other value never includes it.
    const int include_text_sheet =
        parameters->text_sheet_mode == 1 ||
        (parameters->text_sheet_mode == 2 && kv_legacy_printout_text_sheet_has_contents(object_file, type, report));
    std::vector<KvViewAppearance*> views;
    std::vector<KvCloseup*> closeups;
    // Each view appearance is followed by one entry per closeup, keeping the two lists in step.
    // For example, an appearance A with two closeups gives views A, A, A and closeups null, c1,
    // c2.
    if (parameters->include_views) {
        KV_DLIST_FOR(appearance, report->view_appearances_head) {
            views.push_back(appearance);
            closeups.push_back(nullptr);
            KV_DLIST_FOR(closeup, appearance->closeups_head) {
                views.push_back(appearance);
                closeups.push_back(closeup);
            }
        }
    }
    // With nothing to print, the file is skipped without running the generator.
    if (!include_text_sheet && views.empty()) {
        kv_message_show_utf8_printf(stack(), "Skipping the printout for %s because it has no contents.",
                                         id.c_str());
        kv_object_file_destroy(object_file);
        return;
    }
    // This null pair ends both lists for the generator.
    views.push_back(nullptr);
    closeups.push_back(nullptr);
    p.object_file = object_file;
    p.report_type = type;
    p.report = report;
    p.include_text_sheet = include_text_sheet;
    // These pointers point into vectors owned by this call, so they are cleared below before the
    // vectors go away.
    p.views = views.data();
    p.closeups = closeups.data();
    if (!kv_legacy_printout_generator_run(window->legacy_printout_path, &p)) {
        kv_error_append_utf8_printf("Error when generating printout for %s.", id.c_str());
        show_error_chain();
    } else {
        // view_count counts every view appearance of the report, whatever include_views is and
        // however many closeups there are.
        const int view_count = kv::dlist::count(report->view_appearances_head);
        // The printer is used only when a printer name was chosen and no abort is pending. A
        // failure there is reported, and the file outputs still run.
        if (parameters->printer_name && !kv_window_stack_is_abort_requested(stack()) &&
            !kv_legacy_printout_output_to_printer(stack(), window->legacy_session, window->legacy_printout_path,
                                                  parameters->printer_name, object_file->id, view_count)) {
            kv_error_append_utf8_printf("Error when sending %s to printer.", id.c_str());
            show_error_chain();
        }
        // One row per output format; a null folder means that format was not chosen.
        const struct {
            const char* folder;
            const KvLegacyPrintoutOutput* output;
        } outputs[] = {{parameters->opendocument_folder, &kv_legacy_printout_output_opendocument},
                       {parameters->pdf_folder, &kv_legacy_printout_output_pdf},
                       {parameters->msword_folder, &kv_legacy_printout_output_msword}};
        for (const auto& o : outputs) {
            if (o.folder && !kv_window_stack_is_abort_requested(stack()))
                output_legacy_bulk_printout_to_file(window->legacy_session, window->legacy_printout_path, o.output,
                                                    o.folder, parameters, view_count);
        }
    }
    // The shared parameters are cleared so they hold no pointers to the destroyed file or to the
    // local vectors.
    p.object_file = nullptr;
    p.report_type = nullptr;
    p.report = nullptr;
    p.views = nullptr;
    p.closeups = nullptr;
    kv_object_file_destroy(object_file);
}

void output_legacy_bulk_printout_to_file(KvLegacyPrintoutOpenofficeSession* session, const char* temp_path,
                                         const KvLegacyPrintoutOutput* output, const char* folder,
                                         LegacyBulkPrintingParameters* parameters, int view_count)
{
    // The object file comes from the generator parameters, so this works only while
    // legacy_bulk_print_one_file has them filled.
    const KvObjectFile* object_file = parameters->generator.object_file;
    const std::string id = utf8(object_file->id);
    // The target name is built from the folder, the object file id and the format's file type.
    kv::GStr target(kv_object_file_create_fat_safe_file_path(folder, object_file->id, output->file_type));
    KvFileInfo info;
    // If the path cannot be built or inspected, the problem is reported and this format is
    // skipped.
    if (!target || !kv_fs_utils_get_info(target.get(), &info)) {
        kv_error_append_utf8_printf("Error when accessing the filesystem location for the %s file for %s.",
                                    output->display_name, id.c_str());
        show_error_chain();
        return;
    }
    // An existing file is overwritten only after a yes; a no skips this format without a message.
    if (info.exists &&
        !kv_message_ask_yes_no_question_utf8_printf(
            stack(), 0, 1, "A file with format %s for %s already exists in the destination folder. Really overwrite?",
            output->display_name, id.c_str()))
        return;
    // The printout is written from the temp path to the target; a failure is appended to the error
    // chain and shown.
    if (!kv_legacy_printout_output_to_file(stack(), session, temp_path, target.get(), output, object_file->id,
                                           view_count)) {
        kv_error_append_utf8_printf("Error when writing the %s file for %s.", output->display_name, id.c_str());
        show_error_chain();
    }
}
