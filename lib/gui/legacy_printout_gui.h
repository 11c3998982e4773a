#pragma once

// The two "Printout" windows of the legacy printing engine: choosing what
// to print with a legacy layout, and then where the generated document goes
// (a printer, or an OpenDocument, PDF or Word file).

struct KvObjectFile;
struct KvReport;
struct KvReportType;
struct KvWindowStack;
struct KvWorkspace;

// Runs the first window until it is closed.
void kv_legacy_printout_gui_print_single_object_file(KvWindowStack* stack, KvWorkspace* workspace,
                                                     KvObjectFile* object_file, KvReportType* report_type,
                                                     KvReport* report, int show_erased_views, int show_erased_marks,
                                                     int hide_unchanged_marks, int hide_all_marks, int hide_closeups,
                                                     int background_style);
// Runs the output window for the document; `view_count` (views and
// close-ups printed) sets how long the office suite is waited for.
void kv_legacy_printout_output_gui_run(KvWindowStack* stack, const char* document_path, KvObjectFile* object_file,
                                       int view_count);
