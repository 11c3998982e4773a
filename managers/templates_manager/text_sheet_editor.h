#pragma once

// One part of a template drawn as an editable text sheet: the template's
// basic data, or the segments of one of its report types. A click of the
// first mouse button on a segment, block, row or the "Add segments" line
// runs the template text-sheet menu for it; the row stays highlighted while
// its menu runs. Scrolls vertically inside a scrolled window.

#include <gtk/gtk.h>

struct KvTemplate;
struct KvTemplateReportType;
struct KvComponentsManager;

#define TYPE_TEXT_SHEET_EDITOR (text_sheet_editor_get_type())
G_DECLARE_FINAL_TYPE(TextSheetEditor, text_sheet_editor, TEXT_SHEET, EDITOR, GtkWidget)

// The start-up record, the template and the report type are borrowed; no
// report type gives the basic-data editor.
GtkWidget* text_sheet_editor_new_for_report_type(KvComponentsManager* startup, KvTemplate* templ,
                                                 KvTemplateReportType* report_type);
GtkWidget* text_sheet_editor_new_for_basic_data(KvComponentsManager* startup, KvTemplate* templ);
// NULL for the basic-data editor.
KvTemplateReportType* text_sheet_editor_get_report_type(TextSheetEditor* editor);
