/*
 * Builds the legacy printout window, which sends the document at `document_path` to a chosen
 * printer or saves it as an OpenDocument, PDF or Word file. One OutputWindow, local to
 * kv_legacy_printout_output_gui_run, is passed by address to every button handler. Each action
 * first checks disk space, then runs its office-suite call inside with_session. with_session
 * starts a fresh session, shows busy messages, ends the session and shows the error chain on
 * failure. After a successful save the user may open the file with the default application.
 */
#include "foundation/error.h"
#include "foundation/guards.h"
#include "foundation/platform.h"
#include "gui/file_dialog.h"
#include "gui/gui.h"
#include "gui/gui_build_steps.h"
#include "gui/legacy_printout_gui.h"
#include "gui/legacy_printout_combos.h"
#include "gui/legacy_printout_output.h"
#include "gui/message.h"
#include "gui/printing_gui.h"
#include "gui/window_stack.h"
#include "model/object_file.h"

#include <string>
#include <vector>

namespace {

// State shared by the window's handlers; the pointers are borrowed from the caller of
// kv_legacy_printout_output_gui_run.
struct OutputWindow {
    KvWindowStack* stack;
    const char* document_path;
    KvObjectFile* object_file;
    int view_count;
    GtkWidget* window;
    GtkWidget* printer_combo;  // NULL without printers
    // Printer names in the combo's entry order, so the combo's active index indexes this vector
    // directly.
    std::vector<std::string> printers;
};

// Runs `job` with a fresh office-suite session in the busy state; a
// failure shows the error chain. 1 when the job succeeded.
template <class Job>
int with_session(OutputWindow* w, Job job)
{
    kv_window_stack_busy_begin(w->stack, 1);
    kv_window_stack_set_busy_window_message(w->stack, "Initialising the printing backend");
    KvLegacyPrintoutOpenofficeSession* session = kv_legacy_printout_openoffice_session_start();
    int ok = 0;
    if (!session) {
        kv_error_set("An error occured when initialising the printing backend.");
    } else {
        // The job runs synchronously here, so lambdas capturing the caller's locals by reference
        // stay valid.
        ok = job(session);
        kv_window_stack_hide_abort_button(w->stack);
        kv_window_stack_set_busy_window_message(w->stack, "Shutting down the printing backend");
        // Scoped to the session's end, so that teardown runs while the keeper is alive and the
        // error shown below is the one the job left.
        kv::ErrorChainKeeper keep;
        kv_legacy_printout_openoffice_session_end(session);
    }
    kv_window_stack_busy_end(w->stack);
    // A job can fail with an empty chain, as when the disk-space check inside the printer call
    // already showed its own message. Then nothing more is shown.
    if (!ok && *kv_error_get())
        kv_message_show_error(w->stack, kv_error_get());
    return ok;
}

void on_print(GtkWidget*, gpointer data)
{
    auto* w = static_cast<OutputWindow*>(data);
    if (!kv_util_assert_enough_disk_space_for_printing(w->stack))
        return;
    // -1 stands for "no combo" as well as "no active entry"; both fail the range check below.
    const int index = w->printer_combo ? gtk_combo_box_get_active(GTK_COMBO_BOX(w->printer_combo)) : -1;
    if (index < 0 || index >= static_cast<int>(w->printers.size())) {
        kv_message_show_error(w->stack, "No printer selected.");
        return;
    }
    // Cleared first, so that the check after the job sees only errors from this run.
    kv_error_clear();
    with_session(w, [&](KvLegacyPrintoutOpenofficeSession* session) {
        return kv_legacy_printout_output_to_printer(w->stack, session, w->document_path,
                                                    w->printers[index].c_str(), w->object_file->id, w->view_count);
    });
}

void save_as(OutputWindow* w, const KvLegacyPrintoutOutput* output)
{
    if (!kv_util_assert_enough_disk_space_for_printing(w->stack))
        return;
    // NULL when the dialog is cancelled; the GStr frees the path on every return.
    kv::GStr path(kv_file_dialog_get_printout_file_path(w->stack, w->object_file->id, output->file_type));
    if (!path)
        return;
    kv_error_clear();
    // On failure with_session has already reported the error, so this returns silently.
    if (!with_session(w, [&](KvLegacyPrintoutOpenofficeSession* session) {
            return kv_legacy_printout_output_to_file(w->stack, session, w->document_path, path.get(), output,
                                                     w->object_file->id, w->view_count);
        }))
        return;
    // The file is opened only when the user answers yes; if opening fails, the message names the
    // path.
    if (kv_message_ask_yes_no_question_utf8_printf(
            w->stack, 0, 0,
            "The file was written successfully. Would you like to open it now using the default %s application?",
            output->display_name) &&
        !kv_platform_open_file_with_default_app(path.get()))
        kv_message_show_error_utf8_printf(w->stack, "Something went wrong when opening the file.\n\n%s", path.get());
}

// Each save button binds one of the three output descriptions to save_as.
void on_save_opendocument(GtkWidget*, gpointer data)
{
    save_as(static_cast<OutputWindow*>(data), &kv_legacy_printout_output_opendocument);
}

void on_save_pdf(GtkWidget*, gpointer data)
{
    save_as(static_cast<OutputWindow*>(data), &kv_legacy_printout_output_pdf);
}

void on_save_msword(GtkWidget*, gpointer data)
{
    save_as(static_cast<OutputWindow*>(data), &kv_legacy_printout_output_msword);
}

void pack_printers(OutputWindow* w, GtkWidget* vbox)
{
    GtkWidget* frame = kv_gui_pack_hbox_in_frame(vbox, FALSE, "Send printout to printer", 1);
    // The combo helper fills w->printers; a NULL combo means no printers, so no Print button is
    // made.
    w->printer_combo = kv_legacy_printout_pack_printer_combo(frame, w->printers);
    if (!w->printer_combo) {
        kv_gui_pack_label(frame, "No available printers found", 0.0f, 0.5f);
        return;
    }
    g_signal_connect(kv_gui_pack_button(frame, "Print", 1), "clicked", G_CALLBACK(on_print), w);
}

}  // namespace

void kv_legacy_printout_output_gui_run(KvWindowStack* stack, const char* document_path, KvObjectFile* object_file,
                                       int view_count)
{
    // Value-initialised so that printer_combo is NULL until pack_printers sets it.
    OutputWindow w{};
    w.stack = stack;
    w.document_path = document_path;
    w.object_file = object_file;
    w.view_count = view_count;
    w.window = kv_gui_create_window("Printout");
    GtkWidget* vbox = kv_gui_add_vbox(w.window, 1);
    kv_window_stack_busy_begin(stack, 0);
    pack_printers(&w, vbox);
    kv_window_stack_busy_end(stack);
    GtkWidget* files = kv_gui_pack_hbox_in_frame(vbox, FALSE, "Save printout as a file", 1);
    g_signal_connect(kv_gui_pack_button(files, "Save OpenDocument file", 0), "clicked",
                     G_CALLBACK(on_save_opendocument), &w);
    g_signal_connect(kv_gui_pack_button(files, "Save PDF file", 0), "clicked", G_CALLBACK(on_save_pdf), &w);
    g_signal_connect(kv_gui_pack_button(files, "Save MS Word file", 0), "clicked", G_CALLBACK(on_save_msword), &w);
    gtk_window_set_position(GTK_WINDOW(w.window), GTK_WIN_POS_CENTER_ON_PARENT);
    // &w was given to every handler, so w must outlive the window run started here.
    kv_window_stack_run_window(stack, GTK_WINDOW(w.window), 0, nullptr, nullptr, nullptr);
}
