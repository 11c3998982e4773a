#pragma once

// Printing one report: the Print window around the single-report settings
// panel, with the printer picker and the Print and Create PDF buttons, and
// the checks callers make before printing.

#include "gui/window_stack.h"

struct KvObjectFile;
struct KvReport;
struct KvReportType;
struct KvWorkspace;

// Runs the Print window for the report. With `show_report_selection` the
// user may switch to another report of the file. The six display choices
// go into every printout. Returns 1 when the user chose the legacy engine,
// else 0.
int kv_printing_gui_configuration_window_run(KvWindowStack* stack, KvWorkspace* workspace,
                                             KvObjectFile* object_file, KvReportType* report_type, KvReport* report,
                                             int show_report_selection, int show_erased_views,
                                             int show_erased_marks, int hide_unchanged_marks, int hide_all_marks,
                                             int hide_closeups, int background_style);
// The entry point of the programs: the Print window for the report, or the
// legacy printout window when the legacy engine is chosen, or is the only
// one (installed, and the workspace has no layouts).
void kv_printing_gui_print_single_file(KvWindowStack* stack, KvWorkspace* workspace, KvObjectFile* object_file,
                                       KvReportType* report_type, KvReport* report, int show_report_selection,
                                       int show_erased_views, int show_erased_marks, int hide_unchanged_marks,
                                       int hide_all_marks, int hide_closeups, int background_style);

// The legacy printing engine: the office suite's program is there.
int kv_printing_gui_is_legacy_printing_engine_installed(void);
int kv_printing_gui_may_use_legacy_printing_engine(void);
// Installed, and the workspace's layout list is readable and empty.
int kv_printing_gui_go_straight_to_legacy_engine(const KvWorkspace* workspace);

// 1 when the folder that printing writes into (NULL: the temp folder, where
// print jobs are spooled) has enough free space; else shows why in an error
// message and returns 0.
int kv_util_assert_enough_disk_space_for_printing_in_folder(KvWindowStack* stack, const char* folder_path);
int kv_util_assert_enough_disk_space_for_printing(KvWindowStack* stack);
