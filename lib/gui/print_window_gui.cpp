/*
 * Builds and runs the Print window for one object file: optional report pickers, the settings
 * panel, and a row holding the printer picker and the Print, Create PDF, legacy and Close buttons.
 * Every callback gets the address of the PrintWindow local to the run function, which lives only
 * until that function returns. Print and Create PDF both go through paint, which turns the panel's
 * settings into transformer and then painter parameters and hands them to an output step. The
 * legacy button only sets a flag and closes the window, and the run function returns that flag.
 */
#include "foundation/error.h"
#include "foundation/platform.h"
#include "gui/file_dialog.h"
#include "gui/gui.h"
#include "gui/gui_shared_widgets.h"
#include "gui/message.h"
#include "gui/printer_picker.h"
#include "gui/printing_gui.h"
#include "gui/printing_settings_panel.h"
#include "gui/report_picker.h"
#include "gui/report_type_picker.h"
#include "model/object_file.h"
#include "model/report_type.h"
#include "model/workspace.h"
#include "printout/printout_painter.h"
#include "printout/printout_transformer.h"

namespace {

// The widgets are borrowed from the window's tree. Both report pickers stay NULL when report
// selection is hidden.
struct PrintWindow {
    KvWindowStack* stack;
    KvObjectFile* object_file;
    GtkWidget* window;
    GtkWidget* report_type_picker;
    GtkWidget* report_picker;
    KvPrintingGuiSettingsPanel* panel;
    GtkWidget* printer_picker;
    int use_legacy_engine;
};

// Keeps both pickers and the panel on the same report, whichever picker fired.
void show_report(PrintWindow* w, KvReportType* report_type, KvReport* report)
{
    kv_report_type_picker_set_current(KV_REPORT_TYPE_PICKER(w->report_type_picker), report_type);
    kv_report_picker_set_current(KV_REPORT_PICKER(w->report_picker), report_type, report);
    kv_printing_gui_settings_panel_set_report(w->panel, report_type, report);
}

// Picking a type switches to that type's latest report.
void on_report_type_picked(GtkWidget*, gpointer report_type, gpointer data)
{
    auto* type = static_cast<KvReportType*>(report_type);
    show_report(static_cast<PrintWindow*>(data), type, kv_report_type_get_latest_report(type));
}

void on_report_picked(GtkWidget*, gpointer report_type, gpointer report, gpointer data)
{
    show_report(static_cast<PrintWindow*>(data), static_cast<KvReportType*>(report_type),
                static_cast<KvReport*>(report));
}

// The transformer's result for the panel's report, or NULL with the error
// chain headed by "Could not generate printout.".
KvPrintoutPainterParams* create_painter_params(PrintWindow* w, KvPrintoutTransformerParams* params)
{
    // On failure, an out-of-memory error is made more specific before the generic line is
    // appended.
    KvPrintoutTransformerResult* result = kv_printout_transformer_run(params);
    if (!result) {
        kv_error_make_more_informative_if_out_of_memory();
        kv_error_append("Could not generate printout.");
        return nullptr;
    }
    return kv_printing_gui_settings_panel_create_painter_params(w->panel, result);
}

// Paints the printout with `output` in the busy state and shows a failure
// afterwards. 1 on success.
template <class Output>
int paint(PrintWindow* w, Output output)
{
    // The busy state covers building the parameters and the output. The error chain left by the
    // failing step is shown only after the busy state ends.
    kv_window_stack_busy_begin(w->stack, 1);
    KvPrintoutTransformerParams* params =
        kv_printing_gui_settings_panel_create_transformer_params_for_single_file_printing(w->panel);
    KvPrintoutPainterParams* painter_params = create_painter_params(w, params);
    // output is not called when the painter params could not be built. The two parameter sets are
    // destroyed in reverse order of creation.
    int ok = painter_params && output(painter_params);
    kv_printing_gui_settings_panel_destroy_painter_params(painter_params);
    kv_printing_gui_settings_panel_destroy_transformer_params(params);
    kv_window_stack_busy_end(w->stack);
    if (!ok)
        kv_message_show_error(w->stack, kv_error_get());
    return ok;
}

void on_print_clicked(GtkWidget*, gpointer data)
{
    auto* w = static_cast<PrintWindow*>(data);
    KvPrinter* printer = kv_printer_picker_get_current(KV_PRINTER_PICKER(w->printer_picker));
    // Checked before paint, so no printout is generated without a printer to send it to.
    if (!printer) {
        kv_message_show_error(w->stack, "No printer selected.");
        return;
    }
    paint(w, [printer](KvPrintoutPainterParams* params) {
        if (kv_printout_painter_send_to_printer(printer, params))
            return 1;
        kv_error_append("Error when printing.");
        return 0;
    });
}

void on_create_pdf_clicked(GtkWidget*, gpointer data)
{
    auto* w = static_cast<PrintWindow*>(data);
    // NULL when the user cancels the dialog. On every other route path is freed at the end.
    char* path = kv_file_dialog_get_printout_file_path(w->stack, w->object_file->id, KV_FILE_TYPE_PDF);
    if (!path)
        return;
    char* folder = g_path_get_dirname(path);
    // The check on the chosen folder shows its own error, so a failure here just stops.
    int has_space = kv_util_assert_enough_disk_space_for_printing_in_folder(w->stack, folder);
    g_free(folder);
    if (has_space && paint(w, [path](KvPrintoutPainterParams* params) {
            if (kv_printout_painter_create_pdf_file(path, params))
                return 1;
            kv_error_append_utf8_printf("Error when creating the PDF file.\n\n%s", path);
            return 0;
        })) {
        // Opening is offered only after a successful PDF, and a failed open is reported with the
        // path.
        if (kv_message_ask_yes_no_question(
                w->stack, 0, 0,
                "The file was successfully created. Would you like to open it now using your PDF viewer?") &&
            !kv_platform_open_file_with_default_app(path))
            kv_message_show_error_utf8_printf(w->stack, "Something went wrong when opening the file.\n\n%s", path);
    }
    g_free(path);
}

void on_legacy_clicked(GtkWidget*, gpointer data)
{
    auto* w = static_cast<PrintWindow*>(data);
    // The flag is set before the window goes, and the run function returns it.
    w->use_legacy_engine = 1;
    gtk_widget_destroy(w->window);
}

void on_close_clicked(GtkWidget*, gpointer data)
{
    gtk_widget_destroy(static_cast<PrintWindow*>(data)->window);
}

// The pickers' signals are connected here; the run function sets their initial report later, after
// the panel is packed.
void pack_report_selection(PrintWindow* w, GtkWidget* vbox, const KvSettings* settings)
{
    GtkWidget* hbox = kv_gui_pack_hbox(vbox, FALSE, 1);
    kv_gui_pack_label(hbox, "Report type:", 0.0f, 0.5f);
    w->report_type_picker = kv_gui_create_report_type_picker(settings, w->object_file);
    gtk_box_pack_start(GTK_BOX(hbox), w->report_type_picker, FALSE, FALSE, 0);
    kv_gui_pack_default_margin_space(hbox);
    kv_gui_pack_label(hbox, "Report:", 0.0f, 0.5f);
    w->report_picker = kv_gui_create_report_picker(settings);
    gtk_box_pack_start(GTK_BOX(hbox), w->report_picker, TRUE, TRUE, 0);
    g_signal_connect(w->report_type_picker, "picked", G_CALLBACK(on_report_type_picked), w);
    g_signal_connect(w->report_picker, "picked", G_CALLBACK(on_report_picked), w);
}

void pack_buttons(PrintWindow* w, GtkWidget* vbox)
{
    GtkWidget* hbox = kv_gui_pack_hbox(vbox, FALSE, 1);
    kv_gui_pack_label(hbox, "Printer:", 0.0f, 0.5f);
    w->printer_picker = kv_printer_picker_new();
    gtk_widget_show(w->printer_picker);
    gtk_box_pack_start(GTK_BOX(hbox), w->printer_picker, FALSE, FALSE, 0);
    g_signal_connect(kv_gui_pack_button(hbox, "Print", 0), "clicked", G_CALLBACK(on_print_clicked), w);
    kv_gui_pack_default_margin_space(hbox);
    kv_gui_pack_label(hbox, "File:", 0.0f, 0.5f);
    g_signal_connect(kv_gui_pack_button(hbox, "Create PDF", 0), "clicked", G_CALLBACK(on_create_pdf_clicked), w);
    kv_gui_pack_default_margin_space(hbox);

    // Packed from the end: Close sits rightmost, then a space, then the legacy button, which
    // exists only when that engine is installed.
    GtkWidget* close = kv_gui_create_button("Close");
    gtk_box_pack_end(GTK_BOX(hbox), close, FALSE, FALSE, 0);
    g_signal_connect(close, "clicked", G_CALLBACK(on_close_clicked), w);
    if (kv_printing_gui_is_legacy_printing_engine_installed()) {
        GtkWidget* space = kv_gui_create_space(kv_gui_get_default_margin(), kv_gui_get_default_margin());
        gtk_box_pack_end(GTK_BOX(hbox), space, FALSE, FALSE, 0);
        GtkWidget* legacy = kv_gui_create_button("Use legacy printing engine");
        gtk_box_pack_end(GTK_BOX(hbox), legacy, FALSE, FALSE, 0);
        g_signal_connect(legacy, "clicked", G_CALLBACK(on_legacy_clicked), w);
    }
}

}  // namespace

int kv_printing_gui_configuration_window_run(KvWindowStack* stack, KvWorkspace* workspace,
                                             KvObjectFile* object_file, KvReportType* report_type, KvReport* report,
                                             int show_report_selection, int show_erased_views,
                                             int show_erased_marks, int hide_unchanged_marks, int hide_all_marks,
                                             int hide_closeups, int background_style)
{
    PrintWindow w = {};
    w.stack = stack;
    w.object_file = object_file;
    w.window = kv_gui_create_window("Print");
    GtkWidget* vbox = kv_gui_add_vbox(w.window, 1);
    if (show_report_selection)
        pack_report_selection(&w, vbox, workspace->settings);
    w.panel = KV_PRINTING_GUI_SETTINGS_PANEL(kv_printing_gui_pack_settings_panel_for_single_file_printing(
        vbox, stack, workspace, object_file, report_type, report, show_erased_views, show_erased_marks,
        hide_unchanged_marks, hide_all_marks, hide_closeups, background_style));
    // The panel got the report as an argument, so only the pickers need their initial selection
    // set.
    if (show_report_selection) {
        kv_report_type_picker_set_current(KV_REPORT_TYPE_PICKER(w.report_type_picker), report_type);
        kv_report_picker_set_current(KV_REPORT_PICKER(w.report_picker), report_type, report);
    }
    pack_buttons(&w, vbox);

    // Populating before the window runs means the default printer is already selected when the
    // window appears.
    kv_window_stack_busy_begin(stack, 0);
    kv_printer_picker_populate(KV_PRINTER_PICKER(w.printer_picker));
    kv_window_stack_busy_end(stack);
    gtk_window_set_position(GTK_WINDOW(w.window), GTK_WIN_POS_CENTER_ON_PARENT);
    kv_window_stack_run_window(stack, GTK_WINDOW(w.window), 0, nullptr, nullptr, nullptr);
    return w.use_legacy_engine;
}
