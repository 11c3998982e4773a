#pragma once

// The printing settings panel: what a printout contains and how it looks,
// with every default from the workspace's default printout settings. It
// comes in three forms: for one report (with a live preview of it), for
// bulk printing and for editing the default settings (both without object
// file and preview). It builds the transformer and painter parameters from
// its controls.

#include "gui/window_stack.h"

#include <gtk/gtk.h>

struct KvLayoutSummary;
struct KvObjectFile;
struct KvPrintoutPainterParams;
struct KvPrintoutTransformerParams;
struct KvPrintoutTransformerResult;
struct KvReport;
struct KvReportType;
struct KvWorkspace;

#define KV_TYPE_PRINTING_GUI_SETTINGS_PANEL (kv_printing_gui_settings_panel_get_type())
G_DECLARE_FINAL_TYPE(KvPrintingGuiSettingsPanel, kv_printing_gui_settings_panel, KV, PRINTING_GUI_SETTINGS_PANEL,
                     GtkFrame)

// The window stack, workspace, object file, report type and report are
// borrowed and outlive the panel. The six display choices go into every
// transformer parameter record. The layouts are read in the busy state.
GtkWidget* kv_printing_gui_settings_panel_new_for_single_file_printing(
    KvWindowStack* stack, KvWorkspace* workspace, KvObjectFile* object_file, KvReportType* report_type,
    KvReport* report, int show_erased_views, int show_erased_marks, int hide_unchanged_marks, int hide_all_marks,
    int hide_closeups, int background_style);
GtkWidget* kv_printing_gui_settings_panel_new_for_bulk_printing(KvWindowStack* stack, KvWorkspace* workspace);
// The same as the bulk form.
GtkWidget* kv_printing_gui_settings_panel_new_for_default_settings(KvWindowStack* stack, KvWorkspace* workspace);

// The same, shown.
GtkWidget* kv_printing_gui_create_settings_panel_for_single_file_printing(
    KvWindowStack* stack, KvWorkspace* workspace, KvObjectFile* object_file, KvReportType* report_type,
    KvReport* report, int show_erased_views, int show_erased_marks, int hide_unchanged_marks, int hide_all_marks,
    int hide_closeups, int background_style);
GtkWidget* kv_printing_gui_create_settings_panel_for_bulk_printing(KvWindowStack* stack, KvWorkspace* workspace);
GtkWidget* kv_printing_gui_create_settings_panel_for_default_settings(KvWindowStack* stack,
                                                                      KvWorkspace* workspace);
// The same, shown and packed into the box, expanding and filling.
GtkWidget* kv_printing_gui_pack_settings_panel_for_single_file_printing(
    GtkWidget* box, KvWindowStack* stack, KvWorkspace* workspace, KvObjectFile* object_file,
    KvReportType* report_type, KvReport* report, int show_erased_views, int show_erased_marks,
    int hide_unchanged_marks, int hide_all_marks, int hide_closeups, int background_style);
GtkWidget* kv_printing_gui_pack_settings_panel_for_bulk_printing(GtkWidget* box, KvWindowStack* stack,
                                                                 KvWorkspace* workspace);
GtkWidget* kv_printing_gui_pack_settings_panel_for_default_settings(GtkWidget* box, KvWindowStack* stack,
                                                                    KvWorkspace* workspace);

// Switches the printed report (single-report form) and updates the preview.
void kv_printing_gui_settings_panel_set_report(KvPrintingGuiSettingsPanel* panel, KvReportType* report_type,
                                               KvReport* report);

// The controls' values.
// Borrowed; NULL for the built-in layout.
KvLayoutSummary* kv_printing_gui_settings_panel_get_layout(KvPrintingGuiSettingsPanel* panel);
int kv_printing_gui_settings_panel_get_paper_index(KvPrintingGuiSettingsPanel* panel);
int kv_printing_gui_settings_panel_get_paper_orientation(KvPrintingGuiSettingsPanel* panel);
int kv_printing_gui_settings_panel_get_show_report_type(KvPrintingGuiSettingsPanel* panel);
int kv_printing_gui_settings_panel_get_show_page_numbers(KvPrintingGuiSettingsPanel* panel);
int kv_printing_gui_settings_panel_get_show_comments_on_text_page(KvPrintingGuiSettingsPanel* panel);
int kv_printing_gui_settings_panel_get_show_comments_on_view_pages(KvPrintingGuiSettingsPanel* panel);
int kv_printing_gui_settings_panel_get_show_legend_on_text_page(KvPrintingGuiSettingsPanel* panel);
int kv_printing_gui_settings_panel_get_show_legend_on_view_pages(KvPrintingGuiSettingsPanel* panel);
int kv_printing_gui_settings_panel_get_text_page_legend_codeset_filter_level(KvPrintingGuiSettingsPanel* panel);
int kv_printing_gui_settings_panel_get_text_page_legend_mark_filter_level(KvPrintingGuiSettingsPanel* panel);
int kv_printing_gui_settings_panel_get_view_page_legend_codeset_filter_level(KvPrintingGuiSettingsPanel* panel);
int kv_printing_gui_settings_panel_get_view_page_legend_mark_filter_level(KvPrintingGuiSettingsPanel* panel);
// The identifier option index 0..3 (KV_SETTINGS_IDENTIFIER_*), to store as
// the default.
int kv_printing_gui_settings_panel_get_identifier_setting_for_default_settings(KvPrintingGuiSettingsPanel* panel);

// A new UTF-8 copy of the chosen identifier; NULL for "None".
char* kv_printing_gui_settings_panel_get_identifier_for_single_file_printing(KvPrintingGuiSettingsPanel* panel);
// The identifier of the file by the chosen option (gui/printing_identifier.h);
// a new UTF-8 text or NULL.
char* kv_printing_gui_settings_panel_get_identifier_for_bulk_printing(KvPrintingGuiSettingsPanel* panel,
                                                                      const KvObjectFile* object_file);

// New parameters for the transformer: the workspace's settings, the report,
// the layout, the identifier (owned) and the controls' values; the display
// choices are the panel's (single report) or all 0 (bulk).
KvPrintoutTransformerParams* kv_printing_gui_settings_panel_create_transformer_params_for_single_file_printing(
    KvPrintingGuiSettingsPanel* panel);
KvPrintoutTransformerParams* kv_printing_gui_settings_panel_create_transformer_params_for_bulk_printing(
    KvPrintingGuiSettingsPanel* panel, KvObjectFile* object_file, KvReportType* report_type, KvReport* report);
// Frees the record and its identifier; NULL is allowed.
void kv_printing_gui_settings_panel_destroy_transformer_params(KvPrintoutTransformerParams* params);
// New parameters for the painter: the workspace's fonts folder, the paper
// and orientation, resolutions 300, and the result, which they now own.
KvPrintoutPainterParams* kv_printing_gui_settings_panel_create_painter_params(
    KvPrintingGuiSettingsPanel* panel, KvPrintoutTransformerResult* transformer_result);
// Frees the record and the result; NULL is allowed.
void kv_printing_gui_settings_panel_destroy_painter_params(KvPrintoutPainterParams* params);
