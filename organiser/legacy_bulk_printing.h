#pragma once

// Bulk printing through the legacy printing engine: the legacy layouts of
// the workspace and the office suite. A window of its own collects the
// report type, layout and paper, what to include and the destinations;
// then the files are printed one by one in one office-suite session.

#include "organiser/organiser_main_window.h"
#include "printout/legacy_printout_generator.h"

#include <glib.h>

struct KvLangstr;
struct KvLegacyPrintoutOpenofficeSession;
struct KvLegacyPrintoutOutput;

struct LegacyBulkPrintingParameters {
    KvLegacyPrintoutGeneratorParams generator;  // layout summary and paper ID owned copies
    KvLangstr* report_type_name;                // owned copy
    int text_sheet_mode;                        // 0 no, 1 yes, 2 when there is contents
    int include_views;
    char* printer_name;  // UTF-8, or NULL
    char* opendocument_folder;
    char* pdf_folder;
    char* msword_folder;
};

// The legacy path of bulk printing, for the selected rows of the printing
// source.
void legacy_bulk_printing(OrganiserMainWindow* window);
// Runs the window for the report type names (KvLangstr*); new parameters
// or NULL.
LegacyBulkPrintingParameters* run_legacy_bulk_printing_window(const GPtrArray* report_type_names);
// NULL is allowed.
void destroy_legacy_bulk_printing_parameters(LegacyBulkPrintingParameters* parameters);
void legacy_bulk_print_one_file(OrganiserMainWindow* window, const char* path,
                                LegacyBulkPrintingParameters* parameters);
void output_legacy_bulk_printout_to_file(KvLegacyPrintoutOpenofficeSession* session, const char* temp_path,
                                         const KvLegacyPrintoutOutput* output, const char* folder,
                                         LegacyBulkPrintingParameters* parameters, int view_count);
