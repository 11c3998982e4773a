/*
 * Builds and runs the bulk printing window and turns its choices into new
 * LegacyBulkPrintingParameters. build lays out the widgets and keeps them in a LegacyBulkWindow
 * that is local to run_legacy_bulk_printing_window and is passed to every signal handler. Changing
 * the layout refills the paper combo, and the printer check toggles the printer combo. on_generate
 * checks the choices and asks for destination folders along the way. On success it stores the
 * parameters in the window's result and destroys the window; any refusal leaves the window open
 * for another try.
 */
#include "organiser/legacy_bulk_printing.h"

#include "foundation/convert.h"
#include "foundation/error.h"
#include "foundation/guards.h"
#include "foundation/langstr.h"
#include "foundation/settings.h"
#include "gui/file_dialog.h"
#include "gui/gui.h"
#include "gui/gui_build_steps.h"
#include "gui/legacy_printout_combos.h"
#include "gui/legacy_printout_rules.h"
#include "gui/message.h"
#include "gui/printing_gui.h"
#include "gui/window_stack.h"
#include "model/layout.h"
#include "model/workspace.h"

#include <string>
#include <vector>

namespace {

// on_generate indexes printers, layouts and papers by their combos' active indexes, so each vector
// must hold its entries in the same order as its combo.
struct LegacyBulkWindow {
    const GPtrArray* names;
    GtkWidget* window;
    GtkWidget* type_combo;
    GtkWidget* layout_combo;
    GtkWidget* paper_combo;
    GtkWidget* text_sheet_radios[3];  // "Yes", "No", "When there is contents"
    GtkWidget* views_check;
    GtkWidget* printer_check;  // NULL without printers
    GtkWidget* printer_combo;
    GtkWidget* file_checks[3];  // OpenDocument, PDF, MS Word
    std::vector<std::string> printers;
    std::vector<KvLegacyPrintoutLayout> layouts;
    std::vector<KvLegacyPrintoutPaper> papers;
    // Null until on_generate succeeds; the caller of run_legacy_bulk_printing_window then owns it.
    LegacyBulkPrintingParameters* result;
};

KvWindowStack* stack()
{
    return organiser_window_stack();
}

KvSettings* settings()
{
    return organiser_workspace()->settings;
}

// Null when no layout is active (index -1) or the index falls outside the layouts read by build.
const KvLegacyPrintoutLayout* current_layout(const LegacyBulkWindow* w)
{
    const int i = gtk_combo_box_get_active(GTK_COMBO_BOX(w->layout_combo));
    return i >= 0 && i < static_cast<int>(w->layouts.size()) ? &w->layouts[i] : nullptr;
}

// With no active layout the paper combo is filled for a null summary.
void fill_papers(LegacyBulkWindow* w)
{
    const KvLegacyPrintoutLayout* layout = current_layout(w);
    kv_legacy_printout_fill_paper_combo(w->paper_combo, w->papers, settings(), layout ? layout->summary.get() : nullptr);
}

void on_layout_changed(GtkComboBox*, gpointer data)
{
    fill_papers(static_cast<LegacyBulkWindow*>(data));
}

void on_printer_toggled(GtkToggleButton* button, gpointer data)
{
    gtk_widget_set_sensitive(static_cast<LegacyBulkWindow*>(data)->printer_combo,
                             gtk_toggle_button_get_active(button));
}

// A null toggle counts as off, which is how the printer check reads when no printers were found.
bool active(GtkWidget* toggle)
{
    return toggle && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(toggle));
}

// Refuses with the message; the parameters are freed and the window stays.
void refuse(LegacyBulkPrintingParameters* parameters, const char* text)
{
    destroy_legacy_bulk_printing_parameters(parameters);
    kv_message_show_error(stack(), text);
}

// Checks run in this order, and each refusal returns with the window still open: disk space,
// report type, layout, text sheet or views, printer, folders, then at least one destination. The
// last-used layout and paper are saved as soon as a layout is found, so a later refusal still
// records them.
void on_generate(GtkWidget*, gpointer data)
{
    auto* w = static_cast<LegacyBulkWindow*>(data);
    if (!kv_util_assert_enough_disk_space_for_printing(stack()))
        return;
    const int type = gtk_combo_box_get_active(GTK_COMBO_BOX(w->type_combo));
    if (type < 0 || type >= static_cast<int>(w->names->len)) {
        kv_message_show_error(stack(), "You have not selected a report type.");
        return;
    }
    const KvLegacyPrintoutLayout* layout = current_layout(w);
    if (!layout) {
        kv_message_show_error(stack(), "You have not selected a layout.");
        return;
    }
    // Zero-filled so that every pointer freed by destroy_legacy_bulk_printing_parameters starts as
    // null, whichever step refuses.
    auto* p = g_new0(LegacyBulkPrintingParameters, 1);
    p->report_type_name = kv_langstr_clone(static_cast<const KvLangstr*>(w->names->pdata[type]));
    p->generator.legacy_layout = kv_legacy_layout_clone_summary(layout->summary.get());
    // Borrowed: destroy_legacy_bulk_printing_parameters does not free the settings.
    p->generator.settings = settings();
    const int paper = gtk_combo_box_get_active(GTK_COMBO_BOX(w->paper_combo));
    // paper_id stays null when no paper is active, and the last-used paper is then left unchanged.
    if (paper >= 0 && paper < static_cast<int>(w->papers.size()))
        p->generator.paper_id = g_strdup(w->papers[paper].id.c_str());
    kv_settings_set_last_used_legacy_layout_file_name(settings(), layout->file_name.c_str());
    if (p->generator.paper_id)
        kv_settings_set_last_used_legacy_paper_id(settings(), p->generator.paper_id);
    // A failed save only clears the error and does not stop the printing.
    if (!kv_settings_save(settings(), KV_SETTINGS_LAST_USED_LAYOUT | KV_SETTINGS_LAST_USED_PAPER))
        kv_error_clear();
    // The Yes radio gives 1, No gives 0, and otherwise (When there is contents) the mode is 2.
    p->text_sheet_mode = active(w->text_sheet_radios[0]) ? 1 : active(w->text_sheet_radios[1]) ? 0 : 2;
    p->include_views = active(w->views_check);
    // Mode 0 without views would leave nothing to print from a file.
    if (p->text_sheet_mode == 0 && !p->include_views) {
        refuse(p, "You have to include the text sheet or the views.");
        return;
    }
    if (active(w->printer_check)) {
        const int printer = gtk_combo_box_get_active(GTK_COMBO_BOX(w->printer_combo));
        if (printer < 0 || printer >= static_cast<int>(w->printers.size())) {
            refuse(p, "You have not selected a printer.");
            return;
        }
        p->printer_name = g_strdup(w->printers[printer].c_str());
    }
    const char* titles[] = {"Select a destination folder for the OpenDocument files",
                            "Select a destination folder for the PDF files",
                            "Select a destination folder for the MS Word files"};
    char** folders[] = {&p->opendocument_folder, &p->pdf_folder, &p->msword_folder};
    // Asks for a folder for each ticked file type in turn; cancelling a dialog frees the
    // parameters and returns without a message, keeping the window open.
    for (int i = 0; i < 3; i++) {
        if (!active(w->file_checks[i]))
            continue;
        *folders[i] = kv_file_dialog_get_folder_path(stack(), titles[i]);
        if (!*folders[i]) {
            destroy_legacy_bulk_printing_parameters(p);
            return;
        }
    }
    // Only a printer or a folder counts as a destination; with nothing ticked no dialog was shown.
    if (!p->printer_name && !p->opendocument_folder && !p->pdf_folder && !p->msword_folder) {
        refuse(p, "You have to select at least one destination.");
        return;
    }
    w->result = p;
    gtk_widget_destroy(w->window);
}

void on_close(GtkWidget*, gpointer data)
{
    gtk_widget_destroy(static_cast<LegacyBulkWindow*>(data)->window);
}

void pack_destinations(LegacyBulkWindow* w, GtkWidget* vbox)
{
    GtkWidget* printer_box = kv_gui_pack_hbox_in_frame(vbox, FALSE, "Destination printer", 1);
    w->printer_check = kv_gui_pack_check_button(printer_box, "Send to printer:", 1);
    w->printer_combo = kv_legacy_printout_pack_printer_combo(printer_box, w->printers);
    // Without printers the combo is null, so the check is destroyed and nulled. on_generate then
    // treats the printer as not chosen, and a label says why.
    if (w->printer_combo) {
        g_signal_connect(w->printer_check, "toggled", G_CALLBACK(on_printer_toggled), w);
    } else {
        gtk_widget_destroy(w->printer_check);
        w->printer_check = nullptr;
        kv_gui_pack_label(printer_box, "No available printers found", 0.0f, 0.5f);
    }
    GtkWidget* files = kv_gui_pack_hbox_in_frame(vbox, FALSE, "Destination files", 1);
    const char* labels[] = {"OpenDocument files", "PDF files", "MS Word files"};
    // The order matches the folder fields that on_generate fills: OpenDocument, PDF, MS Word.
    for (int i = 0; i < 3; i++)
        w->file_checks[i] = kv_gui_pack_check_button(files, labels[i], 0);
}

void build(LegacyBulkWindow* w)
{
    w->window = kv_gui_create_window("Bulk printing");
    GtkWidget* vbox = kv_gui_add_vbox(w->window, 1);
    GtkWidget* type_box = kv_gui_pack_hbox_in_frame(vbox, FALSE, "Report type to print", 1);
    kv_gui_pack_label(type_box, "Report type:", 0.0f, 0.5f);
    w->type_combo = kv_gui_pack_combo_box_text(type_box, TRUE);
    for (guint i = 0; i < w->names->len; i++) {
        // The names are converted from Latin-1 for GTK; a missing name or a failed conversion
        // shows as an empty entry.
        const char* name = kv_util_get_langstr_string(settings(), static_cast<const KvLangstr*>(w->names->pdata[i]));
        kv::GStr text(kv_convert_latin1_to_utf8(name ? name : ""));
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(w->type_combo), text ? text.get() : "");
    }
    // With no report types nothing is active, so on_generate refuses.
    gtk_combo_box_set_active(GTK_COMBO_BOX(w->type_combo), w->names->len > 0 ? 0 : -1);

    GtkWidget* table = kv_gui_pack_table_in_frame(vbox, "Output style", 2, 2, FALSE);
    kv_gui_attach_label(table, 0, 1, 0, 1, "Layout:", 0.0f, 0.5f);
    kv_gui_attach_label(table, 0, 1, 1, 2, "Paper:", 0.0f, 0.5f);
    w->layout_combo = kv_gui_attach_combo_box_text(table, 1, 2, 0, 1);
    w->paper_combo = kv_gui_attach_combo_box_text(table, 1, 2, 1, 2);
    w->layouts = kv_legacy_printout_read_workspace_layouts(organiser_workspace());
    for (const KvLegacyPrintoutLayout& layout : w->layouts)
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(w->layout_combo), layout.text.c_str());
    // Preselects the index that kv_legacy_printout_choose_layout returns for the last-used layout
    // file name.
    gtk_combo_box_set_active(GTK_COMBO_BOX(w->layout_combo),
                             kv_legacy_printout_choose_layout(w->layouts, settings()->last_used_legacy_layout_file_name));
    // Called directly because the changed handler is connected only afterwards, so the
    // preselection above does not reach it.
    fill_papers(w);
    g_signal_connect(w->layout_combo, "changed", G_CALLBACK(on_layout_changed), w);

    GtkWidget* sheet = kv_gui_pack_hbox_in_frame(vbox, FALSE, "Text sheet", 1);
    kv_gui_pack_label(sheet, "Include the text sheet:", 0.0f, 0.5f);
    GSList* group = nullptr;
    const char* choices[] = {"Yes", "No", "When there is contents"};
    for (int i = 0; i < 3; i++) {
        // Each radio joins the previous one's group; the group list is fetched again after each
        // one because adding a button changes it.
        w->text_sheet_radios[i] = kv::gui::packed(sheet, kv::gui::shown(gtk_radio_button_new_with_label(group, choices[i])), 0);
        group = gtk_radio_button_get_group(GTK_RADIO_BUTTON(w->text_sheet_radios[i]));
    }
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w->text_sheet_radios[2]), TRUE);
    GtkWidget* views = kv_gui_pack_hbox_in_frame(vbox, FALSE, "Views", 1);
    w->views_check = kv_gui_pack_check_button(views, "Include views", 1);
    pack_destinations(w, vbox);

    GtkWidget* row = kv_gui_pack_hbox(vbox, FALSE, 1);
    g_signal_connect(kv_gui_pack_button(row, "Generate printouts", 1), "clicked", G_CALLBACK(on_generate), w);
    GtkWidget* close = kv::gui::shown(kv_gui_create_button("Close"));
    gtk_box_pack_end(GTK_BOX(row), close, FALSE, FALSE, 0);
    g_signal_connect(close, "clicked", G_CALLBACK(on_close), w);
}

}  // namespace

// w is zero-initialised, so the returned result is null unless on_generate stored parameters
// before the window was destroyed.
LegacyBulkPrintingParameters* run_legacy_bulk_printing_window(const GPtrArray* report_type_names)
{
    LegacyBulkWindow w{};
    w.names = report_type_names;
    build(&w);
    gtk_window_set_position(GTK_WINDOW(w.window), GTK_WIN_POS_CENTER_ON_PARENT);
    kv_window_stack_run_window(stack(), GTK_WINDOW(w.window), 0, nullptr, nullptr, nullptr);
    return w.result;
}

void destroy_legacy_bulk_printing_parameters(LegacyBulkPrintingParameters* parameters)
{
    if (!parameters)
        return;
    // The const casts drop the const of the generator fields, which these parameters own as
    // copies.
    kv_legacy_layout_free_summary(const_cast<KvLegacyLayoutSummary*>(parameters->generator.legacy_layout));
    g_free(const_cast<char*>(parameters->generator.paper_id));
    kv_langstr_free(parameters->report_type_name);
    g_free(parameters->printer_name);
    g_free(parameters->opendocument_folder);
    g_free(parameters->pdf_folder);
    g_free(parameters->msword_folder);
    g_free(parameters);
}
