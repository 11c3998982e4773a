/*
 * Prints the object files selected in the organiser. One selected row goes straight to the
 * single-file printing dialog, and several go to a bulk-printing window. That window first reads
 * each file for its ID, a PDF file name and the names of its report types, which fill the
 * report-type picker. Print and Create PDF files then run the same loop over the files with
 * different output callbacks, one sending to a printer and one writing PDF files into a chosen
 * folder. The legacy engine button closes the window with a result that makes the caller start
 * legacy bulk printing.
 */
#include "organiser/bulk_printing.h"

#include "foundation/convert.h"
#include "foundation/error.h"
#include "foundation/guards.h"
#include "foundation/langstr.h"
#include "foundation/settings.h"
#include "gui/file_dialog.h"
#include "gui/gui.h"
#include "gui/gui_shared_widgets.h"
#include "gui/langstr_picker.h"
#include "gui/message.h"
#include "gui/printer_picker.h"
#include "gui/printing_gui.h"
#include "gui/printing_settings_panel.h"
#include "gui/window_stack.h"
#include "model/archive.h"
#include "model/object_file.h"
#include "model/object_file_io.h"
#include "model/report_type.h"
#include "model/workspace.h"
#include "organiser/bulk_printing_rules.h"
#include "organiser/legacy_bulk_printing.h"
#include "printout/printout_painter.h"
#include "printout/printout_transformer.h"

#include <errno.h>
#include <glib/gstdio.h>
#include <sys/stat.h>

namespace {

// `ids` and `pdf_file_names` run parallel to `paths`, so entry i belongs to path i. Both entries
// are NULL when that file could not be read, which makes the print loop skip it. `result` is 1
// only after the legacy engine button was used.
struct BulkPrintingWindow {
    GPtrArray* paths;  // UTF-8, borrowed
    GtkWidget* window;
    GtkWidget* report_type_picker;
    KvPrintingGuiSettingsPanel* panel;
    GtkWidget* printer_picker;
    GtkWidget* create_pdf_button;
    GPtrArray* ids;             // UTF-8 or NULL per path, owned
    GPtrArray* pdf_file_names;  // UTF-8 or NULL per path, owned
    int result;
};

// Writes one printout; 1 on success, else 0 after its message.
typedef int (*BulkOutputCallback)(const char* id, const char* pdf_file_name, KvPrintoutPainterParams* params,
                                  gpointer destination);

// The organiser's window stack, used for the messages and busy states in this file.
KvWindowStack* stack()
{
    return organiser_window_stack();
}

// Shows the error chain built so far, after passing it through
// `kv_error_make_more_informative_if_out_of_memory`.
void show_error_chain()
{
    kv_error_make_more_informative_if_out_of_memory();
    kv_message_show_error(stack(), kv_error_get());
}

// `source` is 0 for the workspace page and 1 for the archive page. It is stored on the window
// before either printing path, so the path and presence helpers read the right source. With no
// selection nothing happens.
void print_callback(OrganiserMainWindow* window, int source)
{
    int page = source;
    int count = organiser_count_selected_rows(window, page);
    if (count == 0)
        return;
    window->printing_source = source;
    if (count > 1) {
        bulk_printing(window);
        return;
    }
    GPtrArray* rows = organiser_get_selected_rows(window, page);
    // If the fetched selection does not hold exactly one row, nothing is printed; the row's
    // iterator belongs to the page's own model.
    if (rows->len == 1) {
        auto* row = static_cast<OrganiserSelectedRow*>(rows->pdata[0]);
        GtkTreeModel* model = GTK_TREE_MODEL(page == 0 ? window->workspace_store : window->archive_store);
        single_printing_func(window, model, &row->iter);
    }
    organiser_selected_rows_free(rows);
}

// The bulk-printing window

int create_pdf_file_callback(const char* id, const char* pdf_file_name, KvPrintoutPainterParams* params,
                             gpointer destination)
{
    // `destination` is the folder chosen in the dialog, and the file name was built from the
    // object's ID during the scan.
    kv::GStr path(g_build_filename(static_cast<const char*>(destination), pdf_file_name, nullptr));
    struct stat st;
    // An lstat failure other than a missing file (ENOENT) is reported; a missing file is the
    // normal case for a new PDF.
    if (g_lstat(path.get(), &st) != 0 && errno != ENOENT) {
        kv_error_set_from_errno();
        kv_error_append_utf8_printf("Error when accessing the filesystem location for the PDF file for %s:\n\n%s", id,
                                    path.get());
        show_error_chain();
        return 0;
    }
    // An existing file is overwritten only after the user answers yes; a no skips this file
    // without further messages.
    if (g_file_test(path.get(), G_FILE_TEST_EXISTS) &&
        !kv_message_ask_yes_no_question_utf8_printf(
            stack(), 0, 1, "A file with this name already exists in the destination folder. Really overwrite?\n\n%s",
            pdf_file_name))
        return 0;
    if (kv_printout_painter_create_pdf_file(path.get(), params))
        return 1;
    kv_error_append_utf8_printf("Error when creating the PDF file for %s:\n\n%s", id, path.get());
    show_error_chain();
    return 0;
}

// `destination` is the printer chosen in the picker, and the PDF file name is not used.
int send_to_printer_callback(const char* id, const char*, KvPrintoutPainterParams* params, gpointer destination)
{
    if (kv_printout_painter_send_to_printer(static_cast<const KvPrinter*>(destination), params))
        return 1;
    kv_error_append_utf8_printf("Error when printing %s.", id);
    show_error_chain();
    return 0;
}

// Prints the chosen report of one file through the output.
void bulk_print_file(BulkPrintingWindow* w, KvObjectFile* object_file, const KvLangstr* chosen, const char* id,
                     guint index, BulkOutputCallback output, gpointer destination)
{
    KvReportType* report_type = nullptr;
    KvReport* report = nullptr;
    // A file without a report of the chosen type is skipped with a message naming the type,
    // converted from Latin-1; the name is empty when no string is found.
    if (!bulk_printing_choose_report(object_file, chosen, &report_type, &report)) {
        const char* name = kv_util_get_langstr_string(organiser_workspace()->settings, chosen);
        kv_message_show_utf8_printf(stack(),
                                    "Skipping the printout for %s because it does not have a report of type \"%s\".",
                                    id, name ? kv::GStr(kv_convert_latin1_to_utf8(name)).get() : "");
        return;
    }
    // The transformer builds the printout from the panel's settings. A NULL params and a failed
    // run both end in the same "Could not generate" message.
    KvPrintoutTransformerParams* params = kv_printing_gui_settings_panel_create_transformer_params_for_bulk_printing(
        w->panel, object_file, report_type, report);
    KvPrintoutTransformerResult* result = params ? kv_printout_transformer_run(params) : nullptr;
    if (!result) {
        kv_error_make_more_informative_if_out_of_memory();
        kv_error_append_utf8_printf("Could not generate printout for %s.", id);
        show_error_chain();
    } else {
        KvPrintoutPainterParams* painter = kv_printing_gui_settings_panel_create_painter_params(w->panel, result);
        // The output callback's result is not checked: both callbacks show their own message on
        // failure, and the loop goes on with the next file.
        output(id, static_cast<const char*>(w->pdf_file_names->pdata[index]), painter, destination);
        kv_printing_gui_settings_panel_destroy_painter_params(painter);
    }
    kv_printing_gui_settings_panel_destroy_transformer_params(params);
}

void bulk_print(BulkPrintingWindow* w, BulkOutputCallback output, gpointer destination)
{
    // The chosen option is owned here and freed after the loop; with none chosen nothing is
    // printed.
    KvLangstr* chosen = kv_langstr_picker_get_current_option(KV_LANGSTR_PICKER(w->report_type_picker));
    if (!chosen) {
        kv_message_show_error(stack(), "You have not selected a report type.");
        return;
    }
    // The busy state covers the whole loop. A failure on one file is shown and the loop continues,
    // so the finishing message appears even when some files failed.
    kv_window_stack_busy_begin(stack(), 1);
    for (guint i = 0; i < w->paths->len; i++) {
        auto* id = static_cast<const char*>(w->ids->pdata[i]);
        // Files that could not be read during the scan have no ID; they are skipped silently here
        // because they were reported then.
        if (!id)
            continue;
        // Each file is read again and destroyed after its printout, so only one object file is
        // held at a time.
        KvObjectFile* object_file = kv_object_file_io_read(static_cast<const char*>(w->paths->pdata[i]));
        if (!object_file) {
            kv_error_append_utf8_printf("Could not read the object file for %s.", id);
            show_error_chain();
            continue;
        }
        bulk_print_file(w, object_file, chosen, id, i, output, destination);
        kv_object_file_destroy(object_file);
    }
    kv_window_stack_busy_end(stack());
    kv_langstr_free(chosen);
    kv_message_show(stack(), "Bulk printing finished.");
}

void on_print_clicked(GtkWidget*, gpointer data)
{
    auto* w = static_cast<BulkPrintingWindow*>(data);
    KvPrinter* printer = kv_printer_picker_get_current(KV_PRINTER_PICKER(w->printer_picker));
    // With no printer chosen nothing is printed.
    if (!printer) {
        kv_message_show_error(stack(), "No printer selected.");
        return;
    }
    bulk_print(w, send_to_printer_callback, printer);
}

void on_create_pdf_files_clicked(GtkWidget*, gpointer data)
{
    auto* w = static_cast<BulkPrintingWindow*>(data);
    kv::GStr folder(kv_file_dialog_get_folder_path(stack(), "Select a destination folder for the PDF files"));
    // A cancelled folder dialog prints nothing.
    if (folder)
        bulk_print(w, create_pdf_file_callback, folder.get());
}

void on_legacy_clicked(GtkWidget*, gpointer data)
{
    auto* w = static_cast<BulkPrintingWindow*>(data);
    // This result tells `bulk_printing` to start the legacy engine once the window has closed.
    w->result = 1;
    gtk_widget_destroy(w->window);
}

void on_close_clicked(GtkWidget*, gpointer data)
{
    gtk_widget_destroy(static_cast<BulkPrintingWindow*>(data)->window);
}

// Buttons packed from the end are laid out right to left, so the first one packed this way sits
// rightmost.
GtkWidget* pack_end_button(GtkWidget* box, const char* label, GCallback handler, gpointer data)
{
    GtkWidget* button = kv_gui_create_button(label);
    gtk_box_pack_end(GTK_BOX(box), button, FALSE, FALSE, 0);
    g_signal_connect(button, "clicked", handler, data);
    return button;
}

// Builds the widgets only; the report-type options and the printers are filled in after the scan.
void build_window(BulkPrintingWindow* w)
{
    KvWorkspace* workspace = organiser_workspace();
    w->window = kv_gui_create_window("Bulk printing");
    GtkWidget* vbox = kv_gui_add_vbox(w->window, 1);
    GtkWidget* type_row = kv_gui_pack_hbox(vbox, FALSE, 1);
    kv_gui_pack_label(type_row, "Report type:", 0.0f, 0.5f);
    w->report_type_picker = kv_gui_pack_langstr_picker(type_row, workspace->settings);
    w->panel = KV_PRINTING_GUI_SETTINGS_PANEL(
        kv_printing_gui_pack_settings_panel_for_bulk_printing(vbox, stack(), workspace));

    GtkWidget* row = kv_gui_pack_hbox(vbox, FALSE, 1);
    kv_gui_pack_label(row, "Printer:", 0.0f, 0.5f);
    w->printer_picker = kv_printer_picker_new();
    gtk_widget_show(w->printer_picker);
    gtk_box_pack_start(GTK_BOX(row), w->printer_picker, FALSE, FALSE, 0);
    g_signal_connect(kv_gui_pack_button(row, "Print", 0), "clicked", G_CALLBACK(on_print_clicked), w);
    kv_gui_pack_default_margin_space(row);
    kv_gui_pack_label(row, "Files:", 0.0f, 0.5f);
    w->create_pdf_button = kv_gui_pack_button(row, "Create PDF files", 0);
    g_signal_connect(w->create_pdf_button, "clicked", G_CALLBACK(on_create_pdf_files_clicked), w);
    kv_gui_pack_default_margin_space(row);

    // Close goes to the far right. When the legacy engine may be used, a margin-sized space and
    // then the legacy button go to the left of Close.
    pack_end_button(row, "Close", G_CALLBACK(on_close_clicked), w);
    if (kv_printing_gui_may_use_legacy_printing_engine()) {
        GtkWidget* space = kv_gui_create_space(kv_gui_get_default_margin(), kv_gui_get_default_margin());
        gtk_box_pack_end(GTK_BOX(row), space, FALSE, FALSE, 0);
        pack_end_button(row, "Use legacy printing engine", G_CALLBACK(on_legacy_clicked), w);
    }
}

// Reads every file for its ID, PDF file name and report type names.
void scan_object_files(BulkPrintingWindow* w, GPtrArray* names)
{
    // Exactly one entry goes into `ids` and into `pdf_file_names` per path, NULL for an unreadable
    // file, which keeps index i of all three arrays on the same file.
    for (guint i = 0; i < w->paths->len; i++) {
        auto* path = static_cast<const char*>(w->paths->pdata[i]);
        KvObjectFile* object_file = kv_object_file_io_read(path);
        if (!object_file) {
            kv_error_append_utf8_printf("Could not read this object file:\n\n%s", path);
            show_error_chain();
            g_ptr_array_add(w->ids, nullptr);
            g_ptr_array_add(w->pdf_file_names, nullptr);
            continue;
        }
        g_ptr_array_add(w->ids, kv_convert_latin1_to_utf8(object_file->id));
        // The PDF file name is built from the raw Latin-1 ID, while the ID kept for messages is
        // converted to UTF-8.
        g_ptr_array_add(w->pdf_file_names, kv_object_file_create_ntfs_safe_file_name(object_file->id, KV_FILE_TYPE_PDF));
        // Report types sit between the head and tail sentinels; their names are merged into
        // `names`, which later fills the picker.
        for (KvReportType* t = object_file->report_types_head->next; t != object_file->report_types_tail; t = t->next)
            bulk_printing_utils_merge_report_type_name(names, t->name);
        kv_object_file_destroy(object_file);
    }
}

void warn_about_clashes(BulkPrintingWindow* w)
{
    // Clashing PDF names would put two printouts on one file name in the same folder, so PDF
    // creation is disabled, while printing stays available. The sensitivity check shows the
    // warning only while the button is still enabled.
    GPtrArray* clashes = bulk_printing_find_pdf_name_clashes(w->pdf_file_names);
    if (clashes->len > 0 && gtk_widget_get_sensitive(w->create_pdf_button)) {
        gtk_widget_set_sensitive(w->create_pdf_button, FALSE);
        kv::GStr warning(bulk_printing_build_clash_warning(clashes));
        kv_message_show_warning(stack(), warning.get());
    }
    g_ptr_array_free(clashes, TRUE);
}

}  // namespace

// The caller owns the returned path, and `id` is Latin-1. For the archive source, NULL is returned
// when no archive is open.
char* printing_source_object_file_path(OrganiserMainWindow* window, const char* id)
{
    if (window->printing_source == 0)
        return kv_workspace_create_object_file_path(organiser_workspace(), id);
    return window->archive ? kv_archive_create_object_file_path(window->archive, id) : nullptr;
}

// Nonzero when the current source still holds the file; for the archive source with no archive
// open, it is 0.
int printing_source_holds(OrganiserMainWindow* window, const char* id)
{
    if (window->printing_source == 0)
        return kv_workspace_get_object_file_status(organiser_workspace(), id) & KV_WORKSPACE_OBJECT_FILE_PRESENT;
    return window->archive && (kv_archive_get_object_file_status(window->archive, id) & KV_ARCHIVE_OBJECT_FILE_PRESENT);
}

void print_from_workspace_callback(OrganiserMainWindow* window)
{
    print_callback(window, 0);
}

void print_from_archive_callback(OrganiserMainWindow* window)
{
    print_callback(window, 1);
}

void single_printing_func(OrganiserMainWindow* window, GtkTreeModel* model, GtkTreeIter* iter)
{
    if (!kv_util_assert_enough_disk_space_for_printing(stack()))
        return;
    char* id_text = nullptr;
    // The ID in column 0 is UTF-8 and is converted to Latin-1 for the lookups; a missing or
    // unconvertible ID returns silently.
    gtk_tree_model_get(model, iter, 0, &id_text, -1);
    kv::GStr id_utf8(id_text);
    kv::GStr id(id_utf8 ? kv_convert_utf8_to_latin1(id_utf8.get()) : nullptr);
    if (!id)
        return;
    const char* where = window->printing_source == 0 ? "your workspace" : "the archive";
    // Presence is checked first, so a file removed since the list was filled gets its own message
    // rather than a read error.
    if (!printing_source_holds(window, id.get())) {
        kv_message_show_error_utf8_printf(stack(), "The object file for %s is no longer in %s. Perhaps someone has removed it?",
                                          id_utf8.get(), where);
        return;
    }
    kv::GStr path(printing_source_object_file_path(window, id.get()));
    KvObjectFile* object_file = kv_object_file_io_read(path.get());
    if (!object_file) {
        kv_error_append_utf8_printf("Couldn't read the object file for %s.", id_utf8.get());
        show_error_chain();
        return;
    }
    // Only the first report type is used, with its latest report; a file with no report type or no
    // report gets an error message instead.
    KvReportType* report_type = object_file->report_types_head->next;
    KvReport* report = report_type != object_file->report_types_tail ? kv_report_type_get_latest_report(report_type)
                                                                       : nullptr;
    if (report)
        kv_printing_gui_print_single_file(stack(), organiser_workspace(), object_file, report_type, report, 1, 0, 0, 0,
                                          0, 0, 0);
    else
        kv_message_show_error_utf8_printf(stack(), "The object file for %s has no report to print.", id_utf8.get());
    kv_object_file_destroy(object_file);
}

void bulk_printing(OrganiserMainWindow* window)
{
    KvWorkspace* workspace = organiser_workspace();
    // When the settings send bulk printing straight to the legacy engine, no window is built and
    // the disk-space check is left to that engine.
    if (kv_printing_gui_go_straight_to_legacy_engine(workspace)) {
        legacy_bulk_printing(window);
        return;
    }
    if (!kv_util_assert_enough_disk_space_for_printing(stack()))
        return;
    GPtrArray* paths = g_ptr_array_new_with_free_func(g_free);
    kv_window_stack_busy_begin(stack(), 0);
    GPtrArray* rows = organiser_get_selected_rows(window, window->printing_source);
    for (guint i = 0; i < rows->len; i++) {
        auto* row = static_cast<OrganiserSelectedRow*>(rows->pdata[i]);
        // Rows whose path cannot be built, such as archive rows with no archive open, are left
        // out, so `paths` can be shorter than the selection.
        if (char* path = printing_source_object_file_path(window, row->id_latin1))
            g_ptr_array_add(paths, path);
    }
    organiser_selected_rows_free(rows);
    kv_window_stack_busy_end(stack());
    // The window borrows `paths`, which is freed only after the window has closed. The legacy
    // engine starts after that and works from the main window's selection.
    const int legacy = run_bulk_printing_configuration_window(paths);
    g_ptr_array_unref(paths);
    if (legacy)
        legacy_bulk_printing(window);
}

int run_bulk_printing_configuration_window(GPtrArray* paths)
{
    BulkPrintingWindow w = {};
    w.paths = paths;
    w.ids = g_ptr_array_new_with_free_func(g_free);
    w.pdf_file_names = g_ptr_array_new_with_free_func(g_free);
    build_window(&w);

    // The array owns the langstrs it holds and frees them with kv_langstr_free when it is
    // unreferenced.
    GPtrArray* names = g_ptr_array_new_with_free_func(reinterpret_cast<GDestroyNotify>(kv_langstr_free));
    kv_window_stack_busy_begin(stack(), 1);
    // Scanning and filling both pickers run under one busy state; its message is cleared before
    // the printer list is populated.
    kv_window_stack_set_busy_window_message(stack(), "Scanning object files");
    scan_object_files(&w, names);
    warn_about_clashes(&w);
    for (guint i = 0; i < names->len; i++)
        kv_langstr_picker_add_option(KV_LANGSTR_PICKER(w.report_type_picker), static_cast<KvLangstr*>(names->pdata[i]));
    // The first report type is preselected when there is any. With none, the picker stays empty
    // and a print attempt reports that no type was selected.
    if (names->len > 0)
        kv_langstr_picker_set_current_option_index(KV_LANGSTR_PICKER(w.report_type_picker), 0);
    g_ptr_array_unref(names);
    kv_window_stack_set_busy_window_message(stack(), nullptr);
    kv_printer_picker_populate(KV_PRINTER_PICKER(w.printer_picker));
    kv_window_stack_busy_end(stack());

    gtk_window_set_position(GTK_WINDOW(w.window), GTK_WIN_POS_CENTER_ON_PARENT);
    // Runs until Close or the legacy button destroys the window. `w` stays in this stack frame
    // throughout, so the handlers' pointer to it remains valid.
    kv_window_stack_run_window(stack(), GTK_WINDOW(w.window), 0, nullptr, nullptr, nullptr);
    g_ptr_array_unref(w.ids);
    g_ptr_array_unref(w.pdf_file_names);
    return w.result;
}
