/*
 * Runs the modal "Report details" window over a description editor, a date button and a signature
 * entry, all filled from the report. OK checks the date, then reads the description, and writes
 * into the report only after both succeed. A refused OK leaves the report and the window as they
 * were. The outcome comes back through the stack-held ReportDetailsGui, whose result only OK sets,
 * right before it destroys the window.
 */
#include "editor/report_details_gui.h"

#include "editor/report_details_check.h"
#include "foundation/error.h"
#include "foundation/guards.h"
#include "gui/date_button.h"
#include "gui/gui.h"
#include "gui/gui_build_steps.h"
#include "gui/gui_langstr_widgets.h"
#include "gui/gui_shared_widgets.h"
#include "gui/langstr_editor.h"
#include "gui/message.h"
#include "gui/spacifying_entry.h"
#include "model/report.h"
#include "model/workspace.h"

namespace {

struct ReportDetailsGui {
    EditorSession* session;
    KvReport* report;
    const KvDate* previous_date;
    GtkWidget* window;
    GtkWidget* description_editor;
    GtkWidget* date_button;
    GtkWidget* signature_entry;
    int result;
};

// Fired when the description editor gets smaller, so the window follows it down unless the user
// has maximized it.
void on_shrunk(KvLangstrEditor*, gpointer data)
{
    kv_gui_resize_window_to_minimum_unless_maximized(static_cast<ReportDetailsGui*>(data)->window);
}

void on_ok_clicked(GtkButton*, gpointer data)
{
    auto* gui = static_cast<ReportDetailsGui*>(data);
    KvWindowStack* stack = gui->session->window_stack;
    KvDate date;
    kv_date_button_get_date(KV_DATE_BUTTON(gui->date_button), &date);
    // The date rule comes first; on refusal the window stays open and nothing else is read.
    if (const char* message = report_details_check_date(&date, gui->previous_date)) {
        kv_message_show(stack, message);
        return;
    }
    KvLangstr* description = nullptr;
    // Reading the description can fail; the error is shown and the window stays open.
    if (!kv_langstr_editor_get_text(KV_LANGSTR_EDITOR(gui->description_editor), &description)) {
        kv_message_show_error(stack, kv_error_get());
        return;
    }
    kv::GStr signature(kv_spacifying_entry_get_text(KV_SPACIFYING_ENTRY(gui->signature_entry)));
    kv_report_set_description(gui->report, description);
    kv_langstr_free(description);
    // A missing signature text is stored as "".
    kv_report_set_signature(gui->report, signature ? signature.get() : "");
    gui->report->date = date;
    gui->result = 1;
    gtk_widget_destroy(gui->window);
}

void on_cancel_clicked(GtkButton*, gpointer data)
{
    gtk_widget_destroy(static_cast<ReportDetailsGui*>(data)->window);
}

// The text field of the editor's first row, where typing starts.
GtkWidget* first_text_field(GtkWidget* editor)
{
    // rows_head is a sentinel. A first row whose next is NULL is the tail sentinel, meaning there
    // are no rows, and focus then falls back on the editor itself.
    LangstrEditorRow* first = KV_LANGSTR_EDITOR(editor)->rows_head->next;
    return first && first->next ? first->text_widget : editor;
}

}  // namespace

int report_gui_details_window_run(EditorSession* session, KvReport* report, const KvDate* previous_date)
{
    KvWindowStack* stack = session->window_stack;
    ReportDetailsGui gui = {};
    gui.session = session;
    gui.report = report;
    gui.previous_date = previous_date;
    gui.window = kv_gui_create_window("Report details");
    GtkWidget* vbox = kv_gui_add_vbox(gui.window, 1);
    kv_gui_pack_label_for_input_field(vbox, "Short description", 0, 0.0f, 0.5f);
    gui.description_editor =
        kv_gui_pack_langstr_editor(vbox, stack, session->workspace->settings, 0, report->description, nullptr, 1);
    g_signal_connect(gui.description_editor, "shrunk", G_CALLBACK(on_shrunk), &gui);

    GtkWidget* row = kv_gui_pack_hbox(vbox, 0, 1);
    kv_gui_pack_label_for_input_field(row, "Date", 0, 0.0f, 0.5f);
    gui.date_button = kv::gui::packed(
        row, kv::gui::shown(kv_date_button_new(stack, GTK_WINDOW(gui.window), &report->date)), 0);
    kv_gui_pack_label_for_input_field(row, "Signature", 0, 0.0f, 0.5f);
    gui.signature_entry = kv_gui_pack_spacifying_entry(row, 1, 1, report->signature, 1);

    kv::gui::pack_ok_cancel_row(vbox, "OK", G_CALLBACK(on_ok_clicked), G_CALLBACK(on_cancel_clicked), &gui);

    // Focus starts in the description's first text field.
    kv_window_stack_run_window(stack, GTK_WINDOW(gui.window), 0, first_text_field(gui.description_editor),
                               nullptr, nullptr);
    return gui.result;
}
