/*
 * Runs the legacy "Printout" window: the user picks a report type, a report, a legacy layout, a
 * paper, the text sheet and the views, then generates a temporary document that goes on to the
 * output window. A PrintoutWindow on the caller's stack holds the widgets and the vectors that
 * mirror each combo and the view list row by row, so an active index maps to its item, and every
 * handler receives that struct. build only creates widgets; fill loads them and connects the
 * change handlers after the first fill. Changes then cascade: a new type refills the reports,
 * which refill the views, and a new layout refills the papers.
 */
#include "gui/legacy_printout_gui.h"

#include "foundation/convert.h"
#include "foundation/dlist.h"
#include "foundation/error.h"
#include "foundation/guards.h"
#include "foundation/platform.h"
#include "foundation/settings.h"
#include "gui/gui.h"
#include "gui/gui_build_steps.h"
#include "gui/legacy_printout_combos.h"
#include "gui/legacy_printout_rules.h"
#include "gui/message.h"
#include "gui/printing_gui.h"
#include "gui/window_stack.h"
#include "model/layout.h"
#include "model/object_file.h"
#include "model/report.h"
#include "model/report_type.h"
#include "model/workspace.h"
#include "printout/legacy_printout_generator.h"

#include <glib/gstdio.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Holds the caller's arguments, the widgets, and parallel vectors: types, reports, layouts and
// papers have one entry per row of their combo, and rows has one entry per row of the view list.
struct PrintoutWindow {
    KvWindowStack* stack;
    KvWorkspace* workspace;
    KvObjectFile* object_file;
    // Preselected in fill; fill_reports also picks given_report only while this type is the
    // current one.
    KvReportType* given_type;
    KvReport* given_report;
    int show_erased_views;
    int show_erased_marks;
    int hide_unchanged_marks;
    int hide_all_marks;
    int hide_closeups;
    int background_style;
    GtkWidget* window;
    GtkWidget* type_combo;
    GtkWidget* report_combo;
    GtkWidget* layout_combo;
    GtkWidget* paper_combo;
    GtkWidget* text_sheet_check;
    GtkWidget* view_list;
    // The Select all, Deselect all and Invert buttons, which fill_views enables only when there
    // are views.
    GtkWidget* view_buttons[3];
    std::vector<KvReportType*> types;
    std::vector<KvReport*> reports;
    std::vector<KvLegacyPrintoutLayout> layouts;
    std::vector<KvLegacyPrintoutPaper> papers;
    std::vector<KvLegacyPrintoutViewRow> rows;
    // Set while fill_reports rebuilds the report combo, so the changed signals raised during the
    // rebuild do not refill the views each time; fill_reports refills them once at the end.
    bool filling_reports = false;
};

const KvSettings* settings_of(const PrintoutWindow* w)
{
    return w->workspace->settings;
}

// GTK needs UTF-8, and the model's strings are converted from Latin-1; a NULL input and a failed
// conversion both give an empty string.
std::string utf8(const char* latin1)
{
    kv::GStr text(kv_convert_latin1_to_utf8(latin1 ? latin1 : ""));
    return text ? text.get() : "";
}

KvReportType* current_type(const PrintoutWindow* w)
{
    // Each current_* function maps the active row to its vector entry; -1 (no active row) or an
    // index past the vector gives NULL.
    const int i = gtk_combo_box_get_active(GTK_COMBO_BOX(w->type_combo));
    return i >= 0 && i < static_cast<int>(w->types.size()) ? w->types[i] : nullptr;
}

KvReport* current_report(const PrintoutWindow* w)
{
    const int i = gtk_combo_box_get_active(GTK_COMBO_BOX(w->report_combo));
    return i >= 0 && i < static_cast<int>(w->reports.size()) ? w->reports[i] : nullptr;
}

const KvLegacyPrintoutLayout* current_layout(const PrintoutWindow* w)
{
    const int i = gtk_combo_box_get_active(GTK_COMBO_BOX(w->layout_combo));
    return i >= 0 && i < static_cast<int>(w->layouts.size()) ? &w->layouts[i] : nullptr;
}

// Rebuilds the view list for the current type and report and keeps the rows in w->rows, in list
// order, so that selected_rows can map a row number back to its row.
void fill_views(PrintoutWindow* w)
{
    KvReport* report = current_report(w);
    KvReportType* type = current_type(w);
    GtkListStore* store = GTK_LIST_STORE(gtk_tree_view_get_model(GTK_TREE_VIEW(w->view_list)));
    gtk_list_store_clear(store);
    w->rows.clear();
    if (report && type) {
        // Only when both a type and a report are chosen is the text sheet box set to whether that
        // report's text sheet has contents; otherwise it keeps its state.
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w->text_sheet_check),
                                     kv_legacy_printout_text_sheet_has_contents(w->object_file, type, report));
        w->rows = kv_legacy_printout_view_rows(settings_of(w), report, w->show_erased_views);
    }
    for (const KvLegacyPrintoutViewRow& row : w->rows)
        gtk_list_store_insert_with_values(store, nullptr, -1, 0, row.name.c_str(), -1);
    // Every view starts selected.
    gtk_tree_selection_select_all(gtk_tree_view_get_selection(GTK_TREE_VIEW(w->view_list)));
    // An empty list disables both the list and its three buttons.
    const bool any = !w->rows.empty();
    gtk_widget_set_sensitive(w->view_list, any);
    for (GtkWidget* button : w->view_buttons)
        gtk_widget_set_sensitive(button, any);
}

// Rebuilds the report combo for the current type. The preselected report is the given one when the
// type is the given type, else the type's latest report; without a match or without a type, no
// report is active.
void fill_reports(PrintoutWindow* w)
{
    KvReportType* type = current_type(w);
    w->filling_reports = true;
    gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(w->report_combo));
    w->reports.clear();
    int selected = -1;
    if (type) {
        KV_DLIST_FOR(report, type->reports_head) {
            kv::GStr text(kv_util_get_report_string(settings_of(w), report));
            gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(w->report_combo), text ? text.get() : "");
            // The target is worked out again for every report; with no match, selected stays -1.
            if (report == (type == w->given_type ? w->given_report : kv_report_type_get_latest_report(type)))
                selected = static_cast<int>(w->reports.size());
            w->reports.push_back(report);
        }
    }
    gtk_combo_box_set_active(GTK_COMBO_BOX(w->report_combo), selected);
    w->filling_reports = false;
    // Needed because the changed signals were ignored during the rebuild.
    fill_views(w);
}

void fill_papers(PrintoutWindow* w)
{
    // Without a layout the paper combo ends up empty and insensitive.
    const KvLegacyPrintoutLayout* layout = current_layout(w);
    kv_legacy_printout_fill_paper_combo(w->paper_combo, w->papers, settings_of(w),
                                        layout ? layout->summary.get() : nullptr);
}

void on_type_changed(GtkComboBox*, gpointer data)
{
    fill_reports(static_cast<PrintoutWindow*>(data));
}

void on_report_changed(GtkComboBox*, gpointer data)
{
    auto* w = static_cast<PrintoutWindow*>(data);
    // Ignores the changes that fill_reports causes while it rebuilds the combo.
    if (!w->filling_reports)
        fill_views(w);
}

void on_layout_changed(GtkComboBox*, gpointer data)
{
    fill_papers(static_cast<PrintoutWindow*>(data));
}

void on_select_all(GtkWidget*, gpointer data)
{
    gtk_tree_selection_select_all(gtk_tree_view_get_selection(GTK_TREE_VIEW(static_cast<PrintoutWindow*>(data)->view_list)));
}

void on_deselect_all(GtkWidget*, gpointer data)
{
    gtk_tree_selection_unselect_all(
        gtk_tree_view_get_selection(GTK_TREE_VIEW(static_cast<PrintoutWindow*>(data)->view_list)));
}

void on_invert(GtkWidget*, gpointer data)
{
    auto* w = static_cast<PrintoutWindow*>(data);
    GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(w->view_list));
    GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(w->view_list));
    GtkTreeIter iter;
    // Toggles every row one by one, since GtkTreeSelection has no call that inverts the selection.
    for (gboolean valid = gtk_tree_model_get_iter_first(model, &iter); valid;
         valid = gtk_tree_model_iter_next(model, &iter)) {
        if (gtk_tree_selection_iter_is_selected(selection, &iter))
            gtk_tree_selection_unselect_iter(selection, &iter);
        else
            gtk_tree_selection_select_iter(selection, &iter);
    }
}

// The selected rows in selection order: rows in list order, as GTK keeps no
// other order.
std::vector<const KvLegacyPrintoutViewRow*> selected_rows(const PrintoutWindow* w)
{
    std::vector<const KvLegacyPrintoutViewRow*> rows;
    GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(w->view_list));
    GList* paths = gtk_tree_selection_get_selected_rows(selection, nullptr);
    for (GList* item = paths; item; item = item->next) {
        // The list is flat, so the first index of each path is the row number in w->rows; an index
        // outside rows is skipped.
        const int index = gtk_tree_path_get_indices(static_cast<GtkTreePath*>(item->data))[0];
        if (index >= 0 && index < static_cast<int>(w->rows.size()))
            rows.push_back(&w->rows[index]);
    }
    // get_selected_rows gives a list the caller owns, so both the paths and the list are freed
    // here.
    g_list_free_full(paths, reinterpret_cast<GDestroyNotify>(gtk_tree_path_free));
    return rows;
}

void on_generate(GtkWidget*, gpointer data)
{
    auto* w = static_cast<PrintoutWindow*>(data);
    // On failure the call itself is left to report the shortage; nothing is generated.
    if (!kv_util_assert_enough_disk_space_for_printing(w->stack))
        return;
    std::vector<KvViewAppearance*> views;
    std::vector<KvCloseup*> closeups;
    for (const KvLegacyPrintoutViewRow* row : selected_rows(w)) {
        views.push_back(row->view_appearance);
        closeups.push_back(row->closeup);
    }
    // Both arrays end with NULL, so views.size() - 1 is the number of selected views. The params
    // receive pointers into these vectors, which must outlive the generator run.
    views.push_back(nullptr);
    closeups.push_back(nullptr);
    const KvLegacyPrintoutLayout* layout = current_layout(w);
    // This is checked only after the views are collected, but before anything is saved.
    if (!layout) {
        kv_message_show_error(w->stack, "You have not selected a layout.");
        return;
    }
    const int paper = gtk_combo_box_get_active(GTK_COMBO_BOX(w->paper_combo));
    const char* paper_id =
        paper >= 0 && paper < static_cast<int>(w->papers.size()) ? w->papers[paper].id.c_str() : nullptr;
    KvSettings* settings = w->workspace->settings;
    // The last-used layout and paper are saved before the text sheet, view and report checks
    // below, so they persist even when generation is then refused.
    kv_settings_set_last_used_legacy_layout_file_name(settings, layout->file_name.c_str());
    if (paper_id)
        kv_settings_set_last_used_legacy_paper_id(settings, paper_id);
    // A failed save is not reported; its error is cleared so it cannot surface in a later message.
    if (!kv_settings_save(settings, KV_SETTINGS_LAST_USED_LAYOUT | KV_SETTINGS_LAST_USED_PAPER))
        kv_error_clear();
    const int include_text_sheet = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w->text_sheet_check));
    // A size of 1 means the array holds only the terminating NULL, so no view is selected.
    if (!include_text_sheet && views.size() == 1) {
        kv_message_show_error(w->stack, "You have to include the text sheet or at least one view.");
        return;
    }
    // The text sheet can be ticked when there is no report to print.
    KvReportType* type = current_type(w);
    KvReport* report = current_report(w);
    // Names the missing choice: the type when there is none, else the report.
    if (!type || !report) {
        kv_message_show_error(w->stack,
                              type ? "You have not selected a report." : "You have not selected a report type.");
        return;
    }
    // The temporary path is freed by GStr when this function returns; the file itself is removed
    // at the end.
    kv::GStr document(kv_platform_get_temp_legacy_printout_file_path());
    if (!document) {
        kv_message_show_error(w->stack, "Couldn't get path for temp file.");
        return;
    }
    KvLegacyPrintoutGeneratorParams params{};
    params.object_file = w->object_file;
    params.report_type = type;
    params.report = report;
    params.show_erased_marks = w->show_erased_marks;
    params.hide_unchanged_marks = w->hide_unchanged_marks;
    params.hide_all_marks = w->hide_all_marks;
    params.hide_closeups = w->hide_closeups;
    params.background_style = w->background_style;
    params.settings = settings;
    params.legacy_layout = layout->summary.get();
    params.paper_id = paper_id;
    params.include_text_sheet = include_text_sheet;
    params.views = views.data();
    params.closeups = closeups.data();
    // The busy state brackets only the generation, not the output window that follows.
    kv_window_stack_busy_begin(w->stack, 1);
    const int ok = kv_legacy_printout_generator_run(document.get(), &params);
    kv_window_stack_busy_end(w->stack);
    if (ok)
        kv_legacy_printout_output_gui_run(w->stack, document.get(), w->object_file,
                                          static_cast<int>(views.size() - 1));
    else
        kv_message_show_error(w->stack, kv_error_get());
    // The temporary document is removed whether or not generation worked, once the output window
    // has run.
    g_remove(document.get());
}

void on_close(GtkWidget*, gpointer data)
{
    gtk_widget_destroy(static_cast<PrintoutWindow*>(data)->window);
}

// Packs a label column and a combo box column in a framed table.
void pack_labelled_combos(GtkWidget* vbox, const char* title, const char* first, const char* second,
                          GtkWidget** first_combo, GtkWidget** second_combo)
{
    // A 2 by 2 table: labels in column 0 and combos in column 1, on rows 0 and 1.
    GtkWidget* table = kv_gui_pack_table_in_frame(vbox, title, 2, 2, FALSE);
    kv_gui_attach_label(table, 0, 1, 0, 1, first, 0.0f, 0.5f);
    kv_gui_attach_label(table, 0, 1, 1, 2, second, 0.0f, 0.5f);
    *first_combo = kv_gui_attach_combo_box_text(table, 1, 2, 0, 1);
    *second_combo = kv_gui_attach_combo_box_text(table, 1, 2, 1, 2);
}

// Lays out the whole window. Apart from the view buttons, Generate and Close, it connects no
// handlers; the combo change handlers come later in fill.
void build(PrintoutWindow* w)
{
    w->window = kv_gui_create_window("Printout");
    GtkWidget* vbox = kv_gui_add_vbox(w->window, 1);
    pack_labelled_combos(vbox, "Report to print", "Report type:", "Report:", &w->type_combo, &w->report_combo);
    pack_labelled_combos(vbox, "Output style", "Layout:", "Paper:", &w->layout_combo, &w->paper_combo);
    GtkWidget* sheet = kv_gui_pack_vbox_in_frame(vbox, FALSE, "Text sheet", 1);
    w->text_sheet_check = kv_gui_pack_check_button(sheet, "Include the text sheet", 0);

    GtkWidget* views = kv_gui_pack_hbox_in_frame(vbox, TRUE, "Views", 1);
    GtkWidget* scrolled = kv_gui_pack_scrolled_window(views, 300, 150, GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC,
                                                      GTK_SHADOW_IN);
    w->view_list = kv_gui_add_tree_view(scrolled, FALSE, FALSE, TRUE);
    // The tree view keeps its own reference to the store, so the local one is dropped straight
    // after set_model.
    GtkListStore* store = gtk_list_store_new(1, G_TYPE_STRING);
    gtk_tree_view_set_model(GTK_TREE_VIEW(w->view_list), GTK_TREE_MODEL(store));
    g_object_unref(store);
    gtk_tree_view_append_column(GTK_TREE_VIEW(w->view_list),
                                gtk_tree_view_column_new_with_attributes("Name", gtk_cell_renderer_text_new(), "text",
                                                                         0, nullptr));
    GtkWidget* buttons = kv_gui_pack_vbox(views, FALSE, 1);
    const char* labels[] = {"Select all", "Deselect all", "Invert"};
    GCallback handlers[] = {G_CALLBACK(on_select_all), G_CALLBACK(on_deselect_all), G_CALLBACK(on_invert)};
    // The labels and handlers arrays pair up by index, so the three buttons in view_buttons are
    // Select all, Deselect all and Invert in that order.
    for (int i = 0; i < 3; i++) {
        w->view_buttons[i] = kv_gui_pack_button(buttons, labels[i], 0);
        g_signal_connect(w->view_buttons[i], "clicked", handlers[i], w);
    }

    GtkWidget* row = kv_gui_pack_hbox(vbox, FALSE, 1);
    g_signal_connect(kv_gui_pack_button(row, "Generate printout", 1), "clicked", G_CALLBACK(on_generate), w);
    GtkWidget* close = kv::gui::shown(kv_gui_create_button("Close"));
    // Packed at the end of the row, so Close sits apart from Generate printout.
    gtk_box_pack_end(GTK_BOX(row), close, FALSE, FALSE, 0);
    g_signal_connect(close, "clicked", G_CALLBACK(on_close), w);
}

// Loads the combos. The first fill of papers and reports is called directly, and each changed
// handler is connected only after its combo's initial set_active, so the initial selections do not
// run the cascades twice.
void fill(PrintoutWindow* w)
{
    // Stays 0, the first type, when the given type is not in the object file.
    int type_index = 0;
    KV_DLIST_FOR(type, w->object_file->report_types_head) {
        if (type == w->given_type)
            type_index = static_cast<int>(w->types.size());
        w->types.push_back(type);
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(w->type_combo),
                                       utf8(kv_util_get_langstr_string(settings_of(w), type->name)).c_str());
    }
    w->layouts = kv_legacy_printout_read_workspace_layouts(w->workspace);
    for (const KvLegacyPrintoutLayout& layout : w->layouts)
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(w->layout_combo), layout.text.c_str());
    // The layout chosen first is the one matching the last-used layout file name from the
    // settings.
    gtk_combo_box_set_active(GTK_COMBO_BOX(w->layout_combo),
                             kv_legacy_printout_choose_layout(w->layouts, settings_of(w)->last_used_legacy_layout_file_name));
    fill_papers(w);
    g_signal_connect(w->layout_combo, "changed", G_CALLBACK(on_layout_changed), w);
    // With no types nothing is active, so fill_reports finds no type and leaves the reports and
    // views empty.
    gtk_combo_box_set_active(GTK_COMBO_BOX(w->type_combo), w->types.empty() ? -1 : type_index);
    fill_reports(w);
    g_signal_connect(w->type_combo, "changed", G_CALLBACK(on_type_changed), w);
    g_signal_connect(w->report_combo, "changed", G_CALLBACK(on_report_changed), w);
}

}  // namespace

void kv_legacy_printout_gui_print_single_object_file(KvWindowStack* stack, KvWorkspace* workspace,
                                                     KvObjectFile* object_file, KvReportType* report_type,
                                                     KvReport* report, int show_erased_views, int show_erased_marks,
                                                     int hide_unchanged_marks, int hide_all_marks, int hide_closeups,
                                                     int background_style)
{
    // Value-initialised on this stack frame; the handlers use &w, which stays valid only while
    // kv_window_stack_run_window runs the window.
    PrintoutWindow w{};
    w.stack = stack;
    w.workspace = workspace;
    w.object_file = object_file;
    w.given_type = report_type;
    w.given_report = report;
    w.show_erased_views = show_erased_views;
    w.show_erased_marks = show_erased_marks;
    w.hide_unchanged_marks = hide_unchanged_marks;
    w.hide_all_marks = hide_all_marks;
    w.hide_closeups = hide_closeups;
    w.background_style = background_style;
    build(&w);
    fill(&w);
    gtk_window_set_position(GTK_WINDOW(w.window), GTK_WIN_POS_CENTER_ON_PARENT);
    kv_window_stack_run_window(stack, GTK_WINDOW(w.window), 0, nullptr, nullptr, nullptr);
}
