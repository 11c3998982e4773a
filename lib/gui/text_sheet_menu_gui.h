#pragma once

// The context menu that edits the structure of a text sheet where the user
// clicked: rows, blocks, segments, their headers and fields, and parts read
// from templates. It serves an object file's text sheet and a template's
// basic data and report types; only records in memory change.

#include "gui/window_stack.h"

struct KvObjectFile;
struct KvTemplate;
struct KvTemplateReportType;
struct KvTextSheet;
struct KvTextSheetBlock;
struct KvTextSheetRow;
struct KvTextSheetSegment;
struct KvWorkspace;

// Each pops the menu for the innermost element given (row, else block, else
// segment, else the line that adds segments) up at the pointer and runs the
// chosen entry. 1 when the entry changed the text sheet or template (the
// caller redraws; a deleted element is gone), else 0.
int kv_text_sheet_menu_run_for_object_file(KvWindowStack* stack, KvWorkspace* workspace, KvObjectFile* object_file,
                                           KvTextSheet* text_sheet, int basic_data, KvTextSheetSegment* segment,
                                           KvTextSheetBlock* block, KvTextSheetRow* row);
// No report type means the template's basic data.
int kv_text_sheet_menu_run_for_template(KvWindowStack* stack, KvWorkspace* workspace, KvTemplate* templ,
                                        KvTemplateReportType* report_type, KvTextSheetSegment* segment,
                                        KvTextSheetBlock* block, KvTextSheetRow* row);
